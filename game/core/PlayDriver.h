#pragma once

#include "platform/base/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine
{
class Node;
}

// Plays the running game from a text script on the virtual clock, one step per line ("#" starts a comment):
//   tap TARGET                  down and up, one frame apart
//   drag TARGET TARGET [N]      down, N moves (default 10) one frame apart, up
//   multi DX,DY X,Y X,Y ...     several fingers down at once, moved together by DX,DY over five frames, up
//   wait SECONDS                whole frames of 1/60 s
//   frame SECONDS               one frame of that length
//   back | menu                 the hardware key
//   background | foreground     the host's life-cycle calls; frames stop in between
//   goto N                      once no fade runs, asks the switch for game N and waits until it has ended
//   expect-scene N              waits (up to kExpectSceneSeconds) until N is shown with no switch under way
//   expect-value KEY VALUE      the stored setting, read as text, equals VALUE
//   screenshot FILE             the last drawn frame as PNG
// A TARGET is "X,Y" in world points (y up), or a name: the first visible node so named (or so keyed in a
// layout file) in the running scene, tapped at the centre of its content, or at "NAME@X,Y" in its own space.
// The driver steps the director itself (the host must not) and keeps an event log of every step run, in the
// same format, so a log plays again as a script. Main thread only; the clock must be virtual.
class PlayDriver
{
public:
    static constexpr float kFrameDt = 1.0f / 60.0f;
    static constexpr float kExpectSceneSeconds = 30.0f;
    static constexpr int kMultiMoveFrames = 5;
    static constexpr int kDefaultDragMoves = 10;
    // A frame whose update runs longer than this on the wall clock counts as a runaway loop.
    static constexpr double kDefaultFrameBudgetMs = 5000.0;

    struct Step
    {
        enum class Kind
        {
            Tap,
            Drag,
            Multi,
            Wait,
            Frame,
            Back,
            Menu,
            Background,
            Foreground,
            Goto,
            ExpectScene,
            ExpectValue,
            Screenshot,
        };
        Kind kind = Kind::Wait;
        // Tap and drag targets; multi's offset in from (as "DX,DY") and fingers in points.
        std::string from;
        std::string to;
        std::vector<engine::Vec2> points;
        double seconds = 0.0;
        // Drag moves, scene number.
        int number = 0;
        // Setting key and value, screenshot file.
        std::string key;
        std::string value;
        int line = 0;
    };

    // Saves the last drawn frame; false on failure.
    using ScreenshotFunction = std::function<bool(const std::string& fullPath)>;

    // False and one log line naming the line on the first bad line; steps is then left empty.
    [[nodiscard]] static bool parse(const std::string& text, std::vector<Step>* steps);
    // The step as a script line; parse gives it back.
    static std::string format(const Step& step);
    // A point target text ("X,Y"), exact enough to replay.
    static std::string pointText(const engine::Vec2& point);

    void setScreenshotFunction(ScreenshotFunction function) { m_screenshot = std::move(function); }
    // Set (ending with "/"): each passed expect-scene also saves "sceneN-K.png" there (K counts them).
    void setExpectShotFolder(const std::string& folder) { m_expectShotFolder = folder; }
    // The last drawn frame's pixels; empty when there are none.
    using PixelsFunction = std::function<std::vector<uint8_t>()>;
    // Above 0: a checksum of the drawn picture at the end of every so many steps.
    void setChecksumEverySteps(int steps, PixelsFunction pixels)
    {
        m_checksumEvery = steps;
        m_pixels = std::move(pixels);
    }
    void setFrameBudgetMs(double budgetMs) { m_frameBudgetMs = budgetMs; }
    // Called with each step's script line as the step starts, before it runs (so a crash in it is logged).
    using StepFunction = std::function<void(const std::string& line)>;
    void setStepFunction(StepFunction function) { m_stepFunction = std::move(function); }

    // Runs the steps in order; stops at the first failing one: false, with failure() and a log line.
    bool run(const std::vector<Step>& steps);
    // One step; a failed expectation or a missing target answers false with failure() set.
    bool runStep(const Step& step);
    // Advances the virtual clock by dt and runs one main-loop step (none in the background) with the loader
    // threads held, then lets them finish, so the next frame sees their results whatever the thread timing.
    void frame(double dt = kFrameDt);
    void frames(int count, double dt = kFrameDt);
    // Frames until no switch or fade is under way, at most the given time; true when none is.
    bool finishSwitch(double maxSeconds = kExpectSceneSeconds);

    // The game number of the running scene's first scene layer, depth first; 0 when it has none.
    static int currentScene();
    // The first visible node so named, or so keyed in a layout, under root (overlay nodes too), depth first;
    // null when none.
    static engine::Node* findVisibleNode(engine::Node* root, const std::string& name);
    // Whether the node and every ancestor are visible.
    static bool isShown(const engine::Node* node);

    const std::vector<std::string>& eventLog() const { return m_eventLog; }
    // Every scene number seen after a frame, each change once.
    const std::vector<int>& sceneSequence() const { return m_sceneSequence; }
    // (step count, checksum) at the fixed steps.
    const std::vector<std::pair<unsigned long, uint32_t>>& checksums() const { return m_checksums; }
    const std::string& failure() const { return m_failure; }
    double longestFrameMs() const { return m_longestFrameMs; }
    bool isInBackground() const { return m_isInBackground; }
    unsigned long frameCount() const { return m_frameCount; }

private:
    bool resolve(const std::string& target, engine::Vec2* world);
    bool fail(const Step& step, const std::string& why);
    void touch(int code, const std::vector<std::pair<int, engine::Vec2>>& fingers);

    ScreenshotFunction m_screenshot;
    StepFunction m_stepFunction;
    std::string m_expectShotFolder;
    int m_expectShots = 0;
    int m_checksumEvery = 0;
    PixelsFunction m_pixels;
    double m_frameBudgetMs = kDefaultFrameBudgetMs;
    double m_longestFrameMs = 0.0;
    bool m_isInBackground = false;
    unsigned long m_frameCount = 0;
    std::vector<std::string> m_eventLog;
    std::vector<int> m_sceneSequence;
    std::vector<std::pair<unsigned long, uint32_t>> m_checksums;
    std::string m_failure;
};
