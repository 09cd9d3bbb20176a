/*
 * Plays two sounds and runs the stop action with the id of the first. One step later that id must
 * be unknown to the audio engine and the second must still be playing.
 */
#include "framework/nodes/VKActionStopEffect.h"

#include "platform/audio/AudioEngine.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace
{

TEST(VKActionStopEffect, StopsItsSoundOnly)
{
    engine::TestEngine engine;
    engine::Scene* scene = engine::Scene::create();
    engine.runScene(scene);
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    const int stopped = audio.play("sounds/common/button.wav", true);
    const int kept = audio.play("sounds/common/button1.wav", true);
    // The state checks below mean something only if both sounds really started.
    ASSERT_NE(stopped, engine::AudioEngine::kInvalidId);
    ASSERT_NE(kept, engine::AudioEngine::kInvalidId);

    scene->runAction(VKActionStopEffect::create(static_cast<unsigned>(stopped)));
    engine.step();
    EXPECT_EQ(audio.getState(stopped), engine::AudioEngine::kStateUnknown);
    EXPECT_EQ(audio.getState(kept), engine::AudioEngine::kStatePlaying);
}

} // namespace
