// Every window's layout file loads, puts its frame first under the root and fits the screen, and
// holds every widget name its window looks up (so a renamed widget fails here, not in play).
#include "WindowsFixture.h"
#include <functional>
#include <map>

#include "engine/Log.h"
#include "engine/ui/LayoutReader.h"
#include "windows/AboutPopWin.h"
#include "windows/ConfirmPopWin_1.h"
#include "windows/ConfirmPopWin_2.h"
#include "windows/FailedPopWin.h"
#include "windows/HelpPopWin.h"
#include "windows/PopFreePackage.h"
#include "windows/PopStoreWin.h"
#include "windows/SettingPopWin.h"
#include "windows/StartGamePopWin.h"
#include "windows/TargetPopWin.h"
#include "windows/VictoryPopWin.h"

namespace {

// Pairs each window's layout name with the function that lists the widget names its code needs, so
// both tests can run over one table without opening the real windows. The first test loads each
// layout into a plain BaseUI, looks the names up, measures the panel and counts repeated names.
// The second reads the same files straight through the layout reader while a log sink collects
// whatever it reports.
struct WindowLayout {
    const char* layout;
    const std::vector<std::string>& (*names)();
};

// Both tests see only what stands here, so a new window needs its own entry to be checked.
const WindowLayout kLayouts[] = {
    {StartGamePopWin::kLayout, &StartGamePopWin::widgetNames},
    {TargetPopWin::kLayout, &TargetPopWin::widgetNames},
    {VictoryPopWin::kLayout, &VictoryPopWin::widgetNames},
    {FailedPopWin::kLayout, &FailedPopWin::widgetNames},
    {SettingPopWin::kLayout, &SettingPopWin::widgetNames},
    {HelpPopWin::kLayout, &HelpPopWin::widgetNames},
    {AboutPopWin::kLayout, &AboutPopWin::widgetNames},
    {ConfirmPopWin_1::kLayout, &ConfirmPopWin_1::widgetNames},
    {ConfirmPopWin_2::kLayout, &ConfirmPopWin_2::widgetNames},
    {PopFreePackage::kLayout, &PopFreePackage::widgetNames},
    {PopStoreWin::kLayout, &PopStoreWin::widgetNames},
};

using LayoutsTest = WindowsFixture;

// The sink lambda captures nothing and reaches the list through this function. The list is static
// and outlives a test, which is why the test clears it before listening.
std::vector<std::string>& logLines() {
    static std::vector<std::string> lines;
    return lines;
}

TEST_F(LayoutsTest, EveryWindowLayoutHoldsTheNamesItsCodeLooksUp) {
    for (const WindowLayout& l : kLayouts) {
        SCOPED_TRACE(l.layout);
        BaseUI* ui = BaseUI::create();
        ASSERT_TRUE(ui->initWidget(l.layout, 2));
        for (const std::string& name : l.names())
            EXPECT_NE(ui->getWidgetByName(name), nullptr) << name;
        engine::ui::Widget* panel = ui->getPanel();
        ASSERT_NE(panel, nullptr);
        const engine::Size& size = panel->getContentSize();
        EXPECT_GT(size.width, 0);
        EXPECT_LE(size.width * panel->getScaleX(), 640);
        // The centre lies 5/9 up the screen, leaving 4/9 of 1136, about 504.9, above it. A panel
        // may be twice that, about 1009.8, before its top edge leaves the screen.
        EXPECT_LE(size.height * panel->getScaleY(), 1136 * 4 / 9.0f * 2) << "fits when centred at 5/9";
        // Names are looked up depth-first: a name used twice would hide the second widget.
        std::map<std::string, int> seen;
        // Held in a std::function so that the lambda can call itself. It counts named widgets
        // only, but goes down through plain nodes too, so widgets below them are found.
        std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
            if (dynamic_cast<engine::ui::Widget*>(n) && !n->getName().empty()) ++seen[n->getName()];
            for (engine::Node* c : n->getChildren())
                walk(c);
        };
        walk(ui->getRootWidget());
        for (const std::string& name : l.names()) {
            // The start window's props share their children's names ("img", "aLabelCnt") by design.
            EXPECT_EQ(seen[name], 1) << name << " is not unique";
        }
    }
}

TEST_F(LayoutsTest, LayoutsLoadWithoutComplaints) {
    std::vector<std::string>& lines = logLines();
    lines.clear();
    engine::setLogSink([](const char* line) { logLines().push_back(line); });
    for (const WindowLayout& l : kLayouts)
        EXPECT_NE(engine::ui::LayoutReader::widgetFromJsonFile(std::string("merrydenUI/") + l.layout +
                                                               ".ExportJson"),
                  nullptr);
    // The sink is taken out before the result is checked, so later tests do not write into this
    // list.
    engine::setLogSink(nullptr);
    EXPECT_TRUE(lines.empty()) << (lines.empty() ? "" : lines.front());
}

} // namespace
