/*
 * Builds a scene with one panel per renderer feature, using images made in code so that it needs
 * no image files. DemoApp sets up the view and its design resolution, then DemoScene::create()
 * lays out a grid of cells and calls one fill function for each. A fill function gets the cell's
 * node and size and places its nodes in the cell's own coordinates, y upwards, leaving the strip
 * at the bottom for the caption. The resolution must be set before the scene is made, because the
 * grid is measured from the visible area.
 */
#include "DemoScene.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Png.h"
#include "engine/Actions.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/MotionStreak.h"
#include "engine/ProgressTimer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace engine::sdl {

namespace {

constexpr float kCaptionSize = 22;
// Height of the caption strip at the foot of a cell. Many positions below add about 12 to the
// cell's middle to sit centred in the space above it.
constexpr float kCaptionHeight = 34;
constexpr float kCellGap = 6;
const Color4B kBackground(24, 28, 40, 255);
const Color4B kPanel(44, 50, 70, 255);

// A 5 × 7 dot font for the digit atlas, one row per byte (bit 4 = leftmost column).
constexpr uint8_t kDigitRows[10][7] = {{14, 17, 19, 21, 25, 17, 14}, {4, 12, 4, 4, 4, 4, 14},
                                       {14, 17, 1, 2, 4, 8, 31},     {31, 2, 4, 2, 1, 17, 14},
                                       {2, 6, 10, 18, 31, 2, 2},     {31, 16, 30, 1, 1, 17, 14},
                                       {6, 8, 16, 30, 17, 17, 14},   {31, 1, 2, 4, 8, 8, 8},
                                       {14, 17, 17, 14, 17, 17, 14}, {14, 17, 17, 15, 1, 2, 12}};
// With the margin on both sides, a digit takes 5 * 4 + 2 * 2 = 24 by 7 * 4 + 2 * 2 = 32 pixels.
constexpr int kDotSize = 4; // pixels per dot
constexpr int kDigitMargin = 2;

using Pixels = std::vector<uint8_t>;

// Writes one RGBA pixel, rows stored one after another from the top. In an image 96 wide, x = 2, y
// = 1 starts at byte (96 + 2) * 4 = 392. There is no range check: px must already have its full
// size and x, y must lie inside it.
void put(Pixels& px, int w, int x, int y, Color4B c) {
    uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// A square with a diagonal gradient, a white border and a red top-left corner, so that rotation,
// flipping and scale are visible.
Texture2D* makeSpriteTexture() {
    const int n = 96;
    Pixels px(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The factors keep each channel within a byte up to x = y = 95: red reaches 60 + 190 =
            // 250, green 185, and blue falls to 230 - 95 - 47 = 88.
            Color4B c(uint8_t(60 + x * 2), uint8_t(90 + y), uint8_t(230 - x - y / 2), 255);
            if (x < 6 || y < 6 || x >= n - 6 || y >= n - 6) c = Color4B(255, 255, 255, 255);
            // Comes after the border and so covers it in this corner.
            if (x < 30 && y < 30) c = Color4B(230, 40, 40, 255);
            put(px, n, x, y, c);
        }
    return Texture2D::createWithPixels(n, n, std::move(px), "demo:sprite");
}

// A soft round dot: its alpha falls off towards the rim.
Texture2D* makeDotTexture() {
    const int n = 32;
    Pixels px(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Measured from pixel centres, which makes the dot symmetric: x = 0 gives -15.5 and x
            // = 31 gives 15.5.
            const float dx = float(x) + 0.5f - n / 2.0f, dy = float(y) + 0.5f - n / 2.0f;
            const float d = std::sqrt(dx * dx + dy * dy) / (n / 2.0f);
            // Halfway out, d = 0.5 gives 0.75, an alpha of 191. Beyond the rim the formula would
            // turn negative, which must not reach the conversion to a byte, so the corners are set
            // to 0.
            const float a = d >= 1 ? 0 : 1 - d * d;
            put(px, n, x, y, Color4B(255, 240, 160, uint8_t(a * 255)));
        }
    return Texture2D::createWithPixels(n, n, std::move(px), "demo:dot");
}

// A horizontal green gradient bar.
Texture2D* makeBarTexture() {
    const int w = 240, h = 36;
    // The colours stay in range up to the last column: x = 239 gives red 40 + 79 = 119 and green
    // 160 + 59 = 219.
    Pixels px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            put(px, w, x, y, Color4B(uint8_t(40 + x / 3), uint8_t(160 + x / 4), 60, 255));
    return Texture2D::createWithPixels(w, h, std::move(px), "demo:bar");
}

// The digit atlas as RGBA: ten cells in one row.
Pixels makeDigitPixels(int& w, int& h) {
    w = DemoScene::DIGIT_WIDTH * 10;
    h = DemoScene::DIGIT_HEIGHT;
    // Zero bytes are transparent black, so only the lit dots need writing.
    Pixels px(size_t(w) * size_t(h) * 4, 0);
    for (int d = 0; d < 10; ++d)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < DemoScene::DIGIT_WIDTH; ++x)
                if (DemoScene::digitPixel(d, x, y))
                    put(px, w, d * DemoScene::DIGIT_WIDTH + x, y, Color4B(255, 210, 60, 255));
    return px;
}

// LabelAtlas reads its image from a file: the generated one is written to a private temporary
// folder, loaded (the texture cache keeps it) and removed again.
LabelAtlas* makeDigitLabel(const std::string& text) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "merryden-demo-XXXXXX").string();
    // mkdtemp() replaces the X's in place, so it needs a writable buffer with its own terminating
    // zero.
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back('\0');
    if (!mkdtemp(dir.data())) {
        log("Demo: cannot make a temporary folder for the digit atlas");
        return nullptr;
    }
    const std::string file = std::string(dir.data()) + "/digits.png";
    int w = 0, h = 0;
    Pixels px = makeDigitPixels(w, h);
    LabelAtlas* label = nullptr;
    // '0' is the character of the first cell; the others follow in order, as makeDigitPixels()
    // drew them. If the image cannot be written, label stays null and the folder is still removed.
    if (writePng(file, w, h, px))
        label = LabelAtlas::create(text, file, DemoScene::DIGIT_WIDTH, DemoScene::DIGIT_HEIGHT, '0');
    std::filesystem::remove_all(dir.data(), ec);
    return label;
}

Label* caption(const std::string& text) {
    Label* l = Label::createWithTTF(text, "", kCaptionSize);
    if (l) l->setTextColor(Color4B(230, 230, 230, 255));
    return l;
}

// A regular polygon around the origin.
std::vector<Vec2> polygon(int sides, float radius, float turn = 0) {
    // The first corner lies at angle `turn` and the others follow anticlockwise. Three sides with
    // a quarter turn give 90, 210 and 330 degrees, a triangle pointing up.
    std::vector<Vec2> pts;
    for (int i = 0; i < sides; ++i) {
        const float a = turn + float(i) * 2 * 3.14159265f / float(sides);
        pts.emplace_back(std::cos(a) * radius, std::sin(a) * radius);
    }
    return pts;
}

void fillSprites(Node* cell, const Size& s) {
    Texture2D* tex = makeSpriteTexture();
    const float y = s.height / 2 + 10;
    // The three sprites share one texture; the differences between them come from their own scale,
    // flip, colour and actions.
    Sprite* turning = Sprite::createWithTexture(tex);
    turning->setPosition(s.width * 0.2f, y);
    turning->setScale(0.8f);
    turning->runAction(RepeatForever::create(RotateBy::create(4, 360)));
    cell->addChild(turning);

    Sprite* stretched = Sprite::createWithTexture(tex);
    stretched->setPosition(s.width * 0.5f, y);
    stretched->setScale(0.5f, 1.0f);
    stretched->setFlippedX(true);
    // The second step returns to the starting scale of 0.5 by 1, so the loop repeats without a
    // jump.
    stretched->runAction(RepeatForever::create(
        Sequence::create({ScaleTo::create(1, 0.9f, 0.5f), ScaleTo::create(1, 0.5f, 1.0f)})));
    cell->addChild(stretched);

    Sprite* fading = Sprite::createWithTexture(tex);
    fading->setPosition(s.width * 0.8f, y);
    fading->setScale(0.8f);
    fading->setColor(Color3B(255, 200, 120));
    fading->runAction(
        RepeatForever::create(Sequence::create({FadeTo::create(1, 40), FadeTo::create(1, 255)})));
    cell->addChild(fading);
}

// Two rectangles that overlap from 35 to 65 % of the width, the front one translucent and changing
// its opacity, so blending shows over both the other layer and the panel.
void fillLayerColor(Node* cell, const Size& s) {
    LayerColor* back = LayerColor::create(Color4B(230, 90, 40, 255), s.width * 0.5f, s.height * 0.45f);
    back->setPosition(s.width * 0.15f, s.height * 0.3f);
    cell->addChild(back);
    LayerColor* front = LayerColor::create(Color4B(60, 160, 255, 140), s.width * 0.5f, s.height * 0.45f);
    front->setPosition(s.width * 0.35f, s.height * 0.2f);
    front->runAction(
        RepeatForever::create(Sequence::create({FadeTo::create(1.5f, 255), FadeTo::create(1.5f, 60)})));
    cell->addChild(front);
}

void fillDrawNode(Node* cell, const Size& s) {
    DrawNode* d = DrawNode::create();
    const Vec2 c(s.width / 2, s.height / 2 + 12);
    // polygon() builds its points around the origin, so each shape's points are moved into the
    // cell before drawing.
    auto tri = polygon(3, 55, 3.14159265f / 2);
    for (auto& p : tri)
        p = p + Vec2(c.x - 85, c.y);
    d->drawPolygon(tri.data(), int(tri.size()), Color4F(0.95f, 0.8f, 0.2f, 1), 3, Color4F(1, 1, 1, 1));
    auto penta = polygon(5, 55);
    for (auto& p : penta)
        p = p + c;
    // Drawn at 0.8 opacity over the tip of the triangle: that reaches about 85 - 48 = 37 left of
    // the middle, while the pentagon's left side lies about 44 left of it.
    d->drawSolidPoly(penta.data(), int(penta.size()), Color4F(0.3f, 0.85f, 0.45f, 0.8f));
    d->drawDot(c + Vec2(90, 20), 22, Color4F(0.9f, 0.3f, 0.6f, 1));
    d->drawSegment(c + Vec2(60, -45), c + Vec2(120, -45), 5, Color4F(1, 1, 1, 1));
    cell->addChild(d);
}

void fillClipping(Node* cell, const Size& s) {
    // Stripes behind, seen through the hole.
    DrawNode* stripes = DrawNode::create();
    // Stripes 12 wide with gaps of 12, starting above the caption strip.
    for (float x = 0; x < s.width; x += 24)
        stripes->drawSolidRect(Vec2(x, kCaptionHeight), Vec2(x + 12, s.height), Color4F(0.9f, 0.9f, 0.9f, 1));
    cell->addChild(stripes);
    // An overlay with a hexagonal hole that turns.
    DrawNode* stencil = DrawNode::create();
    // Left centred on the origin, so that the rotation spins the hexagon about its own middle
    // instead of swinging it round the cell.
    auto hex = polygon(6, 70);
    stencil->drawSolidPoly(hex.data(), int(hex.size()), Color4F(1, 1, 1, 1));
    stencil->runAction(RepeatForever::create(RotateBy::create(6, 360)));
    ClippingNode* clip = ClippingNode::create(stencil);
    // Inverted, the overlay is drawn everywhere except inside the stencil, which makes the hexagon
    // a hole.
    clip->setInverted(true);
    clip->addChild(LayerColor::create(Color4B(120, 40, 160, 220), s.width, s.height - kCaptionHeight));
    clip->setPosition(0, kCaptionHeight);
    // The clipping node is itself raised by the caption's height, so that is subtracted to bring
    // the hole to height / 2 + 12 in the cell.
    stencil->setPosition(s.width / 2, s.height / 2 + 12 - kCaptionHeight); // in the clipping node's space
    cell->addChild(clip);
}

void fillProgress(Node* cell, const Size& s) {
    Sprite* barImage = Sprite::createWithTexture(makeBarTexture());
    ProgressTimer* bar = ProgressTimer::create(barImage);
    bar->setType(ProgressTimer::Type::BAR);
    // The midpoint on the left edge and a change rate in x alone make the bar fill from left to
    // right at full height; 50 % shows its left half.
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(50);
    bar->setPosition(s.width / 2, s.height / 2 + 12);
    DrawNode* frame = DrawNode::create();
    const Size b = barImage->getContentSize();
    // The frame stands 3 units clear of the image on each side. It is measured from the full
    // image, not from the part that is filled.
    frame->drawRect(Vec2(s.width / 2 - b.width / 2 - 3, s.height / 2 + 12 - b.height / 2 - 3),
                    Vec2(s.width / 2 + b.width / 2 + 3, s.height / 2 + 12 + b.height / 2 + 3),
                    Color4F(1, 1, 1, 1));
    cell->addChild(frame);
    cell->addChild(bar);
}

void fillLabelAtlas(Node* cell, const Size& s) {
    // A label that could not be made is left out and the rest of the cell is still built.
    if (LabelAtlas* digits = makeDigitLabel(DemoScene::ATLAS_DIGITS)) {
        digits->setPosition(s.width / 2 - digits->getContentSize().width / 2, s.height / 2 + 30);
        cell->addChild(digits);
    }
    if (LabelAtlas* counter = makeDigitLabel("0")) {
        // The position is set once and not corrected for the text's width, so the number does not
        // shift each time its string changes.
        counter->setPosition(s.width / 2 - DemoScene::DIGIT_WIDTH * 2, s.height / 2 - 30);
        // The timer below adds up the dt it is given instead of counting calls, so a late call
        // does not make the counter fall behind: 1.25 seconds show as 12.
        counter->setScale(1.5f);
        // Tenths of a second since the demo started.
        counter->schedule([counter, t = 0.0f](
                              float dt) mutable { counter->setString(std::to_string(int((t += dt) * 10))); },
                          0.1f, "count");
        cell->addChild(counter);
    }
}

void fillTtfLabel(Node* cell, const Size& s) {
    if (Label* big = Label::createWithTTF("MerryDen", "", 44)) {
        big->setTextColor(Color4B(255, 220, 120, 255));
        big->setPosition(s.width / 2, s.height / 2 + 40);
        // The first swing starts upright; after that the label moves between 12 degrees either
        // way.
        big->runAction(
            RepeatForever::create(Sequence::create({RotateTo::create(1, -12), RotateTo::create(1, 12)})));
        cell->addChild(big);
    }
    if (Label* small = Label::createWithTTF("Match three, save the den!", "", 20)) {
        small->setPosition(s.width / 2, s.height / 2 - 20);
        cell->addChild(small);
    }
}

void fillMotionStreak(Node* cell, const Size& s) {
    Texture2D* dotTex = makeDotTexture();
    // The streak joins the cell before the dot, so the dot is drawn on top of its own trail.
    MotionStreak* streak = MotionStreak::create(0.6f, 2, 18, Color3B(120, 220, 255), dotTex);
    cell->addChild(streak);
    Sprite* dot = Sprite::createWithTexture(dotTex);
    cell->addChild(dot);
    const Vec2 centre(s.width / 2, s.height / 2 + 12);
    // Moves the dot and the head of the streak together. The vertical part runs at twice the
    // angle, so the path crosses the centre at a quarter and at three quarters of a round, forming
    // the eight. At 2.5 radians a second a round takes about 2.5 seconds.
    auto place = [dot, streak, centre](float angle) {
        const Vec2 p = centre + Vec2(std::cos(angle) * 100, std::sin(angle * 2) * 40);
        dot->setPosition(p);
        streak->setPosition(p);
    };
    // Puts both on the path before the first frame; otherwise they would start in the cell's
    // corner and the trail would begin with a jump from there.
    place(0);
    // The head runs a figure of eight; the streak follows its positions.
    dot->schedule([place, t = 0.0f](float dt) mutable { place(t += dt * 2.5f); }, 0, "move");
}

} // namespace

bool DemoScene::digitPixel(int digit, int x, int y) {
    if (digit < 0 || digit > 9) return false;
    const int gx = (x - kDigitMargin) / kDotSize, gy = (y - kDigitMargin) / kDotSize;
    // The left and top margins need their own test because integer division rounds towards zero: x
    // = 0 gives (0 - 2) / 4 = 0 and would pass for the first column. The right and bottom margins
    // show as gx >= 5 and gy >= 7.
    if (x < kDigitMargin || y < kDigitMargin || gx >= 5 || gy >= 7) return false;
    // Column 0 reads bit 4 and column 4 reads bit 0.
    return (kDigitRows[digit][gy] >> (4 - gx)) & 1;
}

// Cells are numbered from left to right and from the top row down. There is one more gap than
// there are columns or rows, so the outer edges get one too.
Rect DemoScene::cellRect(int cell) {
    Director* d = Director::getInstance();
    const Vec2 o = d->getVisibleOrigin();
    const Size v = d->getVisibleSize();
    const float w = (v.width - kCellGap * (COLUMNS + 1)) / COLUMNS;
    const float h = (v.height - kCellGap * (ROWS + 1)) / ROWS;
    const int col = cell % COLUMNS, row = cell / COLUMNS;
    // y grows upwards, so the row is counted down from the top of the visible area. Subtracting
    // row + 1 steps gives the cell's bottom edge; for row 0 its top edge is then one gap below the
    // visible top.
    return Rect(o.x + kCellGap + float(col) * (w + kCellGap),
                o.y + v.height - float(row + 1) * (h + kCellGap), w, h);
}

Scene* DemoScene::create() {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kBackground));
    using Fill = void (*)(Node*, const Size&);
    // The position in this table is the cell number. Every one of the CELL_COUNT entries must be
    // filled: a missing one would be a null function that the loop below calls.
    const struct {
        Fill fill;
        const char* title;
    } cells[CELL_COUNT] = {
        {fillSprites, "Sprite: rotate, scale, fade"},
        {fillLayerColor, "LayerColor"},
        {fillDrawNode, "DrawNode polygons"},
        {fillClipping, "Inverted ClippingNode"},
        {fillProgress, "ProgressTimer bar 50 %"},
        {fillLabelAtlas, "LabelAtlas digits"},
        {fillTtfLabel, "TTF Label"},
        {fillMotionStreak, "MotionStreak"},
    };
    for (int i = 0; i < CELL_COUNT; ++i) {
        const Rect r = cellRect(i);
        LayerColor* cell = LayerColor::create(kPanel, r.size.width, r.size.height);
        cell->setPosition(r.origin);
        cells[i].fill(cell, r.size);
        // Added after the cell's content, so the caption is drawn over anything that reaches into
        // its strip. Without a label the cell simply has no caption.
        if (Label* l = caption(cells[i].title)) {
            l->setPosition(r.size.width / 2, kCaptionHeight / 2);
            cell->addChild(l);
        }
        scene->addChild(cell);
    }
    return scene;
}

bool DemoApp::applicationDidFinishLaunching() {
    Director* d = Director::getInstance();
    // A view that was set up beforehand is kept; this one is only made if there is none.
    if (!d->getOpenGLView()) d->setOpenGLView(GLView::createWithRect("MerryDen", Rect(0, 0, 540, 960), 1.0f));
    // Must come before DemoScene::create(), since cellRect() reads the visible area that follows
    // from this size and policy.
    d->getOpenGLView()->setDesignResolutionSize(640, 1136, ResolutionPolicy::CROP_TO_FILL);
    d->setDisplayStats(false);
    d->setAnimationInterval(1.0 / 60);
    d->runWithScene(DemoScene::create());
    return true;
}

// Stops the frame loop while the program is in the background; applicationWillEnterForeground()
// starts it again.
void DemoApp::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
}

void DemoApp::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
}

} // namespace engine::sdl
