#pragma once

#include "platform/scene/Layer.h"

namespace engine
{
class Scene;
}

// The intro movie: a black layer that, once its scene is on screen, has the platform side play
// "movie/cg.mp4" with a skip picture and then opens the kite-making game. Nothing in the game opens it; a build
// may start with it. Made by createScene(); the scene keeps the layer. Main thread only.
class CGMovie : public engine::Layer
{
public:
    static constexpr const char* kMovieFile = "movie/cg.mp4";
    static constexpr const char* kSkipPictureFile = "button/next.png";
    // Gap between the skip picture and the right and bottom edges of the visible area, points.
    static constexpr float kSkipPictureMargin = 20.0f;

    // Autoreleased: a new scene holding one CGMovie layer; null when either cannot be made.
    static engine::Scene* createScene();
    static CGMovie* create();

    // Plays the movie through the platform side. The skip picture is "button/next.png" at (visible width - w - 20,
    // 20, w, h) for its pixel size w x h (0 x 0 when it cannot be read); on the first run after installation the
    // movie plays without one (empty path, zero rectangle). The end of the movie opens the kite-making game
    // once: the first answer empties the platform side's pending callback, any later one does nothing.
    void playCGMovie();
    // The kite-making game through the scene switch.
    static void gotoNextScene();

    void onEnterTransitionDidFinish() override;

protected:
    CGMovie() = default;
    bool init() override;
};
