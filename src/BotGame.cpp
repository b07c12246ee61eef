#include "BotGame.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/Global.h"
#include "app/ScriptCommands.h"
#include "board/MapBoard.h"
#include "board/MapGrid.h"
#include "data/LevelKinds.h"
#include "data/SysMap.h"
#include "engine/Director.h"
#include "engine/Replay.h"
#include "engine/Scene.h"
#include "level/BoardView.h"
#include "level/NewGuild.h"
#include "player/SeenKinds.h"
#include "player/UserData.h"
#include "sdl/ScriptPlayer.h"
#include "sdl/SdlPlatform.h"
#include "windows/PublicPopWin.h"

namespace BotGame {

namespace {

using engine::sdl::Platform;

constexpr int kPassedStars = 3;
/// Frames of one drag, as the simulator's bot makes it: down, six moves a frame apart, up.
constexpr int kDragFrames = 6;
/// The longest the board may take to come to rest before a drag, and the longest from the last
/// drag to the level's window (the end banner and the bonus take their time), seconds.
constexpr double kRestLimit = 180.0;
constexpr double kEndLimit = 600.0;
/// The window is shown this long at the end of the recording, seconds.
constexpr double kLookAtEnd = 2.0;

// What the real level scene does with the bot's drags, frame by frame.
class Driver {
  public:
    Driver(Platform& platform, const BotGamePlan& plan) : platform(platform), plan(plan) {}

    int run(std::string& message) {
        if (int s = navigate(message)) return s;
        board = Global::boardView ? Global::boardView->getBoard() : nullptr;
        if (!board) return fail(message, "the level scene has no board");
        for (size_t i = 0; i < plan.drags.size(); ++i)
            if (int s = makeDrag(i, message)) return s;
        return finish(message);
    }

  private:
    static int fail(std::string& message, const std::string& why) {
        message = why;
        return 1;
    }

    int script(const std::string& text, std::string& message) {
        std::istringstream in(text);
        engine::sdl::ScriptPlayer player(platform);
        if (player.run(in, "bot-game") != 0) return fail(message, "the way to the level failed (see above)");
        return 0;
    }

    // Title, map, the level's egg and its start window; the level is dealt from the plan's seed.
    int navigate(std::string& message) {
        const std::string egg = "btCheckPoint_" + std::to_string(plan.level);
        if (int s = script("wait 6\ntap 320 205\nwaitfor " + egg + " 10\nwait 2\ntapw " + egg +
                               "\nwaitfor btStart 5\nwait 1\n",
                           message))
            return s;
        engine::InputEvent deal;
        deal.kind = engine::InputEvent::Kind::Deal;
        deal.seed = plan.seed;
        platform.deliver(deal);
        return script("tapw btStart\nwaitfor btPause 10\n", message);
    }

    // One frame, and whether the board is at rest after it (counted as the simulator counts).
    bool step() {
        if (!platform.stepFrame(Platform::VIRTUAL_FRAME, false)) return false;
        ++frames;
        if (board && goalScore < 0 && board->getGameStatus() != GameStatusPlaying)
            goalScore = board->getScore();
        const bool rest = board && board->isAtRest();
        if (rest && !resting) restSince = frames;
        resting = rest;
        return true;
    }

    engine::Vec2 centre(int cell) const {
        return board->getGridLayer()->convertToWorldSpace(MapGrid::positionOf(cell));
    }

    void touch(engine::InputEvent::Kind kind, const engine::Vec2& p) {
        engine::InputEvent e;
        e.kind = kind;
        e.id = 0;
        e.x = p.x;
        e.y = p.y;
        platform.deliver(e);
    }

    int makeDrag(size_t i, std::string& message) {
        const BotDrag& d = plan.drags[i];
        const std::string which = "drag " + std::to_string(i + 1) + " (" + std::to_string(d.from) + " to " +
                                  std::to_string(d.to) + ")";
        if (d.wait < -1) return fail(message, which + " was made before the board came to rest");
        if (d.wait == -1) {
            if (frames != lastDragEnd) return fail(message, which + " follows no drag");
        } else {
            const long limit = frames + long(kRestLimit / Platform::VIRTUAL_FRAME) + d.wait;
            while (!(resting && frames - restSince == d.wait)) {
                if (resting && frames - restSince > d.wait)
                    return fail(message, "the real game went another way before " + which +
                                             ": the board had been at rest longer than in the simulator");
                if (frames > limit)
                    return fail(message, "the real game went another way before " + which +
                                             ": the board did not come to rest");
                if (!step()) return fail(message, "the game ended before " + which);
            }
        }
        // As the simulator's drag: down at the centre, six moves a frame apart, up at the neighbour.
        const int before = board->getDropMoveCnt();
        const engine::Vec2 a = centre(d.from), b = centre(d.to);
        touch(engine::InputEvent::Kind::TouchBegan, a);
        for (int f = 1; f <= kDragFrames; ++f) {
            if (!step()) return fail(message, "the game ended during " + which);
            touch(engine::InputEvent::Kind::TouchMoved, a + (b - a) * (float(f) / float(kDragFrames)));
        }
        touch(engine::InputEvent::Kind::TouchEnded, b);
        lastDragEnd = frames;
        const bool accepted = board->getDropMoveCnt() != before;
        if (accepted != d.accepted)
            return fail(message, "the real game went another way at " + which + ": the board " +
                                     (accepted ? "took it" : "refused it") + ", in the simulator it " +
                                     (d.accepted ? "took it" : "refused it"));
        return 0;
    }

    static bool levelEnded() {
        for (const std::string& w : PublicPopWin::getRequests())
            if (w == "victory" || w.rfind("failed", 0) == 0) return true;
        return false;
    }

    static bool won() {
        const auto& w = PublicPopWin::getRequests();
        return std::find(w.begin(), w.end(), "victory") != w.end();
    }

    int finish(std::string& message) {
        if (plan.result == "stuck") {
            // The simulator gave the game up: as long again, then stop.
            for (int f = 0; f < plan.tail; ++f)
                if (!step()) break;
        } else {
            const long limit = frames + long(kEndLimit / Platform::VIRTUAL_FRAME);
            while (!levelEnded()) {
                if (frames > limit) return fail(message, "the level did not end after the bot's last drag");
                if (!step()) return fail(message, "the game ended before the level's window");
            }
            if (won() != (plan.result == "won"))
                return fail(message, std::string("the real game went another way: the level was ") +
                                         (won() ? "won" : "lost") + ", in the simulator " + plan.result);
            // The bonus of the moves or seconds left runs at the pace of the effects here and at
            // once in the simulator, so its points may differ; up to it the score must agree.
            if (goalScore != plan.goalScore)
                return fail(message, "the real game went another way: the score when play stopped is " +
                                         std::to_string(goalScore) + ", in the simulator " +
                                         std::to_string(plan.goalScore));
        }
        std::printf("%s%u\n", kFinalScore, board->getScore());
        for (int f = 0; f < int(kLookAtEnd / Platform::VIRTUAL_FRAME); ++f)
            if (!step()) break;
        return 0;
    }

    Platform& platform;
    const BotGamePlan& plan;
    MapBoard* board = nullptr;
    long frames = 0, restSince = 0, lastDragEnd = -1;
    long long goalScore = -1; ///< the score when play stopped
    bool resting = false;
};

} // namespace

bool load(const std::string& path, BotGamePlan& plan, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "[" + path + "] cannot read the plan";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    if (!plan.fromText(text, why)) {
        error = "[" + path + "] " + why;
        return false;
    }
    if (plan.level > SysMap::kLevelCount) {
        error = "[" + path + "] level " + std::to_string(plan.level) + " is not on the map";
        return false;
    }
    return true;
}

void writeRecord(const BotGamePlan& plan) {
    UserData::destroyInstance();
    UserData* u = UserData::getInstance();
    u->setUnlockMapId(plan.level + 1); // its region is open: no unlock window on the way
    for (int id = 1; id < plan.level; ++id)
        u->setMapStar(id, kPassedStars);
    if (NewGuild::isExistsNewGuild(plan.level)) u->setMapStar(plan.level, 1);
    u->setOldMapStar();
    u->saveData();
    UserData::destroyInstance();
    if (engine::RefPtr<SysMap> record = engine::RefPtr<SysMap>(SysMap::create(plan.level)))
        for (LevelKind kind : LevelKinds::newIn(*record))
            SeenKinds::markSeen(LevelKinds::key(kind));
}

int play(engine::sdl::Platform& platform, const BotGamePlan& plan, std::string& message) {
    ScriptCommands::registerAll();
    engine::Director::getInstance()->setRenderer(nullptr); // nothing to look at: faster
    return Driver(platform, plan).run(message);
}

} // namespace BotGame
