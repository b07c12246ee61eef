// The player record: stars per level, hearts with their refill clock, gold, props and the map
// marks, kept in "user.xml" (an XML property list) in the engine's writable directory. Changes of
// hearts, gold and props are announced on the event bus. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/LevelResult.h"
#include "engine/Ref.h"
#include "engine/Value.h"

class UserData : public engine::Ref {
  public:
    /// Seconds between two hearts.
    static constexpr int kApInterval = 1800;
    /// Hearts and capacity of a fresh record.
    static constexpr int kDefaultAP = 5;
    /// The most stars a level gives.
    static constexpr int kMaxStars = 3;
    static constexpr const char* kFileName = "user.xml";
    /// Where an unreadable save is kept (the newest one).
    static constexpr const char* kBrokenFileName = "user.xml.broken";
    /// The latest refill time a save may hold: ahead of the clock by at most a day (clocks are
    /// set back now and then), and never past the year 9999. Later ones restart the clock now.
    static constexpr int64_t kMaxClockAhead = 24 * 3600;
    static constexpr int64_t kMaxApTime = 253402300799; // 9999-12-31 23:59:59 UTC
    /// Numbered names tried after user.xml.broken: user.xml.broken.1 ... .9.
    static constexpr int kMaxBrokenNumber = 9;
    /// Files larger than this are not read as a save (a real one is well under 1 KB).
    static constexpr long long kMaxFileBytes = 1024 * 1024;

    /// The record, created (and loaded) on the first call; lives until the process ends.
    static UserData* getInstance();
    /// Drops the record so the next getInstance() builds and loads a new one (tests, tools).
    static void destroyInstance();

    /// Reads the save file (writing the defaults first when there is none). A file that cannot be
    /// read or parsed is kept as user.xml.broken (or user.xml.broken.1, ...) and play goes on
    /// from a fresh record; when no name can take it, the fresh record is never saved over it.
    void loadData();
    /// Writes all nine keys atomically. False (logged) when the write failed, or when the file
    /// holds an unreadable save that could not be kept aside (it is never written over); the
    /// record in memory stays as it is.
    bool saveData();

    /// Length of the star list + 1.
    int getNextMapId() const;
    /// Stars of level id (1-based), 0 when not passed.
    int getMapStar(int id) const;
    /// Records a level result when it beats the stored one; a first pass gives a heart.
    void setMapStar(int id, int stars);
    /// Sum of all stars.
    int getStars() const;
    /// The end of a played level in one step: a won result pays its gold (event "DC_Gold"),
    /// records its stars (setMapStar, a first pass gives a heart) and saves once, so a kill right
    /// after a win loses none of it. A lost result changes nothing. False when the save failed.
    bool applyLevelResult(const LevelResult& result);
    int getOldNextMapId() const;
    int getOldMapStar(int id) const;
    /// The snapshot the world map draws from := the live star list.
    void setOldMapStar();

    int getAP() const { return ap; }
    int getMaxAP() const { return maxAP; }
    /// Adds hearts without upper bound; event "DC_AP" (n). Nothing with infinite hearts.
    void addAP(int n);
    /// Spends n hearts; 0 (and no change) when fewer are owned.
    int subAP(int n);
    /// Seconds until the next heart (0-1800), or -1 when full, infinite or overdue.
    int getNextAddApTime() const;
    /// The once-a-second refill step (the argument is ignored).
    void timer(float dt);
    int64_t getApTime() const { return apTime; }
    bool isApInfinite() const { return apInfinite; }

    /// Props owned of id (1-based); 0 outside the table.
    int getPropsCnt(int id);
    /// Event "DC_Props" (n) for a valid id; other ids are ignored.
    void addProps(int id, int n);
    /// 0 when the id is invalid or fewer are owned; sends no event.
    int subProps(int id, int n);

    int getGold() const { return gold; }
    /// Event "DC_Gold" (n).
    void addGold(int n);
    /// 0 when less is owned; else event "DC_Gold" (-n).
    int subGold(int n);

    int getUnlockMapId() const { return unlockMapId; }
    void setUnlockMapId(int id) { unlockMapId = id; }
    int getOpenMapId() const { return openMapId; }
    /// Raises the mark only.
    void setOpenMapId(int id);

    const std::string& getFilePath() const { return filePath; }
    /// True when saves are refused to protect an unreadable save that could not be kept aside.
    bool isSaveBlocked() const { return saveBlocked; }
    const std::vector<int>& getMapStarList() const { return mapStar; }

    /// The save as a property-list map, as saveData writes it.
    engine::ValueMap toValueMap() const;

  private:
    UserData();
    void applyValueMap(const engine::ValueMap& map);
    bool readSaveFile(engine::ValueMap& out);
    void keepBrokenFile(const std::string& reason);

    std::string filePath;
    int ap = kDefaultAP;
    int maxAP = kDefaultAP;
    int64_t apTime = 0;
    bool apInfinite = false;
    std::vector<int> mapStar;
    std::vector<int> oldMapStar;
    std::vector<int> props;
    int gold = 0;
    int unlockMapId = 0;
    int openMapId = 0;
    bool saveBlocked = false; ///< user.xml is an unreadable save that could not be kept aside
};
