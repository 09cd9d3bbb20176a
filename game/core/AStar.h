#pragma once

#include "platform/base/Ref.h"

#include <vector>

class ANode;
class Binary;
class NodeGrid2;

// A* search over a NodeGrid2: eight directions, octile costs, with path smoothing. Made by create()
// (autoreleased) for one search or several; main thread only.
class AStar : public engine::Ref
{
public:
    static constexpr float kStraightCost = 1.0f;
    // The float nearest the square root of 2.
    static constexpr float kDiagonalCost = 1.41421354f;

    static AStar* create();

    // The path from the grid's start node to its end node, start first; empty when the start is missing, the
    // end is missing or not walkable, or the end cannot be reached. A blocked start is walkable for the
    // call. With a clear line between the two the answer is just them (the same node twice for one cell).
    // The nodes are borrowed from the grid and stay valid while it lives.
    std::vector<ANode*> findPath(NodeGrid2* grid, bool smooth);

    // Estimates from the node to the end node of the running search: octile (the one the search uses),
    // Manhattan and straight-line, each in straight-step costs.
    float diagonal(const ANode* node) const;
    float manhattan(const ANode* node) const;
    float euclidian(const ANode* node) const;
    // Whether node (a.x, b.y) or node (b.x, a.y) is walkable.
    bool isDiagonalWalkable(const ANode* a, const ANode* b) const;

protected:
    AStar() = default;
    ~AStar() override;

private:
    // Smoothing runs while the start is still walkable for the call.
    void search(bool smooth);
    void buildPath(bool smooth);
    void floyd();

    Binary* m_open = nullptr;
    NodeGrid2* m_grid = nullptr;
    ANode* m_endNode = nullptr;
    ANode* m_startNode = nullptr;
    std::vector<ANode*> m_path;
    std::vector<ANode*> m_neighbors;
};
