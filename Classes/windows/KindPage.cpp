/*
 * Turns a level kind into a help page: entry() picks a row of a fixed table, and title(),
 * sentence() and create() read that same row, so words and pictures stay together. create() stacks
 * the blank page at the back, a row of pictures above it and the two labels in front. Picture
 * names go through pictureSprite(), which chooses the loader by the name's prefix. Whatever fails
 * to load is skipped, and the page is still returned.
 */
#include "windows/KindPage.h"

#include <vector>

#include "board/BoardArt.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

using engine::Vec2;

namespace {

// A picture: a board picture with an optional one laid over it. "sheet:NAME" is the first frame
// of the board's frame list NAME; "frame:NAME" a frame of the loaded sheets.
struct Picture {
    const char* base;
    // Null means nothing is laid on top; pictureSprite() answers null for it, so create() needs no
    // extra test.
    const char* over = nullptr;
};

struct Entry {
    const char* title;
    const char* sentence;
    std::vector<Picture> pictures;
};

// The kind's number is the row index, so the rows must stay in the order of LevelKind's values: a
// kind added in the middle of the enum needs its row in the same place. The table is a function
// static, so the returned reference stays good between calls.
const Entry& entry(LevelKind kind) {
    static const Entry entries[] = {
        {"Shells",
         "Shells lie under pieces: make a match on top of a shell to break it, one layer at a time.",
         {{"res/shell_1.png", "res/item_5.png"}, {"res/shell_2.png"}, {"res/shell_3.png"}}},
        {"Collect pieces",
         "The goal shows pieces with a number: clear that many of each by matching them before the limit "
         "runs out.",
         {{"res/item_1.png"}, {"res/item_2.png"}, {"res/item_4.png"}}},
        {"Against the clock",
         "This level counts seconds, not moves: keep matching before the time runs out!",
         {{"frame:time.png"}, {"res/item_3.png"}}},
        {"Ice and crates",
         "Blocks stop falling pieces: make matches right next to one to knock off a layer, until it is gone.",
         {{"res/block_1.png"}, {"res/block_3.png"}, {"res/block_5.png"}}},
        {"Locked pieces",
         "A locked piece cannot be swapped or matched: make a match right next to it to break the lock.",
         {{"res/item_2.png", "res/item_lock.png"}}},
        {"Cobwebs",
         "A piece in a cobweb cannot be swapped but still matches: line it up with two more to tear the web.",
         {{"res/item_3.png", "res/cobweb.png"}, {"res/cobweb.png"}}},
        {"Acorns",
         "Acorns never match: clear the pieces below them so they fall down and out through the exits at the "
         "bottom.",
         {{"res/item_7.png"}, {"res/exit_sign.png"}}},
        {"Honey pots",
         "Honey pots never match: clear the pieces below them so they fall down and out through the exits at "
         "the bottom.",
         {{"res/item_8.png"}, {"res/exit_sign.png"}}},
        {"Portals",
         "A piece that falls into a portal comes out of the other one: watch where the pieces will go.",
         {{"sheet:trans_down"}, {"sheet:trans_up"}}},
        {"Traps",
         "A thorn ball never matches: make a match right next to it, or blast it, to break it.",
         {{"res/item_9.png"}}},
        {"Pitch",
         "Pitch spreads after any move that wipes none away: make matches right next to it to clear it.",
         {{"res/pitch.png"}}},
        {"Volcanoes",
         "A volcano stays for good and spills pitch when none was cleared: keep wiping the pitch around it.",
         {{"res/volcano.png"}, {"res/pitch.png"}}},
        {"Spiders",
         "A spider walks over the pieces, spinning cobwebs: make a match right next to it to chase it off.",
         {{"res/cobweb.png", "sheet:spider"}, {"res/cobweb.png"}}},
        {"Chicks",
         "Lead the chick along the road: clear the pieces in front of it so it can walk home.",
         {{"res/road_entry.png", "res/item_10.png"}, {"res/road.png"}, {"res/road_exit.png"}}},
        {"Countdown pieces",
         "The number drops after every move and the level is lost at 0: match the piece before it runs out!",
         {{"res/item_1.png", "res/buff_dietime_5.png"}, {"res/item_4.png", "res/buff_dietime_9.png"}}},
        {"Colour changers",
         "This piece takes a new colour after every move: match it when its colour suits you.",
         {{"res/item_6.png", "sheet:buffeffect_12"}}},
        {"Extra moves",
         "Match this piece to get more moves, or more seconds on a timed level.",
         {{"res/item_4.png", "res/buff_7.png"}, {"res/item_2.png", "res/buff_8.png"}}},
        {"Mystery pieces",
         "Match a mystery piece and it leaves a line piece or a bomb in its place.",
         {{"res/item_5.png", "sheet:buffeffect_11"}}},
        {"Shelled pieces",
         "A piece in a shell of its own takes two matches: the first cracks the shell, the next clears it.",
         {{"res/item_1.png", "res/item_shell.png"}}},
    };
    // A number outside the table falls back to row 0 instead of reading past the end: with 19
    // rows, 18 gives the last one, while 19 and -1 both give the shells.
    const int i = int(kind);
    return entries[i >= 0 && i < int(std::size(entries)) ? i : 0];
}

engine::Sprite* pictureSprite(const char* name) {
    if (!name) return nullptr;
    const std::string s = name;
    // rfind with position 0 can match only at the start of the string, so this is a prefix test.
    // Both prefixes are six characters long, hence substr(6).
    if (s.rfind("sheet:", 0) == 0) {
        const std::string list = s.substr(6);
        // Frames are asked for by list name plus an underscore, "trans_down" giving "trans_down_";
        // the spider list is the exception and uses its bare name.
        const std::string prefix = list == "spider" ? list : list + "_";
        const BoardArt::Frames& frames = BoardArt::frames(list, prefix);
        return frames.empty() ? nullptr : engine::Sprite::createWithSpriteFrame(frames.front());
    }
    if (s.rfind("frame:", 0) == 0) return engine::Sprite::createWithSpriteFrameName(s.substr(6));
    return engine::Sprite::create(s);
}

// In the page's own points, with y counted up from the bottom edge; kPictureGap runs between
// picture centres, not between their edges.
constexpr float kPictureY = 248, kPictureGap = 130, kPictureScale = 1.45f;
constexpr float kTitleY = 386, kTitleSize = 38, kSentenceSize = 27, kSentenceTop = 112, kMargin = 16;
const engine::Color4B kInk(92, 41, 128, 255);
const engine::Color4B kTitleInk(51, 102, 191, 255);

} // namespace

namespace KindPage {

std::string title(LevelKind kind) {
    return entry(kind).title;
}

std::string sentence(LevelKind kind) {
    return entry(kind).sentence;
}

engine::Node* create(LevelKind kind, bool background) {
    const Entry& e = entry(kind);
    engine::Node* page = engine::Node::create();
    page->setContentSize(engine::Size(kWidth, kHeight));
    if (engine::Sprite* back = background ? engine::Sprite::create(kBackground) : nullptr) {
        back->setAnchorPoint(Vec2(0, 0));
        page->addChild(back, 0);
    }
    // Counts every listed picture, even one that fails to load, so a missing picture leaves a gap
    // and its neighbours keep their places.
    const float n = float(e.pictures.size());
    for (size_t i = 0; i < e.pictures.size(); ++i) {
        engine::Sprite* base = pictureSprite(e.pictures[i].base);
        if (!base) continue;
        base->setScale(kPictureScale);
        // Centres the row on the page: three pictures stand at x = 100, 230 and 360, two at 165
        // and 295, a single one at 230.
        base->setPosition(kWidth / 2 + (float(i) - (n - 1) / 2) * kPictureGap, kPictureY);
        page->addChild(base, 1);
        if (engine::Sprite* over = pictureSprite(e.pictures[i].over)) {
            // The overlay is a child of the base and inherits its scale, so it is centred on the
            // unscaled content size and gets no scale of its own.
            const engine::Size s = base->getContentSize();
            over->setPosition(s.width / 2, s.height / 2);
            base->addChild(over, 1);
        }
    }
    if (engine::Label* t = engine::Label::createWithTTF(e.title, "", kTitleSize)) {
        t->setTextColor(kTitleInk);
        t->setPosition(kWidth / 2, kTitleY);
        page->addChild(t, 2);
    }
    // The wrap width is 460 - 2 * 16 = 428 points; the height of 0 lets the label take as many
    // lines as the sentence needs.
    if (engine::Label* words =
            engine::Label::createWithTTF(e.sentence, "", kSentenceSize, engine::Size(kWidth - 2 * kMargin, 0),
                                         engine::TextHAlignment::CENTER)) {
        words->setTextColor(kInk);
        // Anchored at its top edge, so further lines grow downwards from y = 112 and not up into
        // the pictures.
        words->setAnchorPoint(Vec2(0.5f, 1));
        words->setPosition(kWidth / 2, kSentenceTop);
        page->addChild(words, 2);
    }
    return page;
}

} // namespace KindPage
