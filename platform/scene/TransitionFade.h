#pragma once

#include "platform/base/Color.h"
#include "platform/scene/Scene.h"

#include <functional>

namespace engine
{

// A scene that fades the shown scene out to a colour, then the new one in from it, and then hands over to
// the new scene. Hooks: at the start the new scene gets onEnter and the old onExitTransitionDidStart; at the
// end the old gets onExit, the new onEnterTransitionDidFinish, then the old is cleaned up and released.
// While it runs the director dispatches no touch or key input. A fade that is itself faded out (a new switch
// asked for while it runs) stops where it is and never hands over: the fade replacing it shows it as it
// stood and takes both of its scenes off the stage at its own end.
class TransitionFade : public Scene
{
public:
    // Autoreleased; null when scene is null. The new scene is retained.
    static TransitionFade* create(float seconds, Scene* scene, const Color3B& color);

    // Makes the coloured cover node; the drawing side installs one that draws a full-window colour layer.
    // Without it the cover is a plain node and nothing is drawn.
    static void setCoverFactory(const std::function<Node*(const Color3B&)>& factory);

    Scene* getInScene() const { return m_inScene; }
    Scene* getOutScene() const { return m_outScene; }
    float getDuration() const { return m_duration; }

    void onEnter() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, bool parentTransformChanged) override;

    // Director side of the hand-over: the old scene's exit, the new scene's finish hook, the old's release.
    // Replaced before it hands over, the fade takes both scenes off the stage with it.
    void finishHandOver();

protected:
    TransitionFade();
    ~TransitionFade() override;

private:
    bool initWithScene(float seconds, Scene* scene, const Color3B& color);

    Scene* m_inScene = nullptr;
    Scene* m_outScene = nullptr;
    Node* m_cover = nullptr;
    float m_duration = 0.0f;
    float m_elapsed = 0.0f;
    // Set at the end of the time and when the fade is faded out: no more ticks, no hand-over.
    bool m_hasFinished = false;
    bool m_hasHandedOver = false;
};

} // namespace engine
