// Widget lookups live apart from the rest of the harness so that engine-only tests link
// without the UI library's objects.
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Widget.h"

namespace engine::testing {

// Depth-first, visible subtrees only.
static ui::Widget* findVisibleWidget(Node* node, const std::string& name) {
    if (!node->isVisible()) return nullptr;
    if (node->getName() == name)
        if (auto* w = dynamic_cast<ui::Widget*>(node)) return w;
    for (Node* c : node->getChildren())
        if (ui::Widget* w = findVisibleWidget(c, name)) return w;
    return nullptr;
}

bool Harness::tapWidget(const std::string& name) {
    ui::Widget* w = findWidget(name);
    if (!w) return false;
    tap(worldCentre(w));
    return true;
}

ui::Widget* Harness::findWidget(const std::string& name) const {
    Scene* s = Director::getInstance()->getRunningScene();
    return s ? findVisibleWidget(s, name) : nullptr;
}

} // namespace engine::testing
