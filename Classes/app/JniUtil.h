// Calls into the host: the quit dialog and usage statistics. On the desktop the host is ours:
// the game asks in its own confirm window (GameApp installs it unless a host installed its
// dialog first; no handler: the request is only logged), statistics are lines in "stats.log" in
// the writable directory. checkSoundStatus is the way in for the host,
// an embedding application and --mute; it may be called from any thread.
#pragma once

#include <functional>
#include <string>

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
