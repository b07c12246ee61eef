// Level sources: compiled as the level tool does; a source that compiles decompiles to text that
// compiles to the same words.
#include <cstdlib>
#include <string>

#include "../FuzzSupport.h"
#include "data/LevelCheck.h"
#include "data/LevelSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    LevelWords words;
    std::vector<std::string> errors;
    if (!LevelSource::compile(text, words, errors)) return 0;
    LevelCheck::check(words);
    LevelWords back;
    if (!LevelSource::compile(LevelSource::decompile(words), back, errors) || back != words) std::abort();
    return 0;
}
