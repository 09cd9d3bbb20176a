/*
 * Plays a scene with random input and then checks what the scene left behind. playScene brackets
 * the run with two object counts taken at home; in between, randomStep turns draws from the seeded
 * generator into script steps, and runStep hands each one to the driver. backToMainMap then finds
 * the way out, whatever state the random input left. The generator state is shared by all the
 * draws, so adding, removing or reordering one changes every later step of a seed. Failures end in
 * fail(), whose false the callers pass straight up.
 */
#include "game/core/Monkey.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKBase.h"
#include "game/core/GameManager.h"
#include "game/core/GameNumber.h"
#include "game/core/Loading.h"
#include "game/core/P021.h"
#include "game/core/PLoader.h"
#include "platform/base/Ref.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kHighestGameNumber = 99;
constexpr float kNearPoints = 12.0f;
constexpr double kShortestFrame = 1.0 / 240.0;
constexpr double kLongestFrame = 0.25;
constexpr int kMostFingers = 4;

using Kind = PlayDriver::Step::Kind;

// Walks the tree depth first and adds the world centre of each node that takes clicks or moves. An
// invisible node ends the walk for its whole subtree, while a disabled one is only left out itself
// and its children are still searched. The null check also covers a node without an overlay and a
// missing running scene.
void collectTargets(engine::Node* node, std::vector<engine::Vec2>* targets)
{
    if (!node || !node->isVisible())
        return;
    if (auto* touchable = dynamic_cast<VKBase*>(node))
    {
        if (touchable->isEnabled() && (touchable->isClickAble() || touchable->isMoveAble()))
        {
            const engine::Size& size = node->getContentSize();
            targets->push_back(node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
        }
    }
    collectTargets(node->getOverlayNode(), targets);
    for (engine::Node* child : node->getChildren())
        collectTargets(child, targets);
}

// Answers the first popup in depth-first order without looking at visibility; finishPopupOk tests
// that on the button.
P021* findPopup(engine::Node* node)
{
    if (!node)
        return nullptr;
    if (auto* popup = dynamic_cast<P021*>(node))
        return popup;
    for (engine::Node* child : node->getChildren())
    {
        if (P021* popup = findPopup(child))
            return popup;
    }
    return nullptr;
}

// The shown finish popup's OK button; null when there is none.
engine::Node* finishPopupOk()
{
    P021* popup = findPopup(engine::Director::getInstance()->getRunningScene());
    VKLayerJson* layout = popup ? popup->getLayout() : nullptr;
    engine::Node* ok = layout ? layout->getSubNode("ok") : nullptr;
    return ok && PlayDriver::isShown(ok) ? ok : nullptr;
}

PlayDriver::Step makeStep(Kind kind)
{
    PlayDriver::Step step;
    step.kind = kind;
    return step;
}

} // namespace

Monkey::Monkey(PlayDriver* driver, uint64_t seed) : m_driver(driver), m_state(seed)
{
}

std::vector<int> Monkey::registeredScenes()
{
    std::vector<int> numbers;
    for (int number = 1; number <= kHighestGameNumber; ++number)
    {
        // The finish popup's number is left out even when the registry has an entry for it,
        // because it is not entered as a scene of its own.
        if (number != GameNumberFinishPopup && PLoader::getLoader(static_cast<GameNumber>(number)))
            numbers.push_back(number);
    }
    return numbers;
}

// splitmix64: the same sequence on every platform and library, unlike the standard distributions.
uint64_t Monkey::next()
{
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Answers 0 to bound - 1. A bound of zero or less answers 0 without drawing, so the sequence does
// not advance then.
int Monkey::below(int bound)
{
    return bound <= 0 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(bound));
}

double Monkey::uniform(double low, double high)
{
    // The shift keeps the top 53 bits, as many as a double holds exactly, and the divisor is 2 to
    // the 53rd, so the fraction runs from 0 to just under 1.
    return low + (high - low) * static_cast<double>(next() >> 11) / 9007199254740992.0;
}

engine::Vec2 Monkey::randomPoint()
{
    const engine::Size& win = engine::Director::getInstance()->getWinSize();
    // Whole points keep the log short and its replay exact.
    return engine::Vec2(static_cast<float>(below(static_cast<int>(win.width))),
                        static_cast<float>(below(static_cast<int>(win.height))));
}

engine::Vec2 Monkey::near(const engine::Vec2& point)
{
    return engine::Vec2(std::round(point.x + static_cast<float>(uniform(-kNearPoints, kNearPoints))),
                        std::round(point.y + static_cast<float>(uniform(-kNearPoints, kNearPoints))));
}

std::vector<engine::Vec2> Monkey::touchTargets() const
{
    std::vector<engine::Vec2> targets;
    collectTargets(engine::Director::getInstance()->getRunningScene(), &targets);
    return targets;
}

// A roll of 0 to 99 picks the kind of step, and each bound below is cumulative: 40 in 100 tap near
// a target, 15 tap anywhere, 17 drag, 6 use several fingers, 5 press back, 3 press menu, 2 switch
// between background and foreground, 6 change the frame length and 6 wait. Changing one bound also
// changes the share of the branch after it.
PlayDriver::Step Monkey::randomStep()
{
    const std::vector<engine::Vec2> targets = touchTargets();
    // Picks afresh at each call, so the two ends of a drag can lie on different targets. Without
    // targets it falls back to a random point, which also keeps the index off an empty list.
    auto target = [&]() { return targets.empty() ? randomPoint() : near(targets[below(static_cast<int>(targets.size()))]); };
    const int roll = below(100);
    if (roll < 40 || (roll < 55 && targets.empty()))
    {
        PlayDriver::Step step = makeStep(Kind::Tap);
        step.from = PlayDriver::pointText(target());
        return step;
    }
    if (roll < 55)
    {
        PlayDriver::Step step = makeStep(Kind::Tap);
        step.from = PlayDriver::pointText(randomPoint());
        return step;
    }
    if (roll < 72)
    {
        PlayDriver::Step step = makeStep(Kind::Drag);
        step.from = PlayDriver::pointText(below(2) ? target() : randomPoint());
        step.to = PlayDriver::pointText(below(2) ? target() : randomPoint());
        step.number = 2 + below(20);
        return step;
    }
    if (roll < 78)
    {
        PlayDriver::Step step = makeStep(Kind::Multi);
        step.from = PlayDriver::pointText(engine::Vec2(static_cast<float>(below(201) - 100),
                                                       static_cast<float>(below(201) - 100)));
        // below(3) gives 0 to 2, so two to four fingers touch; the first goes for a target and the
        // others land anywhere.
        const int fingers = 2 + below(kMostFingers - 1);
        for (int i = 0; i < fingers; ++i)
            step.points.push_back(i == 0 ? target() : randomPoint());
        return step;
    }
    if (roll < 83)
        return makeStep(Kind::Back);
    if (roll < 86)
        return makeStep(Kind::Menu);
    // Chosen from the driver's present state, so a trip to the background is ended by the next
    // roll of this kind and never started twice.
    if (roll < 88)
        return makeStep(m_driver->isInBackground() ? Kind::Foreground : Kind::Background);
    if (roll < 94)
    {
        PlayDriver::Step step = makeStep(Kind::Frame);
        step.seconds = uniform(kShortestFrame, kLongestFrame);
        return step;
    }
    PlayDriver::Step step = makeStep(Kind::Wait);
    step.seconds = static_cast<double>(below(60)) / 60.0;
    return step;
}

// The text stays after a later success, so it says something only once a call has answered false.
bool Monkey::fail(const std::string& why)
{
    m_failure = why;
    ENGINE_LOG("Monkey: %s", why.c_str());
    return false;
}

bool Monkey::runStep(const PlayDriver::Step& step)
{
    if (!m_driver->runStep(step))
        return fail(m_driver->failure());
    return true;
}

// Runs up to seven rounds of wait, look and act. A tap on OK or on the start button uses up a
// round just as a back press does.
bool Monkey::backToMainMap()
{
    // The random steps may have ended in the background, so the game is brought forward before any
    // key or tap.
    if (m_driver->isInBackground() && !runStep(makeStep(Kind::Foreground)))
        return false;
    PlayDriver::Step wait = makeStep(Kind::Wait);
    wait.seconds = kBackWaitSeconds;
    bool isStartTapped = false;
    for (int press = 0; press <= kMaxBackPresses; ++press)
    {
        if (!runStep(wait))
            return false;
        // The scene number alone is not enough: the map counts as reached only when the switch to
        // it has ended.
        if (!Loading::s_isLoading && PlayDriver::currentScene() == GameNumberMainMap)
            return true;
        // The finish popup keeps the back key from losing the result: its OK button is the way on.
        if (engine::Node* ok = finishPopupOk())
        {
            PlayDriver::Step tap = makeStep(Kind::Tap);
            const engine::Size& size = ok->getContentSize();
            tap.from = PlayDriver::pointText(ok->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
            if (!runStep(tap))
                return false;
            continue;
        }
        // Home is where the road starts: its back key asks to quit, and its start button leads to the map. A
        // dialog over it keeps the start button from answering: then the back key closes the dialog first.
        const bool isHome = !Loading::s_isLoading && PlayDriver::currentScene() == GameNumberHome;
        // Alternates while home stays on screen: the first round taps start, the next presses
        // back, the third taps again. Any other scene resets it, so a later arrival at home begins
        // with the tap.
        isStartTapped = isHome && !isStartTapped;
        if (isStartTapped)
        {
            PlayDriver::Step start = makeStep(Kind::Tap);
            start.from = "start";
            if (!runStep(start))
                return false;
            continue;
        }
        // The last round only looks, since no wait would follow to show what another press did.
        if (press < kMaxBackPresses && !runStep(makeStep(Kind::Back)))
            return false;
    }
    return fail("scene " + std::to_string(PlayDriver::currentScene()) + " still shown after " +
                std::to_string(kMaxBackPresses) + " back presses");
}

bool Monkey::playScene(int gameNumber, int events)
{
    m_leaks.clear();
    // Counted at home, the quietest scene, before and after: the main map's own walkers come and go.
    PlayDriver::Step home = makeStep(Kind::Goto);
    home.number = GameNumberHome;
    PlayDriver::Step settle = makeStep(Kind::Wait);
    settle.seconds = kSettleFrames * PlayDriver::kFrameDt;
    // The first visit to the map makes the game's lasting singletons; they are no scene's leak.
    PlayDriver::Step map = makeStep(Kind::Goto);
    map.number = GameNumberMainMap;
    // The flag is set only after both steps succeed, so a failed first visit is tried again by the
    // next call.
    if (!m_hasVisitedMap && (!runStep(map) || !runStep(settle)))
        return false;
    m_hasVisitedMap = true;
    if (!runStep(home) || !runStep(settle))
        return false;
    const std::map<std::string, int> before = engine::Ref::liveCountsByKind();
    const unsigned long long madeFrom = engine::Ref::nextLiveSerial();

    PlayDriver::Step enter = makeStep(Kind::Goto);
    enter.number = gameNumber;
    if (!runStep(enter))
        return false;
    for (int event = 0; event < events; ++event)
    {
        // Enters the scene again when the play has wandered off. It holds back during a switch,
        // because Loading ignores a request then, and in the background. Entering again does not
        // use up an event.
        if (!m_driver->isInBackground() && !Loading::s_isLoading && PlayDriver::currentScene() != gameNumber &&
            !runStep(enter))
            return false;
        if (!runStep(randomStep()))
            return false;
    }
    if (!backToMainMap())
        return false;
    // Taken before going home, so that objects made by the last visit to home fall outside the
    // range and are not blamed on the scene.
    const unsigned long long madeTo = engine::Ref::nextLiveSerial();

    if (!runStep(home) || !runStep(settle))
        return false;
    // A kind leaks when it grew and objects of it made while the scene ran still live. Home alone may grow:
    // a scene can change what home shows (a new costume has more pictures).
    const std::map<std::string, int> survivors = engine::Ref::liveCountsByKindMadeIn(madeFrom, madeTo);
    for (const auto& kind : engine::Ref::liveCountsByKind())
    {
        const auto found = before.find(kind.first);
        const int was = found == before.end() ? 0 : found->second;
        // Both conditions must hold. With 12 before, 14 now and one survivor from the scene, the
        // kind is reported as 12->14; with the same counts and no survivor it passes. A kind not
        // seen before counts from 0.
        if (kind.second > was && survivors.count(kind.first) != 0)
            m_leaks[kind.first] = {was, kind.second};
    }
    if (!m_leaks.empty())
    {
        std::string kinds;
        for (const auto& leak : m_leaks)
            kinds += " " + leak.first + " " + std::to_string(leak.second.first) + "->" +
                     std::to_string(leak.second.second);
        return fail("scene " + std::to_string(gameNumber) + " left live objects:" + kinds);
    }
    // Random play can change the stored progress, so the level must still lie within its limits
    // and the hearts between 0 and the maximum, both ends allowed.
    GameManager* manager = GameManager::getInstance();
    const int level = manager->getGameLevel();
    const int hearts = manager->getHeartNum();
    if (level < GameManager::kMinGameLevel || level > GameManager::kMaxGameLevel || hearts < 0 ||
        hearts > GameManager::kMaxHeartNum)
        return fail("stored level " + std::to_string(level) + " hearts " + std::to_string(hearts));
    return true;
}
