// The save file: read as the game reads "user.xml" at start-up, ticked, spent from, saved; the
// saved record must read back the same.
#include <cstdlib>

#include "../FuzzSupport.h"
#include "app/WallClock.h"
#include "engine/FileUtils.h"
#include "player/UserData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    WallClock::setFixed(1700000000);
    engine::FileUtils::getInstance()->setWritablePath(fuzz::tempDir());
    UserData::destroyInstance();
    fuzz::writeInput(UserData::kFileName, data, size);
    UserData* u = UserData::getInstance();
    WallClock::advance(4000);
    u->timer(1);
    u->subAP(1);
    u->addGold(10);
    u->setMapStar(u->getNextMapId(), 2);
    u->getPropsCnt(1);
    u->getNextAddApTime();
    const engine::ValueMap before = u->toValueMap();
    if (u->saveData()) {
        UserData::destroyInstance();
        if (UserData::getInstance()->toValueMap() != before) std::abort();
    }
    UserData::destroyInstance();
    return 0;
}
