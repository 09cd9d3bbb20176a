#pragma once

#include "platform/scene/Node.h"

#include <vector>

namespace engine
{

// Moves its parallax children against its own movement: on each visit where its absolute position (its
// position plus its ancestors', plus the process-wide visit offset) has changed, every child added with a
// ratio is placed at -abs + abs * ratio + offset.
class ParallaxNode : public Node
{
public:
    // Autoreleased.
    static ParallaxNode* create();

    // The child (retained like any child) is placed by the ratio from the next visit on.
    void addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset);
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Added to every parallax node's absolute position; zero at start. The screenshot capture moves it so
    // that layers keep their place while the scene is drawn shifted.
    static void setVisitOffset(const Vec2& offset);
    static const Vec2& getVisitOffset();

    void visit(Renderer* renderer, const AffineTransform& parentTransform, bool parentTransformChanged) override;

protected:
    ParallaxNode() = default;

private:
    struct Entry
    {
        Node* child;
        Vec2 ratio;
        Vec2 offset;
    };
    Vec2 absolutePosition() const;

    std::vector<Entry> m_entries;
    Vec2 m_lastPosition;
    bool m_hasLastPosition = false;
};

} // namespace engine
