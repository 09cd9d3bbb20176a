/*
 * Plays scale and move actions on the button node around the touch and click handling inherited
 * from VKSpriteImageView, and builds its title label on demand. Each kind of animation has its own
 * tag, and that tag is how one animation finds and stops another. Entering the stage saves the
 * scale and starts the idle loop; a press, click or jump stops that loop, and the click bounce and
 * the release end with a callback that starts it again. With the squeeze type, m_squeezed carries
 * the pressed state from touch start through moves to touch end, so that a change of state starts
 * one animation.
 */
#include "framework/nodes/VKButton.h"

#include "framework/nodes/VKTouchEvent.h"
#include "framework/services/VKUtils.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/Repeat.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/nodes/Label.h"

#include <vector>

VKButton::ClickAniType VKButton::s_defaultClickAniType = VKButton::kClickAniNone;
VKButton::NormalAniType VKButton::s_defaultNormalAniType = VKButton::kNormalAniNone;
std::string VKButton::s_defaultClickSoundName;

namespace
{

constexpr float kStepSeconds = 0.1f;
constexpr float kIdleBounceDelaySeconds = 5.0f;
constexpr float kBreathSeconds = 1.0f;
constexpr float kJumpHeight = 5.0f;
constexpr float kJumpStepSeconds = 0.3f;
constexpr unsigned kJumpHops = 3;
constexpr float kJumpRestSeconds = 3.0f;

engine::FiniteTimeAction* scaleTo(float seconds, float scale)
{
    return engine::ScaleTo::create(seconds, scale);
}

// 1.2, 1, 1.15, 1, 1.1, 1 times the rest scale, 0.1 s each.
std::vector<engine::FiniteTimeAction*> bounceSteps(float rest)
{
    // Going back to rest between the shrinking peaks makes separate bounces, and the last step
    // leaves the scale exactly at rest. The six steps take 0.6 s.
    return {scaleTo(kStepSeconds, 1.2f * rest), scaleTo(kStepSeconds, rest), scaleTo(kStepSeconds, 1.15f * rest),
        scaleTo(kStepSeconds, rest), scaleTo(kStepSeconds, 1.1f * rest), scaleTo(kStepSeconds, rest)};
}

} // namespace

void VKButton::setDefaultClickSoundName(const char* name)
{
    // Building a std::string from a null pointer is undefined, hence the test.
    s_defaultClickSoundName = name ? name : "";
}

// The defaults are copied here, so changing them later leaves existing buttons as they are.
VKButton::VKButton()
    : m_clickAniType(s_defaultClickAniType), m_normalAniType(s_defaultNormalAniType),
      m_clickSoundName(s_defaultClickSoundName)
{
    keepContentSize(true);
}

VKButton* VKButton::create(const char* file)
{
    auto* button = new VKButton();
    // A null file short-circuits past initWithFile and counts as a failed initialisation.
    return engine::autoreleaseIfInitialised(button, file && button->initWithFile(file, true));
}

VKButton* VKButton::create()
{
    auto* button = new VKButton();
    return engine::autoreleaseIfInitialised(button, button->init());
}

void VKButton::setClickAniType(ClickAniType type)
{
    m_clickAniType = type;
    // A button that is not running yet is made draggable by onEnterTransitionDidFinish instead.
    if (type == kClickAniSqueeze && isRunning())
        setMoveAble(true);
}

void VKButton::setNormalAniType(NormalAniType type)
{
    m_normalAniType = type;
    if (isRunning())
        playNormalAni();
}

void VKButton::playNormalAni()
{
    // Stopping the old loop first keeps two idle loops from writing the scale together. For
    // kNormalAniNone this is all that happens.
    stopActionByTag(kNormalAniTag);
    // The steps are built from the saved scale, not the current one, so starting in the middle of
    // another animation does not shift the size the button settles at.
    const float rest = getSavedScale();
    engine::ActionInterval* once = nullptr;
    switch (m_normalAniType)
    {
    case kNormalAniBounce:
    {
        std::vector<engine::FiniteTimeAction*> steps = bounceSteps(rest);
        // The delay comes first, so the button stays still for 5 s after a click too; one round
        // lasts 5 + 0.6 = 5.6 s.
        steps.insert(steps.begin(), engine::DelayTime::create(kIdleBounceDelaySeconds));
        once = engine::Sequence::create(steps);
        break;
    }
    case kNormalAniBreath:
        once = engine::Sequence::create(scaleTo(kBreathSeconds, 0.8f * rest), scaleTo(kBreathSeconds, rest));
        break;
    case kNormalAniSqueeze:
        // The two values are x and y. With a rest scale of 1 the button swings between (0.95, 1)
        // and (1, 0.95), so one axis is at rest at each end of the swing.
        once = engine::Sequence::create(engine::ScaleTo::create(kBreathSeconds, 0.95f * rest, rest),
            engine::ScaleTo::create(kBreathSeconds, rest, 0.95f * rest));
        break;
    default:
        return;
    }
    engine::Action* idle = engine::RepeatForever::create(once);
    idle->setTag(kNormalAniTag);
    runAction(idle);
}

bool VKButton::playClickAniScale()
{
    // The tagged action serves as the "bouncing" flag, so no separate member has to be kept in
    // step with it. The false result is what makes doEventClick drop the click.
    if (getActionByTag(kClickBounceTag))
        return false;
    stopActionByTag(kNormalAniTag);
    stopActionByTag(kJumpAniTag);
    std::vector<engine::FiniteTimeAction*> steps = bounceSteps(getSavedScale());
    // The action runs on this node and goes with it, so it may call back into it.
    steps.push_back(engine::CallFunc::create([this]() { playNormalAni(); }));
    engine::Action* bounce = engine::Sequence::create(steps);
    bounce->setTag(kClickBounceTag);
    runAction(bounce);
    return true;
}

void VKButton::playJumpAni()
{
    stopActionByTag(kNormalAniTag);
    const engine::Vec2 up(0.0f, kJumpHeight);
    const engine::Vec2 down(0.0f, -kJumpHeight);
    // The offsets run +5, 0, -5, 0, so a full hop adds up to zero and repeating it does not make
    // the button drift. A hop takes 1.2 s, and a round 3 * 1.2 + 3 = 6.6 s.
    engine::FiniteTimeAction* hop = engine::Sequence::create(engine::MoveBy::create(kJumpStepSeconds, up),
        engine::MoveBy::create(kJumpStepSeconds, down), engine::MoveBy::create(kJumpStepSeconds, down),
        engine::MoveBy::create(kJumpStepSeconds, up));
    engine::Action* jump = engine::RepeatForever::create(engine::Sequence::create(
        engine::Repeat::create(hop, kJumpHops), engine::DelayTime::create(kJumpRestSeconds)));
    jump->setTag(kJumpAniTag);
    runAction(jump);
}

void VKButton::runSqueeze()
{
    const float rest = getSavedScale();
    // Wider and flatter, with no step back: the button holds this shape until a release or spring
    // back scales it again.
    engine::Action* squeeze = engine::ScaleTo::create(kStepSeconds, 1.1f * rest, 0.8f * rest);
    squeeze->setTag(kSqueezeTag);
    runAction(squeeze);
}

void VKButton::runRelease()
{
    stopActionByTag(kSpringBackTag);
    const float rest = getSavedScale();
    // The peaks shrink from 1.2 to 1.1 to 1.05 over 0.54 s, and the idle loop starts only once the
    // scale is back at rest.
    engine::Action* release = engine::Sequence::create(scaleTo(0.07f, 1.2f * rest), scaleTo(0.1f, rest),
        scaleTo(0.08f, 1.1f * rest), scaleTo(0.1f, rest), scaleTo(0.09f, 1.05f * rest), scaleTo(0.1f, rest),
        engine::CallFunc::create([this]() { playNormalAni(); }));
    release->setTag(kSpringBackTag);
    runAction(release);
}

void VKButton::doEventClick(engine::Node* node, VKTouchEvent* event)
{
    // The bounce is started inside the condition, and only for the scale type. A dropped click
    // returns before both the sound and the base class's click handling.
    if (m_clickAniType == kClickAniScale && !playClickAniScale())
        return;
    if (!m_clickSoundName.empty())
        VKUtils::playEffect(m_clickSoundName, false, 1.0f);
    VKSpriteImageView::doEventClick(node, event);
}

bool VKButton::doEventTouchAble(engine::Node* node, VKTouchEvent* event)
{
    if (m_clickAniType != kClickAniSqueeze)
        return VKSpriteImageView::doEventTouchAble(node, event);
    stopActionByTag(kNormalAniTag);
    stopActionByTag(kSpringBackTag);
    // Set before the base class handles the touch, so that code running inside that call already
    // finds the button pressed.
    m_squeezed = true;
    runSqueeze();
    const bool accepted = VKSpriteImageView::doEventTouchAble(node, event);
    // A refused touch (or one ended from code) brings no end event that would let the button go.
    if (!accepted || m_touchEndedByCode)
    {
        m_squeezed = false;
        // The squeeze began just above and may still be running; left alone, it would write the
        // scale at the same time as the release.
        stopActionByTag(kSqueezeTag);
        runRelease();
    }
    return accepted;
}

bool VKButton::doEventWillMoveTo(engine::Node* node, VKTouchEvent* event)
{
    if (m_clickAniType != kClickAniSqueeze)
        return VKSpriteImageView::doEventWillMoveTo(node, event);
    // A missing event or touch counts as outside, which lets a squeezed button spring back.
    const bool inside = event && event->touch && containsTouchLocation(event->touch);
    // Comparing with m_squeezed reacts to crossings only; further moves on the same side start
    // nothing, so the running animation is not restarted on every move.
    if (inside && !m_squeezed)
    {
        m_squeezed = true;
        stopActionByTag(kSpringBackTag);
        runSqueeze();
    }
    else if (!inside && m_squeezed)
    {
        m_squeezed = false;
        stopActionByTag(kSpringBackTag);
        const float rest = getSavedScale();
        engine::Action* spring = engine::Sequence::create(scaleTo(kStepSeconds, 1.2f * rest),
            scaleTo(kStepSeconds, rest), scaleTo(kStepSeconds, 1.12f * rest), scaleTo(kStepSeconds, rest),
            scaleTo(kStepSeconds, 1.05f * rest), scaleTo(kStepSeconds, rest));
        spring->setTag(kSpringBackTag);
        runAction(spring);
    }
    // The base class still handles the move, but its answer is discarded in favour of false.
    VKSpriteImageView::doEventWillMoveTo(node, event);
    return false;
}

void VKButton::doEventTouchEnded(engine::Node* node, VKTouchEvent* event)
{
    // If the finger had already left the button, the move handler cleared m_squeezed and sprang it
    // back, so no second animation starts here.
    if (m_clickAniType == kClickAniSqueeze && m_squeezed)
    {
        m_squeezed = false;
        runRelease();
    }
    VKSpriteImageView::doEventTouchEnded(node, event);
}

void VKButton::onEnterTransitionDidFinish()
{
    VKSpriteImageView::onEnterTransitionDidFinish();
    // Must come before playNormalAni, which builds its steps from the saved scale.
    saveCurrentScale();
    playNormalAni();
    if (m_clickAniType == kClickAniSqueeze)
        setMoveAble(true);
}

void VKButton::addTitle(engine::Label* title)
{
    m_titleControl = title;
    title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Worked out once: on a 200 x 80 button the title sits at (100, 40), and a later size change
    // does not move it from here.
    title->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
    getProtectedNode()->addChild(title, 1);
}

engine::Label* VKButton::titleControl()
{
    if (!m_titleControl)
    {
        engine::Label* title = engine::Label::create();
        // Hidden until setTitle gives it text, so font, size and colour can be set beforehand.
        title->setVisible(false);
        addTitle(title);
    }
    return m_titleControl;
}

void VKButton::setTitle(const char* text)
{
    const std::string value = text ? text : "";
    engine::Label* title = titleControl();
    title->setString(value);
    title->setVisible(!value.empty());
}

void VKButton::setTitle(const char* text, const char* fontFile, float fontSize, const engine::Color3B& color)
{
    // An existing title is left wholly unchanged, its text included; use the one-argument setTitle
    // to change the text.
    if (m_titleControl)
        return;
    engine::Label* title = engine::Label::createWithTTF(text ? text : "", fontFile ? fontFile : "", fontSize);
    title->setTextColor(engine::Color4B(color, 255));
    addTitle(title);
}

void VKButton::setTitleSystemFont(const char* text, const char* fontName, float fontSize,
    const engine::Color3B& color)
{
    if (m_titleControl)
        return;
    engine::Label* title = engine::Label::createWithSystemFont(text ? text : "", fontName ? fontName : "", fontSize);
    title->setTextColor(engine::Color4B(color, 255));
    addTitle(title);
}

void VKButton::setTitleFont(const char* fontFile)
{
    engine::Label* title = titleControl();
    // The configuration is read, changed in one field and written back, which keeps the title's
    // size and other font settings.
    engine::TTFConfig config = title->getTTFConfig();
    config.fontFilePath = fontFile ? fontFile : "";
    title->setTTFConfig(config);
}

void VKButton::setTitleColor(const engine::Color3B& color)
{
    titleControl()->setTextColor(engine::Color4B(color, 255));
}

void VKButton::setTitleFontSize(float fontSize)
{
    engine::Label* title = titleControl();
    engine::TTFConfig config = title->getTTFConfig();
    // An empty font path marks a title that does not use a TrueType font. Otherwise the size goes
    // through the configuration as an int, so 28.9 becomes 28.
    if (config.fontFilePath.empty())
    {
        title->setSystemFontSize(fontSize);
        return;
    }
    config.fontSize = static_cast<int>(fontSize);
    title->setTTFConfig(config);
}
