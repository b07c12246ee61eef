// Cell words: the layout is listed once, in SysMapGridFields::forEachField.
#include "data/SysMapGrid.h"

#include <type_traits>

SysMapGrid* SysMapGrid::create(unsigned word) {
    auto* grid = new SysMapGrid();
    grid->decode(word);
    grid->autorelease();
    return grid;
}

void SysMapGrid::decode(unsigned w) {
    forEachField([this, w](auto member, int shift, int bits) {
        using Field = std::remove_reference_t<decltype(this->*member)>;
        // The shift brings the field down to bit 0 and the mask drops the fields above it: itemId
        // has shift 15 and width 4, so it is (w >> 15) & 15. The cast turns a one-bit field into a
        // bool.
        this->*member = static_cast<Field>((w >> shift) & ((1u << bits) - 1u));
    });
}

unsigned SysMapGrid::encode() const {
    unsigned w = 0;
    forEachField([this, &w](auto member, int shift, int bits) {
        // Masking before the shift keeps a value that is too wide from spilling into the next
        // field: shellCnt 5 (binary 101) in its two bits is stored as 1.
        w |= (static_cast<unsigned>(this->*member) & ((1u << bits) - 1u)) << shift;
    });
    return w;
}

std::string SysMapGrid::sanitize(int index) {
    std::string problems;
    auto note = [&](const std::string& what) {
        if (!problems.empty()) problems += "; ";
        problems += "cell " + std::to_string(index) + ": " + what;
    };
    if (gridType > kGridVolcano) {
        note("unknown cell kind " + std::to_string(gridType) + ", made a hole");
        // decode(0) clears every field, isExist included, so the later checks have nothing left to
        // look at and the method returns with this one note.
        decode(0);
        return problems;
    }
    if (isRoadLinked()) {
        if (linkValue > 8) {
            note("road direction " + std::to_string(linkValue) + " out of range, none used");
            linkValue = 0;
        }
    } else if (gridType != kGridRoadExit && linkValue != kNoLink && linkValue > 80) {
        // Values 81 to 126 land here. A road exit is passed over, so its linkValue stays as read.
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
