// For the action tests only: a running scene whose nodes run actions, ticked by the scheduler.
#pragma once

#include "platform/actions/ActionManager.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/scene/Director.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scheduler/Scheduler.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine
{
namespace test
{

// Quarter seconds are exact in float, so progress values in these tests are exact.
constexpr float kQuarter = 0.25f;

class ActionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Director* director = Director::getInstance();
        m_scheduler = director->getScheduler();
        m_manager = director->getActionManager();
        m_scene = Scene::create();
        m_engine.runScene(m_scene);
        m_node = makeNode();
    }

    void TearDown() override
    {
        for (Node* node : m_nodes)
            node->release();
    }

    // A node on the running scene, kept by the fixture.
    Node* makeNode()
    {
        Node* node = Node::create();
        node->retain();
        m_nodes.push_back(node);
        m_scene->addChild(node);
        return node;
    }

    // Frames of the scheduler alone: actions, then timers.
    void tick(int frames = 1, float dt = kQuarter)
    {
        for (int i = 0; i < frames; ++i)
        {
            ++m_frame;
            m_scheduler->update(dt);
        }
    }

public:
    // A function that records "<name>@<frame>"; public for the case tables' plain functions.
    std::function<void()> recorder(const std::string& name)
    {
        return [this, name] { m_trace.push_back(name + "@" + std::to_string(m_frame)); };
    }

protected:
    TestEngine m_engine;
    Scheduler* m_scheduler = nullptr;
    ActionManager* m_manager = nullptr;
    Scene* m_scene = nullptr;
    Node* m_node = nullptr;
    std::vector<Node*> m_nodes;
    std::vector<std::string> m_trace;
    int m_frame = 0;
};

} // namespace test
} // namespace engine
