#pragma once

#include <vector>

class ZRCarDeco;

// The workshop's five car views in car-number order, walked with begin then next until null. The views are
// borrowed (their parents keep them); destroying the list clears each view's user object. Main thread only.
class ZRP008CarIterator
{
public:
    ZRP008CarIterator() = default;
    ~ZRP008CarIterator();
    ZRP008CarIterator(const ZRP008CarIterator&) = delete;
    ZRP008CarIterator& operator=(const ZRP008CarIterator&) = delete;

    void push_back(ZRCarDeco* car);
    // Removes the first equal entry; nothing when absent.
    void earse(ZRCarDeco* car);
    // The first car (cursor 0), or null when empty.
    ZRCarDeco* begin();
    // The car after the cursor, or null past the end.
    ZRCarDeco* next();
    ZRCarDeco* end() const { return nullptr; }
    // The first car whose body carries a CarInfo with that id; null when none.
    ZRCarDeco* getCarByID(int id) const;
    int size() const { return m_size; }

private:
    int m_cursor = 0;
    int m_size = 0;
    std::vector<ZRCarDeco*> m_cars;
};
