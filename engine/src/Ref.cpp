/*
 * Counts references and deletes an object when its last one is released. autorelease puts the
 * object in a pool without raising the count, so the pool's later release uses up a reference that
 * the caller already held. The pool pays these releases when clear is called.
 */
#include "engine/Ref.h"

#include <algorithm>
#include <cassert>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    assert(refCount_ > 0 && "retain of a dead object");
    ++refCount_;
}

void Ref::release() {
    assert(refCount_ > 0 && "release of a dead object: one release too many");
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    objects_.push_back(object);
}

void AutoreleasePool::clear() {
    std::vector<Ref*> drained;
    // Emptying the list first lets a destructor autorelease other objects during the loop; those
    // wait for the next clear.
    drained.swap(objects_);
    for (Ref* r : drained)
        r->release();
    // Keep the capacity for the next frame: no allocation in the steady state.
    if (objects_.empty()) {
        drained.clear();
        objects_.swap(drained);
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

} // namespace engine
