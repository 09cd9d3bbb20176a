#pragma once

#include "platform/scene/Node.h"

#include <functional>

namespace engine
{

class Camera;

// The root of a shown tree; its content size is the window size. Kept by the director while shown.
class Scene : public Node
{
public:
    static Scene* create();
    bool init() override;

    // Runs once each time the scene's enter transition finishes, after its onEnterTransitionDidFinish.
    void setOnEnterTransitionDidFinishCallback(const std::function<void()>& callback);
    void onEnterTransitionDidFinish() override;

    // The camera of the 3D nodes that bring none: the orthographic camera of the 2D drawing over the window
    // size, made on first use and kept by the scene.
    Camera* getDefaultCamera();

protected:
    Scene();
    ~Scene() override;

private:
    std::function<void()> m_onEnterTransitionDidFinish;
    Camera* m_defaultCamera = nullptr;
};

} // namespace engine
