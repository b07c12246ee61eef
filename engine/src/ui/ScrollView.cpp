// ScrollView: an inner container moved by drags (with inertia after release), by jumps and by
// timed scrolls to a percent. Drags that begin on a widget inside reach the view through
// interceptTouchEvent; once the finger has moved past the threshold the view takes the touch
// from that widget (which then sees CANCELED) and scrolls.
#include <algorithm>
#include <cmath>

#include "engine/EventDispatcher.h"
#include "engine/Scheduler.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

namespace {
/// How far (a fraction of the view) bounce lets the content be pulled past an end.
constexpr float OVERSCROLL_LIMIT = 0.25f;
/// Seconds to spring back after a pull past an end.
constexpr float SPRING_BACK_TIME = 0.3f;
/// Speed decay rate past an end, with bounce.
constexpr float OVERSCROLL_DECELERATION = 25.0f;

float clampPercent(float p) {
    return p >= 0 ? std::min(p, 100.0f) : 0.0f;
} // NaN reads as 0
} // namespace

ScrollView* ScrollView::create() {
    return createAutoreleased<ScrollView>();
}

bool ScrollView::init() {
    if (!Layout::init()) return false;
    setClippingEnabled(true);
    setTouchEnabled(true);
    inner_ = Layout::create();
    // The qualified call goes past this class's own addChild, which would try to add the container
    // to itself.
    Node::addChild(inner_, 0);
    return true;
}

void ScrollView::onEnter() {
    Layout::onEnter();
    // update() drives timed scrolls, inertia and the spring back, so it has to be scheduled
    // whenever the view enters a scene.
    scheduleUpdate();
}

// --- geometry -----------------------------------------------------------------------------------

void ScrollView::setContentSize(const Size& s) {
    Layout::setContentSize(s);
    // The size can be set before init has made the container, hence the null test. Passing the
    // container's own size again makes it grow to at least the new view size and clamps its
    // position.
    if (inner_) setInnerContainerSize(inner_->getContentSize());
}

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size view = contentSize_;
    // The container is never smaller than the view on either axis. Example: in a 300 high view, a
    // container at y -200 growing from 500 to 800 moves to y -500, and its top edge stays at 300.
    Size ns(std::max(size.width, view.width), std::max(size.height, view.height));
    Vec2 pos = inner_->getPosition();
    pos.y += inner_->getContentSize().height - ns.height; // the top edge stays where it was
    // The new size must be set before clampToBounds, which derives its limits from the container's
    // current size.
    inner_->setContentSize(ns);
    inner_->setPosition(clampToBounds(pos));
}

const Size& ScrollView::getInnerContainerSize() const {
    return inner_->getContentSize();
}

// The y at which the container's top edge meets the view's top: -500 for 800 high content in a 300
// high view. At y 0 the bottom edges meet, so the scroll range runs from this value to 0.
float ScrollView::minInnerY() const {
    return contentSize_.height - inner_->getContentSize().height;
}
float ScrollView::minInnerX() const {
    return contentSize_.width - inner_->getContentSize().width;
}

Vec2 ScrollView::clampToBounds(const Vec2& p) const {
    // The inner std::min keeps the lower limit at or below 0, because std::clamp is undefined when
    // its lower limit exceeds the upper one.
    return Vec2(std::clamp(p.x, std::min(minInnerX(), 0.0f), 0.0f),
                std::clamp(p.y, std::min(minInnerY(), 0.0f), 0.0f));
}

// Moves the container only along the axes the direction allows; inertia and drags both go through
// here, so a vertical view keeps its x.
void ScrollView::setInnerPosition(const Vec2& p) {
    Vec2 cur = inner_->getPosition();
    if (direction_ != Direction::HORIZONTAL) cur.y = p.y;
    if (direction_ != Direction::VERTICAL) cur.x = p.x;
    inner_->setPosition(cur);
}

// --- children go into the container -------------------------------------------------------------

void ScrollView::addChild(Node* child) {
    inner_->addChild(child);
}
void ScrollView::addChild(Node* child, int localZOrder) {
    inner_->addChild(child, localZOrder);
}
void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    inner_->addChild(child, localZOrder, tag);
}
void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    inner_->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    // A child of the container is removed there and anything else is left to Layout. A request to
    // remove the container itself is ignored, since nearly every method here uses inner_ without a
    // test.
    if (child && child->getParent() == inner_)
        inner_->removeChild(child, cleanup);
    else if (child != inner_)
        Layout::removeChild(child, cleanup);
}

Node* ScrollView::getChildByTag(int tag) const {
    // The container's children win over the view's own when both have the tag.
    if (Node* n = inner_ ? inner_->getChildByTag(tag) : nullptr) return n;
    return Layout::getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const {
    if (Node* n = inner_ ? inner_->getChildByName(name) : nullptr) return n;
    return Layout::getChildByName(name);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    // Only the container's children go; the container stays, so children can be added again
    // afterwards.
    inner_->removeAllChildrenWithCleanup(cleanup);
}

// --- percent scrolling --------------------------------------------------------------------------

void ScrollView::jumpToPercentVertical(float percent) {
    // A timed scroll still running would overwrite the new position on the next update.
    stopScrolling();
    Vec2 p = inner_->getPosition();
    // Percent 0 is the top and 100 the bottom. With a lowest y of -500, 25 percent gives -500 *
    // 0.75 = -375. Content no taller than the view always gets 0.
    p.y = std::min(minInnerY(), 0.0f) * (1 - clampPercent(percent) / 100);
    inner_->setPosition(p);
}

void ScrollView::scrollToPercentVertical(float percent, float seconds, bool attenuated) {
    // Starting from the current position keeps x as it is; only y gets a new target.
    Vec2 to = inner_->getPosition();
    to.y = std::min(minInnerY(), 0.0f) * (1 - clampPercent(percent) / 100);
    startAutoScroll(to, seconds, attenuated);
}

float ScrollView::getScrolledPercentVertical() const {
    const float minY = minInnerY();
    // Content that fits has nothing to scroll and reads as 0, which also avoids dividing by zero.
    // Otherwise this undoes the jump formula: y -375 with a lowest y of -500 gives (1 - 0.75) *
    // 100 = 25.
    if (minY >= 0) return 0;
    return clampPercent((1 - inner_->getPositionY() / minY) * 100);
}

void ScrollView::stopScrolling() {
    autoScrolling_ = false;
    velocity_ = Vec2::ZERO;
}

void ScrollView::startAutoScroll(const Vec2& to, float seconds, bool attenuated) {
    velocity_ = Vec2::ZERO;
    // Written as a negation so that NaN, like zero and negative times, jumps to the target at
    // once.
    if (!(seconds > 0)) {
        autoScrolling_ = false;
        inner_->setPosition(to);
        return;
    }
    autoScrolling_ = true;
    autoFrom_ = inner_->getPosition();
    autoTo_ = to;
    autoTime_ = seconds;
    autoElapsed_ = 0;
    autoAttenuated_ = attenuated;
}

// --- per frame ----------------------------------------------------------------------------------

void ScrollView::update(float dt) {
    // This clock stamps the drag samples, so it must advance on every frame, before any of the
    // early returns below.
    clock_ += dt;
    // The touch went away without reaching us (its widget left the scene mid-drag).
    if (tracking_ && getEventDispatcher()->activeTouchCount() == 0) {
        tracking_ = false;
        dragging_ = false;
    }
    if (autoScrolling_) {
        autoElapsed_ += dt;
        // The epsilon lets a scroll that is short of its end only by rounding finish in this
        // frame. With attenuation the movement starts fast and slows down: at half the time, 1 -
        // 0.5^3 puts it at 0.875 of the way.
        double t = autoElapsed_ + Scheduler::TIME_EPSILON >= autoTime_ ? 1.0 : autoElapsed_ / autoTime_;
        double f = autoAttenuated_ ? 1 - std::pow(1 - t, 3) : t;
        // The last step uses the target itself, so no rounding error from the interpolation is
        // left in the final position.
        inner_->setPosition(t >= 1 ? autoTo_ : autoFrom_ + (autoTo_ - autoFrom_) * float(f));
        if (t >= 1) autoScrolling_ = false;
        return;
    }
    // While a finger holds the content, neither inertia nor the spring back may move it.
    if (tracking_) return;
    const Vec2 pos = inner_->getPosition();
    const Vec2 inBounds = clampToBounds(pos);
    if (velocity_ != Vec2::ZERO) {
        Vec2 next = pos + velocity_ * dt;
        Vec2 bounded = clampToBounds(next);
        // Exponential decay makes the slowdown depend on elapsed time and not on the frame rate:
        // two steps of dt brake as much as one of 2 * dt.
        float decay = std::exp(-DECELERATION * dt);
        if (!bounce_) {
            // Each axis stops by itself, so content that hits a side can go on moving up or down.
            if (bounded.x != next.x) velocity_.x = 0;
            if (bounded.y != next.y) velocity_.y = 0;
            next = bounded;
        } else if (bounded != next) {
            // Past an end: brakes hard, and never further than a pull could take it.
            decay = std::exp(-OVERSCROLL_DECELERATION * dt);
            // For a 300 high view the limit is 75, so content with a lowest y of -500 can coast
            // between -575 and 75.
            const float lx = contentSize_.width * OVERSCROLL_LIMIT,
                        ly = contentSize_.height * OVERSCROLL_LIMIT;
            Vec2 limited(std::clamp(next.x, std::min(minInnerX(), 0.0f) - lx, lx),
                         std::clamp(next.y, std::min(minInnerY(), 0.0f) - ly, ly));
            if (limited.x != next.x) velocity_.x = 0;
            if (limited.y != next.y) velocity_.y = 0;
            next = limited;
        }
        setInnerPosition(next);
        velocity_ = velocity_ * decay;
        // Decay alone never reaches zero. Clearing a slow speed ends the inertia, and the next
        // frame can then spring back if the content rests past an end.
        if (velocity_.length() < MIN_SPEED) velocity_ = Vec2::ZERO;
        return;
    }
    if (inBounds != pos) startAutoScroll(inBounds, SPRING_BACK_TIME, true); // pulled past an end
}

// --- touches ------------------------------------------------------------------------------------

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    bool claimed = Layout::onTouchBegan(touch, event);
    // Widget::onTouchBegan also returns true when a handler ended the press in the meantime, so
    // the press and its touch id are checked before a drag starts.
    if (claimed && pressed_ && touch->getId() == touchId_) dragBegan(touch);
    return claimed;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    dragMoved(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    if (touch->getId() == trackedId_) dragEnded(true);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    if (touch->getId() == trackedId_) dragEnded(false);
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // A view that is disabled or not touchable hands the event on to its ancestors. An active one
    // keeps it, so an outer scroll view doesn't follow the same drag.
    if (!touchEnabled_ || !enabled_) {
        Layout::interceptTouchEvent(type, sender, touch);
        return;
    }
    switch (type) {
    case TouchEventType::BEGAN:
        dragBegan(touch);
        break;
    case TouchEventType::MOVED:
        // takeTouchAway leaves the sender pressed, so the sender keeps forwarding the later moves
        // and the drag goes on through this path. Calling it again on each move does nothing.
        if (dragMoved(touch)) sender->takeTouchAway();
        break;
    case TouchEventType::ENDED:
        if (touch->getId() == trackedId_) dragEnded(true);
        break;
    case TouchEventType::CANCELED:
        if (touch->getId() == trackedId_) dragEnded(false);
        break;
    }
}

void ScrollView::dragBegan(Touch* touch) {
    tracking_ = true;
    trackedId_ = touch->getId();
    trackStart_ = touch->getLocation();
    dragging_ = false;
    // Touching the view catches content that is still moving, whether by inertia or by a timed
    // scroll.
    stopScrolling();
    sampleCount_ = 0;
    sampleNext_ = 0;
    // The position at the touch is the first sample, so even a drag of a single move has a start
    // to measure its speed from.
    recordSample();
}

bool ScrollView::dragMoved(Touch* touch) {
    if (!tracking_ || touch->getId() != trackedId_) return false;
    if (!dragging_) {
        Vec2 d = touch->getLocation() - trackStart_;
        // Only movement along the scroll axis counts: a purely sideways swipe never starts a drag
        // in a vertical view, and the widget under the finger keeps the touch.
        float dist = direction_ == Direction::VERTICAL     ? std::fabs(d.y)
                     : direction_ == Direction::HORIZONTAL ? std::fabs(d.x)
                                                           : d.length();
        if (dist <= DRAG_THRESHOLD) return false;
        dragging_ = true;
    }
    // Only the latest step is applied. The distance covered before the threshold was passed is not
    // made up, so the content doesn't jump when the drag starts.
    Vec2 delta = touch->getDelta();
    Vec2 pos = inner_->getPosition();
    Vec2 next = pos + delta;
    Vec2 bounded = clampToBounds(next);
    if (!bounce_) {
        next = bounded;
    } else {
        // Past an end the content follows the finger at half speed, up to the overscroll limit.
        auto resist = [](float cur, float want, float lo, float hi, float limit) {
            if (want >= lo && want <= hi) return want;
            float edge = want < lo ? lo : hi;
            // Only the part of the move past the edge, or past the current position if that is
            // already outside, is halved. With hi 0, a move from 0 to 20 ends at 10, and the next
            // one of 20 ends at 20 and not at 15.
            float from = (cur < lo || cur > hi) ? cur : edge;
            float moved = (want - from) * 0.5f;
            return std::clamp(from + moved, lo - limit, hi + limit);
        };
        next.x =
            resist(pos.x, next.x, std::min(minInnerX(), 0.0f), 0.0f, contentSize_.width * OVERSCROLL_LIMIT);
        next.y =
            resist(pos.y, next.y, std::min(minInnerY(), 0.0f), 0.0f, contentSize_.height * OVERSCROLL_LIMIT);
    }
    setInnerPosition(next);
    recordSample();
    return true;
}

void ScrollView::dragEnded(bool fling) {
    if (!tracking_) return;
    tracking_ = false;
    trackedId_ = -1;
    const bool wasDragging = dragging_;
    dragging_ = false;
    velocity_ = Vec2::ZERO;
    // A tap, a cancelled touch or a view without inertia ends with zero speed; update() still
    // springs the content back if it was left past an end.
    if (!wasDragging || !fling || !inertia_) return;
    Vec2 v = releaseVelocity();
    if (direction_ == Direction::VERTICAL) v.x = 0;
    if (direction_ == Direction::HORIZONTAL) v.y = 0;
    float speed = v.length();
    // Scaling the whole vector caps the speed without turning its direction.
    if (speed > MAX_SPEED) v = v * (MAX_SPEED / speed);
    if (speed >= MIN_SPEED) velocity_ = v;
}

void ScrollView::recordSample() {
    // The samples form a ring: once it is full, the newest entry overwrites the oldest, and the
    // count stays at SAMPLES.
    samples_[sampleNext_] = {clock_, inner_->getPosition()};
    sampleNext_ = (sampleNext_ + 1) % SAMPLES;
    sampleCount_ = std::min(sampleCount_ + 1, SAMPLES);
}

// The average speed over the moves of the last VELOCITY_WINDOW seconds: a finger that rested
// before lifting throws nothing.
Vec2 ScrollView::releaseVelocity() const {
    const Vec2 now = inner_->getPosition();
    const Sample* oldest = nullptr;
    for (int i = 0; i < sampleCount_; ++i) {
        const Sample& s = samples_[i];
        // The small slack keeps a sample that lies right on the edge of the window from being
        // dropped by rounding.
        if (s.time + VELOCITY_WINDOW + 1e-4 < clock_) continue;
        if (!oldest || s.time < oldest->time) oldest = &s;
    }
    if (!oldest) return Vec2::ZERO;
    double span = clock_ - oldest->time;
    // clock_ moves only in update(), so samples taken within a single frame have no time between
    // them and give no speed.
    if (span <= 1e-6) return Vec2::ZERO;
    // If the oldest sample kept is 0.05 s old at y -200 and the content is now at -160, the speed
    // is 40 / 0.05 = 800 units per second.
    return (now - oldest->pos) / float(span);
}

} // namespace engine::ui
