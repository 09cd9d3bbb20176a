#pragma once

#include "platform/scene/Node.h"

#include <functional>

namespace engine
{

// The root of a shown tree; its content size is the window size. Kept by the director while shown.
class Scene : public Node
{
public:
    static Scene* create();
    bool init() override;

    // Runs once each time the scene's enter transition finishes, after its onEnterTransitionDidFinish.
    void setOnEnterTransitionDidFinishCallback(const std::function<void()>& callback);
    void onEnterTransitionDidFinish() override;

protected:
    Scene();

private:
    std::function<void()> m_onEnterTransitionDidFinish;
};

} // namespace engine
