// The game's sound effects by number; SoundMgr maps each to one or two files.
#pragma once

enum SoundType : int {
    SoundClickBtn = 1,
    SoundClickBtn2 = 2,
    SoundOpenWin = 3,
    SoundGetGoods = 4,
    SoundLightStar = 5,
    SoundCountDown = 6,
    SoundReadyGo = 7,
    SoundSelectItem = 8,
    SoundExchangeItem = 9,
    SoundClearItem = 10,
    SoundDropItem = 11,
    SoundExchangeItem2 = 12,
    SoundCreateBomb = 13,
    SoundCombo1 = 14,
    SoundCombo2 = 15,
    SoundCombo3 = 16,
    SoundCombo4 = 17,
    SoundLineOrVertical = 18,
    SoundRangeBomb = 19,
    SoundLaunchBomb = 20,
    SoundColorBomb = 21,
    SoundLaunchProp = 22,
    SoundExchangeItem3 = 23,
    SoundAddTime = 24,
};
