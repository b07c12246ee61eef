// A short text notice in the look of the game's prop tips (a rounded purple pill with white,
// dark-edged text), for words that carry numbers and so cannot be a picture in a sheet: a
// purchase refused for too little gold, a prop the board cannot take now. It removes itself after
// a while; a newer notice in the same parent replaces it.
#pragma once

#include <string>

#include "engine/Node.h"

class Notice : public engine::Node {
  public:
    /// How long a notice stays, seconds.
    static constexpr float kSeconds = 2.0f;
    /// The name it has in its parent (tests and a newer notice find it by it).
    static constexpr const char* kName = "textNotice";

    /// A notice centred on `centre` of `parent`, above its other children at `z`.
    static Notice* show(engine::Node* parent, const std::string& text, const engine::Vec2& centre, int z);
    /// The notice showing in `parent`, or null.
    static Notice* find(engine::Node* parent);
    const std::string& getText() const { return text_; }

    /// "Not enough gold: 7,500 needed, you have 30".
    static std::string notEnoughGold(long long needed, long long have);
    /// Digits in groups of three, as the game prints large numbers: 10740 -> "10,740".
    static std::string grouped(long long n);

    static Notice* create(const std::string& text);
    bool initWithText(const std::string& text);

  private:
    std::string text_;
};
