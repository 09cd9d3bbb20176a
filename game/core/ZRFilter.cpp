/*
 * Draws are made by shuffling the records and taking the first one whose flag is still clear, so
 * addData must fill the list first. Numbers drawn or excluded stay used until addData rebuilds the
 * list.
 */
#include "game/core/ZRFilter.h"

#include "game/core/VelliUtils.h"

void ZRFilter::addData(int n)
{
    m_data.clear();
    for (int value = 1; value <= n; ++value)
        m_data.push_back({value, false});
}

int ZRFilter::getFilerRandomData()
{
    VelliUtils::randomShuffleVector(m_data);
    for (dataconfig& record : m_data)
    {
        if (!record.used)
        {
            record.used = true;
            return record.value;
        }
    }
    return 0;
}

void ZRFilter::setFildData(int value)
{
    for (dataconfig& record : m_data)
    {
        if (record.value == value && !record.used)
        {
            record.used = true;
            return;
        }
    }
}
