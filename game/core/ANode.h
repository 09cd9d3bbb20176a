#pragma once

#include "platform/base/Ref.h"

// One cell of a walk grid: its place, walkable flag and the search state the path search keeps on it.
// Made by create() (autoreleased); a NodeGrid2 keeps its nodes for as long as it lives. Main thread only.
class ANode : public engine::Ref
{
public:
    static ANode* create(int x, int y);

    // Straight-line distance between the two cells, in cells; also kept in `distance`.
    float getDistanceTo(ANode* other);
    bool posEquals(const ANode* other) const { return other && other->x == x && other->y == y; }
    // Borrowed: the grid keeps the parent.
    ANode* getParent() const { return parent; }
    void setParent(ANode* node) { parent = node; }

    // Column from the left and row from the top.
    int x = 0;
    int y = 0;
    // f = g + h of the last search that reached this node.
    float f = 0.0f;
    float g = 0.0f;
    float h = 0.0f;
    bool walkable = true;
    // Multiplies the cost of a step into this node.
    float costMultiplier = 1.0f;
    // Cached by NodeGrid2::findReplacer; -1 until computed.
    int buriedDepth = -1;
    float distance = 0.0f;
    bool isInOpenList = false;
    bool isClosed = false;
    ANode* parent = nullptr;
    // Where the node sits in the open list of the running search; only Binary reads it.
    int heapIndex = -1;

private:
    ANode(int column, int row) : x(column), y(row) {}
};
