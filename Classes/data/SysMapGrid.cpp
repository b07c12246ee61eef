// Cell word layout, least significant bit first:
//   0 exists | 1-3 kind | 4 fill entry | 5 exit | 6-7 shells | 8-14 link | 15-18 item
//   19-23 power | 24-26 blocks | 27 cobweb | 28 spider | 29 pitch | 30 locked | 31 own shell
#include "data/SysMapGrid.h"

SysMapGrid* SysMapGrid::create(unsigned word) {
    auto* grid = new SysMapGrid();
    grid->decode(word);
    grid->autorelease();
    return grid;
}

void SysMapGrid::decode(unsigned w) {
    isExist = (w & 1u) != 0;
    gridType = static_cast<int>((w >> 1) & 7u);
    fillEntry = ((w >> 4) & 1u) != 0;
    itemExit = ((w >> 5) & 1u) != 0;
    shellCnt = static_cast<int>((w >> 6) & 3u);
    linkValue = static_cast<int>((w >> 8) & 127u);
    itemId = static_cast<int>((w >> 15) & 15u);
    itemBuff = static_cast<int>((w >> 19) & 31u);
    blockCnt = static_cast<int>((w >> 24) & 7u);
    cobweb = ((w >> 27) & 1u) != 0;
    spider = ((w >> 28) & 1u) != 0;
    pitch = ((w >> 29) & 1u) != 0;
    itemBlock = ((w >> 30) & 1u) != 0;
    itemShell = (w >> 31) != 0;
}

unsigned SysMapGrid::encode() const {
    auto field = [](int value, unsigned mask, int shift) {
        return (static_cast<unsigned>(value) & mask) << shift;
    };
    return field(isExist, 1u, 0) | field(gridType, 7u, 1) | field(fillEntry, 1u, 4) | field(itemExit, 1u, 5) |
           field(shellCnt, 3u, 6) | field(linkValue, 127u, 8) | field(itemId, 15u, 15) |
           field(itemBuff, 31u, 19) | field(blockCnt, 7u, 24) | field(cobweb, 1u, 27) |
           field(spider, 1u, 28) | field(pitch, 1u, 29) | field(itemBlock, 1u, 30) | field(itemShell, 1u, 31);
}

SysMapGrid& SysMapGrid::operator=(const SysMapGrid& o) {
    isExist = o.isExist;
    gridType = o.gridType;
    fillEntry = o.fillEntry;
    itemExit = o.itemExit;
    shellCnt = o.shellCnt;
    linkValue = o.linkValue;
    itemId = o.itemId;
    itemBuff = o.itemBuff;
    blockCnt = o.blockCnt;
    cobweb = o.cobweb;
    spider = o.spider;
    pitch = o.pitch;
    itemBlock = o.itemBlock;
    itemShell = o.itemShell;
    return *this;
}

std::string SysMapGrid::sanitize(int index) {
    std::string problems;
    auto note = [&](const std::string& what) {
        if (!problems.empty()) problems += "; ";
        problems += "cell " + std::to_string(index) + ": " + what;
    };
    if (gridType > kGridVolcano) {
        note("unknown cell kind " + std::to_string(gridType) + ", made a hole");
        decode(0);
        return problems;
    }
    if (isRoadLinked()) {
        if (linkValue > 8) {
            note("road direction " + std::to_string(linkValue) + " out of range, none used");
            linkValue = 0;
        }
    } else if (gridType != kGridRoadExit && linkValue != kNoLink && linkValue > 80) {
        note("portal target " + std::to_string(linkValue) + " out of range, no portal used");
        linkValue = kNoLink;
    }
    if (itemId >= 11 && itemId <= 14) {
        note("item kind " + std::to_string(itemId) + " unknown, cell starts empty");
        itemId = kItemEmpty;
    }
    if (!isKnownBuff(itemBuff)) {
        note("power " + std::to_string(itemBuff) + " unknown, none used");
        itemBuff = 0;
    }
    return problems;
}
