// Shared by the UI tests: a headless harness with a running scene, the test images of data/ on
// the search path, captured log lines, and a touch recorder for widgets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/testing/Harness.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widgets.h"

namespace uitest {

using namespace engine;
using namespace engine::ui;

inline std::vector<std::string>& logLines() {
    static std::vector<std::string> lines;
    return lines;
}

inline const char* phaseName(Widget::TouchEventType t) {
    switch (t) {
    case Widget::TouchEventType::BEGAN:
        return "began";
    case Widget::TouchEventType::MOVED:
        return "moved";
    case Widget::TouchEventType::ENDED:
        return "ended";
    case Widget::TouchEventType::CANCELED:
        return "canceled";
    }
    return "?";
}

struct UiFixture : ::testing::Test {
    engine::testing::Harness h;
    Scene* scene = nullptr;
    std::string events; // "name:phase " for every reported touch event

    void SetUp() override {
        FileUtils::getInstance()->addSearchPath(
            std::string(MERRYDEN_SOURCE_ASSETS) + "/../tests/engine_ui/data/", true);
        logLines().clear();
        setLogSink([](const char* line) { logLines().push_back(line); });
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { setLogSink(nullptr); }

    /// Records the widget's touch events into `events` under `name`.
    void record(Widget* w, const std::string& name) {
        w->addTouchEventListener(
            [this, name](Ref*, Widget::TouchEventType t) { events += name + ":" + phaseName(t) + " "; });
    }
    /// A touch-enabled plain panel of the given size, anchored at its bottom-left corner.
    Layout* touchBox(float x, float y, float w, float hgt, const std::string& name) {
        Layout* l = Layout::create();
        l->setContentSize(Size(w, hgt));
        l->setPosition(x, y);
        l->setTouchEnabled(true);
        l->setName(name);
        record(l, name);
        return l;
    }
    static bool logged(const std::string& a, const std::string& b = "") {
        for (const auto& l : logLines())
            if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
        return false;
    }
    static std::string allLog() {
        std::string s;
        for (const auto& l : logLines())
            s += l + "\n";
        return s;
    }
};

} // namespace uitest
