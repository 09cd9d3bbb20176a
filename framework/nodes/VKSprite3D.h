#pragma once

#include "framework/nodes/VKBase.h"
#include "platform/base/AABB.h"
#include "platform/nodes/Sprite3D.h"

#include <string>

namespace engine
{
class Action;
class Camera;
class DrawNode3D;
class Touch;
} // namespace engine

// The framework's 3D model node: an engine 3D sprite that carries VKBase, remembers its model and texture
// files and hit-tests touches with a ray from a camera against its touch box turned with the node. Optionally
// draws that box in green every frame (a DrawNode3D child) for debugging. Models have no animation data, so
// the animation calls answer null. Reference counted like any node; main thread only.
class VKSprite3D : public engine::Sprite3D, public VKBase
{
public:
    // Autoreleased; null when the model cannot be loaded (logged). camera (may be null) is retained; null
    // means the running scene's default camera.
    static VKSprite3D* create(const std::string& modelFile, engine::Camera* camera);
    // Then the texture (a picture that cannot be loaded keeps white, logged) and its file name.
    static VKSprite3D* create(const std::string& modelFile, const std::string& textureFile, engine::Camera* camera);

    // Sets the camera, loads the model and remembers the file. False when the model cannot be loaded.
    virtual bool initWithFile(const std::string& modelFile, engine::Camera* camera);
    using engine::Sprite3D::initWithFile;
    // Borrowed; null when none was given.
    virtual engine::Camera* getCamera3d() const { return m_camera3d; }
    // Retains the new camera and releases the old one; the same camera again changes nothing.
    virtual void setCamera3d(engine::Camera* camera);

    // playAnimation("", "", from, duration, repeat, stopOthers).
    virtual engine::Action* playAnimation(float from, float duration, int repeat, bool stopOthers);
    // The animation name of file (the model file when empty). The model formats read here carry no animation,
    // so this logs a line and answers null, stopping nothing even with stopOthers.
    virtual engine::Action* playAnimation(const std::string& file, const std::string& name, float from,
                                          float duration, int repeat, bool stopOthers);

    // Model space: the custom box when set, otherwise the merge of the visible meshes' boxes (empty when none
    // is visible).
    engine::AABB getTouchAABB() const;
    void setCustomizeTouchAABB(const engine::AABB& box);
    void cancelCustomizeTouchAABB();

    // The ray through the touch from the camera (getCamera3d(), else the running scene's default camera)
    // against getTouchAABB() placed by the node's world transform. False without a camera and for an empty
    // box.
    bool containsTouchLocation(engine::Touch* touch) override;

    // On: adds the DrawNode3D child when missing and redraws the touch box in green (0, 1, 0, 1) every
    // frame. Off: removes the child and stops the redrawing; a later switch-on makes a new child.
    void setDebugDrawEnabled(bool enabled);
    bool isDebugDrawEnabled() const { return m_debugDrawEnabled; }
    // Null while debug drawing is off; borrowed.
    engine::DrawNode3D* getDebugDrawNode() const { return m_debugDrawNode; }

    const std::string& getModelFileName() const { return m_modelFileName; }
    // Empty when the model is drawn without a texture file.
    const std::string& getModelTextureFileName() const { return m_modelTextureFileName; }

    // --- Node kind. The picture operations do nothing: the model keeps its texture.
    void loadSpriteTexture(bool async) override {}
    void unloadSpriteTexture() override {}
    void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) override {}
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override {}
    // The size of the bounding box (engine::Sprite3D::getBoundingBox, parent space).
    engine::Size getContentScaleSize() override;
    // The bounding box through the parent's node-to-world transform.
    engine::Rect getContentRectInWorld() override;
    // getContentRectInWorld() through the world-to-node transform.
    engine::Rect getContentRectInNode() override;
    // A VKSprite3D of the same model (and texture file when one is set) and 3D rotation, without a camera;
    // copied properties, opacity, colour and children. Autoreleased; null when the model cannot be loaded.
    VKBase* clone(bool withTouch, bool clonePlainChildren) override;
    int getVKInstanceType() const override { return kInstanceSprite3D; }

    // Enter and exit run VKBase's handling first.
    void onEnter() override;
    void onExit() override;
    // Redraws the debug box.
    void update(float dt) override;

protected:
    VKSprite3D() = default;
    ~VKSprite3D() override;

private:
    std::string m_modelFileName;
    std::string m_modelTextureFileName;
    engine::Camera* m_camera3d = nullptr;
    bool m_debugDrawEnabled = false;
    engine::DrawNode3D* m_debugDrawNode = nullptr;
    engine::AABB m_customTouchAABB;
    bool m_hasCustomTouchAABB = false;
};
