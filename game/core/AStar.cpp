#include "game/core/AStar.h"

#include "game/core/ANode.h"
#include "game/core/Binary.h"
#include "game/core/NodeGrid2.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// A* over the walk grid, then smoothing.
//
// The open list is a heap whose downward pass compares whole parts of f (see Binary), so the search may
// settle for a path slightly longer than the shortest; smoothing removes most of the difference. The
// start's g is reset at every search: a leftover g would shift every f, and with the whole-part comparison
// that changes which node is popped, so one request would answer different paths over time.
//
// Smoothing first drops nodes inside straight runs, then, walking back from the end, joins each node to the
// earliest node it can see and resumes just before that node; the segment it made is not looked at again.
//
// Everything is float and this file is built without floating-point contraction, so the paths are the same
// on every compiler.

AStar* AStar::create()
{
    return engine::autoreleaseIfInitialised(new AStar(), true);
}

AStar::~AStar()
{
    if (m_open)
        m_open->release();
}

std::vector<ANode*> AStar::findPath(NodeGrid2* grid, bool smooth)
{
    m_path.clear();
    if (!grid)
        return {};
    if (m_open)
        m_open->release();
    m_open = Binary::create();
    m_open->retain();
    m_grid = grid;
    m_startNode = grid->getStartNode();
    m_endNode = grid->getEndNode();
    if (!m_startNode)
        return {};
    const bool wasStartWalkable = m_startNode->walkable;
    m_startNode->walkable = true;
    if (m_endNode && m_endNode->walkable)
    {
        if (!grid->hasBarrier(m_startNode, m_endNode))
            m_path = {m_startNode, m_endNode};
        else
            search(smooth);
    }
    m_startNode->walkable = wasStartWalkable;
    return m_path;
}

void AStar::search(bool smooth)
{
    for (int x = 0; x < m_grid->getNumCols(); ++x)
    {
        for (int y = 0; y < m_grid->getNumRows(); ++y)
        {
            ANode* node = m_grid->getNode(x, y);
            node->isInOpenList = false;
            node->isClosed = false;
        }
    }
    m_startNode->g = 0.0f;
    ANode* current = m_startNode;
    while (current != m_endNode)
    {
        m_grid->getNeighbors(current, true, m_neighbors);
        for (ANode* next : m_neighbors)
        {
            if (next->isClosed)
                continue;
            const bool isDiagonal = next->x != current->x && next->y != current->y;
            const float step = isDiagonal ? kDiagonalCost : kStraightCost;
            const float g = current->g + step * next->costMultiplier;
            const float h = diagonal(next);
            const float f = g + h;
            if (!next->isInOpenList)
            {
                next->h = h;
                next->f = f;
                next->g = g;
                next->parent = current;
                m_open->push(next);
                next->isInOpenList = true;
            }
            else if (f < next->f)
            {
                next->h = h;
                next->f = f;
                next->g = g;
                next->parent = current;
                m_open->updateNode(next);
            }
        }
        current->isClosed = true;
        if (m_open->getLength() == 0)
            return;
        current = m_open->shift();
    }
    buildPath(smooth);
}

void AStar::buildPath(bool smooth)
{
    m_path.clear();
    m_path.push_back(m_endNode);
    ANode* node = m_endNode;
    while (node != m_startNode)
    {
        ANode* parent = node->parent;
        if (!parent || std::find(m_path.begin(), m_path.end(), parent) != m_path.end())
            break;
        m_path.push_back(parent);
        node = parent;
    }
    std::reverse(m_path.begin(), m_path.end());
    if (smooth)
        floyd();
}

void AStar::floyd()
{
    if (m_path.size() < 3)
        return;
    const auto stepBetween = [this](size_t from, size_t to) {
        return std::make_pair(m_path[to]->x - m_path[from]->x, m_path[to]->y - m_path[from]->y);
    };
    // Straight runs: a node goes only when its incoming and outgoing steps are equal in x and in y.
    const size_t last = m_path.size() - 1;
    auto outgoing = stepBetween(last - 1, last);
    for (size_t i = last - 1; i >= 1; --i)
    {
        const auto incoming = stepBetween(i - 1, i);
        if (incoming == outgoing)
            m_path.erase(m_path.begin() + static_cast<std::ptrdiff_t>(i));
        else
            outgoing = incoming;
    }
    // Line of sight, from the far end back.
    for (int i = static_cast<int>(m_path.size()) - 1; i >= 0;)
    {
        int seen = -1;
        for (int k = 0; k <= i - 2; ++k)
        {
            if (!m_grid->hasBarrier(m_path[i], m_path[k]))
            {
                seen = k;
                break;
            }
        }
        if (seen < 0)
        {
            --i;
            continue;
        }
        m_path.erase(m_path.begin() + seen + 1, m_path.begin() + i);
        i = seen - 1;
    }
}

float AStar::diagonal(const ANode* node) const
{
    if (!node || !m_endNode)
        return 0.0f;
    const int dx = std::abs(node->x - m_endNode->x);
    const int dy = std::abs(node->y - m_endNode->y);
    const int diagonalSteps = std::min(dx, dy);
    const int straightSteps = dx + dy - 2 * diagonalSteps;
    return static_cast<float>(straightSteps) * kStraightCost + static_cast<float>(diagonalSteps) * kDiagonalCost;
}

float AStar::manhattan(const ANode* node) const
{
    if (!node || !m_endNode)
        return 0.0f;
    return kStraightCost * static_cast<float>(std::abs(node->x - m_endNode->x) + std::abs(node->y - m_endNode->y));
}

float AStar::euclidian(const ANode* node) const
{
    if (!node || !m_endNode)
        return 0.0f;
    const float dx = static_cast<float>(node->x - m_endNode->x);
    const float dy = static_cast<float>(node->y - m_endNode->y);
    return kStraightCost * std::sqrt(dx * dx + dy * dy);
}

bool AStar::isDiagonalWalkable(const ANode* a, const ANode* b) const
{
    if (!a || !b || !m_grid)
        return false;
    const ANode* first = m_grid->getNode(a->x, b->y);
    const ANode* second = m_grid->getNode(b->x, a->y);
    return (first && first->walkable) || (second && second->walkable);
}
