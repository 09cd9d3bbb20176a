#pragma once
// Test support for the path search tests of this folder: grids from text and paths as text.

#include "game/core/ANode.h"
#include "game/core/NodeGrid2.h"

#include <string>
#include <vector>

namespace gridtest
{

// Rows top first; "#" is a blocked cell. The grid is autoreleased.
inline NodeGrid2* makeGrid(const std::vector<std::string>& rows)
{
    NodeGrid2* grid = NodeGrid2::create(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            grid->setWalkable(static_cast<int>(x), static_cast<int>(y), rows[y][x] != '#');
    return grid;
}

// "(x,y) (x,y) ..."
inline std::string pathText(const std::vector<ANode*>& path)
{
    std::string text;
    for (const ANode* node : path)
    {
        if (!text.empty())
            text += " ";
        text += "(" + std::to_string(node->x) + "," + std::to_string(node->y) + ")";
    }
    return text;
}

} // namespace gridtest
