// Every picture and sheet the world map names, in one list shared by the map's drawing code and
// the asset test; and the one call that makes sure the map's sheets are in the frame cache (the
// loading scene puts them there; a map built without it, as in tests, loads them itself).
#pragma once

#include <string>
#include <vector>

class MapArt {
  public:
    /// The plain meadow tile, used for a tile whose own picture is missing.
    static constexpr const char* kPlainTile = "UItex/main/map_640x568.png";
    static constexpr const char* kCloud = "UItex/main/cloud.png";
    static constexpr const char* kFocus = "UItex/main/focus.png";
    static constexpr const char* kGuideTip = "newGuild/guildtip.png";
    static constexpr const char* kNodeSheet = "UItex/main/CheckPoint.plist";
    static constexpr const char* kAnimalNames = "UIanimals/font.plist";
    static constexpr const char* kCardPlate = "UIanimals/dwDi.png";
    static constexpr const char* kCardHint = "UIanimals/dianjixu.png";
    static constexpr const char* kCardGlow = "UIanimals/shining_2.png";
    static constexpr const char* kUnlockBadge = "UItex/main/unlock.png";
    static constexpr const char* kUnlockHalo = "UItex/board/guangdi.png";
    static constexpr const char* kTipLocked = "UItex/unlock/tip1.png";
    static constexpr const char* kTipUnlockable = "UItex/unlock/tip2.png";

    /// The painted tile i of the map (0 at the bottom): each tile carries its stretch of the path
    /// and the colours of its region.
    static std::string tileImage(int i);
    /// The six animal sheets, "UIanimals/animal1-15.plist" ...
    static std::vector<std::string> animalSheets();
    /// Loads the node and animal sheets that are not in the frame cache yet.
    static void loadSheets();
    /// Every file above, the tiles and the sheets (for the asset test).
    static std::vector<std::string> allFiles();
};
