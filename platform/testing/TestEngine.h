#pragma once

#include "platform/base/Geometry.h"
#include "platform/events/EventKeyboard.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine
{

class Node;
class Scene;

namespace test
{
class TemporaryFolder;
}

// Test harness: a headless engine on the virtual clock with seeded random sources, a captured log, the
// in-memory key-value store, scratch writable and temporary folders and the sample assets as the root.
// One at a time; the destructor tears the shown scene down and restores the real clock and stderr log.
class TestEngine
{
public:
    static constexpr float kFrameDt = 1.0f / 60.0f;
    // 2026-01-01 00:00:00 UTC.
    static constexpr long long kStartWallMs = 1767225600000LL;

    struct LogLine
    {
        LogPriority priority;
        std::string tag;
        std::string text;
    };

    explicit TestEngine(const Size& frameSize = Size(Director::kDesignWidth, Director::kDesignHeight));
    ~TestEngine();
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    // Advances the virtual clocks by dt, then runs one main-loop step of dt (none while in the background:
    // the host draws no frames then, but time passes). Each main-loop step runs through
    // LoaderRegistry::runFrame unless turned off below: the loader threads wait while it runs, and what it or
    // the input before it asked them for is ready for the next step, so a test needs the same frames on any
    // machine.
    void step(int frames = 1, float dt = kFrameDt);
    // Steps whole frames until at least the given time has passed.
    void stepSeconds(float seconds);
    // Runs the scene and steps one frame so it is shown.
    void runScene(Scene* scene);
    // On by default. Off: frames neither hold nor wait for the loader threads, which then run on real time
    // beside the frames; for tests of loading still in flight across frames.
    void setWaitsForLoaders(bool isWaiting);

    // --- Input, in world points (y up); dispatched at once, as the start of the next frame would.
    // finger is the platform's id; the engine assigns its own touch ids.
    Vec2 worldToView(const Vec2& world) const;
    void touchBegan(int finger, const Vec2& world);
    void touchMoved(int finger, const Vec2& world);
    void touchEnded(int finger, const Vec2& world);
    void touchCancelled(int finger, const Vec2& world);
    // Several fingers in one event: (finger, world point) pairs.
    using Fingers = std::vector<std::pair<int, Vec2>>;
    void touchesBegan(const Fingers& fingers);
    void touchesMoved(const Fingers& fingers);
    void touchesEnded(const Fingers& fingers);
    // Down and up at one point, one frame apart.
    void tap(const Vec2& world);
    // Down at from, moves in equal steps with a frame after each, up at to.
    void drag(const Vec2& from, const Vec2& to, int steps = 10);
    void releaseKey(KeyCode key);
    // The host's life-cycle calls (the application object's hooks, the foreground event); frames stop
    // between the two.
    void enterBackground();
    void enterForeground();

    // The first node named so in the tree under root (root included, overlay nodes too), depth first;
    // null when none.
    static Node* findNode(Node* root, const std::string& name);

    const std::vector<LogLine>& logLines() const;
    bool hasLogLine(const std::string& text) const;
    // Lines whose text contains the fragment.
    int countLogLines(const std::string& fragment) const;
    void clearLog();

    // Ends with "/"; removed by the destructor.
    const std::string& scratchFolder() const;

private:
    std::unique_ptr<test::TemporaryFolder> m_scratch;
    bool m_isInBackground = false;
    bool m_isWaitingForLoaders = true;
};

} // namespace engine
