// Text drawn from a character-map image: cells of itemWidth × itemHeight, left to right and then
// row by row, the first cell showing `startChar`.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

class Texture2D;

class LabelAtlas : public Node {
  public:
    /// Null (and a log line) when the image cannot be loaded.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                              int itemHeight, int startChar);
    ~LabelAtlas() override;
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void draw(Renderer* renderer, const DrawContext& ctx) override;
    /// Not summed up: a cache never holds it.
    void summarizeDraw(DrawSummary& summary, const DrawContext&) override { summary.cacheable = false; }

  private:
    Texture2D* texture_ = nullptr;
    std::string text_;
    int itemWidth_ = 0, itemHeight_ = 0, startChar_ = '0';
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

} // namespace engine
