/*
 * Runs the window that opens a locked region, from the node's place on the map to the middle of
 * the screen. setUp fills in the star counts, then PopOnPos grows the panel and connects the
 * buttons. From there either closeOnPos shrinks the panel into the node, or Unlock hides the
 * layout and UnlockPopSuccess plays the badge, closes the window and tells the node. closingOnPos
 * and badge record which way was taken, and Unlock does nothing once either is set.
 */
#include "map/UnlockPopWin.h"

#include "app/Global.h"
#include "app/SoundMgr.h"
#include "engine/Actions.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Sprite.h"
#include "engine/ui/Widgets.h"
#include "map/CheckPoint.h"
#include "map/MainView.h"
#include "map/MapArt.h"
#include "player/UserData.h"

using engine::Vec2;

namespace {
struct Region {
    int firstLevel;
    int stars;
};
// Total stars each region's first level asks for.
constexpr Region kRegions[] = {{16, 36}, {31, 80}, {46, 115}, {61, 150}, {76, 185}};

constexpr int kBadgeZ = 4, kLayoutZ = 6;
constexpr float kBadgeStartScale = 0.1f, kBadgeRise = 200;
constexpr float kHaloScale = 1.8f;
constexpr uint8_t kHaloOpacity = 152;
} // namespace

UnlockPopWin* UnlockPopWin::create(int id, const std::function<void()>& callback) {
    auto* win = new UnlockPopWin();
    if (win->setUp(id, callback)) {
        win->autorelease();
        return win;
    }
    delete win;
    return nullptr;
}

// Only the exact first level of a region matches: 31 needs 80 stars, while 32 falls through to
// 999, more than 90 levels of 3 stars can give (270).
int UnlockPopWin::getLockStars(int id) {
    for (const Region& r : kRegions)
        if (r.firstLevel == id) return r.stars;
    return kNoRegionStars;
}

// Reaching the limit is enough: at node 16, 35 stars are still locked and 36 are not.
bool UnlockPopWin::isLock(int id) {
    return UserData::getInstance()->getStars() < getLockStars(id);
}

bool UnlockPopWin::setUp(int id, const std::function<void()>& cb) {
    if (!BaseUI::init()) return false;
    mapId = id;
    callback = cb;
    addDimLayer();
    if (!initWidget("PopUnlock", kLayoutZ)) return false;
    const Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    if (engine::ui::Widget* back = getWidgetByName("btBack")) {
        // The layout height is kept without the origin, so onScreenShape can add a new origin to
        // it instead of piling up offsets.
        backDesignY = back->getPositionY();
        back->setPositionY(backDesignY + origin.y);
    }
    loadRes();
    SoundMgr::getInstance()->playSound(SoundOpenWin);

    // The middle is the starting point when there is no map or no node with this tag; otherwise it
    // is the node's anchor point in world coordinates, which includes the map's scroll.
    pointPos = visibleOrigin_ + Vec2(winSize_.width / 2, winSize_.height / 2);
    if (Global::mainView && Global::mainView->getContainer())
        if (engine::Node* node = Global::mainView->getContainer()->getChildByTag(id))
            pointPos = node->convertToWorldSpaceAR(Vec2::ZERO);
    PopOnPos(pointPos);
    return true;
}

void UnlockPopWin::loadRes() {
    setValue("aLabelMax", std::to_string(getLockStars(mapId)));
    setValue("aLabelCur", std::to_string(UserData::getInstance()->getStars()));
    if (auto* tip = dynamic_cast<engine::ui::ImageView*>(getWidgetByName("tip")))
        tip->loadTexture(isLock(mapId) ? MapArt::kTipLocked : MapArt::kTipUnlockable);
}

Vec2 UnlockPopWin::getUnLockPos() {
    engine::ui::Widget* panel = getPanel();
    if (!panel) return Vec2::ZERO;
    const engine::Size s = panel->getContentSize();
    // PopOnPos anchors the panel at its lower left corner, so half the scaled size is taken off.
    // In a visible area of 640 by 900 at origin 0, a 400 by 300 panel at scale 1 goes to x 120 and
    // y 500 - 150 = 350.
    const float k = getFitScale();
    return Vec2(visibleOrigin_.x + (winSize_.width - s.width * k) * 0.5f,
                visibleOrigin_.y + winSize_.height * 5 / 9 - s.height * k * 0.5f);
}

void UnlockPopWin::PopOnPos(const Vec2& pos) {
    engine::ui::Widget* panel = getPanel();
    if (!panel) return;
    // Back stays hidden until the sequence ends, so a tap on it cannot send the panel back halfway
    // through its growth.
    visible("btBack", false);
    panel->setAnchorPoint(Vec2(0, 0));
    panel->setPosition(pos);
    panel->setScale(kPopStartScale);
    panel->runAction(
        engine::Sequence::create({engine::Spawn::create({engine::ScaleTo::create(kPopTime, getFitScale()),
                                                         engine::MoveTo::create(kPopTime, getUnLockPos())}),
                                  engine::CallFunc::create([this] { visible("btBack", true); })}));
    if (engine::ui::Widget* unlock = getWidgetByName("btUnlock"))
        unlock->addTouchEventListener([this](engine::Ref* s, TouchEventType t) { Unlock(s, t); });
    // Any touch event closes, not just a release; closingOnPos stops the later events of the same
    // press. pos is captured as a copy because the listener outlives this call.
    if (engine::ui::Widget* back = getWidgetByName("btBack"))
        back->addTouchEventListener([this, pos](engine::Ref*, TouchEventType) { closeOnPos(pos); });
}

void UnlockPopWin::closeOnPos(const Vec2& pos) {
    if (closingOnPos) return;
    closingOnPos = true;
    visible("btBack", false);
    engine::ui::Widget* panel = getPanel();
    if (!panel) {
        closePopWin();
        return;
    }
    // A pop still running would pull against the shrink and then show the back button again.
    panel->stopAllActions();
    panel->runAction(
        engine::Sequence::create({engine::Spawn::create({engine::ScaleTo::create(kPopTime, kPopStartScale),
                                                         engine::MoveTo::create(kPopTime, pos)}),
                                  engine::CallFunc::create([this] { closePopWin(); })}));
}

void UnlockPopWin::Unlock(engine::Ref* sender, TouchEventType type) {
    if (!pressFeedback(sender, type)) return;
    // Without the badge test, another tap could start a second badge and a second close.
    if (closingOnPos || badge || isLock(mapId)) return;
    if (rootWidget_) rootWidget_->setVisible(false);
    UnlockPopSuccess();
}

void UnlockPopWin::onScreenShape() {
    // Measured before the base class takes in the new shape, because the badge is moved by the
    // difference between the two middles.
    const Vec2 middleBefore = visibleOrigin_ + Vec2(winSize_.width / 2, winSize_.height * 5 / 9);
    BaseUI::onScreenShape();
    const Vec2 middle = visibleOrigin_ + Vec2(winSize_.width / 2, winSize_.height * 5 / 9);
    if (engine::ui::Widget* back = getWidgetByName("btBack"))
        back->setPositionY(backDesignY + visibleOrigin_.y);
    if (badge) badge->setPosition(badge->getPosition() + middle - middleBefore);
    engine::ui::Widget* panel = getPanel();
    if (!panel || closingOnPos) return; // a closing panel shrinks back into its node
    if (panel->getNumberOfRunningActions() > 0) {
        panel->stopAllActions(); // the pop ends at once, where it would have ended now
        // Stopping the actions also dropped the call that shows the back button.
        visible("btBack", true);
    }
    panel->setScale(getFitScale());
    panel->setPosition(getUnLockPos());
}

void UnlockPopWin::UnlockPopSuccess() {
    // The mark moves to the start of the following region: node 16 records 31, node 76 records 91.
    UserData::getInstance()->setUnlockMapId(mapId + 15);
    const float W = winSize_.width, H = winSize_.height;
    engine::Sprite* sprite = engine::Sprite::create(MapArt::kUnlockBadge);
    // Without the picture an empty node takes its place, since closing the window and unlocking
    // the node hang on its actions.
    badge = sprite ? static_cast<engine::Node*>(sprite) : engine::Node::create();
    badge->setScale(kBadgeStartScale);
    badge->setPosition(visibleOrigin_.x + W / 2, visibleOrigin_.y + H * 5 / 9 + kBadgeRise);
    addChild(badge, kBadgeZ);

    if (engine::Sprite* halo = engine::Sprite::create(MapArt::kUnlockHalo)) {
        const Vec2 at(badge->getContentSize().width / 2, 5);
        halo->setPosition(at);
        halo->setOpacity(kHaloOpacity);
        halo->setScale(kHaloScale);
        halo->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, kHaloSpeed)));
        // Only the upper half of the halo shows: the lower half is punched out.
        const float w = halo->getContentSize().width * 0.5f * kHaloScale;
        const float h = halo->getContentSize().height * 0.5f * kHaloScale;
        engine::DrawNode* stencil = engine::DrawNode::create();
        // The rectangle covers the halo from its middle down: a halo 200 points high at scale 1.8
        // gives h = 180.
        const Vec2 corners[4] = {Vec2(at.x - w, at.y - h), Vec2(at.x + w, at.y - h), Vec2(at.x + w, at.y),
                                 Vec2(at.x - w, at.y)};
        stencil->drawSolidPoly(corners, 4, engine::Color4F(1, 1, 1, 1));
        engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
        clip->setInverted(true);
        clip->addChild(halo, -1);
        badge->addChild(clip, -1);
    }

    const int id = mapId;
    badge->runAction(engine::Sequence::create(
        {engine::Spawn::create({engine::ScaleTo::create(kPopTime, 1.0f),
                                engine::MoveTo::create(kPopTime, Vec2(W / 2, H * 5 / 9))}),
         engine::DelayTime::create(kBadgeStay), engine::CallFunc::create([this, id] {
             // Close first: the node may open the start window, which must stay the window the
             // back key closes.
             retain();
             // closePopWin may drop the last other reference; the retain above keeps this object
             // alive until the callback is through.
             closePopWin();
             if (Global::mainView)
                 if (auto* node = dynamic_cast<CheckPoint*>(Global::mainView->getCheckPoint(id)))
                     node->UnlockPoint(id);
             autorelease();
         })}));
}
