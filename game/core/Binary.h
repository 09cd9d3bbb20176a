#pragma once

#include "platform/base/Ref.h"

#include <string>
#include <vector>

class ANode;

// The open list of the path search: a binary min-heap on f (children of i at 2i + 1 and 2i + 2).
// Holds borrowed nodes; the grid keeps them. Made by create() (autoreleased). Main thread only.
//
// The names follow the search's own: sinkDown moves a node toward the root, bubbleUp away from it.
// bubbleUp compares the children's f with their fraction dropped against the moving node's full f, so a pop
// may answer a node whose f is above the smallest by less than 1; the search's paths depend on it.
class Binary : public engine::Ref
{
public:
    static Binary* create();

    // Appends the node and moves it toward the root while its f is strictly below its parent's.
    void push(ANode* node);
    // Removes and answers the root; the last node takes its place. Null when empty.
    ANode* shift();
    // After the node's f went down: moves it toward the root. Nothing when the node is not in the heap.
    void updateNode(ANode* node);
    // -1 when absent.
    int indexOf(const ANode* node) const;
    int getLength() const { return static_cast<int>(m_nodes.size()); }
    static bool compareTwoNodes(const ANode* a, const ANode* b);
    void sinkDown(int index);
    void bubbleUp(int index);
    // The f values in heap order, each "%f", joined by ",".
    std::string toString() const;

private:
    Binary() = default;
    void place(int index, ANode* node);

    std::vector<ANode*> m_nodes;
};
