// The engine's log: printf-style lines to standard error. There is no log file.
#pragma once

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Tests can capture log lines; null restores standard error.
using LogSink = void (*)(const char* line);
void setLogSink(LogSink sink);

} // namespace engine
