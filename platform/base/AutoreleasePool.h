#pragma once

#include <vector>

namespace engine
{

class Ref;

// The one pool of deferred releases; the director drains it after each frame. Main thread only.
class AutoreleasePool
{
public:
    static AutoreleasePool& getInstance();

    void add(Ref* object);
    // Releases every object added so far; objects autoreleased while draining wait for the next drain.
    void drain();
    bool contains(const Ref* object) const;

private:
    AutoreleasePool() = default;
    std::vector<Ref*> m_objects;
};

} // namespace engine
