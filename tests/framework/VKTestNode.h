// For tests/framework only: a minimal framework node kind over a plain engine node.
#pragma once

#include "framework/nodes/VKBase.h"
#include "platform/scene/Node.h"

#include <string>
#include <vector>

// A framework node that draws nothing: its content rectangle is its content size, its "picture" is a file name
// that the suffix operations change, and it records the grey switches it was asked for.
class VKTestNode : public engine::Node, public VKBase
{
public:
    static VKTestNode* create(const engine::Size& size = engine::Size(100.0f, 100.0f), int kind = kInstanceSprite)
    {
        auto* node = new VKTestNode();
        node->setContentSize(size);
        node->m_kind = kind;
        return engine::autoreleaseIfInitialised(node, node->init());
    }

    void onEnter() override
    {
        doOnEnter();
        engine::Node::onEnter();
    }
    void onExit() override
    {
        doOnExit();
        engine::Node::onExit();
    }

    void loadSpriteTexture(bool async) override { ++loadCount; }
    void unloadSpriteTexture() override { ++unloadCount; }
    engine::Size getContentScaleSize() override
    {
        return engine::Size(getContentSize().width * getScaleX(), getContentSize().height * getScaleY());
    }
    engine::Rect getContentRectInWorld() override { return getNodeToWorldTransform().apply(getContentRectInNode()); }
    engine::Rect getContentRectInNode() override { return engine::Rect(engine::Vec2::ZERO, getContentSize()); }

    VKBase* clone(bool withTouch, bool clonePlainChildren) override
    {
        VKTestNode* copy = create(getContentSize(), m_kind);
        copy->shownFile = shownFile;
        copyProperties(this, copy, withTouch);
        cloneSubNodes(this, copy, withTouch, clonePlainChildren);
        return copy;
    }

    // "|" shows the whole file extra; any other suffix is put before the extension.
    void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) override
    {
        suffixCalls.push_back(std::string("+") + suffix);
        if (suffix[0] == '|')
        {
            shownFile = extra;
            return;
        }
        const size_t dot = shownFile.rfind('.');
        if (dot != std::string::npos && shownFile.find(suffix) == std::string::npos)
            shownFile.insert(dot, suffix);
    }
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override
    {
        suffixCalls.push_back(std::string("-") + suffix);
        if (suffix[0] == '|')
        {
            shownFile = getNormalFileName();
            return;
        }
        const size_t at = shownFile.rfind(suffix);
        if (at != std::string::npos)
            shownFile.erase(at, std::string(suffix).size());
    }

    int getVKInstanceType() const override { return m_kind; }

    int loadCount = 0;
    int unloadCount = 0;
    std::string shownFile;
    std::vector<std::string> suffixCalls;
    // Every target of the grey switch, in call order, with the value asked for.
    std::vector<std::pair<engine::Node*, bool>> grayCalls;

protected:
    void applyGrayProgram(engine::Node* target, bool gray) override { grayCalls.emplace_back(target, gray); }

private:
    VKTestNode() = default;

    int m_kind = kInstanceSprite;
};
