/*
 * Walks a list of car views with one shared cursor, so only one walk can run at a time and begin
 * has to come before next.
 */
#include "game/minigames/carworkshop/ZRP008CarIterator.h"

#include "framework/nodes/VKSprite.h"
#include "game/mainmap/ZRCarDeco.h"
#include "game/minigames/carworkshop/ZRP008ObjectCfg.h"

#include <algorithm>

ZRP008CarIterator::~ZRP008CarIterator()
{
    // The cars must still be alive at this point.
    for (ZRCarDeco* car : m_cars)
        car->setUserRef(nullptr);
}

void ZRP008CarIterator::push_back(ZRCarDeco* car)
{
    if (!car)
        return;
    m_cars.push_back(car);
    m_size = static_cast<int>(m_cars.size());
}

// The cursor is not moved, so restart with begin after removing a car during a walk.
void ZRP008CarIterator::earse(ZRCarDeco* car)
{
    auto it = std::find(m_cars.begin(), m_cars.end(), car);
    if (it == m_cars.end())
        return;
    m_cars.erase(it);
    m_size = static_cast<int>(m_cars.size());
}

ZRCarDeco* ZRP008CarIterator::begin()
{
    m_cursor = 0;
    return m_cars.empty() ? nullptr : m_cars.front();
}

ZRCarDeco* ZRP008CarIterator::next()
{
    ++m_cursor;
    return m_cursor < m_size ? m_cars[static_cast<size_t>(m_cursor)] : nullptr;
}

// Cars without a body picture or a CarInfo are passed over.
ZRCarDeco* ZRP008CarIterator::getCarByID(int id) const
{
    for (ZRCarDeco* car : m_cars)
    {
        VKSprite* body = car->getCar();
        auto* info = body ? dynamic_cast<ZRP008ObjectCfg::CarInfo*>(body->getUserRef()) : nullptr;
        if (info && info->carId == id)
            return car;
    }
    return nullptr;
}
