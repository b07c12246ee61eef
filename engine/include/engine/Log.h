// The engine's log: printf-style lines to standard error. There is no log file. Lines for
// developers (what a guide step or a level file is doing) go through logDebug: standard error
// shows them only when debug output is on, a test's sink always receives them.
#pragma once

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Off by default; the desktop program turns it on from its environment.
void setDebugLog(bool on);
bool isDebugLog();

/// Tests can capture log lines; null restores standard error.
using LogSink = void (*)(const char* line);
void setLogSink(LogSink sink);

} // namespace engine
