#include "platform/scene/TransitionFade.h"

#include "platform/scene/Director.h"

#include <algorithm>

namespace engine
{

namespace
{

std::function<Node*(const Color3B&)>& coverFactory()
{
    static std::function<Node*(const Color3B&)>* factory = new std::function<Node*(const Color3B&)>();
    return *factory;
}

} // namespace

TransitionFade::TransitionFade() = default;

TransitionFade::~TransitionFade()
{
    if (m_inScene)
        m_inScene->release();
    if (m_outScene)
        m_outScene->release();
    if (m_cover)
        m_cover->release();
}

void TransitionFade::setCoverFactory(const std::function<Node*(const Color3B&)>& factory)
{
    coverFactory() = factory;
}

TransitionFade* TransitionFade::create(float seconds, Scene* scene, const Color3B& color)
{
    auto* transition = new TransitionFade();
    return autoreleaseIfInitialised(transition, transition->init() && transition->initWithScene(seconds, scene, color));
}

bool TransitionFade::initWithScene(float seconds, Scene* scene, const Color3B& color)
{
    // Refused before anything is retained, so the destructor finds three null pointers.
    if (!scene)
        return false;
    m_duration = std::max(0.0f, seconds);
    m_inScene = scene;
    m_inScene->retain();
    m_outScene = Director::getInstance()->getRunningScene();
    if (m_outScene)
        m_outScene->retain();
    Node* cover = coverFactory() ? coverFactory()(color) : nullptr;
    m_cover = cover ? cover : Node::create();
    m_cover->retain();
    m_cover->setOpacity(0);
    return true;
}

void TransitionFade::onEnter()
{
    Scene::onEnter();
    if (m_outScene)
        m_outScene->onExitTransitionDidStart();
    // The scenes are held by pointer, not added as children, so the base call does not reach them
    // and each hook is passed on by hand.
    m_inScene->onEnter();
    scheduleUpdate();
}

void TransitionFade::onExitTransitionDidStart()
{
    Scene::onExitTransitionDidStart();
    // Its end would hand the stage back to its new scene over the switch that replaces it.
    m_hasFinished = true;
    unscheduleUpdate();
}

void TransitionFade::onExit()
{
    Scene::onExit();
    // After the hand-over the new scene stays on stage, so it must not exit here.
    if (m_hasHandedOver)
        return;
    // Replaced before the fade ended: both scenes leave the stage with it.
    if (m_outScene)
        m_outScene->onExit();
    // The old scene had this hook in onEnter; only the new one still needs it.
    m_inScene->onExitTransitionDidStart();
    m_inScene->onExit();
}

void TransitionFade::cleanup()
{
    Scene::cleanup();
    if (m_hasHandedOver)
        return;
    if (m_outScene)
        m_outScene->cleanup();
    m_inScene->cleanup();
}

void TransitionFade::update(float dt)
{
    if (m_hasFinished)
        return;
    m_elapsed += dt;
    // With a duration of 2, both 0.5 and 1.5 seconds give coverage 0.5 and opacity 128. A zero
    // duration gives coverage 0 and ends on the first tick.
    const float half = m_duration * 0.5f;
    float coverage = 1.0f;
    if (m_elapsed < half)
        coverage = half > 0.0f ? m_elapsed / half : 1.0f;
    else
        coverage = half > 0.0f ? std::max(0.0f, 1.0f - (m_elapsed - half) / half) : 0.0f;
    m_cover->setOpacity(static_cast<uint8_t>(coverage * 255.0f + 0.5f));
    if (m_elapsed >= m_duration)
    {
        m_hasFinished = true;
        unscheduleUpdate();
        // A scene asked for earlier in this frame wins over the hand-over; it then replaces the fade.
        Director* director = Director::getInstance();
        if (!director->hasPendingScene())
            director->replaceScene(m_inScene);
    }
}

void TransitionFade::visit(Renderer* renderer, const AffineTransform& parentTransform, bool parentTransformChanged)
{
    // Without an old scene the new one shows from the start, still under the rising cover.
    const bool showsOld = m_elapsed < m_duration * 0.5f && m_outScene;
    if (showsOld)
        m_outScene->visit(renderer, parentTransform, parentTransformChanged);
    else
        m_inScene->visit(renderer, parentTransform, parentTransformChanged);
    m_cover->visit(renderer, parentTransform, parentTransformChanged);
}

void TransitionFade::finishHandOver()
{
    m_hasHandedOver = true;
    if (m_outScene)
    {
        m_outScene->onExit();
    }
    m_inScene->onEnterTransitionDidFinish();
    if (m_outScene)
    {
        m_outScene->cleanup();
        m_outScene->release();
        // Cleared so that the destructor does not release it again.
        m_outScene = nullptr;
    }
}

} // namespace engine
