// Asks before playing the level again (kind 1: yes opens its start window), quitting it
// (kind 2: yes returns to the world map) or quitting the game (kind 3: the answer goes to the
// quit question's caller). No closes the window and play goes on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "windows/BaseUI.h"

class ConfirmPopWin_1 : public BaseUI {
  public:
    static constexpr const char* kLayout = "PopConfirm1";
    static constexpr int kPlayAgain = 1, kQuitLevel = 2, kQuitGame = 3;
    /// The question of kind 3 (the layout's own text asks about leaving a level).
    static constexpr const char* kQuitGameQuestion = "Quit MerryDen? Your progress is saved.";
    static const std::vector<std::string>& widgetNames();

    using Answer = std::function<void(bool yes)>;
    /// `answer` (kind 3) runs once: with yes or no, or with no if the window goes unanswered.
    static ConfirmPopWin_1* create(int kind, const Answer& answer = nullptr);
    ~ConfirmPopWin_1() override;
    using BaseUI::init;
    bool init(int kind, const Answer& answer);

    void btConfirmCallBack() override;
    void btBackCallBack() override;
    int getKind() const { return kind_; }

  private:
    void giveAnswer(bool yes);

    int kind_ = 1;
    Answer answer_;
};
