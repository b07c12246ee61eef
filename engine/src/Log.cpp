#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>

namespace engine {

static LogSink g_sink = nullptr;

void setLogSink(LogSink sink) {
    g_sink = sink;
}

void log(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (g_sink) {
        g_sink(buffer);
    } else {
        std::fprintf(stderr, "%s\n", buffer);
    }
}

} // namespace engine
