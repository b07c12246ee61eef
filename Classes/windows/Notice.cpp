/*
 * Builds a pill-shaped text box sized to its words and shows it for a limited time. show() is the
 * usual way in: it removes the notice already in the parent, creates a new one and starts the
 * timer that removes it. initWithText() measures the text first, because the pill's size and the
 * wrapping of every label copy depend on it.
 */
#include "windows/Notice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Actions.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"

namespace {

constexpr const char* kFont = "fonts/Quicksand-Bold.ttf";
constexpr float kTextSize = 26;
constexpr float kMinWidth = 440; // as wide as the prop tips at least
constexpr float kMaxWidth = 600; // longer words wrap
constexpr float kPadX = 30, kPadY = 17;
constexpr float kRadius = 22;
constexpr float kBorder = 4;
constexpr float kOutline = 2; // the text's dark edge, points
const engine::Color4F kFill(0.52f, 0.3f, 0.78f, 1);
const engine::Color4F kEdge(0.38f, 0.18f, 0.6f, 1);
const engine::Color4B kDeep(64, 31, 97, 255);

// A rounded rectangle around the origin, corners in a few steps.
std::vector<engine::Vec2> pill(float w, float h, float r) {
    std::vector<engine::Vec2> pts;
    constexpr int kSteps = 6;
    const float cx[4] = {w / 2 - r, -w / 2 + r, -w / 2 + r, w / 2 - r};
    const float cy[4] = {h / 2 - r, h / 2 - r, -h / 2 + r, -h / 2 + r};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= kSteps; ++i) {
            // Corner c sweeps the quarter turn that starts at c * 90 degrees, in 7 points from i =
            // 0 to 6, so the outline has 28 points running counter-clockwise. The straight sides
            // are the joins between one corner's last point and the next one's first.
            const float a = std::numbers::pi_v<float> / 2 * (float(c) + float(i) / kSteps);
            pts.emplace_back(cx[c] + r * std::cos(a), cy[c] + r * std::sin(a));
        }
    return pts;
}

} // namespace

Notice* Notice::create(const std::string& text) {
    auto* n = new Notice();
    if (n->initWithText(text)) {
        n->autorelease();
        return n;
    }
    delete n;
    return nullptr;
}

bool Notice::initWithText(const std::string& text) {
    if (!Node::init()) return false;
    text_ = text;
    setName(kName);
    // One line where it fits, else wrapped at the widest notice.
    engine::Size wrap(0, 0);
    engine::Label* label =
        engine::Label::createWithTTF(text, kFont, kTextSize, wrap, engine::TextHAlignment::CENTER);
    // The limit is 600 - 2 * 30 = 540 points of text; only a wider line is laid out again with
    // wrapping, so short notices keep their natural width.
    if (label && label->getContentSize().width > kMaxWidth - 2 * kPadX) {
        wrap = engine::Size(kMaxWidth - 2 * kPadX, 0);
        label = engine::Label::createWithTTF(text, kFont, kTextSize, wrap, engine::TextHAlignment::CENTER);
    }
    const float textW = label ? label->getContentSize().width : 0;
    const float textH = label ? label->getContentSize().height : kTextSize;
    // Text 100 wide would need 160 and gets the minimum of 440; text 500 wide gets 560. The height
    // has no upper limit and follows the number of lines.
    const float w = std::clamp(textW + 2 * kPadX, kMinWidth, kMaxWidth), h = textH + 2 * kPadY;
    setContentSize(engine::Size(w, h));
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Vec2 mid(w / 2, h / 2);

    engine::DrawNode* body = engine::DrawNode::create();
    const std::vector<engine::Vec2> shape = pill(w, h, kRadius);
    body->drawPolygon(shape.data(), int(shape.size()), kFill, kBorder, kEdge);
    body->setPosition(mid);
    addChild(body);
    if (!label) return true; // no font: the pill alone still shows that something was refused
    // The dark edge: the text drawn a little off in each direction under the white one.
    for (const engine::Vec2 off : {engine::Vec2(-kOutline, 0), engine::Vec2(kOutline, 0),
                                   engine::Vec2(0, -kOutline), engine::Vec2(0, kOutline)}) {
        // Uses the same `wrap` as the white label, so the lines break at the same words and the
        // edge stays under its letters.
        engine::Label* edge =
            engine::Label::createWithTTF(text, kFont, kTextSize, wrap, engine::TextHAlignment::CENTER);
        if (!edge) continue;
        edge->setTextColor(kDeep);
        edge->setPosition(mid + off);
        addChild(edge);
    }
    label->setTextColor(engine::Color4B(255, 255, 255, 255));
    label->setPosition(mid);
    // Added after the edge copies: children of equal z are drawn in the order they were added, so
    // the white text ends up on top.
    addChild(label);
    return true;
}

Notice* Notice::show(engine::Node* parent, const std::string& text, const engine::Vec2& centre, int z) {
    if (!parent) return nullptr;
    // Goes first, so that the parent holds one notice at a time and find() cannot return the
    // outdated one.
    if (Notice* old = find(parent)) old->removeFromParent();
    Notice* n = create(text);
    if (!n) return nullptr;
    n->setPosition(centre);
    parent->addChild(n, z);
    // The parent owns the notice and this action removes it after kSeconds, so a caller should not
    // keep the returned pointer beyond that.
    n->runAction(
        engine::Sequence::create({engine::DelayTime::create(kSeconds), engine::RemoveSelf::create()}));
    return n;
}

Notice* Notice::find(engine::Node* parent) {
    return parent ? dynamic_cast<Notice*>(parent->getChildByName(kName)) : nullptr;
}

std::string Notice::notEnoughGold(long long needed, long long have) {
    return "Not enough gold: " + grouped(needed) + " needed, you have " + grouped(have);
}

std::string Notice::grouped(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: for 10740 that is at i =
        // 2, with 3 left. The i > 0 test keeps 123 from becoming ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}
