// Calls into the host: the quit dialog and usage statistics. On the desktop the host is ours:
// the game asks in its own confirm window (GameApp installs it unless a host installed its
// dialog first; no handler: the request is only logged), statistics are lines in "stats.log" in
// the writable directory. checkSoundStatus is the way in for the host,
// an embedding application and --mute; it may be called from any thread.
#pragma once

#include <functional>
#include <string>

/// What a statistics line (JniUtil::stat, its first number) tells.
enum StatType : int {
    StatPropsBought = 1, ///< props bought with gold: the buy kind, the prop, the pieces
    StatPropsUsed = 2,   ///< a prop fired from the props bar: the buy kind, the prop, 1
    StatLevelStart = 3,  ///< a level started from its start window: 0, the level, 1
    StatLevelLeft = 4,   ///< the failed window opened, or the level left or restarted: 0, level, 1
    StatVictory = 5,     ///< the victory window opened: 0, the level, 1
    StatGoldWon = 7,     ///< the victory window opened: 0, the gold won, 1
};

class JniUtil {
  public:
    /// Shows a quit question and calls answer(true) for yes, answer(false) for no, on the game
    /// thread, at once or later.
    using QuitDialogHandler = std::function<void(std::function<void(bool yes)> answer)>;
    static constexpr const char* kStatsFile = "stats.log";

    /// Asks the player whether to quit: yes saves the record and ends the game, no goes back.
    static void showDialog();
    /// One statistics line "a b c d time" appended to stats.log.
    static void stat(int a, int b, int c, int d);
    /// Any thread: sound on for 1, off otherwise; applied on the game thread's next drain.
    /// Returns 1.
    static int checkSoundStatus(int status);

    /// Installed by the host or the game; null removes it.
    static void setQuitDialogHandler(QuitDialogHandler handler);
    static bool hasQuitDialogHandler();
    /// The dialog's answer: yes saves the player record and asks the director to end.
    static void onQuitAnswer(bool yes);
    /// True while a dialog is waiting for its answer (a second one is not opened).
    static bool isQuitDialogOpen();
};
