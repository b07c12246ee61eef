// Steps every running action once per frame, target by target in the order the targets got
// their first action. A target is retained while it has actions. Actions may be added, stopped
// and their targets removed from inside action callbacks.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
  public:
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfTargets() const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);

  private:
    struct Element {
        Node* target = nullptr;
        std::vector<Action*> actions; // null = removed, compacted after the pass
        bool paused = false;
        bool removed = false;
    };
    Element* find(const Node* target) const;
    void compact();
    void removeActionAt(Element* e, size_t index);

    std::vector<Element*> elements_;
    std::unordered_map<const Node*, Element*> byTarget_;
    bool updating_ = false;
    bool dirty_ = false;
};

} // namespace engine
