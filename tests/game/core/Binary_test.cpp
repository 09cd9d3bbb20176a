#include "game/core/Binary.h"

#include "game/core/ANode.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace
{

std::vector<ANode*> nodesWithF(std::initializer_list<float> values)
{
    std::vector<ANode*> nodes;
    int x = 0;
    for (float f : values)
    {
        ANode* node = ANode::create(x++, 0);
        node->f = f;
        nodes.push_back(node);
    }
    return nodes;
}

} // namespace

TEST(Binary, PopsInOrderOfWholeParts)
{
    engine::TestEngine engine;
    Binary* heap = Binary::create();
    const std::vector<ANode*> n = nodesWithF({1.0f, 2.0f, 3.0f, 4.0f});
    for (ANode* node : n)
        heap->push(node);
    EXPECT_EQ(heap->getLength(), 4);
    EXPECT_EQ(heap->toString(), "1.000000,2.000000,3.000000,4.000000");
    // Moving down, a child goes up when its whole part is below the moving node's full f: 5.2 at the root
    // gives way to a child of 5.5, which then pops first.
    n[1]->f = 5.5f;
    n[2]->f = 9.0f;
    n[3]->f = 5.2f;
    EXPECT_EQ(heap->shift(), n[0]);
    EXPECT_EQ(heap->indexOf(n[1]), 0);
    EXPECT_EQ(heap->indexOf(n[3]), 1);
    EXPECT_EQ(heap->shift(), n[1]);
    EXPECT_EQ(heap->shift(), n[3]);
    EXPECT_EQ(heap->shift(), n[2]);
    EXPECT_EQ(heap->shift(), nullptr);
    EXPECT_EQ(heap->getLength(), 0);
}

TEST(Binary, RootMovesDownPastTheSmallerWholePart)
{
    engine::TestEngine engine;
    Binary* heap = Binary::create();
    // After the first pop 5.5 is at the root with children 5.2 and 5.9: it goes below 5.2.
    const std::vector<ANode*> n = nodesWithF({1.0f, 5.2f, 5.9f, 5.5f});
    for (ANode* node : n)
        heap->push(node);
    EXPECT_EQ(heap->shift(), n[0]);
    EXPECT_EQ(heap->indexOf(n[1]), 0);
    EXPECT_EQ(heap->indexOf(n[3]), 1);
    EXPECT_EQ(heap->indexOf(n[2]), 2);
    // The right child is taken only when its whole part is below the left one's: 7.1 loses to 7.9, 6.5 wins.
    const struct
    {
        const char* label;
        std::initializer_list<float> pushed;
        const char* afterPop;
    } cases[] = {
        {"equal whole parts take the left", {1.0f, 7.9f, 7.1f, 9.0f}, "7.900000,9.000000,7.100000"},
        {"a smaller whole part takes the right", {1.0f, 7.9f, 6.5f, 9.0f}, "6.500000,7.900000,9.000000"},
        {"one node left", {1.0f, 2.5f}, "2.500000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        Binary* other = Binary::create();
        for (ANode* node : nodesWithF(c.pushed))
            other->push(node);
        other->shift();
        EXPECT_EQ(other->toString(), c.afterPop);
    }
}

TEST(Binary, EqualFStaysBelowAndUpdateMovesUp)
{
    engine::TestEngine engine;
    Binary* heap = Binary::create();
    const std::vector<ANode*> n = nodesWithF({3.0f, 3.0f, 4.0f, 6.0f});
    for (ANode* node : n)
        heap->push(node);
    EXPECT_EQ(heap->indexOf(n[0]), 0) << "an equal f pushed later stays below";
    EXPECT_EQ(heap->indexOf(ANode::create(9, 9)), -1);
    n[3]->f = 2.0f;
    heap->updateNode(n[3]);
    EXPECT_EQ(heap->indexOf(n[3]), 0);
    EXPECT_EQ(heap->shift(), n[3]);
    // The last node, moved to the root, stays there against a child of equal f.
    EXPECT_EQ(heap->shift(), n[1]);
    EXPECT_EQ(heap->shift(), n[0]);
    EXPECT_TRUE(Binary::compareTwoNodes(n[1], n[2]));
    EXPECT_FALSE(Binary::compareTwoNodes(n[0], n[1]));
}
