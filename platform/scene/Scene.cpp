/*
 * Sizes the root node to the window, runs the stored callback after the base hook, and builds the
 * default camera on demand, holding one reference that the destructor gives back.
 */
#include "platform/scene/Scene.h"

#include "platform/scene/Camera.h"
#include "platform/scene/Director.h"

namespace engine
{

Scene::Scene()
{
    m_ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}

Scene::~Scene()
{
    if (m_defaultCamera)
        m_defaultCamera->release();
}

Scene* Scene::create()
{
    auto* scene = new Scene();
    return autoreleaseIfInitialised(scene, scene->init());
}

bool Scene::init()
{
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Scene::setOnEnterTransitionDidFinishCallback(const std::function<void()>& callback)
{
    m_onEnterTransitionDidFinish = callback;
}

void Scene::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    if (m_onEnterTransitionDidFinish)
    {
        // A copy: the callback may replace itself.
        auto callback = m_onEnterTransitionDidFinish;
        callback();
    }
}

Camera* Scene::getDefaultCamera()
{
    if (!m_defaultCamera)
    {
        // The window size is read on the first call alone; later calls return the same camera,
        // even if the window has changed size since.
        const Size win = Director::getInstance()->getWinSize();
        m_defaultCamera = Camera::createOrthographic(win.width, win.height);
        m_defaultCamera->retain();
    }
    return m_defaultCamera;
}

} // namespace engine
