/*
 * Shifts chosen children against the node's own movement just before the base class visits them.
 * Children added with a ratio get an entry in a list kept beside the base class's own children;
 * the removal overrides keep the two in step, because entries hold plain pointers. Adding a child
 * clears the last-position flag, so it is placed on the next visit even if the node stands still.
 */
#include "platform/nodes/ParallaxNode.h"

#include <algorithm>

namespace engine
{

namespace
{

Vec2 g_visitOffset;

} // namespace

ParallaxNode* ParallaxNode::create()
{
    ParallaxNode* node = new ParallaxNode();
    if (!node->init())
    {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

void ParallaxNode::setVisitOffset(const Vec2& offset)
{
    g_visitOffset = offset;
}

const Vec2& ParallaxNode::getVisitOffset()
{
    return g_visitOffset;
}

void ParallaxNode::addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset)
{
    // An entry for a refused child would let visit move a node that belongs elsewhere, or follow a
    // null pointer.
    if (!child || child->getParent())
    {
        Node::addChild(child, localZOrder); // logs the refusal
        return;
    }
    m_entries.push_back({child, ratio, offset});
    child->setPosition(offset);
    m_hasLastPosition = false;
    Node::addChild(child, localZOrder);
}

void ParallaxNode::removeChild(Node* child, bool cleanup)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [child](const Entry& entry) { return entry.child == child; }),
                    m_entries.end());
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup)
{
    m_entries.clear();
    Node::removeAllChildrenWithCleanup(cleanup);
}

Vec2 ParallaxNode::absolutePosition() const
{
    Vec2 position = m_position;
    for (const Node* node = m_parent; node; node = node->getParent())
        position += node->getPosition();
    return position;
}

void ParallaxNode::visit(Renderer* renderer, const AffineTransform& parentTransform, bool parentTransformChanged)
{
    const Vec2 position = absolutePosition() + g_visitOffset;
    if (!m_hasLastPosition || position != m_lastPosition)
    {
        for (const Entry& entry : m_entries)
        {
            // At x 100 with ratio 0.5 and offset 10 this gives -100 + 50 + 10 = -40, which is 60
            // in an unscaled parent.
            entry.child->setPosition(-position.x + position.x * entry.ratio.x + entry.offset.x,
                                     -position.y + position.y * entry.ratio.y + entry.offset.y);
        }
        m_lastPosition = position;
        m_hasLastPosition = true;
    }
    Node::visit(renderer, parentTransform, parentTransformChanged);
}

} // namespace engine
