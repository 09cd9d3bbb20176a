#pragma once
// Test support for the VKUtils tests: a test engine with the desktop platform side installed.

#include "framework/services/VKUtils.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/events/EventCustom.h"
#include "platform/events/EventDispatcher.h"
#include "platform/scene/Director.h"
#include "platform/testing/TestEngine.h"
#include "platform/value/Value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class VKUtilsFixture : public ::testing::Test
{
protected:
    VKUtilsFixture()
    {
        VKUtils::resetForTests();
        engine::PlatformSide::setCurrent(&m_side);
    }
    ~VKUtilsFixture() override
    {
        engine::PlatformSide::setCurrent(nullptr);
        engine::PlatformSide::setNativeCallbackReceiver(nullptr);
        VKUtils::resetForTests();
    }

    // Records "name" or "name=payload" for each custom event of that name.
    void listen(const std::string& name)
    {
        engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(name,
            [this](engine::EventCustom* event) {
                const auto* value = static_cast<const engine::Value*>(event->getUserData());
                m_events.push_back(event->getEventName() + (value ? "=" + value->asString() : ""));
            });
    }

    engine::TestEngine m_engine;
    engine::DesktopPlatformSide m_side;
    std::vector<std::string> m_events;
};
