/*
 * Keeps the open nodes in an array heap ordered by f, each node carrying its own position in
 * heapIndex so that it is found without a scan. A pushed node, or one whose f has dropped, moves
 * toward the root by exact comparison; after a pop the last node is put at the root and moves down
 * by a comparison on whole parts. As the position is stored in the node, a node can belong to only
 * one heap at a time.
 */
#include "game/core/Binary.h"

#include "game/core/ANode.h"

#include <cmath>
#include <cstdio>

namespace
{

float wholePart(float value)
{
    return std::trunc(value);
}

} // namespace

Binary* Binary::create()
{
    return engine::autoreleaseIfInitialised(new Binary(), true);
}

// Slot and heapIndex must change together, or indexOf no longer finds the node.
void Binary::place(int index, ANode* node)
{
    m_nodes[index] = node;
    node->heapIndex = index;
}

void Binary::push(ANode* node)
{
    if (!node)
        return;
    m_nodes.push_back(node);
    node->heapIndex = getLength() - 1;
    sinkDown(getLength() - 1);
}

ANode* Binary::shift()
{
    if (m_nodes.empty())
        return nullptr;
    ANode* first = m_nodes.front();
    // Marks the node as out of the heap. When it was the only one, first and last are the same
    // node and no place() call follows to overwrite the -1.
    first->heapIndex = -1;
    ANode* last = m_nodes.back();
    m_nodes.pop_back();
    // Removing the front and putting the last node there leaves every other node at its old index.
    if (!m_nodes.empty())
    {
        place(0, last);
        bubbleUp(0);
    }
    return first;
}

void Binary::updateNode(ANode* node)
{
    const int index = indexOf(node);
    if (index >= 0)
        sinkDown(index);
}

int Binary::indexOf(const ANode* node) const
{
    // A node can still carry an index from an earlier heap, so being in range is not enough: the
    // slot must hold this very node.
    if (!node || node->heapIndex < 0 || node->heapIndex >= getLength() || m_nodes[node->heapIndex] != node)
        return -1;
    return node->heapIndex;
}

bool Binary::compareTwoNodes(const ANode* a, const ANode* b)
{
    return a->f < b->f;
}

void Binary::sinkDown(int index)
{
    if (index < 0 || index >= getLength())
        return;
    while (index > 0)
    {
        // Halving the one-based position gives the parent: 3 and 4 lead to 1, 5 and 6 lead to 2.
        const int parent = (index + 1) / 2 - 1;
        // Equal f stops the climb, so a newcomer stays below an equal parent.
        if (!compareTwoNodes(m_nodes[index], m_nodes[parent]))
            break;
        ANode* moving = m_nodes[index];
        place(index, m_nodes[parent]);
        place(parent, moving);
        index = parent;
    }
}

void Binary::bubbleUp(int index)
{
    if (index < 0 || index >= getLength())
        return;
    const int count = getLength();
    ANode* node = m_nodes[index];
    for (;;)
    {
        const int left = 2 * index + 1;
        const int right = 2 * index + 2;
        int target = -1;
        // With 5.2 moving down over children 5.9 and 5.1, the left child's whole part 5 is below
        // 5.2, and the right child's 5 is not below the left's 5, so 5.9 goes up. A moving node of
        // exactly 5.0 would stay.
        if (left < count && wholePart(m_nodes[left]->f) < node->f)
            target = (right < count && wholePart(m_nodes[right]->f) < wholePart(m_nodes[left]->f)) ? right : left;
        else if (right < count && wholePart(m_nodes[right]->f) < node->f)
            target = right;
        if (target < 0)
            return;
        place(index, m_nodes[target]);
        place(target, node);
        index = target;
    }
}

std::string Binary::toString() const
{
    std::string text;
    char number[64];
    for (size_t i = 0; i < m_nodes.size(); ++i)
    {
        std::snprintf(number, sizeof(number), "%f", static_cast<double>(m_nodes[i]->f));
        if (i > 0)
            text += ",";
        text += number;
    }
    return text;
}
