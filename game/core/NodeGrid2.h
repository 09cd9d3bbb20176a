#pragma once

#include "platform/base/Ref.h"

#include <vector>

class ANode;

// The walk grid of a tiled map: one ANode per tile, node (x, y) for column x and row y from the top.
// Made by create() (autoreleased); the grid keeps its nodes, and the node pointers it hands out stay valid
// while the grid lives. Main thread only.
class NodeGrid2 : public engine::Ref
{
public:
    // Every node walkable. A count below 1 makes an empty grid.
    static NodeGrid2* create(int cols, int rows);

    // Replaces the nodes by cols x rows fresh ones.
    void setSize(int cols, int rows);
    // Borrowed; null outside the grid.
    ANode* getNode(int x, int y) const;
    // Nothing outside the grid.
    void setWalkable(int x, int y, bool walkable);
    // Null outside the grid.
    void setStartNode(int x, int y);
    // Null outside the grid or on a cell that is not walkable.
    void setEndNode(int x, int y);
    ANode* getStartNode() const { return m_startNode; }
    ANode* getEndNode() const { return m_endNode; }
    int getNumCols() const { return m_numCols; }
    int getNumRows() const { return m_numRows; }

    // Whether the straight line between the two cells' centres touches a cell that is not walkable. The same
    // cell is never blocked; a blocked or missing (x2, y2) always is. Cells outside the grid count as blocked.
    bool hasBarrier(int x1, int y1, int x2, int y2) const;
    // True when either node is null.
    bool hasBarrier(const ANode* a, const ANode* b) const;
    // The nodes whose cells touch the point (x, y), in grid units: four at a corner, two on an edge, else one.
    // Out is cleared first; cells outside the grid are left out.
    void getNodesUnderPoint(std::vector<ANode*>& out, float x, float y) const;
    // The walkable orthogonal neighbours in the order N, E, S, W, then (with diagonals) NW, NE, SE, SW; a
    // diagonal counts only when at least one of its two flanking orthogonal cells is walkable. Out is
    // cleared first.
    void getNeighbors(const ANode* node, bool allowDiagonal, std::vector<ANode*>& out) const;

    // `to` itself when walkable; else the walkable node on the border of the square around `to` whose
    // half-width is to's buried depth, nearest to `from` (ties: lower x, then lower y). Null when none, or
    // when either node is null.
    ANode* findReplacer(ANode* from, ANode* to);
    // 0 for a walkable node; else 1 plus the number of rings around it that hold no walkable cell, looking at
    // most `passes` rings out.
    int getNodeBuriedDepth(const ANode* node, int passes) const;
    // Stores every node's buried depth.
    void calculateBuriedDepth();

protected:
    NodeGrid2() = default;
    ~NodeGrid2() override;

private:
    void releaseNodes();
    bool isWalkableAt(int x, int y) const;
    bool isPointBlocked(float x, float y) const;

    // Column x, entry y; retained.
    std::vector<std::vector<ANode*>> m_nodes;
    ANode* m_startNode = nullptr;
    ANode* m_endNode = nullptr;
    int m_numCols = 0;
    int m_numRows = 0;
};
