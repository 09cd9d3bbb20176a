/*
 * Keeps a rectangle of walkable and blocked cells and answers path questions about it: where a
 * step may go, whether a straight line is free, and which open cell can stand in for a blocked
 * target. A lookup outside the grid gives null from getNode, which isWalkableAt turns into
 * blocked, so searches can probe past the edge. Cell (x, y) spans the unit square from (x, y) to
 * (x + 1, y + 1), which puts its centre at +0.5. Buried depths are stored on the nodes, by
 * calculateBuriedDepth for the whole grid or by findReplacer on demand.
 */
#include "game/core/NodeGrid2.h"

#include "game/core/ANode.h"
#include "game/core/MathUtil2.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

// Built without floating-point contraction (see CMakeLists.txt): the line of sight samples cell edges and
// corners, and whether a sample lands exactly on a corner depends on the last bit.

namespace
{

// Holds at most four cells, the corner case; add() does not check the bound, so a caller must not
// go past it.
struct CellsUnderPoint
{
    std::array<int, 4> x{};
    std::array<int, 4> y{};
    int count = 0;

    void add(int cx, int cy)
    {
        x[count] = cx;
        y[count] = cy;
        ++count;
    }
};

// A point on a grid line touches the cells on both sides of it; a corner touches four.
CellsUnderPoint cellsUnderPoint(float x, float y)
{
    const float wholeX = std::trunc(x);
    const float wholeY = std::trunc(y);
    const int cx = static_cast<int>(wholeX);
    const int cy = static_cast<int>(wholeY);
    // The exact comparison is intended: (2.0, 1.5) lies on an edge and gives cells (1, 1) and (2,
    // 1), while (2.1, 1.5) gives only (2, 1).
    const bool isXWhole = wholeX == x;
    const bool isYWhole = wholeY == y;
    CellsUnderPoint cells;
    if (isXWhole && isYWhole)
    {
        cells.add(cx - 1, cy - 1);
        cells.add(cx, cy - 1);
        cells.add(cx - 1, cy);
        cells.add(cx, cy);
    }
    else if (isXWhole)
    {
        cells.add(cx - 1, cy);
        cells.add(cx, cy);
    }
    else if (isYWhole)
    {
        cells.add(cx, cy - 1);
        cells.add(cx, cy);
    }
    else
    {
        cells.add(cx, cy);
    }
    return cells;
}

} // namespace

NodeGrid2* NodeGrid2::create(int cols, int rows)
{
    auto* grid = new NodeGrid2();
    grid->setSize(cols, rows);
    return engine::autoreleaseIfInitialised(grid, true);
}

NodeGrid2::~NodeGrid2()
{
    releaseNodes();
}

// Gives back the reference setSize took on each node. The start and end pointers are borrowed from
// the same nodes, so they are cleared along with them.
void NodeGrid2::releaseNodes()
{
    for (auto& column : m_nodes)
        for (ANode* node : column)
            node->release();
    m_nodes.clear();
    m_startNode = nullptr;
    m_endNode = nullptr;
}

void NodeGrid2::setSize(int cols, int rows)
{
    releaseNodes();
    // One bad count empties both dimensions, so 5 x 0 becomes 0 x 0 and the bounds test in getNode
    // rejects every index.
    if (cols < 1 || rows < 1)
        cols = rows = 0;
    m_numCols = cols;
    m_numRows = rows;
    m_nodes.resize(cols);
    for (int x = 0; x < cols; ++x)
    {
        m_nodes[x].reserve(rows);
        for (int y = 0; y < rows; ++y)
        {
            ANode* node = ANode::create(x, y);
            // This reference belongs to the grid and is paired with the release in releaseNodes.
            node->retain();
            m_nodes[x].push_back(node);
        }
    }
}

ANode* NodeGrid2::getNode(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_numCols || y >= m_numRows)
        return nullptr;
    return m_nodes[x][y];
}

bool NodeGrid2::isWalkableAt(int x, int y) const
{
    const ANode* node = getNode(x, y);
    return node && node->walkable;
}

void NodeGrid2::setWalkable(int x, int y, bool walkable)
{
    if (ANode* node = getNode(x, y))
        node->walkable = walkable;
}

void NodeGrid2::setStartNode(int x, int y)
{
    m_startNode = getNode(x, y);
}

void NodeGrid2::setEndNode(int x, int y)
{
    // Walkability is tested only at this moment; a later setWalkable leaves the stored end node as
    // it is.
    m_endNode = isWalkableAt(x, y) ? getNode(x, y) : nullptr;
}

bool NodeGrid2::isPointBlocked(float x, float y) const
{
    const CellsUnderPoint cells = cellsUnderPoint(x, y);
    for (int i = 0; i < cells.count; ++i)
        if (!isWalkableAt(cells.x[i], cells.y[i]))
            return true;
    return false;
}

void NodeGrid2::getNodesUnderPoint(std::vector<ANode*>& out, float x, float y) const
{
    out.clear();
    const CellsUnderPoint cells = cellsUnderPoint(x, y);
    for (int i = 0; i < cells.count; ++i)
        if (ANode* node = getNode(cells.x[i], cells.y[i]))
            out.push_back(node);
}

bool NodeGrid2::hasBarrier(int x1, int y1, int x2, int y2) const
{
    if (x1 == x2 && y1 == y2)
        return false;
    // Settles a blocked or outside target before any sampling is done.
    if (!isWalkableAt(x2, y2))
        return true;
    const engine::Vec2 p1(static_cast<float>(x1) + 0.5f, static_cast<float>(y1) + 0.5f);
    const engine::Vec2 p2(static_cast<float>(x2) + 0.5f, static_cast<float>(y2) + 0.5f);
    // Sample along the longer axis: first the centre of the lower end cell, then every grid line up to the
    // higher end cell, each on the line between the centres.
    const bool isAlongX = std::abs(x2 - x1) > std::abs(y2 - y1);
    const MathUtil2::LineFunc line = MathUtil2::getLineFunc(p1, p2, isAlongX ? 0 : 1);
    const int lo = isAlongX ? std::min(x1, x2) : std::min(y1, y2);
    const int hi = isAlongX ? std::max(x1, x2) : std::max(y1, y2);
    const float first = static_cast<float>(lo) + 0.5f;
    const float other = line(p1, p2, first);
    if (isAlongX ? isPointBlocked(first, other) : isPointBlocked(other, first))
        return true;
    // Along the longer axis the line moves at most one cell sideways per step, so the samples on
    // both edges of a column or row catch each cell it crosses there. From (0, 0) to (2, 1) they
    // are (0.5, 0.5), (1, 0.75) and (2, 1.25), touching (0, 0), (1, 0), (1, 1) and (2, 1).
    for (int step = lo + 1; step <= hi; ++step)
    {
        const float value = static_cast<float>(step);
        const float across = line(p1, p2, value);
        if (isAlongX ? isPointBlocked(value, across) : isPointBlocked(across, value))
            return true;
    }
    return false;
}

bool NodeGrid2::hasBarrier(const ANode* a, const ANode* b) const
{
    if (!a || !b)
        return true;
    return hasBarrier(a->x, a->y, b->x, b->y);
}

void NodeGrid2::getNeighbors(const ANode* node, bool allowDiagonal, std::vector<ANode*>& out) const
{
    out.clear();
    if (!node)
        return;
    const int x = node->x;
    const int y = node->y;
    const auto addIfWalkable = [&](int cx, int cy) {
        if (isWalkableAt(cx, cy))
            out.push_back(getNode(cx, cy));
    };
    addIfWalkable(x, y - 1);
    addIfWalkable(x + 1, y);
    addIfWalkable(x, y + 1);
    addIfWalkable(x - 1, y);
    if (!allowDiagonal)
        return;
    // A diagonal step may pass one blocked corner, never squeeze between two.
    const auto addDiagonal = [&](int dx, int dy) {
        // From (2, 2) with dx = 1 and dy = -1, the flanks are (2, 1) and (3, 2) and the target is
        // (3, 1).
        if (isWalkableAt(x, y + dy) || isWalkableAt(x + dx, y))
            addIfWalkable(x + dx, y + dy);
    };
    addDiagonal(-1, -1);
    addDiagonal(1, -1);
    addDiagonal(1, 1);
    addDiagonal(-1, 1);
}

ANode* NodeGrid2::findReplacer(ANode* from, ANode* to)
{
    if (!from || !to)
        return nullptr;
    if (to->walkable)
        return to;
    // -1 means not computed yet; the result stays on the node, so later calls skip the search.
    if (to->buriedDepth == -1)
        to->buriedDepth = getNodeBuriedDepth(to, std::max(m_numRows, m_numCols));
    const int depth = to->buriedDepth;
    // For a blocked node the depth equals the distance of the first ring with a walkable cell, so
    // that ring is the border searched here. Where the grid edge cuts the square, the border also
    // takes in cells of inner rings, but those were already found blocked when the depth was
    // computed.
    const int x0 = std::max(0, to->x - depth);
    const int x1 = std::min(m_numCols - 1, to->x + depth);
    const int y0 = std::max(0, to->y - depth);
    const int y1 = std::min(m_numRows - 1, to->y + depth);
    ANode* best = nullptr;
    float bestDistance = 0.0f;
    for (int x = x0; x <= x1; ++x)
    {
        for (int y = y0; y <= y1; ++y)
        {
            const bool isBorder = x == x0 || x == x1 || y == y0 || y == y1;
            ANode* node = getNode(x, y);
            if (!isBorder || !node || !node->walkable)
                continue;
            const float distance = node->getDistanceTo(from);
            if (!best || distance < bestDistance)
            {
                best = node;
                bestDistance = distance;
            }
        }
    }
    return best;
}

int NodeGrid2::getNodeBuriedDepth(const ANode* node, int passes) const
{
    if (!node)
        return 0;
    // A blocked node starts at 1 and gains 1 per ring without a walkable cell: if ring 1 is all
    // blocked and ring 2 has an opening, the result is 2.
    int depth = node->walkable ? 0 : 1;
    for (int ring = 1; ring <= passes; ++ring)
    {
        // The inner rings were looked at by the earlier passes, so only the new ring can hold a walkable cell.
        const int x0 = std::max(0, node->x - ring);
        const int x1 = std::min(m_numCols - 1, node->x + ring);
        const int y0 = std::max(0, node->y - ring);
        const int y1 = std::min(m_numRows - 1, node->y + ring);
        for (int x = x0; x <= x1; ++x)
        {
            for (int y = y0; y <= y1; ++y)
            {
                // Measured from the node and not from the clipped bounds, so a side cut off by the
                // grid edge does not count as part of the ring.
                const bool isOnRing = std::abs(x - node->x) == ring || std::abs(y - node->y) == ring;
                if (isOnRing && isWalkableAt(x, y))
                    return depth;
            }
        }
        ++depth;
    }
    return depth;
}

void NodeGrid2::calculateBuriedDepth()
{
    // No cell is farther from another than the longer side minus one, so this many rings reach the
    // whole grid.
    const int passes = std::max(m_numCols, m_numRows);
    for (auto& column : m_nodes)
        for (ANode* node : column)
            node->buriedDepth = node->walkable ? 0 : getNodeBuriedDepth(node, passes);
}
