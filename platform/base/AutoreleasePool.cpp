#include "platform/base/AutoreleasePool.h"

#include "platform/base/Ref.h"

#include <algorithm>

namespace engine
{

AutoreleasePool& AutoreleasePool::getInstance()
{
    // Never destroyed: objects may be autoreleased by static destructors at exit.
    static AutoreleasePool* pool = new AutoreleasePool();
    return *pool;
}

void AutoreleasePool::add(Ref* object)
{
    m_objects.push_back(object);
}

void AutoreleasePool::drain()
{
    std::vector<Ref*> objects;
    objects.swap(m_objects);
    for (Ref* object : objects)
        object->release();
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

} // namespace engine
