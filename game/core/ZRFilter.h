#pragma once

#include <vector>

// Draws the numbers 1 to n at random without repeats, some of them excluded beforehand. A plain value kept by
// the game that uses it; main thread only (the draws read the engine's device seed).
class ZRFilter
{
public:
    struct dataconfig
    {
        int value = 0;
        // Drawn or excluded.
        bool used = false;
    };

    // The list becomes 1 to n in order, none used (empty for n <= 0).
    void addData(int n);
    // Shuffles the whole list, then marks and answers the first unused value; 0 when every value is used.
    int getFilerRandomData();
    // Marks the first unused record of that value as used; nothing when there is none.
    void setFildData(int value);

private:
    std::vector<dataconfig> m_data;
};
