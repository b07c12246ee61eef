// One frame of the headless loop over a busy tree, and touch dispatch over such a tree.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/engine.h"
#include "engine/testing/Harness.h"

using namespace engine;

// Counts heap allocations, to show that a steady-state frame allocates nothing.
static std::atomic<long> g_allocations{0};
void* operator new(size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

// About 3,000 nodes; 1,000 of them run a sequence of moves and fades inside repeat-for-ever,
// and 300 carry a touch listener (like the cells and widgets of a real screen).
Scene* buildBusyScene() {
    Scene* scene = Scene::create();
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    for (int g = 0; g < 100; ++g) {
        Node* group = Node::create();
        group->setPosition(float(g % 10) * 64, float(g / 10) * 110);
        scene->addChild(group, g % 3);
        for (int i = 0; i < 29; ++i) {
            Node* n = Node::create();
            n->setContentSize(Size(20, 20));
            n->setPosition(float(i % 5) * 12, float(i / 5) * 18);
            group->addChild(n, i % 4);
            if (i < 10) {
                n->runAction(RepeatForever::create(
                    Sequence::create({MoveBy::create(0.3f, Vec2(5, 0)), FadeTo::create(0.2f, 100),
                                      MoveBy::create(0.3f, Vec2(-5, 0)), FadeTo::create(0.2f, 255)})));
            }
            if (i == 0 || i == 1 || i == 2) {
                auto* l = EventListenerTouchOneByOne::create();
                l->onTouchBegan = [n](Touch* t, Event*) {
                    Vec2 p = n->convertTouchToNodeSpace(t);
                    return Rect(Vec2(), n->getContentSize()).containsPoint(p);
                };
                dispatcher->addEventListenerWithSceneGraphPriority(l, n);
            }
        }
    }
    return scene;
}

void BM_HeadlessFrame(benchmark::State& state) {
    engine::testing::Harness h;
    Director::getInstance()->runWithScene(buildBusyScene());
    h.advance(1.0); // reach the steady state
    long before = g_allocations.load();
    for (auto _ : state)
        h.step();
    state.counters["allocs/frame"] =
        benchmark::Counter(double(g_allocations.load() - before) / double(state.iterations()));
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

void BM_TouchDispatch(benchmark::State& state) {
    engine::testing::Harness h;
    Director::getInstance()->runWithScene(buildBusyScene());
    h.step();
    for (auto _ : state)
        h.tap(Vec2(300, 500));
}
BENCHMARK(BM_TouchDispatch)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
