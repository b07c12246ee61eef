// Reads our JSON layout files (docs/layout-format.md) into widget trees. Parsing never throws:
// a file that cannot be read or parsed, or whose top level is not a layout, gives null and one
// log line with the path and the reason; a bad field is logged and left at its default; a missing
// image is logged and the widget goes on without it.
#include "engine/ui/LayoutReader.h"

#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "UiInternal.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

namespace {

using json = nlohmann::json;

/// Deeper trees are cut off (logged): no layout needs them, and recursion stays bounded.
constexpr int MAX_DEPTH = 64;
/// Coordinates, sizes and angles beyond this are clamped (and logged).
constexpr double MAX_COORD = 100000;

// Finds where and why a text is not valid JSON (the plain parse only says that it is not).
struct ErrorFinder : json::json_sax_t {
    // Stays empty until parse_error runs; widgetFromJsonString then puts a plain "parse error" in
    // its place.
    std::string message;
    // Returning true tells the parser to go on. The value callbacks store nothing, so this pass
    // only walks the text up to its first error.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    // The exception arrives as an argument and is not thrown. Its what() text holds the position
    // and the reason, and returning false ends the pass, so the message is that of the first
    // error.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        message = ex.what();
        return false;
    }
};

// Turns one parsed document into a widget tree. build makes a widget with the maker for its type,
// applies the fields common to widgets, then calls itself through addChildren for the nested ones.
// The document is only read, and the reader's one field is the path that log lines show.
class Reader {
  public:
    explicit Reader(const std::string& path) : path_(path) {}

    // A top level that is not an object, or a missing or non-object "root", ends the read with
    // null. Unknown keys, an odd version and sheets that fail to load are logged and the read goes
    // on.
    Widget* read(const json& doc) {
        if (!doc.is_object()) {
            log("LayoutReader: [%s] not a layout: the top level must be an object", path_.c_str());
            return nullptr;
        }
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "root" && it.key() != "version" && it.key() != "spriteSheets")
                log("LayoutReader: [%s] unknown top-level key \"%s\" (ignored)", path_.c_str(),
                    it.key().c_str());
        auto root = doc.find("root");
        if (root == doc.end() || !root->is_object()) {
            log("LayoutReader: [%s] not a layout: no \"root\" widget object", path_.c_str());
            return nullptr;
        }
        // A missing version passes without a log line. The type test must stay ahead of get, which
        // throws on a string, for example. A version written as 1.0 is a float, not an integer, so
        // it is logged too.
        auto version = doc.find("version");
        if (version != doc.end() && !(version->is_number_integer() && version->get<long long>() == 1))
            log("LayoutReader: [%s] unsupported \"version\" (expected 1); reading it as version 1",
                path_.c_str());
        // Must come before build: getImage looks images up while the widgets are being made, and a
        // "frame" image may come from one of these sheets.
        loadSheets(doc);
        return build(*root, "root", 0);
    }

  private:
    // --- logging ----------------------------------------------------------------------------
    void bad(const std::string& where, const char* key, const char* what) const {
        log("LayoutReader: [%s] %s: \"%s\" %s", path_.c_str(), where.c_str(), key, what);
    }

    // --- typed field access: absent = false; wrong type or range = logged, false / clamped ----
    static const json* field(const json& w, const char* key) {
        // find gives end() on a value that is not an object, so such a value simply has no fields.
        // A field holding JSON null is present, and the typed getters then log it as a wrong type.
        // The pointer leads into the document and lives no longer than it does.
        auto it = w.find(key);
        return it == w.end() ? nullptr : &*it;
    }

    // Writes out only when it returns true, as do the string, number, pair and colour getters
    // below. Callers can therefore preset a default and ignore the result, or reuse one variable
    // for several fields.
    bool getBool(const json& w, const std::string& where, const char* key, bool& out) const {
        const json* v = field(w, key);
        if (!v) return false;
        if (!v->is_boolean()) {
            bad(where, key, "must be true or false (ignored)");
            return false;
        }
        out = v->get<bool>();
        return true;
    }

    // An empty string counts as present and returns true; callers that need some text test for
    // that themselves.
    bool getString(const json& w, const std::string& where, const char* key, std::string& out) const {
        const json* v = field(w, key);
        if (!v) return false;
        if (!v->is_string()) {
            bad(where, key, "must be a string (ignored)");
            return false;
        }
        out = v->get<std::string>();
        return true;
    }

    // A finite number, clamped into [lo, hi].
    bool number(const json& v, const std::string& where, const char* key, double lo, double hi,
                double& out) const {
        if (!v.is_number()) {
            bad(where, key, "must be a number (ignored)");
            return false;
        }
        double d = v.get<double>();
        // This test must come before the range check, because NaN compares false with both bounds
        // and would get through unclamped.
        if (!std::isfinite(d)) {
            bad(where, key, "is not a finite number (ignored)");
            return false;
        }
        // An out-of-range value is still used, moved to the nearer bound, and the result is true.
        // With bounds 0 and 255, 300 becomes 255 and -5 becomes 0, each with a log line.
        if (d < lo || d > hi) {
            bad(where, key, "is out of range (clamped)");
            d = d < lo ? lo : hi;
        }
        out = d;
        return true;
    }

    bool getFloat(const json& w, const std::string& where, const char* key, double lo, double hi,
                  float& out) const {
        const json* v = field(w, key);
        double d;
        // d has no value until number returns true, so it may be read only after this line.
        if (!v || !number(*v, where, key, lo, hi, d)) return false;
        out = float(d);
        return true;
    }

    // Goes through double, which holds every 32-bit int exactly, so the bounds are not rounded.
    // Clamping happens before the cast, which keeps the cast within int's range. A fraction is cut
    // off toward zero without a log line: 2.7 gives 2 and -2.7 gives -2.
    bool getInt(const json& w, const std::string& where, const char* key, int lo, int hi, int& out) const {
        const json* v = field(w, key);
        double d;
        if (!v || !number(*v, where, key, lo, hi, d)) return false;
        out = int(d);
        return true;
    }

    // [x, y] of numbers (or one number for both when `single` is allowed).
    bool getPair(const json& w, const std::string& where, const char* key, double lo, double hi, Vec2& out,
                 bool single = false) const {
        const json* v = field(w, key);
        if (!v) return false;
        // With single set, one number fills both parts: "scale": 2 gives (2, 2).
        if (single && v->is_number()) {
            double d;
            if (!number(*v, where, key, lo, hi, d)) return false;
            out = Vec2(float(d), float(d));
            return true;
        }
        if (!v->is_array() || v->size() != 2) {
            bad(where, key, single ? "must be a number or [x, y] (ignored)" : "must be [x, y] (ignored)");
            return false;
        }
        double a, b;
        // The parts are clamped one by one, but a part that is not a number drops the whole pair.
        // The || stops at the first bad part, so that one alone is logged.
        if (!number((*v)[0], where, key, lo, hi, a) || !number((*v)[1], where, key, lo, hi, b)) return false;
        out = Vec2(float(a), float(b));
        return true;
    }

    // [r, g, b] or [r, g, b, a], 0..255.
    bool getColor(const json& w, const std::string& where, const char* key, Color4B& out) const {
        const json* v = field(w, key);
        if (!v) return false;
        if (!v->is_array() || v->size() < 3 || v->size() > 4) {
            bad(where, key, "must be [r, g, b] or [r, g, b, a] (ignored)");
            return false;
        }
        // Three values leave the fourth at 255, so [10, 20, 30] is opaque. The size check above
        // keeps the loop within these four slots.
        double c[4] = {255, 255, 255, 255};
        for (size_t i = 0; i < v->size(); ++i)
            if (!number((*v)[i], where, key, 0, 255, c[i])) return false;
        out = Color4B(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3]));
        return true;
    }

    // An image: "file.png" or {"path": "...", "resourceType": "file" | "frame"}.
    struct ImageRef {
        std::string path;
        Widget::TextureResType type = Widget::TextureResType::LOCAL;
    };
    // Returns true only if the image was found, so callers load nothing for a missing one. Unlike
    // the simpler getters it can leave out partly filled when it returns false, and it sets the
    // type only for "frame"; the caller must hand in a fresh ImageRef.
    bool getImage(const json& w, const std::string& where, const char* key, ImageRef& out) const {
        const json* v = field(w, key);
        if (!v) return false;
        if (v->is_string()) {
            out.path = v->get<std::string>();
        } else if (v->is_object()) {
            // A "path" of the wrong type gives two log lines, one from getString about the path
            // and this one about the image field.
            if (!getString(*v, where, "path", out.path)) {
                bad(where, key, "needs a \"path\" string (ignored)");
                return false;
            }
            // Preset, because getString leaves it alone when "resourceType" is absent or not a
            // string; the image is then read as a file.
            std::string type = "file";
            getString(*v, where, "resourceType", type);
            if (type == "frame")
                out.type = Widget::TextureResType::PLIST;
            else if (type != "file")
                bad(where, "resourceType", "must be \"file\" or \"frame\" (read as \"file\")");
        } else {
            bad(where, key, "must be a path or {\"path\", \"resourceType\"} (ignored)");
            return false;
        }
        // An empty path means no image and is not logged.
        if (out.path.empty()) return false;
        // Looked up here so that the log names the layout and the widget.
        Texture2D* t;
        Rect r;
        std::string who = "LayoutReader: [" + path_ + "] " + where + ": \"" + key + "\"";
        // Only the yes or no is used; the texture and the rectangle are dropped, and the caller
        // passes the path and type to the widget's own load method.
        if (!detail::findImage(out.path, out.type, who.c_str(), t, r)) return false;
        return true;
    }

    void loadSheets(const json& doc) {
        const json* sheets = field(doc, "spriteSheets");
        if (!sheets) return;
        if (!sheets->is_array()) {
            bad("top level", "spriteSheets", "must be an array of paths (ignored)");
            return;
        }
        auto* cache = SpriteFrameCache::getInstance();
        for (const json& s : *sheets) {
            if (!s.is_string()) {
                bad("top level", "spriteSheets", "holds a value that is not a path (skipped)");
                continue;
            }
            const std::string sheet = s.get<std::string>();
            // The loaded check comes first, so a sheet that an earlier layout brought in is not
            // added again. A sheet that fails is logged and the loop moves on to the next.
            if (!cache->isSpriteFramesWithFileLoaded(sheet) && !cache->addSpriteFramesWithFile(sheet))
                log("LayoutReader: [%s] sprite sheet [%s] could not be loaded; going on", path_.c_str(),
                    sheet.c_str());
        }
    }

    // --- widgets ----------------------------------------------------------------------------
    void checkKeys(const json& w, const std::string& where, std::initializer_list<const char*> own) const {
        // Built once, on the first call. These names are read in build, applySize, applyCommon,
        // addChildren and, for a text's colour, makeText. A newly supported key must be added here
        // or to its maker's own list, or it will be logged as ignored although it is read.
        static const std::set<std::string> common = {
            "type",     "name",           "position", "anchor",  "size",         "scale",
            "rotation", "opacity",        "color",    "visible", "touchEnabled", "enabled",
            "bright",   "swallowTouches", "zOrder",   "tag",     "children"};
        for (auto it = w.begin(); it != w.end(); ++it) {
            const std::string& k = it.key();
            if (common.count(k)) continue;
            bool found = false;
            for (const char* o : own)
                found = found || k == o;
            if (!found)
                log("LayoutReader: [%s] %s: unknown key \"%s\" (ignored)", path_.c_str(), where.c_str(),
                    k.c_str());
        }
    }

    Widget* build(const json& w, const std::string& parentWhere, int depth) {
        // The name is read before the widget's own path exists, so a bad name is logged under the
        // parent's path. Paths in the log grow by name: a root called "menu" with a nameless child
        // gives "menu/(unnamed)".
        std::string name;
        getString(w, parentWhere, "name", name);
        const std::string where = depth == 0 ? (name.empty() ? "root" : name)
                                             : parentWhere + "/" + (name.empty() ? "(unnamed)" : name);
        std::string type;
        if (!getString(w, where, "type", type)) {
            // getString has already logged a type that is not a string, so only an absent one is
            // reported here. Both cases end up as a Panel.
            if (!field(w, "type"))
                log("LayoutReader: [%s] %s: no \"type\"; read as a Panel", path_.c_str(), where.c_str());
            type = "Panel";
        }

        Widget* widget = nullptr;
        if (type == "Button")
            widget = makeButton(w, where);
        else if (type == "ImageView")
            widget = makeImageView(w, where);
        else if (type == "Text")
            widget = makeText(w, where);
        else if (type == "TextAtlas")
            widget = makeTextAtlas(w, where);
        else if (type == "LoadingBar")
            widget = makeLoadingBar(w, where);
        else if (type == "ScrollView")
            widget = makeScrollView(w, where);
        else {
            if (type != "Panel")
                log("LayoutReader: [%s] %s: unknown widget type \"%s\"; read as a Panel", path_.c_str(),
                    where.c_str(), type.c_str());
            widget = makePanel(w, where, ScrollFlag::NO);
        }
        if (!widget) return nullptr;
        widget->setName(name);
        // Runs after the maker, so the common fields are set on a widget that already has its own
        // content. It also sets the z order that the parent's addChildren reads once this call
        // returns.
        applyCommon(*widget, w, where);
        addChildren(*widget, w, where, depth);
        return widget;
    }

    // Size first, so that a widget whose image is missing keeps the size the layout gives it.
    void applySize(Widget& widget, const json& w, const std::string& where) const {
        // Does nothing when "size" is absent or malformed, so the widget keeps the size it has.
        // Negative sides are clamped to 0.
        Vec2 s;
        if (getPair(w, where, "size", 0, MAX_COORD, s)) widget.setContentSize(Size(s.x, s.y));
    }

    // An absent or rejected field calls no setter, so the widget keeps the default its create gave
    // it.
    void applyCommon(Widget& widget, const json& w, const std::string& where) const {
        Vec2 v;
        if (getPair(w, where, "anchor", -100, 100, v)) widget.setAnchorPoint(v);
        if (getPair(w, where, "position", -MAX_COORD, MAX_COORD, v)) widget.setPosition(v);
        if (getPair(w, where, "scale", -1000, 1000, v, true)) widget.setScale(v.x, v.y);
        float f;
        if (getFloat(w, where, "rotation", -MAX_COORD, MAX_COORD, f)) widget.setRotation(f);
        int i;
        if (getInt(w, where, "opacity", 0, 255, i)) widget.setOpacity(uint8_t(i));
        if (getInt(w, where, "zOrder", -1000000, 1000000, i)) widget.setLocalZOrder(i);
        // The range leaves out the lowest int, so a tag of -2147483648 is logged and becomes
        // -2147483647.
        if (getInt(w, where, "tag", -2147483647, 2147483647, i)) widget.setTag(i);
        bool b;
        if (getBool(w, where, "visible", b)) widget.setVisible(b);
        if (getBool(w, where, "enabled", b)) widget.setEnabled(b);
        if (getBool(w, where, "bright", b)) widget.setBright(b);
        if (getBool(w, where, "touchEnabled", b)) widget.setTouchEnabled(b);
        if (getBool(w, where, "swallowTouches", b)) widget.setSwallowTouches(b);
        Color4B c;
        // makeText has already used "color" as the text colour, alpha included, so it must not be
        // applied to a Text again as the widget colour. For other widgets a fourth value is
        // checked but dropped; "opacity" sets their transparency.
        if (!dynamic_cast<Text*>(&widget) && getColor(w, where, "color", c))
            widget.setColor(Color3B(c.r, c.g, c.b));
    }

    void addChildren(Widget& widget, const json& w, const std::string& where, int depth) {
        const json* children = field(w, "children");
        if (!children) return;
        if (!children->is_array()) {
            bad(where, "children", "must be an array (no children read)");
            return;
        }
        // The root is at depth 0, so widgets exist down to depth 63, which makes 64 levels. At
        // depth 63 the test is 64 >= 64 and the children are skipped, while the widget itself
        // stays.
        if (depth + 1 >= MAX_DEPTH) {
            log("LayoutReader: [%s] %s: widgets nested deeper than %d levels (children skipped)",
                path_.c_str(), where.c_str(), MAX_DEPTH);
            return;
        }
        size_t index = 0;
        for (const json& c : *children) {
            // Counted before the type check, so the number in the log starts at 1 and matches the
            // entry's place in the file even after skipped entries.
            ++index;
            if (!c.is_object()) {
                log("LayoutReader: [%s] %s: child %zu is not a widget object (skipped)", path_.c_str(),
                    where.c_str(), index);
                continue;
            }
            // The child comes back complete, with its own children attached. Its z order, set by
            // applyCommon, is passed along explicitly so that the parent files it under the
            // layout's value.
            if (Widget* child = build(c, where, depth + 1)) widget.addChild(child, child->getLocalZOrder());
        }
    }

    Widget* makeButton(const json& w, const std::string& where) const {
        checkKeys(w, where,
                  {"normal", "pressed", "disabled", "title", "titleFont", "titleFontSize", "titleColor",
                   "zoomScale"});
        Button* b = Button::create();
        applySize(*b, w, where);
        ImageRef img;
        if (getImage(w, where, "normal", img)) b->loadTextureNormal(img.path, img.type);
        // The reset matters: getImage does not set the type for a plain path, so after a "normal"
        // image given as a frame, a "pressed" file path would still be looked up as a frame.
        if (getImage(w, where, "pressed", img = {})) b->loadTexturePressed(img.path, img.type);
        if (getImage(w, where, "disabled", img = {})) b->loadTextureDisabled(img.path, img.type);
        float f;
        if (getFloat(w, where, "zoomScale", -1, 10, f)) b->setZoomScale(f);
        std::string s;
        if (getString(w, where, "titleFont", s)) b->setTitleFontName(s);
        if (getFloat(w, where, "titleFontSize", 1, 1000, f)) b->setTitleFontSize(f);
        Color4B c;
        if (getColor(w, where, "titleColor", c)) b->setTitleColor(Color3B(c.r, c.g, c.b));
        if (getString(w, where, "title", s)) b->setTitleText(s);
        return b;
    }

    Widget* makeImageView(const json& w, const std::string& where) const {
        checkKeys(w, where, {"image"});
        ImageView* v = ImageView::create();
        // A loaded image overrides this size, because loadTexture sets the content size to the
        // sprite's. The layout's "size" lasts only when there is no image or it fails to load.
        applySize(*v, w, where);
        ImageRef img;
        if (getImage(w, where, "image", img)) v->loadTexture(img.path, img.type);
        return v;
    }

    Widget* makeText(const json& w, const std::string& where) const {
        checkKeys(w, where, {"text", "font", "fontSize", "areaSize", "hAlign"});
        Text* t = Text::create();
        std::string s;
        if (getString(w, where, "font", s)) t->setFontName(s);
        float f;
        if (getFloat(w, where, "fontSize", 1, 1000, f)) t->setFontSize(f);
        Color4B c;
        // Unlike the common "color", this one keeps its alpha: [255, 0, 0, 128] gives
        // half-transparent red text.
        if (getColor(w, where, "color", c)) t->setTextColor(c);
        Vec2 area;
        if (getPair(w, where, "areaSize", 0, MAX_COORD, area)) t->setTextAreaSize(Size(area.x, area.y));
        if (getString(w, where, "hAlign", s)) {
            if (s == "left")
                t->setTextHorizontalAlignment(TextHAlignment::LEFT);
            else if (s == "center")
                t->setTextHorizontalAlignment(TextHAlignment::CENTER);
            else if (s == "right")
                t->setTextHorizontalAlignment(TextHAlignment::RIGHT);
            else
                bad(where, "hAlign", "must be \"left\", \"center\" or \"right\" (ignored)");
        }
        if (getString(w, where, "text", s)) t->setString(s);
        if (!t->getVirtualRenderer()) applySize(*t, w, where); // no font: keep the layout's size
        return t;
    }

    Widget* makeTextAtlas(const json& w, const std::string& where) const {
        checkKeys(w, where, {"text", "charMap", "itemWidth", "itemHeight", "startChar"});
        TextAtlas* t = TextAtlas::create();
        // The defaults stand when the getters below return false. The zero cell sizes then lead to
        // the "must be above 0" branch if a charMap is given.
        std::string text, charMap, start = "0";
        int iw = 0, ih = 0;
        getString(w, where, "text", text);
        getInt(w, where, "itemWidth", 0, 100000, iw);
        getInt(w, where, "itemHeight", 0, 100000, ih);
        getString(w, where, "startChar", start);
        // size() counts bytes, so an empty string and a single character outside ASCII, such as a
        // two-byte UTF-8 letter, are both replaced by "0".
        if (start.size() != 1) {
            bad(where, "startChar", "must be one character (read as \"0\")");
            start = "0";
        }
        // The first problem found is the one logged in this chain. Each failing branch leaves
        // charMap empty, so setProperty never gets a path that is known not to load.
        if (!getString(w, where, "charMap", charMap)) {
            log("LayoutReader: [%s] %s: no \"charMap\" image; the text will not show", path_.c_str(),
                where.c_str());
        } else if (iw <= 0 || ih <= 0) {
            log("LayoutReader: [%s] %s: \"itemWidth\" and \"itemHeight\" must be above 0; the text will not "
                "show",
                path_.c_str(), where.c_str());
            charMap.clear();
        } else if (!TextureCache::getInstance()->addImage(charMap)) {
            log("LayoutReader: [%s] %s: \"charMap\" [%s] image not found or not readable; going on without "
                "it",
                path_.c_str(), where.c_str(), charMap.c_str());
            charMap.clear();
        }
        // Without the image the text and the cell size are kept (for layout and hit tests).
        t->setProperty(text, charMap, iw, ih, start);
        // With a usable cell the size is left as setProperty made it and the layout's "size" is
        // not read. Without one, "size" is applied afterwards so that it has the last word.
        if (iw <= 0 || ih <= 0) applySize(*t, w, where);
        return t;
    }

    Widget* makeLoadingBar(const json& w, const std::string& where) const {
        checkKeys(w, where, {"image", "percent", "direction"});
        LoadingBar* b = LoadingBar::create();
        applySize(*b, w, where);
        ImageRef img;
        if (getImage(w, where, "image", img)) b->loadTexture(img.path, img.type);
        std::string d;
        if (getString(w, where, "direction", d)) {
            if (d == "left")
                b->setDirection(LoadingBar::Direction::LEFT);
            else if (d == "right")
                b->setDirection(LoadingBar::Direction::RIGHT);
            else
                bad(where, "direction", "must be \"left\" or \"right\" (ignored)");
        }
        float p;
        // A percent beyond the range is clamped, so 150 fills the bar to 100; an absent one leaves
        // the bar as created.
        if (getFloat(w, where, "percent", 0, 100, p)) b->setPercent(p);
        return b;
    }

    // Tells makePanel which class to create and whether the caller has already checked the keys.
    enum class ScrollFlag { NO, YES };

    Widget* makePanel(const json& w, const std::string& where, ScrollFlag scroll) const {
        // A scroll view's keys are checked in makeScrollView against a longer list. Checking them
        // here as well would log "innerSize", "bounce" and the rest as unknown.
        if (scroll == ScrollFlag::NO)
            checkKeys(w, where, {"backgroundColor", "backgroundOpacity", "backgroundImage", "clipping"});
        Layout* l = scroll == ScrollFlag::YES ? ScrollView::create() : Layout::create();
        // For a plain panel, setBackGroundImage stretches the image to this size: a 50 x 50 image
        // on a 200 x 100 panel is scaled by 4 and 2. If either side is 0, as in [200, 0], the
        // panel takes both sides from the image instead.
        applySize(*l, w, where);
        Color4B c;
        if (getColor(w, where, "backgroundColor", c)) {
            // The colour's fourth value is the default and "backgroundOpacity" overrides it: [0,
            // 0, 0, 128] gives 128, and with "backgroundOpacity": 64 it gives 64. Without a valid
            // "backgroundColor" the opacity is not read at all.
            int a = c.a;
            getInt(w, where, "backgroundOpacity", 0, 255, a);
            l->setBackGroundColor(Color3B(c.r, c.g, c.b), uint8_t(a));
        }
        ImageRef img;
        if (getImage(w, where, "backgroundImage", img)) l->setBackGroundImage(img.path, img.type);
        bool b;
        if (getBool(w, where, "clipping", b)) l->setClippingEnabled(b);
        return l;
    }

    Widget* makeScrollView(const json& w, const std::string& where) const {
        checkKeys(w, where,
                  {"backgroundColor", "backgroundOpacity", "backgroundImage", "clipping", "innerSize",
                   "direction", "bounce", "inertia"});
        // The cast holds because ScrollFlag::YES makes makePanel create a ScrollView; the two must
        // stay in step. The size, background and clipping are already set when the scroll fields
        // are read below.
        auto* s = static_cast<ScrollView*>(makePanel(w, where, ScrollFlag::YES));
        std::string d;
        if (getString(w, where, "direction", d)) {
            if (d == "vertical")
                s->setDirection(ScrollView::Direction::VERTICAL);
            else if (d == "horizontal")
                s->setDirection(ScrollView::Direction::HORIZONTAL);
            else if (d == "both")
                s->setDirection(ScrollView::Direction::BOTH);
            else
                bad(where, "direction", "must be \"vertical\", \"horizontal\" or \"both\" (ignored)");
        }
        bool b;
        if (getBool(w, where, "bounce", b)) s->setBounceEnabled(b);
        if (getBool(w, where, "inertia", b)) s->setInertiaScrollEnabled(b);
        Vec2 inner;
        // The limit is ten times that of other sizes, 1000000 a side, so the content can be far
        // larger than a panel may be.
        if (getPair(w, where, "innerSize", 0, MAX_COORD * 10, inner))
            s->setInnerContainerSize(Size(inner.x, inner.y));
        return s;
    }

    // Used for log lines only; the reader opens nothing by this path.
    std::string path_;
};

} // namespace

Widget* LayoutReader::widgetFromJsonFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!FileUtils::getInstance()->getDataFromFile(path, bytes)) {
        log("LayoutReader: [%s] cannot read the file (missing or unreadable)", path.c_str());
        return nullptr;
    }
    // The bytes are copied into a string for the parser. From here on the path serves only to name
    // the file in the log, and an empty file is reported as invalid JSON.
    return widgetFromJsonString(std::string(bytes.begin(), bytes.end()), path);
}

Widget* LayoutReader::widgetFromJsonString(const std::string& text, const std::string& pathForLog) {
    // The last argument turns exceptions off, so bad text gives a discarded value instead of a
    // throw.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        ErrorFinder finder;
        // The text is parsed a second time only after a failure, so a valid layout does not pay
        // for the error message.
        json::sax_parse(text, &finder);
        log("LayoutReader: [%s] not valid JSON: %s", pathForLog.c_str(),
            finder.message.empty() ? "parse error" : finder.message.c_str());
        return nullptr;
    }
    return Reader(pathForLog).read(doc);
}

} // namespace engine::ui
