/*
 * Puts the process-wide engine singletons into a known state and then drives them frame by frame
 * for a test. The constructor swaps in virtual time, fixed seeds, scratch folders and a capturing
 * log sink, and the destructor takes them out again. Touch calls convert world points and hand
 * them to InputView at once; step() then moves the clock on and runs the director's main loop. The
 * captured log lives in globals here, not in the object, so each new harness has to clear it.
 */
#include "platform/testing/TestEngine.h"

#include "platform/app/Application.h"
#include "platform/audio/AudioEngine.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/base/LoaderRegistry.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Random.h"
#include "platform/events/InputView.h"
#include "platform/files/FileUtils.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Director.h"
#include "platform/scene/Node.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestFiles.h"

#include <cmath>
#include <mutex>

namespace engine
{

namespace
{

// Held by the sink while it appends, since a line can come from whichever thread logs.
std::mutex g_logMutex;
std::vector<TestEngine::LogLine> g_logLines;

} // namespace

TestEngine::TestEngine(const Size& frameSize) : m_scratch(std::make_unique<test::TemporaryFolder>())
{
    // Installed before the rest of the set-up. The clear that follows drops lines left by an
    // earlier harness, so what the set-up below logs is still there for the test to see.
    Log::setSink([](LogPriority priority, const std::string& tag, const std::string& text) {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_logLines.push_back({priority, tag, text});
    });
    clearLog();
    Clock::useVirtualTime(kStartWallMs);
    // Separate random sources, each given its own fixed seed; leaving one out would make runs
    // differ.
    Random::seed48(1);
    Random::seedEngine(1);
    Random::setDeviceSeed(1);
    FileUtils& files = FileUtils::getInstance();
    files.setAssetRoot(VELLI_ASSETS);
    files.setSearchPaths({});
    files.setWritablePath(m_scratch->path() + "writable/");
    files.setTemporaryPath(m_scratch->path() + "tmp/");
    // Has to come before anything reads a setting, because the store opens its default file on
    // first use.
    KeyValueStore::getInstance().useMemory();
    TextureCache::provideSkeletonPages();
    AudioEngine::getInstance().reset();
    InputView::getInstance()->reset();
    Director* director = Director::getInstance();
    director->reset();
    // Given after the reset, so the size asked for is the one that holds.
    director->setFrameSize(frameSize);
}

TestEngine::~TestEngine()
{
    // Input and the scene go first, so that nodes have let go of their pictures by the time the
    // caches are emptied.
    InputView::getInstance()->reset();
    Director::getInstance()->reset();
    AudioEngine::getInstance().reset();
    // Cached pictures would outlive the test and read as leaks.
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
    // The engine drops the scratch paths here. The folder itself is deleted after this body ends,
    // when m_scratch is destroyed.
    FileUtils::getInstance().setWritablePath("");
    FileUtils::getInstance().setTemporaryPath("");
    Clock::useRealTime();
    Random::useRealDevice();
    // Last, so lines logged by the teardown still reach the capture and not stderr.
    Log::setSink(nullptr);
}

void TestEngine::step(int frames, float dt)
{
    for (int i = 0; i < frames; ++i)
    {
        // Ahead of the background check, so time passes there too, and ahead of the main loop, so
        // the frame sees its own time.
        Clock::advanceVirtual(dt);
        if (m_isInBackground)
            continue;
        if (m_isWaitingForLoaders)
            LoaderRegistry::runFrame([dt]() { Director::getInstance()->mainLoop(dt); });
        else
            Director::getInstance()->mainLoop(dt);
    }
}

void TestEngine::setWaitsForLoaders(bool isWaiting)
{
    m_isWaitingForLoaders = isWaiting;
}

void TestEngine::stepSeconds(float seconds)
{
    // Float division can land just above a whole number, and ceil would then add a frame. The
    // small subtraction absorbs that: 0.5 s gives about 30 and stays 30 frames, while 0.51 s gives
    // 30.6 and becomes 31.
    const int frames = static_cast<int>(std::ceil(seconds / kFrameDt - 1e-4f));
    step(frames);
}

void TestEngine::runScene(Scene* scene)
{
    Director::getInstance()->runWithScene(scene);
    step();
}

Vec2 TestEngine::worldToView(const Vec2& world) const
{
    const Director* director = Director::getInstance();
    const Rect viewport = director->getViewportRect();
    // The view's y runs down, so y is flipped in design points before scaling. With a win height
    // of 640, scale 1 and no viewport offset, world y 600 becomes view y 40.
    return Vec2(world.x * director->getScaleX() + viewport.origin.x,
                (director->getWinSize().height - world.y) * director->getScaleY() + viewport.origin.y);
}

void TestEngine::touchBegan(int finger, const Vec2& world)
{
    InputView::getInstance()->handleTouchesBegan({{finger, worldToView(world)}});
}

void TestEngine::touchMoved(int finger, const Vec2& world)
{
    InputView::getInstance()->handleTouchesMoved({{finger, worldToView(world)}});
}

void TestEngine::touchEnded(int finger, const Vec2& world)
{
    InputView::getInstance()->handleTouchesEnded({{finger, worldToView(world)}});
}

void TestEngine::touchCancelled(int finger, const Vec2& world)
{
    InputView::getInstance()->handleTouchesCancelled({{finger, worldToView(world)}});
}

namespace
{

// Converts the whole list first, so that all fingers reach InputView in one call and count as one
// event.
std::vector<ViewTouch> viewTouches(const TestEngine& engine, const TestEngine::Fingers& fingers)
{
    std::vector<ViewTouch> touches;
    for (const auto& finger : fingers)
        touches.push_back({finger.first, engine.worldToView(finger.second)});
    return touches;
}

} // namespace

void TestEngine::touchesBegan(const Fingers& fingers)
{
    InputView::getInstance()->handleTouchesBegan(viewTouches(*this, fingers));
}

void TestEngine::touchesMoved(const Fingers& fingers)
{
    InputView::getInstance()->handleTouchesMoved(viewTouches(*this, fingers));
}

void TestEngine::touchesEnded(const Fingers& fingers)
{
    InputView::getInstance()->handleTouchesEnded(viewTouches(*this, fingers));
}

void TestEngine::tap(const Vec2& world)
{
    touchBegan(0, world);
    step();
    touchEnded(0, world);
    step();
}

void TestEngine::drag(const Vec2& from, const Vec2& to, int steps)
{
    touchBegan(0, from);
    step();
    // Zero or negative steps become one move, which also keeps the division below from dividing by
    // zero.
    const int count = steps > 0 ? steps : 1;
    for (int i = 1; i <= count; ++i)
    {
        // The fraction ends at exactly 1, so the last move is already at the end point. From x 0
        // to 100 in 4 steps the moves are at 25, 50, 75 and 100; with the frames after down and up
        // that takes 6 frames.
        touchMoved(0, from.lerp(to, static_cast<float>(i) / static_cast<float>(count)));
        step();
    }
    touchEnded(0, to);
    step();
}

void TestEngine::releaseKey(KeyCode key)
{
    InputView::getInstance()->handleKeyReleased(key);
}

void TestEngine::enterBackground()
{
    Application::hostEnterBackground();
    // From here on step() moves only the clock.
    m_isInBackground = true;
}

void TestEngine::enterForeground()
{
    m_isInBackground = false;
    Application::hostEnterForeground();
}

Node* TestEngine::findNode(Node* root, const std::string& name)
{
    // Also ends the recursion for a node without an overlay.
    if (!root)
        return nullptr;
    if (root->getName() == name)
        return root;
    // The overlay is searched before the children, so it wins when both hold the name.
    if (Node* found = findNode(root->getOverlayNode(), name))
        return found;
    for (Node* child : root->getChildren())
    {
        if (Node* found = findNode(child, name))
            return found;
    }
    return nullptr;
}

const std::vector<TestEngine::LogLine>& TestEngine::logLines() const
{
    return g_logLines;
}

bool TestEngine::hasLogLine(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    for (const LogLine& line : g_logLines)
    {
        // The whole text must match; the tag is not compared.
        if (line.text == text)
            return true;
    }
    return false;
}

int TestEngine::countLogLines(const std::string& fragment) const
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    int count = 0;
    for (const LogLine& line : g_logLines)
    {
        // A line counts once however often it holds the fragment.
        if (line.text.find(fragment) != std::string::npos)
            ++count;
    }
    return count;
}

const std::string& TestEngine::scratchFolder() const
{
    return m_scratch->path();
}

void TestEngine::clearLog()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logLines.clear();
}

} // namespace engine
