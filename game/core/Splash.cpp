/*
 * Runs a one-way chain: entering the screen schedules the build, the build stores the home scene
 * in m_nextScene, and the swap gives it to the director and drops that reference. The wait is
 * measured from the time taken in init, so time spent building counts toward the minimum display.
 * m_nextScene owns one reference whenever it is not null.
 */
#include "game/core/Splash.h"

#include "framework/services/VKUtils.h"
#include "game/core/PLoader.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"

namespace
{

const char* const kCreateNextSceneKey = "onCreateNextScene";
const char* const kGotoNextSceneKey = "onGotoNextScene";

} // namespace

engine::Scene* Splash::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    if (!scene)
        return nullptr;
    Splash* layer = Splash::create();
    if (layer)
        scene->addChild(layer);
    return scene;
}

Splash* Splash::create()
{
    auto* splash = new Splash();
    return engine::autoreleaseIfInitialised(splash, splash->init());
}

Splash::~Splash()
{
    if (m_nextScene)
        m_nextScene->release();
}

bool Splash::init()
{
    if (!Layer::init())
        return false;
    m_startTime = VKUtils::millisecond();
    return true;
}

void Splash::onEnterTransitionDidFinish()
{
    Layer::onEnterTransitionDidFinish();
    scheduleOnce([this](float dt) { onCreateNextScene(dt); }, 0.0f, kCreateNextSceneKey);
}

void Splash::onCreateNextScene(float)
{
    engine::Scene* scene = engine::Scene::create();
    if (!scene)
        return;
    const PLoader* home = PLoader::getLoader(GameNumberHome);
    if (home && home->getCreateSceneSelector())
    {
        engine::Node* layer = home->getCreateSceneSelector()(nullptr);
        if (layer)
            scene->addChild(layer);
    }
    else
    {
        engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s %d", __func__, "no scene registered for",
                           static_cast<int>(GameNumberHome));
    }
    if (m_nextScene)
        m_nextScene->release();
    // The new scene is autoreleased, so without this reference it would be gone before a delayed
    // swap.
    scene->retain();
    m_nextScene = scene;

    // Building may have taken longer than the splash has to show.
    const int64_t remainingMs = m_startTime + kMinimumShowMs - VKUtils::millisecond();
    // With a start at 10000 and the build done at 11200, 1800 ms remain and the timer gets 1.8 s;
    // done at 13500, the rest is -500 and the swap happens now.
    if (remainingMs >= 1)
        scheduleOnce([this](float dt) { onGotoNextScene(dt); }, static_cast<float>(remainingMs) / 1000.0f,
                     kGotoNextSceneKey);
    else
        onGotoNextScene(0.0f);
}

void Splash::onGotoNextScene(float)
{
    if (!m_nextScene)
        return;
    // The director retains the scene and swaps after this tick, so the splash is not destroyed in this call.
    engine::Director::getInstance()->replaceScene(m_nextScene);
    VKUtils::callaction_void(VKUtils::kActionHomeShown, "");
    // Balances the retain in onCreateNextScene; clearing the pointer keeps the destructor from
    // releasing it again.
    m_nextScene->release();
    m_nextScene = nullptr;
}
