#pragma once

#include "game/core/PlayDriver.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine
{
class Node;
}

// Random play through a PlayDriver: taps and drags mostly on the touch-able nodes on screen, multi-finger
// touches, the back and menu keys, trips to the background and odd frame lengths, from a seed. Every event
// is a script step, so the driver's event log replays the run. playScene enters a scene through the switch
// from the main map and checks it afterwards; the first failed check stops it with failure() and a log line.
// Main thread only; the driver must outlive it.
class Monkey
{
public:
    // Back presses allowed to get from any scene back to the main map.
    static constexpr int kMaxBackPresses = 6;
    static constexpr double kBackWaitSeconds = 1.5;
    // Frames after the scene is gone before the live objects are counted.
    static constexpr int kSettleFrames = 30;

    Monkey(PlayDriver* driver, uint64_t seed);

    // Every number with a registry entry that the switch enters as a scene, in order.
    static std::vector<int> registeredScenes();

    // One random step for what is on screen now.
    PlayDriver::Step randomStep();
    // Runs a step and stops at a failed one.
    bool runStep(const PlayDriver::Step& step);
    // Enters the scene from home, plays events random steps in it (entering it again when the play has left
    // it), presses back until the main map is shown, goes home and checks that no kind of engine object has
    // more live objects there than before the scene while objects of it made during the scene still live
    // (needs Ref live tracking on), and that the stored settings read back in range. False at the first
    // failed check.
    bool playScene(int gameNumber, int events);
    // Presses back (waiting between presses) until the main map is shown, tapping OK instead while the finish
    // popup is up (it refuses the back key), and at home (where back asks to quit) the start button, with a
    // back press between two taps to close a dialog over it; false after kMaxBackPresses.
    bool backToMainMap();

    const std::string& failure() const { return m_failure; }
    // Kinds the last scene left behind: kind, live count before it, after it.
    const std::map<std::string, std::pair<int, int>>& leaks() const { return m_leaks; }

private:
    uint64_t next();
    int below(int bound);
    double uniform(double low, double high);
    engine::Vec2 randomPoint();
    engine::Vec2 near(const engine::Vec2& point);
    // World centres of the visible, enabled, touch-able nodes of the running scene.
    std::vector<engine::Vec2> touchTargets() const;
    bool fail(const std::string& why);

    PlayDriver* m_driver;
    uint64_t m_state;
    std::string m_failure;
    bool m_hasVisitedMap = false;
    std::map<std::string, std::pair<int, int>> m_leaks;
};
