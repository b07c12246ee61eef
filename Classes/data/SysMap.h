// The level record: the header words of a level file, the targets and props derived from them,
// the 81 cell words and the level's colour permutation. Read-only once created.
//
// A level file ("data/map_<n>.dat") is 100 little-endian signed 32-bit words; bytes after the
// first 400 are ignored. A file that is missing or shorter than 400 bytes yields no record:
// create() and createFromData() return null, and the log names the path and the reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/SysMapGrid.h"
#include "engine/Ref.h"

class SysMap : public engine::Ref {
  public:
    static constexpr int kWordCount = 100;
    static constexpr int kFileBytes = kWordCount * 4;
    static constexpr int kGridCount = 81;
    static constexpr int kHeaderWords = 19; ///< cell words start at word 19
    /// The levels the game has: data/map_1.dat to data/map_90.dat.
    static constexpr int kLevelCount = 90;

    /// Reads "data/map_<n>.dat" through the search paths (auto-released); null when the file is
    /// missing or shorter than 400 bytes (logged with the path and reason).
    static SysMap* create(int n);
    /// Decodes level bytes as create() does, without the search paths. `source` names the bytes
    /// in log lines; `error`, when given, receives the reason for a null result.
    /// `fileBytes` is the size of the file the bytes came from (logged), -1 for bytes.size().
    static SysMap* createFromData(int mapId, const std::vector<uint8_t>& bytes,
                                  const std::string& source = "", std::string* error = nullptr,
                                  long long fileBytes = -1);
    /// The first 400 bytes of the level file at `path` (no search paths): only what is used is
    /// read, so a huge file or a device costs nothing. False, with `error` saying why (a folder,
    /// no such file), when it cannot be read; a short file is read and left to createFromData.
    /// `fileBytes` receives the size of a regular file, else the bytes read.
    static bool readFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                         long long* fileBytes = nullptr);
    /// The relative path of level n: "data/map_<n>.dat".
    static std::string getFilePath(int n);

    /// The kind shown for colour slot `slot`: 0 below 1, `slot` itself above 6, else the
    /// permuted colour.
    int getRealItemId(int slot) const;
    /// Cell word `index` decoded and made harmless (see SysMapGrid::sanitize); auto-released;
    /// null for an index outside 0-80.
    SysMapGrid* getGrid(int index) const;
    /// What sanitize() had to replace in this level's cells, one line per cell. Logged once when
    /// the record was made.
    const std::vector<std::string>& getCellProblems() const { return cellProblems; }

    int32_t mapId = 0;                 ///< the level number
    int32_t targetType = 0;            ///< 1 score, 2 shells, 3 clear pieces, 4 drop-outs, 5 walkers
    int32_t targetValue = 0;           ///< score / first target / drop-out release interval / walkers
    int32_t targetValue2 = 0;          ///< second target (type 3) or first drop-out target (type 4)
    int32_t targetValue3 = 0;          ///< third target (type 3) or second drop-out target (type 4)
    int32_t limitType = 0;             ///< 1 moves, 2 seconds
    int32_t limitValue = 0;            ///< moves or seconds at the start
    int32_t reserved = 0;              ///< word 6, never used
    int32_t itemWeight[6] = {};        ///< weight of colour slots 1-6 for new pieces; 0 keeps it out
    int32_t starScore[3] = {};         ///< scores for one, two and three stars
    int32_t randBuff[3] = {};          ///< random power of new pieces (word / 1000)
    int32_t randBuffWeight[3] = {};    ///< its chance in thousandths (word % 1000)
    int32_t gridData[kGridCount] = {}; ///< the raw cell words, row by row from the top
    int32_t realItemId[6] = {};        ///< realItemId[k]: the kind shown for colour slot k + 1
    int32_t needClearItem[3] = {};     ///< target kinds (real ids) for goals 3 and 4; 0 unused
    int32_t needClearCnt[3] = {};      ///< target counts for needClearItem
    int32_t propsId[4] = {};           ///< the four props offered in this level

  private:
    SysMap() = default;
    void decodeWords(const int32_t* words);

    std::vector<std::string> cellProblems;
};
