/*
 * Loads a 3D model into a node and decides whether a touch hits it, by casting a ray from a camera
 * at a box in model space. The two factories load the model first and fix the texture and content
 * size afterwards, so a failed load leaves nothing half set. Touch tests and debug drawing both
 * take their box from getTouchAABB(), which keeps the drawn box in step with the tested one. The
 * camera is owned through retain and release, while the debug node is owned by the child list and
 * merely pointed at here.
 */
#include "framework/nodes/VKSprite3D.h"

#include "platform/base/Mat4.h"
#include "platform/base/Ray.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"
#include "platform/nodes/DrawNode3D.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"

namespace
{

const engine::Color4F kDebugBoxColor(0.0f, 1.0f, 0.0f, 1.0f);

} // namespace

VKSprite3D* VKSprite3D::create(const std::string& modelFile, engine::Camera* camera)
{
    auto* sprite = new VKSprite3D();
    const bool isInitialised = sprite->init() && sprite->initWithFile(modelFile, camera);
    if (isInitialised)
    {
        // The cast picks the texture overload of setTexture; a bare nullptr could also match the
        // file name overload.
        sprite->setTexture(static_cast<engine::Texture2D*>(nullptr));
        // The content size is the width and height of the model's box, without its depth: a box of
        // 4 x 6 x 2 gives 4 x 6.
        const engine::Vec3 size = sprite->getAABB().getSize();
        sprite->setContentSize(engine::Size(size.x, size.y));
    }
    return engine::autoreleaseIfInitialised(sprite, isInitialised);
}

VKSprite3D* VKSprite3D::create(const std::string& modelFile, const std::string& textureFile,
                               engine::Camera* camera)
{
    VKSprite3D* sprite = create(modelFile, camera);
    if (!sprite)
        return nullptr;
    // This has to follow the other create(), which sets a null texture and would wipe out one set
    // earlier.
    sprite->setTexture(textureFile);
    sprite->m_modelTextureFileName = textureFile;
    return sprite;
}

VKSprite3D::~VKSprite3D()
{
    if (m_camera3d)
        m_camera3d->release();
}

bool VKSprite3D::initWithFile(const std::string& modelFile, engine::Camera* camera)
{
    // The camera is retained before the load is tried. If the load fails, the destructor gives the
    // reference back.
    setCamera3d(camera);
    if (!engine::Sprite3D::initWithFile(modelFile))
        return false;
    m_modelFileName = modelFile;
    return true;
}

void VKSprite3D::setCamera3d(engine::Camera* camera)
{
    if (camera == m_camera3d)
        return;
    // The new camera is retained before the old one is released, so that a release which sets off
    // further destruction cannot take the new camera with it.
    if (camera)
        camera->retain();
    if (m_camera3d)
        m_camera3d->release();
    m_camera3d = camera;
}

engine::Action* VKSprite3D::playAnimation(float from, float duration, int repeat, bool stopOthers)
{
    return playAnimation("", "", from, duration, repeat, stopOthers);
}

engine::Action* VKSprite3D::playAnimation(const std::string& file, const std::string& name, float from,
                                          float duration, int repeat, bool stopOthers)
{
    const std::string& source = file.empty() ? m_modelFileName : file;
    ENGINE_LOG("VKSprite3D: no animation \"%s\" in %s", name.c_str(), source.c_str());
    return nullptr;
}

engine::AABB VKSprite3D::getTouchAABB() const
{
    return m_hasCustomTouchAABB ? m_customTouchAABB : getAABB();
}

void VKSprite3D::setCustomizeTouchAABB(const engine::AABB& box)
{
    m_customTouchAABB = box;
    m_hasCustomTouchAABB = true;
}

void VKSprite3D::cancelCustomizeTouchAABB()
{
    // Only the flag is cleared. The old box stays stored but is not read again until
    // setCustomizeTouchAABB() replaces it and sets the flag.
    m_hasCustomTouchAABB = false;
}

bool VKSprite3D::containsTouchLocation(engine::Touch* touch)
{
    if (!touch)
        return false;
    engine::Camera* camera = m_camera3d;
    if (!camera)
    {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        camera = scene ? scene->getDefaultCamera() : nullptr;
    }
    if (!camera)
        return false;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // View coordinates: window points from the top left, y down.
    const engine::Vec2 world = touch->getLocation();
    // Depths 0 and 1 are the near and far ends of the view under the finger, and the line between
    // them is the ray. Height minus y turns the point over: in a window 640 high, y = 100 becomes
    // 540.
    const engine::Vec3 nearPoint = camera->unproject(win, engine::Vec3(world.x, win.height - world.y, 0.0f));
    const engine::Vec3 farPoint = camera->unproject(win, engine::Vec3(world.x, win.height - world.y, 1.0f));
    const engine::Ray ray(nearPoint, (farPoint - nearPoint).normalized());
    return ray.intersects(getTouchAABB(), getNodeToWorldTransform3D());
}

void VKSprite3D::setDebugDrawEnabled(bool enabled)
{
    m_debugDrawEnabled = enabled;
    if (enabled)
    {
        if (!m_debugDrawNode)
        {
            m_debugDrawNode = engine::DrawNode3D::create();
            if (m_debugDrawNode)
                addChild(m_debugDrawNode);
        }
        // Scheduled even when no node could be created; update() then returns at its first test.
        scheduleUpdate();
        return;
    }
    unscheduleUpdate();
    if (m_debugDrawNode)
    {
        m_debugDrawNode->removeFromParent();
        // The pointer holds no reference of its own, so it must be cleared once the child is
        // removed. The null also tells the next switch-on to make a new node.
        m_debugDrawNode = nullptr;
    }
}

void VKSprite3D::update(float dt)
{
    if (!m_debugDrawEnabled || !m_debugDrawNode)
        return;
    // Cleared before the empty test, so a box that has become empty also takes its old outline off
    // the screen.
    m_debugDrawNode->clear();
    const engine::AABB box = getTouchAABB();
    if (box.isEmpty())
        return;
    // The child is drawn in the node's 2D space, without the model's 3D rotation.
    const engine::Mat4 rotation = engine::Mat4::rotationXYZ(getRotation3D());
    engine::Vec3 corners[8];
    box.getCorners(corners);
    for (engine::Vec3& corner : corners)
        corner = rotation.transformPoint(corner);
    m_debugDrawNode->drawCube(corners, kDebugBoxColor);
}

engine::Size VKSprite3D::getContentScaleSize()
{
    return getBoundingBox().size;
}

engine::Rect VKSprite3D::getContentRectInWorld()
{
    const engine::Node* parent = getParent();
    // The bounding box is already in the parent's space, so the parent's transform is applied; the
    // node's own would count its position and scale twice. Without a parent that space is the
    // world.
    return parent ? parent->getNodeToWorldTransform().apply(getBoundingBox()) : getBoundingBox();
}

engine::Rect VKSprite3D::getContentRectInNode()
{
    return getWorldToNodeTransform().apply(getContentRectInWorld());
}

VKBase* VKSprite3D::clone(bool withTouch, bool clonePlainChildren)
{
    // The texture file name chooses the factory, as an empty name means no texture file was set.
    // The null camera makes the copy's touch tests use the running scene's default camera until it
    // is given one.
    VKSprite3D* copy = m_modelTextureFileName.empty()
                           ? VKSprite3D::create(m_modelFileName, nullptr)
                           : VKSprite3D::create(m_modelFileName, m_modelTextureFileName, nullptr);
    if (!copy)
        return nullptr;
    copy->setRotation3D(getRotation3D());
    copyProperties(this, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    cloneSubNodes(this, copy, withTouch, clonePlainChildren);
    return copy;
}

void VKSprite3D::onEnter()
{
    doOnEnter();
    engine::Sprite3D::onEnter();
}

void VKSprite3D::onExit()
{
    doOnExit();
    engine::Sprite3D::onExit();
}
