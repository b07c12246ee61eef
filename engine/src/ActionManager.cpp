/*
 * Steps the running actions of nodes once per frame. A target has one live Element, found through
 * byTarget_ and walked in elements_ order; it holds a reference to the node and to its actions.
 * Removal during update only empties slots and sets flags, so the indices the pass works with stay
 * valid; compact then erases the slots, deletes the elements and releases the nodes once the pass
 * is over.
 */
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

ActionManager::~ActionManager() {
    removeAllActions();
    compact();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

// Starts the action at once, even on a paused target. The paused argument counts only when the
// target has no element yet; otherwise the element's own state stands.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* e = find(target);
    if (!e) {
        e = new Element();
        e->target = target;
        e->paused = paused;
        target->retain();
        elements_.push_back(e);
        byTarget_[target] = e;
    }
    action->retain();
    e->actions.push_back(action);
    action->startWithTarget(target);
}

// Empties the slot instead of erasing it, so a loop over the list keeps its indices. The slot is
// cleared before stop runs, so code called from stop finds the action gone already.
void ActionManager::removeActionAt(Element* e, size_t index) {
    Action* a = e->actions[index];
    if (!a) return;
    e->actions[index] = nullptr;
    dirty_ = true;
    // Stopped from outside (not finished): let it restore what it must.
    if (a->getTarget()) a->stop();
    a->release();
}

void ActionManager::removeAllActions() {
    for (Element* e : elements_)
        removeAllActionsFromTarget(e->target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        removeActionAt(e, i);
    e->removed = true;
    byTarget_.erase(target);
    dirty_ = true;
    if (!updating_) compact();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Node* target = action->getOriginalTarget();
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] == action) {
            removeActionAt(e, i);
            break;
        }
    if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            removeActionAt(e, i);
            break;
        }
    if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    if (!e) return 0;
    return size_t(
        std::count_if(e->actions.begin(), e->actions.end(), [](Action* a) { return a != nullptr; }));
}

// A target whose last action ended during update still counts until compact runs.
size_t ActionManager::getNumberOfTargets() const {
    return byTarget_.size();
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

void ActionManager::compact() {
    if (!dirty_) return;
    dirty_ = false;
    size_t out = 0;
    for (size_t i = 0; i < elements_.size(); ++i) {
        Element* e = elements_[i];
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
        // An element already flagged as removed lost its map entry back then, and the entry may
        // now belong to a newer element of the same node, so only the fresh case erases it.
        if (e->actions.empty() && !e->removed) {
            e->removed = true;
            byTarget_.erase(e->target);
        }
        if (e->removed) {
            Node* t = e->target;
            delete e;
            t->release(); // may destroy the node, which finds no element any more
            continue;
        }
        elements_[out++] = e;
    }
    elements_.resize(out);
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Elements added during the pass (actions on new targets) wait for the next frame.
    size_t count = elements_.size();
    for (size_t i = 0; i < count; ++i) {
        Element* e = elements_[i];
        if (e->removed || e->paused) continue;
        // Actions added to this target during the pass start stepping next frame.
        size_t n = e->actions.size();
        for (size_t j = 0; j < n && !e->removed && !e->paused; ++j) {
            Action* a = e->actions[j];
            if (!a) continue;
            a->retain(); // the step may stop the action (or the target's actions)
            a->step(dt);
            // The slot is null when the step removed the action, which is then stopped and
            // released already. Otherwise stop comes first, which clears the target and keeps
            // removeActionAt from stopping it twice.
            if (e->actions[j] == a && a->isDone()) {
                a->stop();
                removeActionAt(e, j);
            }
            a->release();
        }
    }
    updating_ = false;
    compact();
}

} // namespace engine
