/*
 * Publishes the one live application object through a static pointer that its constructor sets and
 * its destructor clears.
 */
#include "engine/Application.h"

#include <cassert>

namespace engine {

static Application* g_app = nullptr;

Application::Application() {
    assert(!g_app && "only one Application may exist");
    g_app = this;
}

Application::~Application() {
    if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() {
    return g_app;
}

} // namespace engine
