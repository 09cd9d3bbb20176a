/*
 * Replays a script of touches, keys, waits and checks against the running game, frame by frame on
 * a virtual clock. parse turns the text into steps, run carries them out through runStep and stops
 * at the first that fails, leaving the reason in m_failure. Steps that let time pass do so through
 * frame, which also measures the main loop and records the scenes seen. format writes a step back
 * in the script's own syntax for the event log and the failure text.
 */
#include "game/core/PlayDriver.h"

#include "framework/layout/VKLayerJson.h"
#include "game/core/Loading.h"
#include "game/core/PBase.h"
#include "platform/app/Application.h"
#include "platform/base/LoaderRegistry.h"
#include "platform/clock/Clock.h"
#include "platform/events/EventKeyboard.h"
#include "platform/events/InputView.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace
{

// Passed to touch, which treats a code other than the first two as the end of a touch.
enum TouchCode
{
    kTouchBegan,
    kTouchMoved,
    kTouchEnded,
};

// Reads "x,y" and accepts it only if the whole text is used up. The point is written on success
// alone, so resolve can try a target as a point first and then take it for a node name.
bool parsePoint(const std::string& text, engine::Vec2* point)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const float x = std::strtof(begin, &end);
    if (end == begin || *end != ',')
        return false;
    const char* rest = end + 1;
    const float y = std::strtof(rest, &end);
    // strtof also reads "nan" and "inf", which would be useless as positions.
    if (end == rest || *end != '\0' || !std::isfinite(x) || !std::isfinite(y))
        return false;
    *point = engine::Vec2(x, y);
    return true;
}

// Accepts a finite number that is not negative and has nothing behind it; zero passes.
bool parseNumber(const std::string& text, double* number)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin || *end != '\0' || !std::isfinite(value) || value < 0.0)
        return false;
    *number = value;
    return true;
}

bool parseInteger(const std::string& text, int* number)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const long value = std::strtol(begin, &end, 10);
    // The upper bound also catches overflow, where strtol answers the largest long.
    if (end == begin || *end != '\0' || value < 0 || value > 100000)
        return false;
    *number = static_cast<int>(value);
    return true;
}

// FNV-1a over the pixels: cheap, and any drawn difference changes it.
uint32_t checksum(const std::vector<uint8_t>& bytes)
{
    // The unsigned product wraps modulo 2^32, which the hash relies on. No bytes at all give this
    // start value.
    uint32_t hash = 2166136261u;
    for (uint8_t byte : bytes)
        hash = (hash ^ byte) * 16777619u;
    return hash;
}

// Depth-first search for the first PBase with a number other than 0. As 0 stands for "none", a
// numberless scene below the top does not end the search.
int sceneIn(engine::Node* node)
{
    if (!node)
        return 0;
    if (auto* scene = dynamic_cast<PBase*>(node))
        return scene->getGameNumber();
    for (engine::Node* child : node->getChildren())
    {
        if (const int number = sceneIn(child))
            return number;
    }
    return 0;
}

using Kind = PlayDriver::Step::Kind;

// One row of the script's vocabulary. The argument counts leave out the step's own word.
struct KindName
{
    Kind kind;
    const char* name;
    int minArgs;
    int maxArgs;
};

// Read in both directions, by parseLine and by kindName, so both use the same words. For "multi"
// the 2 to 11 arguments are the offset and one to ten fingers.
constexpr KindName kKindNames[] = {
    {Kind::Tap, "tap", 1, 1},
    {Kind::Drag, "drag", 2, 3},
    {Kind::Multi, "multi", 2, 11},
    {Kind::Wait, "wait", 1, 1},
    {Kind::Frame, "frame", 1, 1},
    {Kind::Back, "back", 0, 0},
    {Kind::Menu, "menu", 0, 0},
    {Kind::Background, "background", 0, 0},
    {Kind::Foreground, "foreground", 0, 0},
    {Kind::Goto, "goto", 1, 1},
    {Kind::ExpectScene, "expect-scene", 1, 1},
    {Kind::ExpectValue, "expect-value", 1, 2},
    {Kind::Screenshot, "screenshot", 1, 1},
};

const char* kindName(Kind kind)
{
    for (const KindName& entry : kKindNames)
    {
        if (entry.kind == kind)
            return entry.name;
    }
    return "?";
}

// Fills the step from the words of one line, of which there must be at least one. On false the
// step may be half filled; parse throws it away.
bool parseLine(const std::vector<std::string>& words, PlayDriver::Step* step)
{
    const KindName* entry = nullptr;
    for (const KindName& candidate : kKindNames)
    {
        if (words[0] == candidate.name)
            entry = &candidate;
    }
    const int args = static_cast<int>(words.size()) - 1;
    if (!entry || args < entry->minArgs || args > entry->maxArgs)
        return false;
    step->kind = entry->kind;
    switch (entry->kind)
    {
    case Kind::Tap:
        step->from = words[1];
        return true;
    case Kind::Drag:
        step->from = words[1];
        step->to = words[2];
        step->number = PlayDriver::kDefaultDragMoves;
        // Zero moves are refused, so at least one move lies between press and release.
        return args < 3 || (parseInteger(words[3], &step->number) && step->number > 0);
    case Kind::Multi:
    {
        engine::Vec2 offset;
        if (!parsePoint(words[1], &offset))
            return false;
        // The offset is checked here but kept as text: format writes it as it was typed, and
        // runStep parses it again.
        step->from = words[1];
        for (int i = 2; i <= args; ++i)
        {
            engine::Vec2 point;
            if (!parsePoint(words[i], &point))
                return false;
            step->points.push_back(point);
        }
        return true;
    }
    case Kind::Wait:
    case Kind::Frame:
        // "wait 0" is valid and runs no frame, while a single frame must have a length.
        return parseNumber(words[1], &step->seconds) && (step->kind == Kind::Wait || step->seconds > 0.0);
    case Kind::Goto:
    case Kind::ExpectScene:
        return parseInteger(words[1], &step->number);
    case Kind::ExpectValue:
        step->key = words[1];
        // Without a second argument the stored string is expected to be empty.
        step->value = args > 1 ? words[2] : std::string();
        return true;
    case Kind::Screenshot:
        step->value = words[1];
        return true;
    default:
        return true;
    }
}

} // namespace

// All or nothing: the output is cleared first and filled only when the last line has been read, so
// a bad line leaves it empty.
bool PlayDriver::parse(const std::string& text, std::vector<Step>* steps)
{
    steps->clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::vector<Step> parsed;
    while (std::getline(lines, line))
    {
        // Blank and comment lines count too, so the number in a failure text matches the script.
        ++number;
        const size_t hash = line.find('#');
        // The rest of the line goes from the first "#" on, even in the middle of a word.
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream wordStream(line);
        std::vector<std::string> words;
        std::string word;
        while (wordStream >> word)
            words.push_back(word);
        if (words.empty())
            continue;
        Step step;
        step.line = number;
        if (!parseLine(words, &step))
        {
            ENGINE_LOG("PlayDriver::parse: bad line %d: %s", number, line.c_str());
            return false;
        }
        parsed.push_back(std::move(step));
    }
    *steps = std::move(parsed);
    return true;
}

std::string PlayDriver::pointText(const engine::Vec2& point)
{
    char text[64];
    // Nine significant digits are enough to read the same float back.
    std::snprintf(text, sizeof(text), "%.9g,%.9g", point.x, point.y);
    return text;
}

// Writes a step so that parse can read it again, with defaults spelled out: a drag given without a
// move count is written with one.
std::string PlayDriver::format(const Step& step)
{
    std::string line = kindName(step.kind);
    char number[32];
    switch (step.kind)
    {
    case Kind::Tap:
        line += " " + step.from;
        break;
    case Kind::Drag:
        line += " " + step.from + " " + step.to + " " + std::to_string(step.number);
        break;
    case Kind::Multi:
        line += " " + step.from;
        for (const engine::Vec2& point : step.points)
            line += " " + pointText(point);
        break;
    case Kind::Wait:
    case Kind::Frame:
        // Seventeen significant digits bring back the same double.
        std::snprintf(number, sizeof(number), " %.17g", step.seconds);
        line += number;
        break;
    case Kind::Goto:
    case Kind::ExpectScene:
        line += " " + std::to_string(step.number);
        break;
    case Kind::ExpectValue:
        line += " " + step.key + (step.value.empty() ? "" : " " + step.value);
        break;
    case Kind::Screenshot:
        line += " " + step.value;
        break;
    default:
        break;
    }
    return line;
}

int PlayDriver::currentScene()
{
    return sceneIn(engine::Director::getInstance()->getRunningScene());
}

// Visibility is not inherited by the flag itself, so the whole chain of parents is tested. Null
// answers true, as the loop then has nothing to refuse.
bool PlayDriver::isShown(const engine::Node* node)
{
    for (; node; node = node->getParent())
    {
        if (!node->isVisible())
            return false;
    }
    return true;
}

// Finds the first node of that name that can be seen; a hidden node cuts off everything below it.
engine::Node* PlayDriver::findVisibleNode(engine::Node* root, const std::string& name)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->getName() == name)
        return root;
    // Layout files name their nodes by key, not by node name.
    if (auto* layout = dynamic_cast<VKLayerJson*>(root))
    {
        engine::Node* sub = layout->getSubNode(name);
        // The layout's lookup may reach down past a hidden node in between, so the whole chain is
        // checked here.
        if (sub && isShown(sub))
            return sub;
    }
    // Searched before the ordinary children, so a node on the overlay wins over one of the same
    // name among them.
    if (engine::Node* found = findVisibleNode(root->getOverlayNode(), name))
        return found;
    for (engine::Node* child : root->getChildren())
    {
        if (engine::Node* found = findVisibleNode(child, name))
            return found;
    }
    return nullptr;
}

// Knows three forms of target: "120,300" is a world position, "play" the middle of the node of
// that name, and "play@10,20" a point in that node's own coordinates.
bool PlayDriver::resolve(const std::string& target, engine::Vec2* world)
{
    if (parsePoint(target, world))
        return true;
    const size_t at = target.find('@');
    // Without an "@" the position is npos and substr takes the whole text.
    const std::string name = target.substr(0, at);
    engine::Node* node = findVisibleNode(engine::Director::getInstance()->getRunningScene(), name);
    if (!node)
        return false;
    engine::Vec2 local(node->getContentSize().width / 2, node->getContentSize().height / 2);
    if (at != std::string::npos && !parsePoint(target.substr(at + 1), &local))
        return false;
    *world = node->convertToWorldSpace(local);
    return true;
}

// Answers false so that a step can record its failure and leave in one statement.
bool PlayDriver::fail(const Step& step, const std::string& why)
{
    m_failure = "line " + std::to_string(step.line) + " (" + format(step) + "): " + why;
    ENGINE_LOG("PlayDriver: %s", m_failure.c_str());
    return false;
}

// Turns world positions, with y upwards, into view positions, with y downwards, and hands them to
// the input view. With a window height of 640, scale 2 and a viewport origin of (0, 40), the point
// (100, 600) becomes (200, 120).
void PlayDriver::touch(int code, const std::vector<std::pair<int, engine::Vec2>>& fingers)
{
    const engine::Director* director = engine::Director::getInstance();
    const engine::Rect viewport = director->getViewportRect();
    std::vector<engine::ViewTouch> touches;
    for (const auto& finger : fingers)
    {
        const engine::Vec2& world = finger.second;
        touches.push_back({finger.first, engine::Vec2(world.x * director->getScaleX() + viewport.origin.x,
                                                      (director->getWinSize().height - world.y) *
                                                              director->getScaleY() +
                                                          viewport.origin.y)});
    }
    engine::InputView* input = engine::InputView::getInstance();
    if (code == kTouchBegan)
        input->handleTouchesBegan(touches);
    else if (code == kTouchMoved)
        input->handleTouchesMoved(touches);
    else
        input->handleTouchesEnded(touches);
}

void PlayDriver::frame(double dt)
{
    // The virtual clock runs on in the background too, but there no main loop runs and no frame is
    // counted.
    engine::Clock::advanceVirtual(dt);
    if (m_isInBackground)
        return;
    engine::Director* director = engine::Director::getInstance();
    // Loader results land only between frames, so the run replays frame for frame. Only the main-loop step
    // counts as the frame's time, not the waits for the loaders.
    engine::LoaderRegistry::runFrame([this, director, dt]() {
        // Real time, since the virtual clock moves only by dt and says nothing about the cost of a
        // frame.
        const auto start = std::chrono::steady_clock::now();
        director->mainLoop(static_cast<float>(dt));
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ms > m_longestFrameMs)
            m_longestFrameMs = ms;
    });
    ++m_frameCount;
    const int scene = currentScene();
    // Frames without a scene are skipped and repeats collapsed: 3, 3, 0, 3, 5 is recorded as 3, 5.
    if (scene != 0 && (m_sceneSequence.empty() || m_sceneSequence.back() != scene))
        m_sceneSequence.push_back(scene);

}

void PlayDriver::frames(int count, double dt)
{
    for (int i = 0; i < count; ++i)
        frame(dt);
}

// Runs frames until neither a load nor a transition is going on, or the time is used up. The
// answer is read afresh, so a switch that ends in the last frame still counts.
bool PlayDriver::finishSwitch(double maxSeconds)
{
    const int limit = static_cast<int>(std::ceil(maxSeconds / kFrameDt));
    engine::Director* director = engine::Director::getInstance();
    for (int i = 0; i < limit && (Loading::s_isLoading || director->isInTransition()); ++i)
        frame();
    return !Loading::s_isLoading && !director->isInTransition();
}

bool PlayDriver::run(const std::vector<Step>& steps)
{
    for (const Step& step : steps)
    {
        if (!runStep(step))
            return false;
    }
    return true;
}

bool PlayDriver::runStep(const Step& step)
{
    // Logged before it is carried out, so a failing step is the last entry.
    m_eventLog.push_back(format(step));
    if (m_stepFunction)
        m_stepFunction(m_eventLog.back());
    switch (step.kind)
    {
    case Kind::Tap:
    {
        engine::Vec2 at;
        if (!resolve(step.from, &at))
            return fail(step, "no such node on screen");
        // Press and release fall in different frames, so the game gets to handle the press before
        // the finger lifts.
        touch(kTouchBegan, {{0, at}});
        frame();
        touch(kTouchEnded, {{0, at}});
        frame();
        break;
    }
    case Kind::Drag:
    {
        engine::Vec2 from;
        engine::Vec2 to;
        // Both ends are fixed before the touch begins; a target that moves during the drag is not
        // followed.
        if (!resolve(step.from, &from) || !resolve(step.to, &to))
            return fail(step, "no such node on screen");
        touch(kTouchBegan, {{0, from}});
        frame();
        for (int i = 1; i <= step.number; ++i)
        {
            // With 4 moves the finger is at 1/4, 1/2, 3/4 and the full way, so the last move
            // already reaches the point of release.
            touch(kTouchMoved, {{0, from.lerp(to, static_cast<float>(i) / static_cast<float>(step.number))}});
            frame();
        }
        touch(kTouchEnded, {{0, to}});
        frame();
        break;
    }
    case Kind::Multi:
    {
        engine::Vec2 offset;
        // The result is not needed for a parsed step, as parseLine has accepted the same text.
        parsePoint(step.from, &offset);
        std::vector<std::pair<int, engine::Vec2>> fingers;
        for (size_t i = 0; i < step.points.size(); ++i)
            fingers.emplace_back(static_cast<int>(i), step.points[i]);
        touch(kTouchBegan, fingers);
        frame();
        for (int move = 1; move <= kMultiMoveFrames; ++move)
        {
            // Each move starts from the original places, so rounding errors do not add up and the
            // fingers end exactly one offset away.
            std::vector<std::pair<int, engine::Vec2>> moved = fingers;
            for (auto& finger : moved)
                finger.second += offset * (static_cast<float>(move) / kMultiMoveFrames);
            touch(kTouchMoved, moved);
            frame();
        }
        for (auto& finger : fingers)
            finger.second += offset;
        touch(kTouchEnded, fingers);
        frame();
        break;
    }
    case Kind::Wait:
        // Rounds up to whole frames; the small allowance stops a rounding error from adding one.
        // With frames of 1/60 s, 0.5 s gives 30 frames and 0.51 s gives 31.
        frames(static_cast<int>(std::ceil(step.seconds / kFrameDt - 1e-4)));
        break;
    case Kind::Frame:
        frame(step.seconds);
        break;
    case Kind::Back:
    case Kind::Menu:
        engine::InputView::getInstance()->handleKeyReleased(step.kind == Kind::Back ? engine::KeyCode::Back
                                                                                    : engine::KeyCode::Menu);
        frame();
        break;
    case Kind::Background:
        // A second "background" in a row does not reach the application again, and "foreground"
        // below is guarded likewise.
        if (!m_isInBackground)
        {
            engine::Application::hostEnterBackground();
            m_isInBackground = true;
        }
        frame();
        break;
    case Kind::Foreground:
        if (m_isInBackground)
        {
            m_isInBackground = false;
            engine::Application::hostEnterForeground();
        }
        frame();
        break;
    case Kind::Goto:
        // An earlier switch has to end first, or its end could be taken for the end of this one.
        if (!finishSwitch())
            return fail(step, "a switch never ended");
        Loading::gotoScene(step.number, nullptr);
        // finishSwitch returns at once when nothing is loading yet, so the request gets one frame
        // to take effect. Which scene arrives is not checked here; that is the job of
        // "expect-scene".
        frame();
        if (!finishSwitch())
            return fail(step, "the switch never ended");
        break;
    case Kind::ExpectScene:
    {
        const int limit = static_cast<int>(std::ceil(kExpectSceneSeconds / kFrameDt));
        // Waits for the scene instead of testing once. In the background there is no waiting,
        // because without the main loop the scene cannot change.
        for (int i = 0; i < limit && !m_isInBackground && (Loading::s_isLoading || currentScene() != step.number);
             ++i)
            frame();
        if (Loading::s_isLoading || currentScene() != step.number)
            return fail(step, "scene " + std::to_string(currentScene()) + " is shown");
        if (!m_expectShotFolder.empty() && m_screenshot)
        {
            // The folder is joined as it is and must bring its own separator: "shots/" and scene 7
            // give "shots/scene7-1.png" for the first shot. The counter goes on across scenes, so
            // a scene visited twice gets two files.
            const std::string file = m_expectShotFolder + "scene" + std::to_string(step.number) + "-" +
                                     std::to_string(++m_expectShots) + ".png";
            if (!m_screenshot(file))
                return fail(step, "no screenshot " + file);
        }
        break;
    }
    case Kind::ExpectValue:
    {
        const std::string stored = engine::KeyValueStore::getInstance().getStringForKey(step.key);
        if (stored != step.value)
            return fail(step, "stored \"" + stored + "\"");
        break;
    }
    case Kind::Screenshot:
        // Here a missing screenshot function is a failure, whereas "expect-scene" just takes no
        // picture.
        if (!m_screenshot || !m_screenshot(step.value))
            return fail(step, "no screenshot");
        break;
    }
    // Tested once the step is through, against the longest frame measured so far rather than the
    // latest one.
    if (m_longestFrameMs > m_frameBudgetMs)
        return fail(step, "a frame ran " + std::to_string(m_longestFrameMs) + " ms");
    const unsigned long steps = m_eventLog.size();
    // With 5 as the interval, a checksum is stored after steps 5, 10, 15 and so on, together with
    // the step count. The test for a positive interval comes first because it is the divisor.
    if (m_checksumEvery > 0 && m_pixels && steps % static_cast<unsigned long>(m_checksumEvery) == 0)
        m_checksums.emplace_back(steps, checksum(m_pixels()));
    return true;
}
