// The region-unlock window: grows out of a locked node, shows the stars the region needs and the
// stars owned; with enough stars "btUnlock" plays a badge, moves the player record's unlock mark
// and takes the node's lock away. Opened by PublicPopWin::showLockPopWin.
#pragma once

#include <functional>

#include "windows/BaseUI.h"

class UnlockPopWin : public BaseUI {
  public:
    /// Stars needed by a region that no table row names (the node after the last level).
    static constexpr int kNoRegionStars = 999;
    /// Seconds: the panel's grow and shrink, the badge's stay; the halo's turn in degrees per second.
    static constexpr float kPopTime = 0.13f;
    static constexpr float kBadgeStay = 1.5f;
    static constexpr float kHaloSpeed = 90;
    static constexpr float kPopStartScale = 0.2f;

    /// The window for node id; the callback is kept but not called. Null without the layout.
    static UnlockPopWin* create(int id, const std::function<void()>& callback = nullptr);
    /// Total stars the region starting at id needs (999 for any other id).
    static int getLockStars(int id);
    /// True while the player has fewer stars than the region needs.
    static bool isLock(int id);

    void loadRes();
    void PopOnPos(const engine::Vec2& pos);
    engine::Vec2 getUnLockPos();
    void closeOnPos(const engine::Vec2& pos);
    void Unlock(engine::Ref* sender, TouchEventType type);
    void UnlockPopSuccess();
    /// A new screen shape: the panel (its pop cut short) and the badge go to the new middle.
    void onScreenShape() override;

    int getMapId() const { return mapId; }
    const engine::Vec2& getPointPos() const { return pointPos; }
    /// The badge of a successful unlock, or null.
    engine::Node* getBadge() const { return badge; }

  private:
    UnlockPopWin() = default;
    bool setUp(int id, const std::function<void()>& callback);

    int mapId = 0;
    engine::Vec2 pointPos;
    std::function<void()> callback;
    engine::Node* badge = nullptr;
    bool closingOnPos = false;
    float backDesignY = 0; // the back button's height in the layout, above the visible bottom
};
