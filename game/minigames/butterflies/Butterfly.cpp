/*
 * Flies a butterfly along table rows until the script ends or it is switched to flying away. Each
 * frame update hands the current row to loop, which lets execEx turn and move the node and, when
 * the row's time is up, picks the next row through updateConfig. m_index is the shared end signal:
 * once it reaches the row count, by a normal end, a null row or a bad jump, update calls
 * actionDone. Skeleton and hint circle are children held weakly, while the error mark is retained.
 */
#include "game/minigames/butterflies/Butterfly.h"

#include "framework/nodes/VKSprite.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/P006Template.h"
#include "game/core/VelliUtils.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Slot.h"
#include "platform/skeleton/SkeletonData.h"

#include <cmath>

namespace
{

const char* const kLogTag = "P006";
constexpr float kPi = 3.14159265358979f;
constexpr float kHintFadeInSeconds = 0.1f;
constexpr float kHintPulseSeconds = 0.5f;
constexpr float kHintPulseLarge = 0.5f;
constexpr float kHintPulseSmall = 0.4f;

// Turns the clockwise rotation into a counter-clockwise angle from +x. Rotation 0 with distance 10
// gives theta 180 degrees and a step of about (-10, 0); rotation 90 gives about (0, 10).
engine::Vec2 headingStep(float rotation, float distance)
{
    const float theta = (180.0f - rotation) * kPi / 180.0f;
    return engine::Vec2(distance * std::cos(theta), distance * std::sin(theta));
}

} // namespace

Butterfly* Butterfly::create(const std::vector<P006Template*>& rows, int kind, int colour, bool isTarget, int Dir,
                             const std::vector<std::string>& slotFiles, float startTime)
{
    auto* butterfly = new Butterfly();
    return engine::autoreleaseIfInitialised(butterfly,
                                            butterfly->init(rows, kind, colour, isTarget, Dir, slotFiles, startTime));
}

Butterfly::~Butterfly()
{
    if (m_errorNode)
        m_errorNode->release();
}

bool Butterfly::init(const std::vector<P006Template*>& rows, int kind, int colour, bool isTarget, int Dir,
                     const std::vector<std::string>& slotFiles, float startTime)
{
    if (!engine::Node::init() || rows.empty())
        return false;
    m_rows = rows;
    m_loop = true;
    m_isTarget = isTarget;
    m_rowTime = 0.0f;
    m_dir = Dir != 0 ? -1 : 1;
    m_moveType = MoveTypeScript;
    m_index = 0;
    m_id = colour;
    m_type = kind;

    m_currentRow = m_rows[0];
    if (m_currentRow)
    {
        // Refills the first row's shared counters; the other rows' counters are handled when
        // updateConfig enters them.
        m_currentRow->curCount = m_currentRow->RepeatCount;
        m_currentRow->curIndex = m_currentRow->nIndex;
    }
    loadBufferfly(slotFiles, startTime);
    if (m_dir == 1)
    {
        // Half a turn alone would leave the picture upside down, so the vertical flip rights it: a
        // point (x, y) becomes (x, -y), then (-x, y), a plain mror image.
        setRotation(180.0f);
        setScaleY(-1.0f);
    }
    else
    {
        setRotation(0.0f);
        setScaleY(1.0f);
    }
    return true;
}

void Butterfly::setTouchEvent(const TouchAbleCallback& callback)
{
    VKSkeletonAnimation* skeleton = m_skeleton.get();
    if (!skeleton)
        return;
    skeleton->setMoveAble(true);
    skeleton->noClickMoveEffect();
    skeleton->setOnTouchAble(callback);
    skeleton->setOnWillMoveTo([](engine::Node*, VKTouchEvent*) { return false; });
}

void Butterfly::setErrorNode(engine::Node* node)
{
    engine::assignRetained(m_errorNode, node);
}

float Butterfly::getCurrent(int) const
{
    VKSkeletonAnimation* skeleton = m_skeleton.get();
    if (!skeleton)
        return 0.0f;
    engine::TrackEntry* entry = skeleton->getCurrent(0);
    return entry ? entry->getTime() : 0.0f;
}

void Butterfly::playHintAni()
{
    VKSkeletonAnimation* skeleton = m_skeleton.get();
    if (!m_hintCircle.get())
    {
        if (!skeleton)
            return;
        VKSprite* circle = VKSprite::create(kHintCircleFile);
        if (!circle)
        {
            engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", "Butterfly::playHintAni",
                               kHintCircleFile);
            return;
        }
        addChild(circle, kHintCircleZOrder);
        skeleton->bindNodeToBone(circle, kHintBone, engine::Vec2(), false, 0.0f, false, 1.0f);
        m_hintCircle = circle;
    }
    VKSprite* circle = m_hintCircle.get();
    circle->stopAllActions();
    engine::WeakPtr<VKSprite> weakCircle(circle);
    // Opacity drops to 0 while the circle is hidden, so Show does not flash it before the fade.
    // The endless pulse starts from a callback because it never finishes as a sequence step.
    circle->runAction(engine::Sequence::create(
        engine::Hide::create(), engine::FadeTo::create(0.0f, 0), engine::Show::create(),
        engine::FadeIn::create(kHintFadeInSeconds), engine::CallFunc::create([weakCircle]() {
            VKSprite* pulsing = weakCircle.get();
            if (!pulsing)
                return;
            pulsing->stopAllActions();
            pulsing->runAction(engine::RepeatForever::create(
                engine::Sequence::create(engine::ScaleTo::create(kHintPulseSeconds, kHintPulseLarge),
                                         engine::ScaleTo::create(kHintPulseSeconds, kHintPulseSmall))));
        })));
    VelliUtils::playParticleInNode(this, kHintParticleFile, engine::Vec2());
}

void Butterfly::stopHintAni()
{
    if (VKSprite* circle = m_hintCircle.get())
    {
        circle->stopAllActions();
        circle->setVisible(false);
    }
}

std::string Butterfly::getSlotName(const std::string& file)
{
    std::string name = file;
    const std::string suffix = ".png";
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    const size_t cut = name.rfind('_');
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

void Butterfly::loadBufferfly(const std::vector<std::string>& files, float time)
{
    VKSkeletonAnimation* skeleton = VKSkeletonAnimation::createWithFile(kSkeletonFile, kSkeletonScale);
    if (!skeleton)
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", "Butterfly::loadBufferfly", kSkeletonFile);
        return;
    }
    addChild(skeleton);
    m_skeleton = skeleton;
    // Different start times keep several butterflies from beating their wings in unison.
    skeleton->seekAnimation(skeleton->playAnimation(kFlyAnimation, true, 0), time);
    for (const std::string& file : files)
    {
        const std::string slotName = getSlotName(file);
        engine::Slot* slot = skeleton->findSlot(slotName);
        if (!slot || slot->getData().attachmentName.empty()
            || !skeleton->getAttachment(slotName, slot->getData().attachmentName))
            continue;
        skeleton->setSlotTexture(slotName, std::string(kPartsFolder) + file, "RGBA8888", false);
    }
}

void Butterfly::onEnterTransitionDidFinish()
{
    engine::Node::onEnterTransitionDidFinish();
    scheduleUpdate();
}

void Butterfly::update(float dt)
{
    bindError();
    // This branch ignores m_loop and the rows, and ends in removal without calling actionDone.
    if (m_moveType == MoveTypeFlyAway)
    {
        setPosition(getPosition() + headingStep(getRotation(), kFlyAwayStep));
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        // For a window 1000 wide the kept x range is -300 to 1300; the doubled margin makes up for
        // the shifted origin.
        const engine::Rect kept(-kFlyAwayMargin, -kFlyAwayMargin, window.width + 2.0f * kFlyAwayMargin,
                                window.height + 2.0f * kFlyAwayMargin);
        if (!kept.containsPoint(getPosition()))
        {
            // Nothing else holds a scattered butterfly: keep it alive until this update returns.
            engine::RefGuard keep(this);
            removeFromParent();
        }
        return;
    }
    if (!m_loop)
        return;
    loop(m_currentRow, dt);
    if (m_index >= static_cast<int>(m_rows.size()))
        actionDone();
}

void Butterfly::loop(P006Template* row, float dt)
{
    if (!row)
    {
        m_index = static_cast<int>(m_rows.size());
        return;
    }
    const float t0 = m_rowTime;
    // Clips the last frame to the row's Duration: with Duration 0.5, t0 0.4 and dt 0.2 the step is
    // 0.1. The other 0.1 is dropped, not carried into the next row.
    const float step = t0 + dt > row->Duration ? row->Duration - t0 : dt;
    m_rowTime = t0 + step;
    execEx(row, step);
    // ActionType 0 gives an end of 0, so such a row ends after a single frame.
    const float end = row->ActionType != 0 ? row->Duration : 0.0f;
    if (t0 + dt < end)
        return;
    m_rowTime = 0.0f;
    // curCount holds the jumps left: 0 goes on to the next row, a positive count jumps to curIndex
    // and uses up one, and -1 jumps without limit. Row 0 with nIndex 0 and RepeatCount 2 is thus
    // flown three times before row 1.
    const int count = row->curCount;
    if (count == 0)
    {
        m_index += 1;
        if (m_index < static_cast<int>(m_rows.size()))
            updateConfig(row, m_index);
    }
    else if (count > 0)
    {
        updateConfig(row, row->curIndex);
        // Reduced after updateConfig, which tests this same counter to tell a jump from a plain
        // advance.
        row->curCount -= 1;
    }
    else if (count == -1)
    {
        updateConfig(row, row->curIndex);
        row->curCount = -1;
    }
}

void Butterfly::execEx(P006Template* row, float t)
{
    float angle = row->AngularVelocity;
    float distance = row->LinearVelocity;
    if (row->ActionType != 0)
    {
        angle *= t;
        distance *= t;
    }
    // Turns first, then moves along the new heading. For a timed row with AngularVelocity 90,
    // LinearVelocity 200 and t 0.1 that is 9 degrees and 20 points.
    setRotation(getRotation() + angle);
    setPosition(getPosition() + headingStep(getRotation(), distance));
}

void Butterfly::updateConfig(P006Template* from, int n)
{
    const int count = static_cast<int>(m_rows.size());
    if (n < 0 || n >= count || !m_rows[n])
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s %d", "Butterfly::updateConfig",
                           "jump outside the track", n);
        m_index = count;
        return;
    }
    P006Template* row = m_rows[n];
    m_currentRow = row;
    // Refills the counter when curIndex is still -1 or there is no positive count to use up.
    // Otherwise the remaining count stays; a row jumping to itself would refill each time and
    // never end.
    if (row->curIndex == -1 || row->RepeatCount < 1)
        row->curCount = row->RepeatCount;
    row->curIndex = row->nIndex;
    // After a jump, or on entering a row with a negative RepeatCount, m_index takes that row's
    // nIndex instead of n, and the next plain advance counts from there.
    if (from->curCount > 0 || row->RepeatCount < 0)
    {
        m_index = row->nIndex;
        if (m_index < 0 || m_index >= count)
        {
            engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s %d", "Butterfly::updateConfig",
                               "jump outside the track", m_index);
            m_index = count;
        }
    }
}

void Butterfly::actionDone()
{
    // Unscheduled before the callback, so a butterfly that the callback keeps is not reported
    // again next frame.
    unscheduleUpdate();
    // The callback usually removes the butterfly; keep it alive until this returns.
    engine::RefGuard keep(this);
    if (m_actionDone)
        m_actionDone(this);
}

void Butterfly::bindError()
{
    // The position is copied unconverted, so the mark has to share the butterfly's parent space to
    // sit on it.
    if (m_errorNode)
        m_errorNode->setPosition(getPosition());
}
