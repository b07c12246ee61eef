// Layout files: a nested layout read into widgets with their properties, lookup by name, bad
// layouts of every kind, and the example of docs/layout-format.md.
#include <climits>
#include <fstream>
#include <sstream>

#include "UiFixture.h"

using namespace uitest;

namespace {

// Turns JSON into widgets with LayoutReader and compares both the tree and the log, which
// UiFixture gives access to. The sample below is read once in full, after a sprite frame it refers
// to has been registered. Damaged input then shows the two ways a read can end: null when no root
// object can be had, or a tree in which the bad part is skipped, cut off or given a fallback, with
// a log line either way. Last, the JSON block of the format's document is cut out and read from a
// file, so that document has to stay loadable.
const char* NESTED = R"({
  "version": 1,
  "root": { "type": "Panel", "name": "root", "size": [640, 1136], "touchEnabled": true, "children": [
    { "type": "Panel", "name": "panel", "position": [120, 300], "size": [400, 500],
      "backgroundColor": [10, 20, 30], "backgroundOpacity": 128, "clipping": true, "children": [
      { "type": "Panel", "name": "group", "zOrder": 5, "children": [
        { "type": "ImageView", "name": "dup", "tag": 1, "image": { "path": "leaf.png", "resourceType": "frame" } }
      ] },
      { "type": "ImageView", "name": "dup", "tag": 2, "zOrder": 6, "image": "box_60x60.png" },
      { "type": "Button", "name": "btBack", "position": [370, 470], "anchor": [1, 1], "scale": [2, 3],
        "rotation": 30, "opacity": 100, "tag": 7, "zOrder": -1, "normal": "box_100x40.png",
        "pressed": { "path": "leaf.png", "resourceType": "frame" }, "children": [
          { "type": "ImageView", "name": "imgIcon", "visible": false, "image": "box_60x60.png" } ] },
      { "type": "Text", "name": "txt", "text": "Hello", "fontSize": 30, "color": [255, 0, 0, 200] },
      { "type": "TextAtlas", "name": "aLabelScore", "text": "2050", "charMap": "digits_120x15.png",
        "itemWidth": 12, "itemHeight": 15, "startChar": "0" },
      { "type": "LoadingBar", "name": "barScore", "image": "bar_200x20.png", "percent": 25, "direction": "right" },
      { "type": "ScrollView", "name": "mapScroll", "size": [400, 300], "innerSize": [400, 3000],
        "bounce": true, "children": [
        { "type": "Panel", "name": "ScrollContainer", "size": [400, 3000], "children": [
          { "type": "Button", "name": "btCheckPoint_1", "position": [200, 100], "enabled": false,
            "normal": "box_100x40.png", "disabled": "box_60x60.png" } ] } ] }
    ] }
  ] }
})";

} // namespace

TEST_F(UiFixture, ReadsANestedLayoutAndFindsWidgetsByName) {
    auto* tex = Texture2D::createWithPixels(32, 32, std::vector<uint8_t>(32 * 32 * 4, 255), "sheet");
    // The frame has to be in the cache before the layout is read, as images of type frame are
    // looked up by name while the widgets are built. Its rectangle differs from the 32 × 32
    // texture, so the button check below can tell the two apart.
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(2, 4, 20, 10)),
                                                    "leaf.png");
    Widget* root = LayoutReader::widgetFromJsonString(NESTED, "nested.ExportJson");
    ASSERT_NE(root, nullptr) << allLog();
    EXPECT_EQ(allLog(), "") << "a clean layout logs nothing";
    scene->addChild(root);
    EXPECT_EQ(root->getContentSize(), Size(640, 1136));
    EXPECT_TRUE(root->isTouchEnabled());

    // The cast is null both when the name is not found and when the widget is of another class, so
    // one assertion covers both.
    auto* panel = dynamic_cast<Layout*>(seekWidgetByName(root, "panel"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(root->getChildren().front(), panel) << "the panel is the root's first child";
    EXPECT_EQ(panel->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(panel->getBackGroundColor(), Color4B(10, 20, 30, 128));
    EXPECT_TRUE(panel->isClippingEnabled());
    // Children in z-order: btBack (-1) first; a name used twice finds the first one depth-first.
    EXPECT_EQ(panel->getChildren().front()->getName(), "btBack");
    // Tag 1 sits a level deeper, inside group at z 5, and tag 2 directly in panel at z 6.
    // Depth-first enters group before it comes to z 6; a search level by level would find tag 2.
    EXPECT_EQ(seekWidgetByName(root, "dup")->getTag(), 1);
    EXPECT_EQ(panel->getChildByNameDeep("dup")->getTag(), 1);

    auto* bt = dynamic_cast<Button*>(seekWidgetByName(root, "btBack"));
    ASSERT_TRUE(bt);
    EXPECT_EQ(bt->getPosition(), Vec2(370, 470));
    EXPECT_EQ(bt->getAnchorPoint(), Vec2(1, 1));
    EXPECT_FLOAT_EQ(bt->getScaleX(), 2);
    EXPECT_FLOAT_EQ(bt->getScaleY(), 3);
    EXPECT_FLOAT_EQ(bt->getRotation(), 30);
    EXPECT_EQ(bt->getOpacity(), 100);
    EXPECT_EQ(bt->getTag(), 7);
    // The size is that of the normal image and leaves out the scale of 2 and 3.
    EXPECT_EQ(bt->getContentSize(), Size(100, 40));
    ASSERT_TRUE(bt->getRendererClicked());
    EXPECT_EQ(bt->getRendererClicked()->getTextureRect(), Rect(2, 4, 20, 10));
    // The layout does not mention touch here: a button takes touches by default.
    EXPECT_TRUE(bt->isTouchEnabled());
    EXPECT_FALSE(seekWidgetByName(root, "imgIcon")->isVisible());
    EXPECT_FALSE(h.findWidget("imgIcon")) << "the harness finds visible widgets only";

    auto* txt = dynamic_cast<Text*>(seekWidgetByName(root, "txt"));
    ASSERT_TRUE(txt);
    EXPECT_EQ(txt->getString(), "Hello");
    EXPECT_FLOAT_EQ(txt->getFontSize(), 30);
    auto* atlas = dynamic_cast<TextAtlas*>(seekWidgetByName(root, "aLabelScore"));
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->getString(), "2050");
    // Four characters of 12 × 15 make 48 × 15.
    EXPECT_EQ(atlas->getContentSize(), Size(48, 15));
    auto* bar = dynamic_cast<LoadingBar*>(seekWidgetByName(root, "barScore"));
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->getPercent(), 25);
    EXPECT_EQ(bar->getDirection(), LoadingBar::Direction::RIGHT);
    // A quarter of the 200 wide image is 50. Direction right keeps the right-hand end, so the
    // rectangle starts at 200 - 50 = 150.
    EXPECT_EQ(bar->getVirtualRenderer()->getTextureRect(), Rect(150, 0, 50, 20));

    auto* scroll = dynamic_cast<ScrollView*>(seekWidgetByName(root, "mapScroll"));
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->getInnerContainerSize(), Size(400, 3000));
    EXPECT_TRUE(scroll->isBounceEnabled());
    EXPECT_TRUE(scroll->isClippingEnabled());
    Widget* container = seekWidgetByName(root, "ScrollContainer");
    ASSERT_TRUE(container);
    // Children written under a scroll view become children of its inner container and not of the
    // view itself.
    EXPECT_EQ(container->getParent(), scroll->getInnerContainer());
    auto* node = dynamic_cast<Button*>(seekWidgetByName(root, "btCheckPoint_1"));
    ASSERT_TRUE(node);
    EXPECT_FALSE(node->isEnabled());
    EXPECT_EQ(node->getShownLook(), 2);

    // Lookup skips plain nodes of the name but searches below them.
    Node* plain = Node::create();
    plain->setName("btBack2");
    Widget* below = Widget::create();
    below->setName("btBack2");
    plain->addChild(below);
    panel->addChild(plain);
    // Two nodes bear the name, the plain one above the widget. The widget search passes over the
    // first but still looks below it, while the node search stops there.
    EXPECT_EQ(seekWidgetByName(root, "btBack2"), below);
    EXPECT_EQ(seekNodeByName(root, "btBack2"), plain);
    EXPECT_EQ(seekWidgetByName(root, "nothing"), nullptr);
    EXPECT_EQ(seekWidgetByName(nullptr, "root"), nullptr);
}

TEST_F(UiFixture, BadLayouts) {
    // Builds 200 panels inside each other around an empty object. The brackets all match, so the
    // text is valid JSON and only the depth can be objected to.
    std::string deep = R"({"root": )";
    for (int i = 0; i < 200; ++i)
        deep += R"({"type": "Panel", "name": "n)" + std::to_string(i) + R"(", "children": [)";
    deep += "{}";
    for (int i = 0; i < 200; ++i)
        deep += "]}";
    deep += "}";

    // A case with a file ignores its text. check runs only when a widget came back, so it may use
    // the pointer without testing it.
    struct Case {
        const char* why;
        std::string text; // empty with `file` set: read from that file
        const char* file;
        bool loads;
        std::vector<std::string> logs; // each must appear in some log line
        std::function<void(Widget*)> check;
    };
    const Case cases[] = {
        {"missing file",
         "",
         "merrydenUI/NoSuchWindow.ExportJson",
         false,
         {"NoSuchWindow.ExportJson", "cannot read"},
         nullptr},
        {"empty text", "", nullptr, false, {"bad.ExportJson", "not valid JSON"}, nullptr},
        {"cut short",
         R"({"root": {"type": "Panel")",
         nullptr,
         false,
         {"bad.ExportJson", "not valid JSON"},
         nullptr},
        {"invalid UTF-8", "{\"root\": {\"name\": \"\xff\"}}", nullptr, false, {"not valid JSON"}, nullptr},
        {"top level is an array", "[1, 2]", nullptr, false, {"bad.ExportJson", "top level"}, nullptr},
        {"no root", R"({"version": 1})", nullptr, false, {"no \"root\""}, nullptr},
        {"root is not an object", R"({"root": 5})", nullptr, false, {"no \"root\""}, nullptr},
        {"values of the wrong type or range are logged and left out",
         R"({"root": {"type": "Panel", "name": "r", "position": "x", "tag": 1e20, "opacity": -3,
                      "visible": "yes", "scale": [1], "children": 5}})",
         nullptr,
         true,
         {"r: \"position\"", "\"tag\" is out of range", "\"opacity\" is out of range", "\"visible\" must be",
          "\"scale\" must be", "\"children\" must be an array"},
         [](Widget* w) {
             // A value of the wrong type leaves the default, here position and visible, while a
             // number out of range is moved to the nearest end of its range: 1e20 becomes INT_MAX
             // and -3 becomes 0.
             EXPECT_EQ(w->getPosition(), Vec2(0, 0));
             EXPECT_EQ(w->getTag(), INT_MAX);
             EXPECT_EQ(w->getOpacity(), 0);
             EXPECT_TRUE(w->isVisible());
         }},
        {"a child that is not an object is skipped; no type reads as a panel",
         R"({"root": {"children": [7, {"type": "Button", "name": "b"}]}})",
         nullptr,
         true,
         {"child 1 is not a widget", "no \"type\""},
         [](Widget* w) { EXPECT_TRUE(dynamic_cast<Button*>(seekWidgetByName(w, "b"))); }},
        {"unknown widget type: a panel with its children",
         R"({"root": {"type": "Slider", "name": "s", "children": [{"type": "ImageView", "name": "i"}]}})",
         nullptr,
         true,
         {"unknown widget type \"Slider\""},
         [](Widget* w) {
             EXPECT_TRUE(dynamic_cast<Layout*>(w));
             EXPECT_TRUE(seekWidgetByName(w, "i"));
         }},
        {"missing image: made without it, at the layout's size",
         R"({"root": {"type": "ImageView", "name": "img", "size": [50, 60], "image": "nope.png"}})",
         nullptr,
         true,
         {"img", "nope.png"},
         [](Widget* w) {
             EXPECT_EQ(w->getContentSize(), Size(50, 60));
             EXPECT_EQ(static_cast<ImageView*>(w)->getVirtualRenderer(), nullptr);
         }},
        {"missing frame on a button and a missing character map",
         R"({"root": {"children": [
              {"type": "Button", "name": "bt", "size": [80, 30], "normal": {"path": "gone.png", "resourceType": "frame"}},
              {"type": "TextAtlas", "name": "aLabel", "text": "12", "charMap": "nomap.png", "itemWidth": 10, "itemHeight": 20}]}})",
         nullptr,
         true,
         {"bt: \"normal\": no sprite frame named [gone.png]", "aLabel", "nomap.png"},
         [](Widget* w) {
             // The button falls back to the size in the layout. The text has none there, so it is
             // worked out from the cell size, 2 × 10 wide and 20 high, even without the character
             // map.
             EXPECT_EQ(seekWidgetByName(w, "bt")->getContentSize(), Size(80, 30));
             EXPECT_EQ(seekWidgetByName(w, "aLabel")->getContentSize(), Size(20, 20));
         }},
        {"nested too deep: cut off",
         deep,
         nullptr,
         true,
         {"deeper than 64"},
         [](Widget* w) {
             // Counting from n0, the root, n62 is the 63rd level and n64 the 65th, so they lie on
             // either side of the limit of 64.
             EXPECT_TRUE(seekWidgetByName(w, "n62"));
             EXPECT_FALSE(seekWidgetByName(w, "n64"));
         }},
        {"misspelt key",
         R"({"root": {"postion": [1, 2]}})",
         nullptr,
         true,
         {"unknown key \"postion\""},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The log is shared by the cases; lines left from one could satisfy the search of the
        // next.
        logLines().clear();
        // The name passed with the text turns up in the log lines, which is how cases can ask for
        // bad.ExportJson without such a file.
        Widget* w = c.file ? LayoutReader::widgetFromJsonFile(c.file)
                           : LayoutReader::widgetFromJsonString(c.text, "merrydenUI/bad.ExportJson");
        EXPECT_EQ(w != nullptr, c.loads) << allLog();
        for (const auto& l : c.logs)
            EXPECT_TRUE(logged(l)) << "no log line with: " << l << "\n" << allLog();
        if (w && c.check) c.check(w);
    }
}

TEST_F(UiFixture, TheDocumentedExampleReads) {
    std::ifstream in(std::string(MERRYDEN_SOURCE_ASSETS) + "/../docs/layout-format.md");
    ASSERT_TRUE(in);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string doc = ss.str();
    size_t start = doc.find("```json\n");
    // Checked before the addition, as npos + 8 would wrap to a small position that looks valid.
    ASSERT_NE(start, std::string::npos);
    // 8 is the length of the opening fence with its newline. Moving past it also keeps the search
    // for the closing fence from finding the opening one again.
    start += 8;
    const std::string json = doc.substr(start, doc.find("```", start) - start);

    const std::string file = h.dataDir() + "Example.ExportJson";
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(json, file));
    Widget* root = LayoutReader::widgetFromJsonFile(file);
    ASSERT_NE(root, nullptr) << allLog();
    // The names are those in the document's example, so renaming a widget there means changing
    // this list too.
    for (const char* name : {"panel", "imgLeaf", "txtTitle", "btBack", "imgBackIcon", "aLabelGold",
                             "barVolume", "listScroll", "btItem1", "btItem2"})
        EXPECT_TRUE(seekWidgetByName(root, name)) << name;
    // The example's art is not in the test's search path; everything else must be clean.
    for (const auto& l : logLines())
        for (const char* bad : {"unknown", "must be", "out of range", "read as"})
            EXPECT_EQ(l.find(bad), std::string::npos) << l;
}
