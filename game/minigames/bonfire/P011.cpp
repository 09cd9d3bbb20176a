/*
 * Runs the bonfire scene from lighting the fire to the music and the final stars. The step kept in
 * the game data drives it: gameStep() brings in stones, sticks and matches in turn, then the music
 * step plays an intro voice, slides in the mode buttons and shows a panel the first time each mode
 * is used. Closing the automatic mode's panel starts the countdown, whose finish hook starts the
 * song. Delays and last-frame callbacks link these stages, and flags for an open panel, for music
 * touches and for finishing keep input out between them. The next button stops pending delays,
 * plays the closing moves and leads to the snapshot and the result.
 */
#include "game/minigames/bonfire/P011.h"

#include "framework/layout/VKActionTimeline.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/ModelName.h"
#include "game/core/PLoader.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/VelliUtils.h"
#include "game/minigames/bonfire/SoundMusicFile.h"
#include "game/minigames/bonfire/ZRP011GameEffect.h"
#include "game/minigames/bonfire/ZRP011ResCf.h"
#include "game/minigames/bonfire/ZRTimer.h"
#include "game/minigames/bonfire/ZrNpcDance.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/Sequence.h"
#include "platform/audio/AudioEngine.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/store/KeyValueStore.h"

#include <cstdio>

namespace
{

const char* const kFriendNames[] = {"boy", "dragon", "alien", "primitive", "vampire", "wolf", "zombie"};
const char* const kIntroVoice = "P011:vo_2";
const char* const kFreeFlag = "p011_free";
constexpr float kStepStartDelay = 1.0f;
// Seconds before the end of the stones' entrance at which its sound starts.
constexpr float kFirstSfxLead = 0.2f;
constexpr float kManualPanelWait = 0.5f;
constexpr float kPanelCloseExtra = 1.0f;
constexpr int kHelpDebounceMs = 1000;
constexpr int kNextDebounceMs = 500;
// Tag of an ok button that has been pressed; 0 means it can still be pressed.
constexpr int kPanelOkUsedTag = 1;

engine::Node* createP011(void* data)
{
    return P011::createSceneNode(data);
}

// Constructed during static initialisation, which hands the game number, the scene creator and the
// preloader to PLoader without a call from elsewhere.
const PLoader g_p011Loader(GameNumberBonfire, createP011, P011::asyncLoadSceneResource);

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, text.c_str());
}

VKBase* asBase(engine::Node* node)
{
    return VKBase::convertToVKBase(node);
}

// A node that does not convert to a VKBase is left as it is, because enabling belongs to VKBase
// and not to the plain engine node.
void enableNode(engine::Node* node, bool enabled, bool recursive = false)
{
    if (VKBase* base = asBase(node))
        base->setEnabled(enabled, recursive);
}

void setTexture(VKButton* button, const char* file);

} // namespace

P011::P011()
{
    // Gives the scene game data from the start; initSceneJson() replaces it with a fresh object
    // once the layout is loaded.
    m_gameData = std::make_unique<ZRP011GameData>();
    Common::sound.preload("P011");
}

P011::~P011()
{
    // The scene holds one reference on each note sprite and gives it back here, after detaching
    // the object stored on the sprite.
    for (VKSprite* note : m_noteSprites)
    {
        note->setUserRef(nullptr);
        note->release();
    }
    // Balances the retain() in initTimer(). The timer is null when the scene goes away before
    // initDance() has run with a layout.
    if (m_stopDoTimer)
    {
        m_stopDoTimer->delay();
        m_stopDoTimer->release();
    }
    if (m_longPressTimer)
    {
        m_longPressTimer->delay();
        m_longPressTimer->release();
    }
}

engine::Node* P011::createSceneNode(void* data)
{
    auto* scene = new P011();
    // The user data is set first so that init() can already read it.
    scene->setUserData(data);
    return engine::autoreleaseIfInitialised(scene, scene->init());
}

void P011::asyncLoadSceneResource()
{
    VKLayerJsonPreload* preload = VKLayerJsonPreload::getInstance();
    preload->asyncPreload(ZRP011ResCf::P011_TENT_JSON_PATH, nullptr);
    char json[128];
    char atlas[128];
    // Each name appears twice in the path, as folder and as file prefix: "boy" gives
    // "game/skeleton/npc/boy/boyside.json" and the atlas beside it.
    for (const char* name : kFriendNames)
    {
        std::snprintf(json, sizeof(json), "game/skeleton/npc/%s/%sside.json", name, name);
        std::snprintf(atlas, sizeof(atlas), "game/skeleton/npc/%s/%sside.atlas", name, name);
        preload->asyncPreloadSpine(json, atlas, nullptr);
    }
    for (int n = 1; n <= 3; ++n)
    {
        const std::string base = std::string(ZRP011ResCf::SkeletonPath_BonFire) + std::to_string(n);
        preload->asyncPreloadSpine(base + ".json", base + ".atlas", nullptr);
    }
    preload->asyncPreloadSpine("game/skeleton/velli/velli.json", "game/skeleton/velli/velli.atlas", nullptr);
}

// Length of a song in seconds; a number outside 1 to 3 gives 0.
float P011::getBgmDuration(int song)
{
    switch (song)
    {
    case 1: return 31.947f;
    case 2: return 32.0f;
    case 3: return 36.0f;
    default: return 0.0f;
    }
}

// Both limits belong to the middle grade: 19 clicks give 1 star, 20 and 50 give 2, and 51 gives 3.
int P011::starsForClicks(int clicks)
{
    if (clicks > 50)
        return 3;
    if (clicks < 20)
        return 1;
    return 2;
}

bool P011::init()
{
    if (!PBase::init())
        return false;
    // Comes before the node lookups below, which search the layout this call loads.
    initSceneJson(ZRP011ResCf::P011_TENT_JSON_PATH);
    initNextButton();
    initMusicFile();
    // initGameStatus: the grade places and the stone hint wait hidden.
    if (engine::Node* good = layoutNode(ZRP011ResCf::Node_hitGood))
        good->setVisible(false);
    if (engine::Node* perfect = layoutNode(ZRP011ResCf::Node_hitPerfect))
        perfect->setVisible(false);
    if (engine::Node* hint = layoutNode(ZRP011ResCf::Node_stoneHint))
        hint->setOpacity(0);
    return true;
}

void P011::initSceneJson(const char* file)
{
    PBase::initSceneJson(file);
    m_gameData = std::make_unique<ZRP011GameData>();
    m_judgePoint = engine::Vec2(1040.0f, 140.0f);
}

void P011::startGame()
{
    countDown();
}

// Logs a missing node and returns null, so a layout lacking a part shows up in the log while
// callers carry on without it.
engine::Node* P011::layoutNode(const std::string& name) const
{
    VKLayerJson* layout = getSceneLayout();
    engine::Node* node = layout ? layout->getSubNode(name) : nullptr;
    if (!node)
        logLine("P011::layoutNode", "missing node " + name);
    return node;
}

// Null when the node is missing and also when it exists but has another type; only the first case
// is logged.
VKSprite* P011::layoutSprite(const std::string& name) const
{
    return dynamic_cast<VKSprite*>(layoutNode(name));
}

VKButton* P011::layoutButton(const std::string& name) const
{
    return dynamic_cast<VKButton*>(layoutNode(name));
}

// Returns the animation's length in seconds, which callers use to time the next step. When nothing
// can be played it returns 0 and still schedules afterLastFrame, so a flow that waits for the last
// frame does not stall on a missing animation.
float P011::playLayoutAnimation(const char* name, bool framesOnly, const std::function<void()>& afterLastFrame)
{
    VKLayerJson* layout = getSceneLayout();
    VKActionTimeline* played = nullptr;
    const auto setCallback = [afterLastFrame](VKActionTimeline* timeline) {
        if (afterLastFrame && timeline)
            timeline->setLastFrameCallFunc(afterLastFrame);
    };
    if (layout)
    {
        played = framesOnly ? layout->playAnimationFramesOnly(name, false, false, nullptr, setCallback)
                            : layout->playAnimation(name, false, false, nullptr, setCallback);
    }
    if (!played)
    {
        logLine("P011::playLayoutAnimation", std::string("animation not played: ") + name);
        if (afterLastFrame)
            later(0.0f, afterLastFrame);
        return 0.0f;
    }
    return layout->getAnimationDuration(name);
}

// The delay runs as an action on the scene itself, so stopAllActions() in onNextButtonClick() also
// drops steps still waiting. A negative tag leaves the action untagged.
void P011::later(float seconds, const std::function<void()>& step, int tag)
{
    engine::Action* action = runActionDelay(seconds, step);
    if (action && tag >= 0)
        action->setTag(tag);
}

// Position of a node in the layout's own coordinates. A node's position is relative to its parent,
// so the parent, not the node, converts it to world space first. A missing node, layout or parent
// gives the zero point.
engine::Vec2 P011::rootPoint(engine::Node* node) const
{
    VKLayerJson* layout = getSceneLayout();
    if (!node || !layout || !node->getParent())
        return engine::Vec2::ZERO;
    return layout->convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition()));
}

void P011::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    // The dancers are created before the first step because the music step and the closing cheer
    // use them.
    initDance();
    later(kStepStartDelay, [this]() {
        Common::sound.play("P011:sfx_11");
        Common::sound.play("P011:vo_1");
        m_gameData->setGameStep(ZRP011EnumClass::GameStepStone);
        gameStep();
    });
}

void P011::onExit()
{
    PBase::onExit();
    Common::sound.stop("P011:sfx_11");
    Common::sound.stop("P011:sfx_03");
}

void P011::gameStep()
{
    VKLayerJson* layout = getSceneLayout();
    const ZRP011EnumClass::GameStepType step = m_gameData->getGameStep();
    // The range test and the two choices below depend on stone, stick and match following each
    // other in the enum without another step between them.
    if (step >= ZRP011EnumClass::GameStepStone && step <= ZRP011EnumClass::GameStepMatch)
    {
        const char* animation = step == ZRP011EnumClass::GameStepStone   ? ZRP011ResCf::JsonAmn_StoneIn
                                : step == ZRP011EnumClass::GameStepStick ? ZRP011ResCf::JsonAmn_StickIn
                                                                         : ZRP011ResCf::JsonAmn_MatchIn;
        const char* group = step == ZRP011EnumClass::GameStepStone   ? ZRP011ResCf::Node_stone
                            : step == ZRP011EnumClass::GameStepStick ? ZRP011ResCf::Node_stick
                                                                     : ZRP011ResCf::Node_match;
        Common::sound.play(step == ZRP011EnumClass::GameStepMatch ? "Common:moveinout" : "Common:10");
        const float d = playLayoutAnimation(animation, true, nullptr);
        VKBase* groupLayer = asBase(layoutNode(group));
        engine::WeakPtr<P011> self(this);
        // Touch setup waits until the items have finished coming in. The wait runs on the group
        // that moves, or on the scene when that group is missing, so the step opens either way.
        if (groupLayer)
        {
            groupLayer->runActionDelay(d, [self]() {
                if (P011* scene = self.get())
                    scene->stepTouchSetUp();
            });
            // An entrance of 1 second starts the sound at 0.8. A missing animation reports 0, and
            // the clamp then keeps the delay from going negative.
            if (step == ZRP011EnumClass::GameStepStone)
                groupLayer->runActionDelay(std::max(0.0f, d - kFirstSfxLead), []() { Common::sound.play("P011:sfx_01"); });
        }
        else
        {
            later(d, [this]() { stepTouchSetUp(); });
        }
        return;
    }
    if (step != ZRP011EnumClass::GameStepMusic || !layout)
        return;
    // Music touches stay off through the intro voice and the button entrance; afterModeIn() or the
    // closing of the panel turns them on.
    m_musicTouchEnabled = false;
    logicSoundBeizerPointArray();
    initMusicNode();
    Common::sound.stop("P011:vo_1");
    const int voice = Common::sound.play(kIntroVoice);
    layout->setEnabled(false, true);
    if (m_npcDance)
        m_npcDance->velliMoveInScene();
    // A voice that did not start will never report its end, so the scene moves on by itself
    // instead of waiting with the layout disabled.
    if (voice == -1)
    {
        logLine("P011::gameStep", std::string("no finish for ") + kIntroVoice);
        later(0.0f, [this]() { onIntroVoiceDone(); });
        return;
    }
    // The audio engine is not part of the node tree and may call back after the scene is gone; the
    // weak pointer turns such a call into nothing.
    engine::WeakPtr<P011> self(this);
    engine::AudioEngine::getInstance().setFinishCallback(voice, [self](int, const std::string&) {
        if (P011* scene = self.get())
            scene->onIntroVoiceDone();
    });
}

// Both entrances start together, but only the last frame of the mode buttons' animation leads on
// to afterModeIn().
void P011::onIntroVoiceDone()
{
    playLayoutAnimation(ZRP011ResCf::JsonAmn_musicbuttonIn, false, nullptr);
    playLayoutAnimation(ZRP011ResCf::JsonAmn_ModelIn1, false, [this]() { afterModeIn(true); });
}

// Opens the controls after a mode has come in, unless its panel appears first; in that case the ok
// button's handler enables them later.
void P011::afterModeIn(bool autoMode)
{
    if (tutorial())
        return;
    // Only the button of the other mode becomes live, since pressing the current mode would change
    // nothing.
    enableNode(autoMode ? static_cast<engine::Node*>(m_manualModeButton) : m_autoModeButton, true);
    if (!autoMode && !m_manualModeButton)
        enableNode(layoutNode(ZRP011ResCf::Node_model1), true);
    if (autoMode && !m_autoModeButton)
        enableNode(layoutNode(ZRP011ResCf::Node_model2), true);
    enableNode(layoutNode(autoMode ? ZRP011ResCf::Node_autoBtnParent : ZRP011ResCf::Node_noAutoBtnParent), true);
    setAllBtnClickAble(true);
    m_musicTouchEnabled = true;
    setBtnSelect(autoMode ? ZRP011EnumClass::DanceBtnSong : ZRP011EnumClass::DanceBtnSoundSet);
}

// The three songs are requested while the countdown runs, ahead of the playChangeBgm() call in its
// finish hook.
void P011::countDown()
{
    countDownAction();
    Common::sound.preload("P011");
    Common::sound.preloadOne("P011:BGM01");
    Common::sound.preloadOne("P011:BGM02");
    Common::sound.preloadOne("P011:BGM03");
}

void P011::onCountDownActionFinish()
{
    playChangeBgm();
    initBtnTouch(ZRP011EnumClass::DanceBtnMode, false);
    initBtnTouch(ZRP011EnumClass::DanceBtnSong, false);
    initBtnTouch(ZRP011EnumClass::DanceBtnSoundSet, false);
}

// Shows the panel of the current mode once per scene and answers true only when it opened one,
// which tells afterModeIn() to leave the controls disabled.
bool P011::tutorial()
{
    if (m_gameData->getGameStep() == ZRP011EnumClass::GameStepFinished)
        return false;
    const bool autoMode = m_gameData->isAutoMode();
    if (autoMode ? m_gameData->getIsChangAutonModel() : m_gameData->getIsChangNoAutonModel())
        return false;
    // Marked as shown before the panel is looked up, so a layout without the panel is not tried
    // again and the caller opens the controls at once.
    autoMode ? m_gameData->setIsChangeAutonModel(true) : m_gameData->setIsChangeNoAutonModel(true);
    VKLayerJson* layout = getSceneLayout();
    VKSprite* panel = layoutSprite(autoMode ? ZRP011ResCf::Node_tutorial1 : ZRP011ResCf::Node_tutorial2);
    if (!layout || !panel)
        return false;
    // In automatic mode the panel waits for the length of the music buttons' entrance, in manual
    // mode for a fixed half second.
    const float wait = autoMode && layout ? layout->getAnimationDuration(ZRP011ResCf::JsonAmn_musicbuttonIn)
                                          : kManualPanelWait;
    // While this is set, onNextButtonClick() ignores presses, so the game cannot finish behind the
    // panel.
    m_tutorialShowing = true;
    layout->setEnabled(false, true);
    m_musicTouchEnabled = false;
    if (autoMode)
    {
        enableNode(m_manualModeButton ? m_manualModeButton : layoutNode(ZRP011ResCf::Node_model2), false);
        setTexture(m_manualModeButton ? m_manualModeButton : layoutButton(ZRP011ResCf::Node_model2),
                   ZRP011ResCf::Png_Model2_NoSelect);
        setBtnSelect(ZRP011EnumClass::DanceBtnSong);
    }
    else
    {
        enableNode(m_autoModeButton ? m_autoModeButton : layoutNode(ZRP011ResCf::Node_model1), false);
        setTexture(m_autoModeButton ? m_autoModeButton : layoutButton(ZRP011ResCf::Node_model1),
                   ZRP011ResCf::Png_Model1_NoSelect);
        setBtnSelect(ZRP011EnumClass::DanceBtnSoundSet);
    }
    // The panel and its voice start together after the wait: vo_3 for automatic mode, vo_4 for
    // manual. The other mode's voice is stopped first so that the two do not overlap. The step is
    // read when the wait ends, so a finished game gets no panel.
    later(wait, [this, autoMode]() {
        Common::sound.stop("P011:vo_1");
        Common::sound.stop(kIntroVoice);
        Common::sound.stop(autoMode ? "P011:vo_4" : "P011:vo_3");
        Common::sound.play(autoMode ? "P011:vo_3" : "P011:vo_4");
        if (m_gameData->getGameStep() != ZRP011EnumClass::GameStepFinished)
            playLayoutAnimation(autoMode ? ZRP011ResCf::JsomAmn_tutorialIn1 : ZRP011ResCf::JsomAmn_tutorialIn2, false,
                                nullptr);
    });
    // Must follow the recursive disabling above, because it enables the ok button again as the one
    // live control in the layout.
    openPanelOk(autoMode, false);
    return true;
}

// Shows the current mode's panel on request, as often as asked. It neither reads nor sets the
// shown-once flags, slides the panel in without a wait or a voice, and its ok button does not
// start a countdown.
void P011::tutorialOnlyForHelp()
{
    VKLayerJson* layout = getSceneLayout();
    const bool autoMode = m_gameData->isAutoMode();
    if (!layout || !layoutSprite(autoMode ? ZRP011ResCf::Node_tutorial1 : ZRP011ResCf::Node_tutorial2))
        return;
    m_tutorialShowing = true;
    layout->setEnabled(false, true);
    if (autoMode)
    {
        enableNode(m_manualModeButton, false);
        setTexture(m_manualModeButton, ZRP011ResCf::Png_Model2_NoSelect);
        setBtnSelect(ZRP011EnumClass::DanceBtnSong);
    }
    else
    {
        enableNode(m_autoModeButton, false);
        setTexture(m_autoModeButton, ZRP011ResCf::Png_Model1_NoSelect);
        setBtnSelect(ZRP011EnumClass::DanceBtnSoundSet);
    }
    playLayoutAnimation(autoMode ? ZRP011ResCf::JsomAmn_tutorialIn1 : ZRP011ResCf::JsomAmn_tutorialIn2, false,
                        nullptr);
    openPanelOk(autoMode, true);
}

// Prepares the panel's ok button and the handler that closes the panel. forHelp separates a
// repeated viewing, which only restores the controls, from the first one, which goes on to start
// the mode.
void P011::openPanelOk(bool autoMode, bool forHelp)
{
    VKSprite* panel = layoutSprite(autoMode ? ZRP011ResCf::Node_tutorial1 : ZRP011ResCf::Node_tutorial2);
    VKButton* ok = panel ? dynamic_cast<VKButton*>(panel->getChildByName(ZRP011ResCf::Node_OkBtn)) : nullptr;
    if (!ok)
    {
        logLine("P011::openPanelOk", "missing ok button");
        return;
    }
    ok->setTag(0);
    ok->setEnabled(true, false);
    ok->setClickAniType(VKButton::kClickAniSqueeze);
    ok->noClickMoveEffect();
    // The button stores this handler, so a strong reference to the button inside it would keep the
    // button alive through its own callback.
    engine::WeakPtr<VKButton> weakOk(ok);
    ok->setOnClick([this, autoMode, forHelp, weakOk](engine::Node*, VKTouchEvent*) {
        VKButton* button = weakOk.get();
        if (!button || button->getTag() == kPanelOkUsedTag)
            return;
        // Marks the press before anything else happens, so a second tap during the slide-out
        // cannot run the handler again and start a second countdown.
        button->setTag(kPanelOkUsedTag);
        // A help panel frees the next button at once, while a first viewing holds it until the
        // delayed step at the end of this handler.
        if (forHelp)
            m_tutorialShowing = false;
        button->setEnabled(false, false);
        const float out = playLayoutAnimation(
            autoMode ? ZRP011ResCf::JsomAmn_tutorialOut1 : ZRP011ResCf::JsomAmn_tutorialOut2, true, nullptr);
        if (VKLayerJson* layout = getSceneLayout())
            layout->setEnabled(true, true);
        // Enabling the root recursively also wakes the stones, sticks and match proxies left from
        // the fire steps, so they are switched off again straight after it.
        disableFireItems();
        if (autoMode)
        {
            // The current mode gets the selected picture, and the other one the unselected picture
            // and a live button, so the next press there is a change of mode.
            enableNode(m_manualModeButton ? m_manualModeButton : layoutNode(ZRP011ResCf::Node_model2), true);
            setTexture(m_manualModeButton ? m_manualModeButton : layoutButton(ZRP011ResCf::Node_model2),
                       ZRP011ResCf::Png_Model2_NoSelect);
            setTexture(m_autoModeButton ? m_autoModeButton : layoutButton(ZRP011ResCf::Node_model1),
                       ZRP011ResCf::Png_Model1_Select);
            setBtnSelect(ZRP011EnumClass::DanceBtnSong);
        }
        else
        {
            enableNode(m_autoModeButton ? m_autoModeButton : layoutNode(ZRP011ResCf::Node_model1), true);
            setTexture(m_autoModeButton ? m_autoModeButton : layoutButton(ZRP011ResCf::Node_model1),
                       ZRP011ResCf::Png_Model1_NoSelect);
            setTexture(m_manualModeButton ? m_manualModeButton : layoutButton(ZRP011ResCf::Node_model2),
                       ZRP011ResCf::Png_Model2_Select);
            setBtnSelect(ZRP011EnumClass::DanceBtnSoundSet);
        }
        if (forHelp)
        {
            later(out, [weakOk]() {
                if (VKButton* again = weakOk.get())
                    again->setTag(0);
            });
            return;
        }
        // Waits for the slide-out plus one second, so a 0.5 second animation gives 1.5 seconds.
        // Automatic mode then counts down to its song; manual mode has no countdown and just
        // accepts touches.
        later(out + kPanelCloseExtra, [this, autoMode]() {
            Common::sound.stop("P011:vo_3");
            Common::sound.stop("P011:vo_4");
            if (autoMode)
                countDown();
            m_tutorialShowing = false;
            m_musicTouchEnabled = true;
        });
    });
}

// Switches off the eight stones, three sticks and the match proxies, whose work ends before the
// music step.
void P011::disableFireItems()
{
    for (int i = 1; i <= 8; ++i)
        enableNode(layoutNode(ZRP011ResCf::Node_stone + std::to_string(i)), false);
    for (int i = 1; i <= 3; ++i)
        enableNode(layoutNode(ZRP011ResCf::Node_stick + std::to_string(i)), false);
    // The panels enable the whole root again, and the match proxies are children of it.
    for (VKSprite* proxy : m_matchProxies)
        proxy->setEnabled(false, false);
}

void P011::onNextButtonClick(engine::Node* node, VKTouchEvent* event)
{
    // canClick() is evaluated last, so a press ignored because of a panel or a running finish does
    // not reach the debounce.
    if (m_tutorialShowing || m_finishing || !VKUtils::canClick("nextButtonClick", kNextDebounceMs))
        return;
    m_finishing = true;
    PBase::onNextButtonClick(node, event);
    // Set early because tutorial() and its delayed step read it and then open no further panel.
    m_gameData->setGameStep(ZRP011EnumClass::GameStepFinished);
    playAutoOrManualModel(false);
    hideNextButton();
    hideBackButton();
    VKLayerJson* layout = getSceneLayout();
    if (layout)
        layout->setEnabled(false, true);
    engine::Node* mode1 = layoutNode(ZRP011ResCf::Node_model1);
    enableNode(mode1, false);
    enableNode(layoutNode(ZRP011ResCf::Node_model2), false);
    enableNode(layoutNode(ZRP011ResCf::Node_help), false);
    // Delays still waiting on the layout or the scene are dropped here. This has to precede the
    // closing moves and the cheer below, since the cheer may itself be a delay on the scene.
    if (layout)
        layout->stopAllActions();
    stopAllActions();
    // Each mode has its own closing move and length; the wait is matched to it so that the dancers
    // cheer once the controls have left.
    float wait = ZRP011GameEffect::kManualModeOutSeconds;
    if (m_gameData->isAutoMode())
    {
        setTexture(layoutButton(ZRP011ResCf::Node_model2), ZRP011ResCf::Png_Model2_NoSelect);
        ZRP011GameEffect::autoModeOut(layoutNode(ZRP011ResCf::Node_autoBtnParent), layoutNode(ZRP011ResCf::Node_strack));
        wait = ZRP011GameEffect::kAutoModeOutSeconds;
    }
    else
    {
        setTexture(layoutButton(ZRP011ResCf::Node_model1), ZRP011ResCf::Png_Model1_NoSelect);
        ZRP011GameEffect::manualModeOut(layoutNode(ZRP011ResCf::Node_noAutoBtnParent));
    }
    const auto cheer = [this]() {
        if (m_npcDance)
            m_npcDance->playNpcLisAndVellitHappyAmn();
        gameWillOver();
    };
    if (VKBase* mode1Base = asBase(mode1))
        mode1Base->runActionDelay(wait, cheer);
    else
        later(wait, cheer);
}

// Silences the game, shows the finishing particles and leaves after kFinishSeconds. The particles
// are decoration: without a layout the game still ends on time.
void P011::gameWillOver()
{
    Common::sound.stopAll();
    VKUtils::stopBackgroundMusic();
    if (VKLayerJson* layout = getSceneLayout())
    {
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        // An empty sprite in the middle of the window carries the particles, so their own offset
        // can stay zero.
        VKSprite* anchor = VKSprite::create();
        if (anchor)
        {
            anchor->setPosition(engine::Vec2(window.width / 2.0f, window.height / 2.0f));
            layout->addChild(anchor);
            VelliUtils::playParticleInNode(anchor, ZRP011ResCf::Particle_Finish, engine::Vec2::ZERO);
        }
    }
    later(kFinishSeconds, [this]() { gotoNextGame(); });
}

// The snapshot is taken before finishGame(), while the scene still stands; the stars come from all
// clicks counted so far.
void P011::gotoNextGame()
{
    screenSnapShot();
    m_finishStars = starsForClicks(m_totalClickCount);
    finishGame(m_finishStars);
}

// Reports which part the child left from, the fire or the guitar. Leaving before the first step or
// after the finish reports neither.
void P011::onBackClick()
{
    PBase::onBackClick();
    const ZRP011EnumClass::GameStepType step = m_gameData->getGameStep();
    if (step >= ZRP011EnumClass::GameStepStone && step <= ZRP011EnumClass::GameStepMatch)
        VKUtils::umengEvent1("p011back", "fire");
    else if (step == ZRP011EnumClass::GameStepMusic)
        VKUtils::umengEvent1("p011back", "guitar");
}

// Hides the interface and the back button so that the picture shows just the scene. The base runs
// first here and last in onScreenSnapShotAfter(), so the two calls nest.
void P011::onScreenSnapShotBefore()
{
    PBase::onScreenSnapShotBefore();
    if (engine::Node* ui = layoutNode(ZRP011ResCf::Node_ui))
        ui->setVisible(false);
    if (getBackButton())
        getBackButton()->setVisible(false);
}

void P011::onScreenSnapShotAfter()
{
    if (engine::Node* ui = layoutNode(ZRP011ResCf::Node_ui))
        ui->setVisible(true);
    if (getBackButton())
        getBackButton()->setVisible(true);
    PBase::onScreenSnapShotAfter();
}

// Index 0 is the place of Velli's node and 1 to 7 are the numbered points. A missing node still
// adds a zero point, which keeps the later indexes in place.
void P011::initDance()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    std::vector<engine::Vec2> points;
    points.push_back(rootPoint(layoutNode(ZRP011ResCf::Node_velli)));
    for (int i = 1; i <= 7; ++i)
        points.push_back(rootPoint(layoutNode(ZRP011ResCf::Node_point + std::to_string(i))));
    m_npcDance = ZrNpcDance::create(points, layout);
    if (m_npcDance)
        m_npcDance->setBoneFire(layout->getSubSkeleton(ZRP011ResCf::Node_boneFire));
    initTimer();
}

// Creates each timer once and keeps a reference until the destructor; a repeated call reuses them.
// Only the stop-do timer is started here, after its callback is set.
void P011::initTimer()
{
    if (!m_stopDoTimer)
    {
        m_stopDoTimer = ZRTimer::create(0, 10.0f);
        m_stopDoTimer->retain();
    }
    if (!m_longPressTimer)
    {
        m_longPressTimer = ZRTimer::create(1, 0.5f);
        m_longPressTimer->retain();
    }
    m_stopDoTimer->scheduleCallBack([this](float dt) { updatePlayerIsStopDo_ZRTimerCallBack(dt); });
    m_stopDoTimer->start();
}

namespace
{

// Ignores a null button, so callers can pass the result of layoutButton() unchecked.
void setTexture(VKButton* button, const char* file)
{
    if (button)
        button->loadSpriteTexture(file, false, true);
}

} // namespace
