// Level files: decoded into a level record and its cells, checked as the level tool does, and
// written back as source text, which must compile to the same words.
#include <cstdlib>

#include "../FuzzSupport.h"
#include "data/LevelCheck.h"
#include "data/LevelSource.h"
#include "data/SysMap.h"
#include "engine/Ref.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::vector<uint8_t> bytes(data, data + size);
    if (SysMap* map = SysMap::createFromData(7, bytes, "fuzz.dat")) {
        for (int i = -1; i <= SysMap::kGridCount; ++i)
            map->getGrid(i);
        for (int slot = -1; slot <= 8; ++slot)
            map->getRealItemId(slot);
    }
    LevelWords words;
    if (LevelSource::fromBytes(bytes, words)) {
        for (const LevelIssue& issue : LevelCheck::check(words))
            LevelCheck::format(issue);
        LevelWords back;
        std::vector<std::string> errors;
        if (!LevelSource::compile(LevelSource::decompile(words), back, errors) || back != words) std::abort();
    }
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
