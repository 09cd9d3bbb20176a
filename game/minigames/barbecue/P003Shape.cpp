/*
 * Steps one food through its statuses from update, which runs every frame. While the food cooks,
 * runEventAI measures two timers against the drawn times and moves it to a seasoning request, a
 * turn request or done. A request starts a countdown whose end makes the food burnt. The methods
 * here do not lead from a request back to cooking; a caller does that with setStatus. Because
 * update repeats its calls, the methods it uses first check for a running action, an existing node
 * or a visible bubble. The glow and burnt pictures take their names from the grilled overlay, so
 * setBarbecueNode has to come first.
 */
#include "game/minigames/barbecue/P003Shape.h"

#include "framework/nodes/VKSprite.h"
#include "game/core/Common.h"
#include "game/core/P003EventTemplate.h"
#include "game/core/ParticleSystemQuadEx.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/clock/Random.h"
#include "platform/log/Log.h"
#include "platform/nodes/ProgressFromTo.h"
#include "platform/nodes/ProgressTimer.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{

const char* const kLogTag = "P003Shape";
const char* const kEndSmokeFile = "particles/p003endsmoke.plist";
const char* const kSmokeFile = "particles/p003smoke.plist";
const char* const kTimeIconFile = "game/p003_bbq/bar/timeicon.png";
const char* const kBarFrameFile = "game/p003_bbq/bar/bar1.png";
const char* const kBarFile = "game/p003_bbq/bar/bar2.png";
const char* const kBubbleFile = "game/p003_bbq/bubble.png";
const char* const kBubbleBarFile = "game/p003_bbq/bubble3.png";
const char* const kDoneSound = "P003:sfx_12";
const char* const kBubbleSound = "P004:sfx_09";
constexpr float kBubbleShowSeconds = 0.2f;
constexpr float kBubblePulseSeconds = 0.2f;
constexpr float kBubblePulseScale = 0.95f;
constexpr float kBubbleHideSeconds = 0.2f;
constexpr float kGlowInSeconds = 1.0f;
constexpr float kGlowOutSeconds = 0.6f;
constexpr int kGlowLowOpacity = 150;
constexpr float kBurntFadeSeconds = 0.8f;
constexpr float kBarFrameScaleX = 0.3f;
constexpr int kShownOpacity = 255;
constexpr int kDimmedOpacity = 170;

// Pads the type to three digits, so "Random" and type 2 give "Random:002". A key longer than 31
// characters would be cut by snprintf.
std::string rowKey(const char* prefix, int type)
{
    char key[32];
    std::snprintf(key, sizeof(key), "%s:%03d", prefix, type);
    return key;
}

// With a start of 5, an end of 9 and a draw of 0.25 the result is 5 + 0.25 x 4 = 6 seconds.
float drawInRange(const char* prefix, int type)
{
    const std::string key = rowKey(prefix, type);
    const P003EventTemplate* row = P003EventTemplate::Tem(key);
    if (!row)
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "loadBarbecueConfig: no row %s", key.c_str());
        return 0.0f;
    }
    return row->StratTime + engine::Random::random01() * (row->EndTime - row->StratTime);
}

// Replaces the first `from` by `to`; empty when the name does not hold it.
std::string replaced(const std::string& name, const std::string& from, const std::string& to)
{
    // For "foodA.png" with "A.png" to "B.png", the match is at 4, so "food" + "B.png" + "" gives
    // "foodB.png". Callers take an empty result to mean that there is no such picture.
    const size_t at = name.find(from);
    if (at == std::string::npos)
        return std::string();
    return name.substr(0, at) + to + name.substr(at + from.size());
}

// Stretch of the countdown frame along its own y axis, which the frame's quarter turn lays
// horizontally, so this sets the length of the bar on screen.
float barFrameScaleY(int type)
{
    switch (type)
    {
    case P003Shape::kTypeBig:
        return 0.4f;
    case P003Shape::kTypeMiddle:
        return 0.45f;
    default:
        return 0.19f;
    }
}

} // namespace

P003Shape* P003Shape::create(int type, int id, float cellSize)
{
    auto* shape = new P003Shape();
    if (!shape->init(type, id, cellSize))
    {
        // The node is reference counted and still holds the count from new, so a failed one is
        // released, not deleted.
        shape->release();
        return nullptr;
    }
    shape->autorelease();
    return shape;
}

P003Shape::~P003Shape()
{
    unscheduleUpdate();
}

bool P003Shape::init(int type, int id, float cellSize)
{
    if (!Node::init())
        return false;
    m_cellSize = cellSize;
    m_type = type;
    m_id = id;
    // The footprint and the drawn times both depend on the type, so the fields above must be set
    // first. A later setType changes neither of them; initShape and loadBarbecueConfig would have
    // to run again.
    initShape();
    loadBarbecueConfig();
    scheduleUpdate();
    return true;
}

void P003Shape::initShape()
{
    // Centres lie half a cell from the origin, which keeps neighbours one full cell apart: with a
    // cell size of 80, h is 40 and the big food's centres are at (-40, -40), (-40, 40), (40, -40)
    // and (40, 40).
    const float h = m_cellSize / 2.0f;
    switch (m_type)
    {
    case kTypeBig:
        m_cellCentres = {engine::Vec2(-h, -h), engine::Vec2(-h, h), engine::Vec2(h, -h), engine::Vec2(h, h)};
        break;
    case kTypeMiddle:
        m_cellCentres = {engine::Vec2(-h, 0.0f), engine::Vec2(h, 0.0f)};
        break;
    default:
        m_cellCentres = {engine::Vec2(0.0f, 0.0f)};
        break;
    }
    // One slot for each centre. (-1, -1) is outside any grid, so it stands for "no hint cell yet".
    m_hintCells.assign(m_cellCentres.size(), P003Grid::P003Vec2{-1, -1});
}

// The result depends on this node's own position, which update copies from the followed sprite. A
// sprite moved since the last update is therefore not yet taken into account.
std::vector<engine::Vec2> P003Shape::transformShapeToWorld() const
{
    std::vector<engine::Vec2> worlds;
    worlds.reserve(m_cellCentres.size());
    for (const engine::Vec2& centre : m_cellCentres)
        worlds.push_back(convertToWorldSpace(centre));
    return worlds;
}

P003Shape* P003Shape::clone() const
{
    P003Shape* copy = create(m_type, m_id, m_cellSize);
    if (!copy)
        return nullptr;
    copy->setPosition(getPosition());
    copy->setStatus(m_status);
    // Only the cell lists are copied: the grid is not told about the clone. Its side, running
    // timers, seasoning id, followed sprite and pictures stay as create left them, so it starts on
    // side 1 with both timers at 0.
    copy->m_hintCells = m_hintCells;
    copy->m_coveredCells = m_coveredCells;
    return copy;
}

P003Shape* P003Shape::cloneToNode(engine::Node* node, int z) const
{
    if (!node)
        return nullptr;
    P003Shape* copy = clone();
    if (!copy)
        return nullptr;
    // The copied position is not converted, so it is now read in the space of the new parent.
    node->addChild(copy, z == kKeepZOrder ? copy->getLocalZOrder() : z);
    return copy;
}

void P003Shape::setNodeOpacity(engine::Node*, int) {}

void P003Shape::setFollowNode(engine::Node* node)
{
    m_followNode = node;
}

void P003Shape::loadBarbecueConfig()
{
    // A time left at 0 by a missing row is due at the very first cooking step, since the timers
    // are tested with >=.
    m_cookTime = drawInRange("Inevitable", m_type);
    m_seasonTime = drawInRange("Random", m_type);
    const P003EventTemplate* row = P003EventTemplate::Tem("ParamConfig:EventTime");
    if (!row)
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "loadBarbecueConfig: no row ParamConfig:EventTime");
    m_eventTime = row ? row->floatValue : 0.0f;
}

void P003Shape::setTimes(float cookTime, float seasonTime, float eventTime)
{
    m_cookTime = cookTime;
    m_seasonTime = seasonTime;
    m_eventTime = eventTime;
}

void P003Shape::update(float dt)
{
    engine::Node* follow = m_followNode.get();
    if (follow && getParent())
    {
        engine::Node* followParent = follow->getParent();
        const engine::Vec2 world =
            followParent ? followParent->convertToWorldSpace(follow->getPosition()) : follow->getPosition();
        // The sprite may have another parent, so its position goes through world space into the
        // space of this node's parent.
        setPosition(getParent()->convertToNodeSpace(world));
        // One above the sprite, so that the overlays are drawn over it.
        setLocalZOrder(follow->getLocalZOrder() + 1);
        for (VKSprite* overlay : {m_grilledOverlay, m_doneGlow})
        {
            if (!overlay)
                continue;
            // Scale and rotation go to the overlays and not to this node, which keeps the cell
            // centres in line with the grid. The burnt overlay gets them through its parent, the
            // grilled overlay.
            overlay->setScaleX(follow->getScaleX());
            overlay->setScaleY(follow->getScaleY());
            overlay->setRotation(follow->getRotation());
        }
    }

    switch (m_status)
    {
    case kStatusCooking:
        // The fade comes first because it uses the cook time left before this step. runEventAI may
        // then end cooking and stop the fade in the same frame.
        playBarbecueAni();
        runEventAI(dt);
        break;
    case kStatusAskTurn:
    case kStatusAskSeasoning:
    {
        loadProgressTimer();
        // Held weakly, so the countdown neither keeps the food alive nor reaches it once it is
        // gone.
        engine::WeakPtr<P003Shape> self(this);
        // Runs on until stopProgressAni, whatever the status becomes: a caller that answers the
        // request must stop it, or its end still sets the burnt status. The burnt pictures follow
        // at the next update.
        playProgressAni([self]() {
            if (P003Shape* shape = self.get())
                shape->setStatus(kStatusBurnt);
        });
        showBubble();
        break;
    }
    case kStatusBurnt:
        if (!m_burntOverlay)
        {
            loadErrorNode();
            playErrorAni();
            stopProgressAni(false);
            // Hidden at once because showBubble leaves a visible bubble alone; otherwise the
            // request's icon would stay in place of the burnt one.
            hideBubble(false);
            showBubble();
        }
        break;
    default:
        break;
    }
}

// With a cook time of 10 and a season time of 4, seasoning is asked for at 4 s, and cooking later
// resumes with 6 s left before the turn. Side 2 then repeats this from zero and ends in done. If
// the season time is longer than the cook time, the season timer is reset before it is due and no
// seasoning is asked for.
void P003Shape::runEventAI(float dt)
{
    m_cookTimer += dt;
    m_seasonTimer += dt;
    if (m_seasonTimer >= m_seasonTime)
    {
        // Parked so far below zero that it is not due again on this side; the reset at the end of
        // the side re-arms it. The cook timer keeps its value, so after a tie the first cooking
        // step that follows goes straight to the turn or to done.
        m_seasonTimer = kParkedSeasonTimer;
        m_seasoningProgress = 0.0f;
        m_status = kStatusAskSeasoning;
        m_seasoningId = engine::Random::randomInt(1, 3);
        stopBarbecueAni();
        return;
    }
    if (m_cookTimer < m_cookTime)
        return;
    m_cookTimer = 0.0f;
    m_seasonTimer = 0.0f;
    stopBarbecueAni();
    if (m_side == 1)
    {
        m_side = 2;
        m_status = kStatusAskTurn;
        return;
    }
    // Update has no branch for this status, so the glow, bubble and sound are started here, once.
    m_status = kStatusDone;
    playTorrefyAni();
    showBubble();
    Common::sound.play(kDoneSound);
}

void P003Shape::setBarbecueNode(VKSprite* sprite)
{
    // The first sprite that yields an overlay wins; later calls change nothing.
    if (!sprite || m_grilledOverlay)
        return;
    const std::string name = replaced(sprite->getSpriteFileName(), "A.png", "B.png");
    if (name.empty())
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "setBarbecueNode: no A.png in %s",
            sprite->getSpriteFileName().c_str());
        return;
    }
    m_grilledOverlay = VKSprite::create(name.c_str());
    if (!m_grilledOverlay)
        return;
    m_grilledOverlay->setVisible(false);
    m_grilledOverlay->setOpacity(0);
    addChild(m_grilledOverlay);
}

void P003Shape::playBarbecueAni()
{
    if (!m_grilledOverlay || m_grilledOverlay->getActionByTag(kTagBarbecueFade))
        return;
    // A seasoning request that won a tie leaves no cook time: the overlay is then full at once, since the turn
    // request of this same step stops any fade before it could run.
    const float seconds = m_cookTime - m_cookTimer;
    m_grilledOverlay->setVisible(true);
    if (seconds <= 0.0f)
    {
        m_grilledOverlay->setOpacity(255);
        return;
    }
    // Covers just the time left: with a cook time of 10 and the timer at 4 after a seasoning stop,
    // the fade takes 6 s from the opacity already reached.
    engine::Action* fade = engine::FadeTo::create(seconds, 255);
    fade->setTag(kTagBarbecueFade);
    m_grilledOverlay->runAction(fade);
    m_grilledOverlay->setVisible(true);
}

void P003Shape::stopBarbecueAni()
{
    if (m_grilledOverlay)
        m_grilledOverlay->stopActionByTag(kTagBarbecueFade);
}

void P003Shape::playTorrefyAni()
{
    if (!m_doneGlow && m_grilledOverlay)
    {
        const std::string name = replaced(m_grilledOverlay->getSpriteFileName(), "B.png", "D.png");
        m_doneGlow = name.empty() ? nullptr : VKSprite::create(name.c_str());
        if (m_doneGlow)
        {
            m_doneGlow->setVisible(false);
            m_doneGlow->setOpacity(0);
            addChild(m_doneGlow, kGlowZOrder);
        }
    }
    if (m_doneGlow)
    {
        m_doneGlow->stopAllActions();
        m_doneGlow->setVisible(true);
        m_doneGlow->setOpacity(0);
        // The first rise starts at 0; after that the glow swings between 150 and 255, 0.6 s down
        // and 1 s up.
        m_doneGlow->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::FadeTo::create(kGlowInSeconds, 255), engine::FadeTo::create(kGlowOutSeconds, kGlowLowOpacity))));
    }
    if (!m_endSmoke)
    {
        m_endSmoke = ParticleSystemQuadEx::create(kEndSmokeFile);
        if (m_endSmoke)
        {
            m_endSmoke->setVisible(false);
            // Created stopped and hidden, so the code below starts it in the same way on first use
            // and on later ones.
            m_endSmoke->stopSystem();
            m_endSmoke->setPosition(engine::Vec2::ZERO);
            addChild(m_endSmoke);
        }
    }
    if (m_endSmoke)
    {
        // Restarted only when inactive, so a call while it is running does not cut the smoke off.
        if (!m_endSmoke->isActive())
            m_endSmoke->resetSystem();
        m_endSmoke->setVisible(true);
    }
}

void P003Shape::stopTorrefyAni()
{
    if (!m_doneGlow)
        return;
    m_doneGlow->stopAllActions();
    m_doneGlow->setVisible(false);
    m_doneGlow->setOpacity(0);
    if (m_endSmoke)
        m_endSmoke->stopSystem();
}

void P003Shape::loadProgressTimer()
{
    // Tests the container, not the bar, so a frame or bar that could not be made is not tried
    // again.
    if (m_progressContainer)
        return;
    const engine::Size size = m_grilledOverlay ? m_grilledOverlay->getContentSize() : engine::Size();
    m_progressContainer = engine::Node::create();
    // Ten units in from the overlay's lower left corner, as the overlay is centred on this node: a
    // size of 100 x 80 gives (-40, -40). Without an overlay the size is empty and the result is
    // (10, 0).
    m_progressContainer->setPosition(engine::Vec2(10.0f - size.width / 2.0f, -size.height / 2.0f));
    m_progressContainer->setVisible(false);
    addChild(m_progressContainer);

    VKSprite* icon = VKSprite::create(kTimeIconFile);
    if (icon)
    {
        icon->setPosition(engine::Vec2::ZERO);
        m_progressContainer->addChild(icon, kUiZOrder);
    }
    VKSprite* frame = VKSprite::create(kBarFrameFile);
    if (!frame)
        return;
    frame->setAnchorPoint(engine::Vec2::ZERO);
    frame->setRotation(90.0f);
    frame->setPositionX((icon ? icon->getContentSize().width / 2.0f : 0.0f) - 10.0f);
    frame->setScaleX(kBarFrameScaleX);
    frame->setScaleY(barFrameScaleY(m_type));
    m_progressContainer->addChild(frame);
    m_progressBar = engine::ProgressTimer::create(VKSprite::create(kBarFile));
    if (!m_progressBar)
        return;
    m_progressBar->setType(engine::ProgressTimer::Type::Bar);
    // The bar shrinks along its own y axis only, towards y = 0. As a child of the turned frame it
    // therefore empties horizontally, towards the frame's anchor at the icon.
    m_progressBar->setMidpoint(engine::Vec2(0.0f, 0.0f));
    m_progressBar->setBarChangeRate(engine::Vec2(0.0f, 1.0f));
    m_progressBar->setPercentage(100.0f);
    const engine::Size frameSize = frame->getContentSize();
    m_progressBar->setPosition(engine::Vec2(frameSize.width / 2.0f, frameSize.height / 2.0f));
    frame->addChild(m_progressBar);
}

void P003Shape::playProgressAni(const std::function<void()>& callback)
{
    if (!m_progressBar || m_progressBar->getActionByTag(kTagProgress))
        return;
    m_progressBar->stopAllActions();
    engine::Action* countdown = engine::Sequence::create(engine::ProgressFromTo::create(m_eventTime, 100.0f, 0.0f),
        engine::CallFunc::create(callback ? callback : [] {}));
    // The tag covers the whole sequence, so stopping it also drops the callback. It also lets the
    // check above ignore the calls made in each frame of a request.
    countdown->setTag(kTagProgress);
    m_progressBar->runAction(countdown);
    m_progressContainer->setVisible(true);
    setNodeOpacity(m_progressContainer, kShownOpacity);
}

void P003Shape::stopProgressAni(bool show)
{
    if (!m_progressBar)
        return;
    m_progressBar->stopActionByTag(kTagProgress);
    m_progressBar->setPercentage(100.0f);
    m_progressContainer->setVisible(show);
    setNodeOpacity(m_progressContainer, kDimmedOpacity);
}

void P003Shape::loadErrorNode()
{
    if (m_burntOverlay || !m_grilledOverlay)
        return;
    const std::string name = replaced(m_grilledOverlay->getSpriteFileName(), "B.png", "C.png");
    m_burntOverlay = name.empty() ? nullptr : VKSprite::create(name.c_str());
    if (!m_burntOverlay)
        return;
    m_burntOverlay->setVisible(false);
    const engine::Size size = m_grilledOverlay->getContentSize();
    // A child's position counts from its parent's lower left corner, so half the size centres the
    // burnt picture on the grilled one.
    m_burntOverlay->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    m_grilledOverlay->addChild(m_burntOverlay);
}

void P003Shape::playErrorAni()
{
    if (!m_burntOverlay)
        return;
    m_burntOverlay->stopAllActions();
    // The fade-out of zero length makes the overlay transparent before it is shown, so it does not
    // flash at full opacity ahead of the fade-in.
    m_burntOverlay->runAction(engine::Sequence::create(engine::FadeOut::create(0.0f), engine::Show::create(),
        engine::FadeIn::create(kBurntFadeSeconds)));
}

VKSprite* P003Shape::getBubbleIcon() const
{
    return m_bubble ? dynamic_cast<VKSprite*>(m_bubble->getChildByName(kIconName)) : nullptr;
}

void P003Shape::showBubble()
{
    if (!m_bubble)
    {
        m_bubble = VKSprite::create(kBubbleFile);
        if (!m_bubble)
            return;
        // Puts the anchor on the bottom edge near the right corner: a bubble 100 wide reaches 90
        // to the left and 10 to the right of the food's origin, and it grows out of that point.
        m_bubble->setAnchorPoint(engine::Vec2(0.9f, 0.0f));
        m_bubble->setVisible(false);
        addChild(m_bubble, kUiZOrder);
        const engine::Size size = m_bubble->getContentSize();
        const engine::Vec2 centre(size.width / 2.0f, size.height / 2.0f);
        if (VKSprite* icon = VKSprite::create())
        {
            icon->setPosition(centre);
            m_bubble->addChild(icon, kUiZOrder, kIconName);
        }
        m_seasoningBar = engine::ProgressTimer::create(VKSprite::create(kBubbleBarFile));
        if (m_seasoningBar)
        {
            m_seasoningBar->setType(engine::ProgressTimer::Type::Bar);
            m_seasoningBar->setMidpoint(engine::Vec2(1.0f, 0.0f));
            m_seasoningBar->setBarChangeRate(engine::Vec2(0.0f, 1.0f));
            m_seasoningBar->setPosition(centre);
            m_bubble->addChild(m_seasoningBar, kSeasoningBarZOrder);
        }
    }
    // A bubble that is shrinking in an animated hide still counts as visible, so a call during
    // that time has no effect. The request statuses call again every frame and so show it once it
    // is hidden.
    if (m_bubble->isVisible())
        return;

    const char* picture = "game/p003_bbq/seasoning01.png";
    float scale = 1.0f;
    switch (m_status)
    {
    case kStatusAskTurn:
        picture = "game/p003_bbq/turn.png";
        scale = 0.7f;
        break;
    case kStatusAskSeasoning:
        scale = 0.5f;
        if (m_seasoningId == 2)
            picture = "game/p003_bbq/seasoning02.png";
        else if (m_seasoningId == 3)
            picture = "game/p003_bbq/brush.png";
        break;
    case kStatusDone:
        picture = "game/p003_bbq/correct.png";
        break;
    case kStatusBurnt:
        picture = "game/p003_bbq/trashicon.png";
        break;
    default:
        break;
    }
    if (VKSprite* icon = getBubbleIcon())
    {
        icon->loadSpriteTexture(picture, false, true);
        icon->setScale(scale);
    }
    m_bubble->stopAllActions();
    m_bubble->setScale(0.0f);
    m_bubble->setVisible(true);
    engine::WeakPtr<VKSprite> bubble(m_bubble);
    // An endless repeat has no duration and cannot be a step of a sequence, so the callback starts
    // the pulse as a separate action once the bubble has grown.
    m_bubble->runAction(engine::Sequence::create(
        engine::EaseQuintInOut::create(engine::ScaleTo::create(kBubbleShowSeconds, 1.0f)),
        engine::CallFunc::create([bubble]() {
            if (VKSprite* shown = bubble.get())
                shown->runAction(engine::RepeatForever::create(engine::Sequence::create(
                    engine::ScaleTo::create(kBubblePulseSeconds, kBubblePulseScale),
                    engine::ScaleTo::create(kBubblePulseSeconds, 1.0f))));
        })));
    if (m_seasoningBar)
        m_seasoningBar->setPercentage(0.0f);
    // The done status has its own sound, played by runEventAI.
    if (m_status != kStatusDone)
        Common::sound.play(kBubbleSound);
}

void P003Shape::hideBubble(bool animated)
{
    if (!m_bubble)
        return;
    // Also ends the endless pulse, which would otherwise work against the shrinking scale.
    m_bubble->stopAllActions();
    if (!animated)
    {
        m_bubble->setVisible(false);
        return;
    }
    // The final Hide is what allows showBubble to act again; the scale left at 0 does no harm, as
    // showBubble starts from 0 too.
    m_bubble->runAction(engine::Sequence::create(
        engine::EaseCubicIn::create(engine::ScaleTo::create(kBubbleHideSeconds, 0.0f)), engine::Hide::create()));
}

void P003Shape::playSmoke()
{
    if (!m_isSmokeRunning)
    {
        m_smoke = ParticleSystemQuadEx::create(kSmokeFile);
        if (m_smoke)
        {
            m_smoke->setVisible(false);
            m_smoke->stopSystem();
            m_smoke->setPosition(engine::Vec2::ZERO);
            addChild(m_smoke);
        }
        // Set even when no system could be made, so further calls do not load the file again until
        // stopSmoke clears the flag.
        m_isSmokeRunning = true;
    }
    if (!m_smoke)
        return;
    if (!m_smoke->isActive())
        m_smoke->resetSystem();
    m_smoke->setVisible(true);
}

void P003Shape::stopSmoke()
{
    if (m_smoke)
        m_smoke->stopSystem();
    m_isSmokeRunning = false;
}

// The total divides, so it must be above 0. With a total of 2, progress 0.5 and dt 0.5 the bar
// shows 50. Nothing is added before the first bubble has made the bar; each new seasoning request
// restarts the progress at 0.
void P003Shape::loadSeasoingProgress(float total, float dt)
{
    if (!m_seasoningBar)
        return;
    m_seasoningProgress += dt;
    m_seasoningBar->setPercentage(std::min(100.0f, m_seasoningProgress / total * 100.0f));
}

bool P003Shape::isSeasoningAniDone() const
{
    // Reads the bar back instead of the progress: the cap above lets it reach exactly 100. It is
    // false without a bar, and again once showBubble has reset the bar to 0.
    return m_seasoningBar && m_seasoningBar->getPercentage() >= 100.0f;
}
