// Asks before playing the level again (yes opens its start window), quitting it (yes returns to
// the world map) or quitting the game (the answer goes to the quit question's caller), as its
// ConfirmKind says. No closes the window and play goes on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "windows/BaseUI.h"
#include "windows/ConfirmKind.h"

class ConfirmPopWin_1 : public BaseUI {
  public:
    static constexpr const char* kLayout = "PopConfirm1";
    static constexpr ConfirmKind kPlayAgain = ConfirmPlayAgain, kQuitLevel = ConfirmQuitLevel,
                                 kQuitGame = ConfirmQuitGame;
    /// The question of kind 3 (the layout's own text asks about leaving a level).
    static constexpr const char* kQuitGameQuestion = "Quit MerryDen? Your progress is saved.";
    static const std::vector<std::string>& widgetNames();

    using Answer = std::function<void(bool yes)>;
    /// `answer` (quit the game) runs once: with yes or no, or with no if the window goes
    /// unanswered.
    static ConfirmPopWin_1* create(ConfirmKind kind, const Answer& answer = nullptr);
    /// The same for a kind given by its number (1-3).
    static ConfirmPopWin_1* create(int kind, const Answer& answer = nullptr);
    ~ConfirmPopWin_1() override;
    using BaseUI::init;
    bool init(ConfirmKind kind, const Answer& answer);

    void btConfirmCallBack() override;
    void btBackCallBack() override;

  private:
    void giveAnswer(bool yes);

    ConfirmKind kind_ = ConfirmPlayAgain;
    Answer answer_;
};
