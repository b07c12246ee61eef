/*
 * Formats printf-style messages and hands each to the installed sink, or to stderr when there is
 * none.
 */
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>

namespace engine {

static LogSink g_sink = nullptr;
static bool g_debug = false;

void setLogSink(LogSink sink) {
    g_sink = sink;
}

void setDebugLog(bool on) {
    g_debug = on;
}

bool isDebugLog() {
    return g_debug;
}

static void write(bool debug, const char* format, va_list args) {
    // An installed sink gets debug messages even with debug logging off; the flag matters only for
    // stderr.
    if (debug && !g_sink && !g_debug) return;
    char buffer[2048];
    // Longer messages are cut to 2047 characters.
    vsnprintf(buffer, sizeof buffer, format, args);
    if (g_sink) {
        g_sink(buffer);
    } else {
        std::fprintf(stderr, "%s\n", buffer);
    }
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(false, format, args);
    va_end(args);
}

void logDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(true, format, args);
    va_end(args);
}

} // namespace engine
