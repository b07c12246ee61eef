#include "player/UserData.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "app/GameEvent.h"
#include "app/WallClock.h"
#include "data/Sys.h"
#include "data/SysMap.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

UserData* g_instance = nullptr;

constexpr const char* kPlistDoctype = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";

int clampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// a + b for counts that a save may have set to the limit: saturates instead of overflowing.
int addClamped(int a, int b) {
    return clampToInt(int64_t(a) + int64_t(b));
}

// Text reads as the value of its leading decimal digits, 0 when there are none; a number of any
// length saturates at INT64_MAX (and the field then clamps it to its own limit).
int64_t leadingDigits(const std::string& s) {
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        const int digit = c - '0';
        if (v > (INT64_MAX - digit) / 10) return INT64_MAX;
        v = v * 10 + digit;
    }
    return v;
}

// A number from a save value; containers (and nothing) read 0.
int64_t readNumber(const Value& v) {
    switch (v.getType()) {
    case Value::Type::INTEGER:
    case Value::Type::REAL:
    case Value::Type::BOOLEAN:
        return v.asInt64();
    case Value::Type::STRING:
        return leadingDigits(v.asString());
    default:
        return 0;
    }
}

// False for a false element, the number 0 and the texts "0" and "false"; true otherwise.
bool readFlag(const Value& v) {
    switch (v.getType()) {
    case Value::Type::BOOLEAN:
        return v.asBool();
    case Value::Type::INTEGER:
    case Value::Type::REAL:
        return v.asDouble() != 0;
    case Value::Type::STRING:
        return v.asString() != "0" && v.asString() != "false";
    default:
        return true;
    }
}

const Value* find(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// The writer emits the plist DOCTYPE line right after the XML declaration.
std::string withDoctype(std::string xml) {
    size_t end = xml.find("?>");
    if (end == std::string::npos) return xml;
    end += 2;
    if (end < xml.size() && xml[end] == '\n') ++end;
    xml.insert(end, std::string(kPlistDoctype) + "\n");
    return xml;
}

} // namespace

UserData* UserData::getInstance() {
    if (!g_instance) {
        g_instance = new UserData();
        g_instance->loadData();
        g_instance->setOldMapStar();
    }
    return g_instance;
}

void UserData::destroyInstance() {
    if (!g_instance) return;
    UserData* old = g_instance;
    g_instance = nullptr;
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(old);
    old->release();
}

UserData::UserData() {
    filePath = engine::FileUtils::getInstance()->getWritablePath() + kFileName;
    apTime = WallClock::now();
    props.assign(static_cast<size_t>(std::max(0, Sys::getInstance()->getMaxPropsId())), 0);
}

bool UserData::readSaveFile(ValueMap& out) {
    auto* files = engine::FileUtils::getInstance();
    long long size = files->getFileSize(filePath);
    if (size > kMaxFileBytes) {
        keepBrokenFile("the file is " + std::to_string(size) + " bytes, more than a save can be");
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!files->getDataFromFile(filePath, bytes)) {
        keepBrokenFile("the file cannot be read");
        return false;
    }
    bool ok = false;
    std::string error;
    out = engine::FileUtils::parseValueMap(std::string(bytes.begin(), bytes.end()), &ok, &error);
    if (!ok) {
        keepBrokenFile(error);
        return false;
    }
    return true;
}

void UserData::keepBrokenFile(const std::string& reason) {
    auto* files = engine::FileUtils::getInstance();
    const std::string dir = files->getWritablePath();
    // user.xml.broken holds the newest unreadable save; when that name cannot take it (a folder
    // of that name, no rights), the numbered names are tried in turn.
    for (int n = 0; n <= kMaxBrokenNumber; ++n) {
        std::string broken = dir + kBrokenFileName;
        if (n > 0) broken.append(".").append(std::to_string(n));
        if (files->isDirectory(broken)) continue;
        files->removeFile(broken);
        if (files->renameFile(filePath, broken)) {
            engine::log("UserData: [%s] cannot be read (%s); kept as %s, playing on a fresh record",
                        filePath.c_str(), reason.c_str(), broken.c_str());
            return;
        }
    }
    // Nothing could take it: the player's bytes stay where they are and are never written over.
    saveBlocked = true;
    engine::log("UserData: [%s] cannot be read (%s) nor kept aside as %s or %s.1-%d; playing on a "
                "fresh record that is not saved over it",
                filePath.c_str(), reason.c_str(), kBrokenFileName, kBrokenFileName, kMaxBrokenNumber);
}

void UserData::loadData() {
    auto* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(filePath)) {
        saveData();
        if (!files->isFileExist(filePath)) return; // could not write: the defaults stay
    }
    ValueMap map;
    if (!readSaveFile(map)) {
        // The fresh record replaces the file it could not read (kept beside as .broken).
        if (!files->isFileExist(filePath)) saveData();
        return;
    }
    applyValueMap(map);
}

void UserData::applyValueMap(const ValueMap& map) {
    auto number = [&](const char* key) -> int64_t {
        const Value* v = find(map, key);
        return v ? readNumber(*v) : 0;
    };
    // Counts cannot be negative; a save that says so is repaired (and logged).
    auto count = [&](const char* key) {
        int v = clampToInt(number(key));
        if (v < 0) {
            engine::log("UserData: [%s] \"%s\" is %d; read as 0", filePath.c_str(), key, v);
            v = 0;
        }
        return v;
    };

    const bool hasAp = find(map, "ap") != nullptr;
    ap = count("ap");
    if (int64_t t = number("ap_time"); t > 0) {
        // A refill time far ahead of the clock (or beyond any real date) would stop the refill
        // for ever or overflow its arithmetic: the clock restarts now instead.
        const int64_t now = WallClock::now();
        const int64_t latest = std::min(kMaxApTime, now > kMaxApTime ? kMaxApTime : now + kMaxClockAhead);
        if (t > latest) {
            engine::log("UserData: [%s] \"ap_time\" %lld lies too far ahead of the clock; the refill "
                        "clock restarts now",
                        filePath.c_str(), static_cast<long long>(t));
            t = std::min(now, kMaxApTime);
        }
        if (t > 0) apTime = t;
    }
    maxAP = count("ap_max");
    // A capacity below one would never refill a heart again and a missing heart count would
    // start with none: the player would be locked out by their own save.
    if (maxAP < 1) {
        engine::log("UserData: [%s] \"ap_max\" is missing, below 1 or not a number; read as %d",
                    filePath.c_str(), kDefaultAP);
        maxAP = kDefaultAP;
    }
    if (!hasAp) {
        engine::log("UserData: [%s] \"ap\" is missing; read as the capacity, %d", filePath.c_str(), maxAP);
        ap = maxAP;
    }
    const Value* infinite = find(map, "ap_infinite");
    apInfinite = infinite && readFlag(*infinite);

    if (const Value* stars = find(map, "mapStar")) {
        std::string text;
        if (stars->getType() == Value::Type::STRING || stars->getType() == Value::Type::INTEGER)
            text = stars->asString();
        else
            engine::log("UserData: [%s] \"mapStar\" is not a text; no level is passed", filePath.c_str());
        // One digit per level, for the levels that exist, each 0 to 3: more would open regions
        // and count stars no level gives.
        int repaired = 0;
        for (char c : text) {
            if (mapStar.size() >= static_cast<size_t>(SysMap::kLevelCount)) {
                engine::log("UserData: [%s] \"mapStar\" holds %zu levels, only %d exist; the rest is dropped",
                            filePath.c_str(), text.size(), SysMap::kLevelCount);
                break;
            }
            const int stars = c >= '0' && c <= '9' ? c - '0' : 0;
            if (stars > kMaxStars) ++repaired;
            mapStar.push_back(std::min(stars, kMaxStars));
        }
        if (repaired > 0)
            engine::log("UserData: [%s] \"mapStar\" gives %d level(s) more than %d stars; read as %d",
                        filePath.c_str(), repaired, kMaxStars, kMaxStars);
    }

    if (const Value* list = find(map, "props")) {
        if (list->getType() == Value::Type::VECTOR) {
            const ValueVector& vec = list->asValueVector();
            size_t n = std::min(props.size(), vec.size());
            for (size_t k = 0; k < n; ++k)
                props[k] = std::max(0, clampToInt(readNumber(vec[k])));
        } else {
            engine::log("UserData: [%s] \"props\" is not an array; every prop count is 0", filePath.c_str());
        }
    }

    gold = count("gold");
    unlockMapId = clampToInt(number("unlockMapId"));
    openMapId = clampToInt(number("openMapId"));
}

ValueMap UserData::toValueMap() const {
    ValueMap map;
    map["ap"] = Value(ap);
    map["ap_time"] = Value(apTime);
    map["ap_max"] = Value(maxAP);
    map["ap_infinite"] = Value(apInfinite);
    std::string stars;
    for (int s : mapStar)
        stars += std::to_string(s);
    map["mapStar"] = Value(stars);
    ValueVector list;
    for (int p : props)
        list.push_back(Value(p));
    map["props"] = Value(std::move(list));
    map["gold"] = Value(gold);
    map["unlockMapId"] = Value(unlockMapId);
    map["openMapId"] = Value(openMapId);
    return map;
}

bool UserData::saveData() {
    if (saveBlocked) {
        engine::log("UserData: [%s] not saved: it holds an unreadable save that could not be kept aside",
                    filePath.c_str());
        return false;
    }
    std::string xml = withDoctype(engine::FileUtils::serializeValueMap(toValueMap()));
    if (!engine::FileUtils::getInstance()->writeStringToFile(xml, filePath)) {
        engine::log("UserData: [%s] the save failed; the record in memory goes on", filePath.c_str());
        return false;
    }
    return true;
}

int UserData::getNextMapId() const {
    return static_cast<int>(mapStar.size()) + 1;
}

int UserData::getMapStar(int id) const {
    if (id <= 0 || id > static_cast<int>(mapStar.size())) return 0;
    return mapStar[static_cast<size_t>(id - 1)];
}

void UserData::setMapStar(int id, int stars) {
    if (id < 1 || id > getNextMapId() || id > SysMap::kLevelCount || stars > kMaxStars) {
        // The star text holds one digit per level, without gaps, for the levels that exist.
        engine::log("UserData: setMapStar(%d, %d) refused: level 1-%d and 0-%d stars only", id, stars,
                    std::min(getNextMapId(), SysMap::kLevelCount), kMaxStars);
        return;
    }
    int old = getMapStar(id);
    if (stars <= old) return;
    if (id < getNextMapId())
        mapStar[static_cast<size_t>(id - 1)] = stars;
    else
        mapStar.push_back(stars);
    if (old == 0) addAP(1);
}

bool UserData::applyLevelResult(const LevelResult& result) {
    if (!result.won) return true;
    addGold(result.gold);
    setMapStar(result.level, result.stars);
    return saveData();
}

int UserData::getStars() const {
    int sum = 0;
    for (int s : mapStar)
        sum += s;
    return sum;
}

int UserData::getOldNextMapId() const {
    return static_cast<int>(oldMapStar.size()) + 1;
}

int UserData::getOldMapStar(int id) const {
    if (id <= 0 || id > static_cast<int>(oldMapStar.size())) return 0;
    return oldMapStar[static_cast<size_t>(id - 1)];
}

void UserData::setOldMapStar() {
    oldMapStar = mapStar;
}

void UserData::addAP(int n) {
    if (apInfinite) return;
    ap = addClamped(ap, n);
    GameEvent::dispatch(GameEventName::DC_AP, GameEvent::intPayload(n));
}

int UserData::subAP(int n) {
    if (apInfinite) return 1;
    if (ap < n) return 0;
    if (ap >= maxAP) apTime = WallClock::now();
    ap -= n;
    GameEvent::dispatch(GameEventName::DC_AP, GameEvent::intPayload(-n));
    return 1;
}

int UserData::getNextAddApTime() const {
    if (apInfinite || ap >= maxAP) return -1;
    int64_t due = apTime + kApInterval;
    int64_t now = WallClock::now();
    if (due < now) return -1;
    return clampToInt(due - now);
}

void UserData::timer(float) {
    if (apInfinite) return;
    // One heart per whole interval since apTime, up to the capacity; each moves apTime on by
    // one interval. Counted in one step, so a long absence or a huge capacity costs nothing.
    const int64_t now = WallClock::now();
    if (ap >= maxAP || now <= apTime) return;
    const int64_t due = (now - apTime) / kApInterval;
    const int64_t grant = std::min<int64_t>(due, int64_t(maxAP) - ap);
    if (grant <= 0) return;
    apTime += grant * kApInterval;
    addAP(static_cast<int>(grant));
}

int UserData::getPropsCnt(int id) {
    if (id < 1 || id > static_cast<int>(props.size())) return 0;
    int& cnt = props[static_cast<size_t>(id - 1)];
    if (cnt < 0) cnt = 0;
    return cnt;
}

void UserData::addProps(int id, int n) {
    if (id < 1 || id > static_cast<int>(props.size())) return;
    int& cnt = props[static_cast<size_t>(id - 1)];
    cnt = addClamped(cnt, n);
    GameEvent::dispatch(GameEventName::DC_Props, GameEvent::intPayload(n));
}

int UserData::subProps(int id, int n) {
    if (id < 1 || id > static_cast<int>(props.size())) return 0;
    int cnt = getPropsCnt(id);
    if (cnt < n) return 0;
    props[static_cast<size_t>(id - 1)] = cnt - n;
    return 1;
}

void UserData::addGold(int n) {
    gold = addClamped(gold, n);
    GameEvent::dispatch(GameEventName::DC_Gold, GameEvent::intPayload(n));
}

int UserData::subGold(int n) {
    if (gold < n) return 0;
    gold -= n;
    GameEvent::dispatch(GameEventName::DC_Gold, GameEvent::intPayload(-n));
    return 1;
}

void UserData::setOpenMapId(int id) {
    if (id > openMapId) openMapId = id;
}
