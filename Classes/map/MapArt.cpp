/*
 * Builds the names of the map's pictures and sheets, and loads the sheets its sprites need. Tile
 * and animal names follow from the counts in MainView, and loadSheets and allFiles draw on the
 * same animal sheet list. Only loadSheets touches the frame cache; the other methods just build
 * strings.
 */
#include "map/MapArt.h"

#include "engine/SpriteFrame.h"
#include "map/CheckPoint.h"
#include "map/MainView.h"

std::string MapArt::tileImage(int i) {
    return "UItex/main/map_" + std::to_string(i) + ".png";
}

std::vector<std::string> MapArt::animalSheets() {
    std::vector<std::string> sheets;
    // first takes 1, 16, 31 and so on up to 76, which gives six names, from animal1-15 to
    // animal76-90.
    for (int first = 1; first <= MainView::kLevelCount; first += MainView::kPageSize)
        sheets.push_back("UIanimals/animal" + std::to_string(first) + "-" +
                         std::to_string(first + MainView::kPageSize - 1) + ".plist");
    return sheets;
}

void MapArt::loadSheets() {
    auto* cache = engine::SpriteFrameCache::getInstance();
    std::vector<std::string> sheets = animalSheets();
    sheets.push_back(kNodeSheet);
    // A sheet already in the cache is skipped, so a repeated call costs no second load.
    for (const std::string& sheet : sheets)
        if (!cache->isSpriteFramesWithFileLoaded(sheet)) cache->addSpriteFramesWithFile(sheet);
}

std::vector<std::string> MapArt::allFiles() {
    std::vector<std::string> files = {kPlainTile,
                                      kCloud,
                                      kFocus,
                                      kGuideTip,
                                      kNodeSheet,
                                      kAnimalNames,
                                      kCardPlate,
                                      kCardHint,
                                      kCardGlow,
                                      kUnlockBadge,
                                      kUnlockHalo,
                                      kTipLocked,
                                      kTipUnlockable,
                                      CheckPoint::kDigitStrip,
                                      CheckPoint::kLockImage,
                                      CheckPoint::kGlowImage,
                                      CheckPoint::kEggEffectSheet};
    // Tiles count from 0: 90 levels make 13 tiles, 0 to 12.
    for (int i = 0; i < MainView::kTileCount; ++i)
        files.push_back(tileImage(i));
    for (const std::string& sheet : animalSheets())
        files.push_back(sheet);
    return files;
}
