// The music step's buttons: auto and manual mode, the song row and the sound-set row, and help.
#include "game/minigames/bonfire/P011.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/services/VKUtils.h"
#include "game/core/Common.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/minigames/bonfire/ZRP011DataCf.h"
#include "game/minigames/bonfire/ZRP011GameEffect.h"
#include "game/minigames/bonfire/ZRP011ResCf.h"
#include "game/minigames/bonfire/ZRTimer.h"
#include "platform/store/KeyValueStore.h"

namespace
{

// The auto and manual buttons pass the same canClick key, so this window covers the pair: a press
// on one also holds off the other.
constexpr int kModeDebounceMs = 2000;
constexpr int kHelpDebounceMs = 1000;
constexpr int kSongButtons = 3;
constexpr int kSoundSetButtons = 6;

// Both rows name their children alike, Node_musicButton plus an index counted from 1, so the row
// node decides which button is found. The result is null when the layout, the row or the child is
// absent, or when the child is not a VKButton; callers must check it.
VKButton* rowButton(VKLayerJson* layout, const char* row, int i)
{
    engine::Node* parent = layout ? layout->getSubNode(row) : nullptr;
    return parent ? dynamic_cast<VKButton*>(parent->getChildByName(ZRP011ResCf::Node_musicButton + std::to_string(i)))
                  : nullptr;
}

// Takes null so that setBtnSelect can run over danceBtnNum indexes even where a row has fewer
// buttons.
void setPicture(VKButton* button, const std::string& file)
{
    if (button)
        button->loadSpriteTexture(file.c_str(), false, true);
}

void enable(engine::Node* node, bool enabled, bool recursive = false)
{
    if (VKBase* base = VKBase::convertToVKBase(node))
        base->setEnabled(enabled, recursive);
}

} // namespace

// Wires one group of buttons per call: the mode pair, the song row or the sound-set row. With
// clear set, the row's buttons lose their click handler and keep the rest of their setup; the mode
// pair ignores clear. Each call also redraws a row's pictures and wires the help button again.
void P011::initBtnTouch(ZRP011EnumClass::DanceBtnType type, bool clear)
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    if (type == ZRP011EnumClass::DanceBtnMode)
    {
        m_autoModeButton = layoutButton(ZRP011ResCf::Node_model1);
        m_manualModeButton = layoutButton(ZRP011ResCf::Node_model2);
        if (m_autoModeButton && m_manualModeButton)
        {
            m_autoModeButton->noClickMoveEffect();
            m_manualModeButton->noClickMoveEffect();
            m_autoModeButton->setIsSelected(true);
            // A mode button takes a touch just in the music step and while the other mode is
            // active, so pressing the current mode does not restart anything. canClick stands
            // last, so a touch refused for its step or mode does not reach the debounce.
            m_autoModeButton->setOnTouchAble([this](engine::Node*, VKTouchEvent*) {
                return m_gameData->getGameStep() == ZRP011EnumClass::GameStepMusic && !m_gameData->isAutoMode()
                       && VKUtils::canClick("autoModelBtn", kModeDebounceMs);
            });
            m_manualModeButton->setOnTouchAble([this](engine::Node*, VKTouchEvent*) {
                return m_gameData->getGameStep() == ZRP011EnumClass::GameStepMusic && m_gameData->isAutoMode()
                       && VKUtils::canClick("autoModelBtn", kModeDebounceMs);
            });
            m_autoModeButton->setOnTouchEnded([this](engine::Node*, VKTouchEvent*) {
                m_autoModeButton->setIsSelected(true);
                m_manualModeButton->setIsSelected(false);
            });
            m_manualModeButton->setOnTouchEnded([this](engine::Node*, VKTouchEvent*) {
                m_manualModeButton->setIsSelected(true);
                m_autoModeButton->setIsSelected(false);
            });
            m_autoModeButton->setOnClick([this](engine::Node*, VKTouchEvent*) { onAutoModeBtnClick(); });
            m_manualModeButton->setOnClick([this](engine::Node*, VKTouchEvent*) { onManualModeBtnClick(); });
        }
    }
    else
    {
        // The strip's gesture handlers sit on the scene layout, not on a button, and are installed
        // along with the song row.
        if (type == ZRP011EnumClass::DanceBtnSong)
            initGuitarline();
        const char* row = type == ZRP011EnumClass::DanceBtnSong ? ZRP011ResCf::Node_autoBtnParent
                                                                : ZRP011ResCf::Node_noAutoBtnParent;
        for (int i = 1; i <= ZRP011DataCf::danceBtnNum; ++i)
        {
            VKButton* button = rowButton(layout, row, i);
            if (!button)
                continue;
            if (clear)
            {
                button->setOnClick(nullptr);
                continue;
            }
            button->setTag(i);
            button->setTouchOneNodeOnce(false);
            button->setClickAniType(VKButton::kClickAniSqueeze);
            // The flag is read at each touch, not when the button is wired, so a mode change that
            // clears it blocks the rows at once without rewiring them.
            button->setOnTouchAble([this](engine::Node*, VKTouchEvent*) { return m_musicTouchEnabled; });
            // The row kind and the index are captured by value, so each button keeps its own
            // number after the loop has moved on.
            const bool songs = type == ZRP011EnumClass::DanceBtnSong;
            button->setOnClick([this, songs, i](engine::Node*, VKTouchEvent*) {
                songs ? onSongButton(i) : onSoundSetButton(i);
            });
        }
    }
    // setBtnSelect knows two rows and takes every type but DanceBtnSong as the sound-set row, so
    // the mode type redraws that row too.
    setBtnSelect(type);
    if (VKButton* help = layoutButton(ZRP011ResCf::Node_help))
    {
        help->setClickAniType(VKButton::kClickAniSqueeze);
        help->setTouchOneNodeOnce(false);
        help->setOnClick([this](engine::Node*, VKTouchEvent*) {
            if (m_musicTouchEnabled && VKUtils::canClick("help", kHelpDebounceMs))
                tutorialOnlyForHelp();
        });
    }
}

// Picking the song that is already chosen just redraws the row and lets it play on. With song 2
// chosen, a press on 3 stores 3 and restarts the music, while a press on 2 returns early. The
// click order and a held note are refreshed in both cases.
void P011::onSongButton(int k)
{
    playSoundOrderClear();
    m_gameData->setLongPressOutBoundary(false);
    // The hold callback returns at once when a hold is already on. Setting the out-of-boundary
    // flag lets this one call through, and the callback clears the flag again.
    if (m_gameData->getIsLongPress())
    {
        m_gameData->setLongPressOutBoundary(true);
        updatePlayerIsLongPress_ZRTimerCallBack(0.0f);
    }
    if (k == m_gameData->getAutoMusicID())
    {
        setBtnSelect(ZRP011EnumClass::DanceBtnSong);
        return;
    }
    m_gameData->setIsNewTurn(false);
    m_gameData->setCountAutoMusicOrder(1);
    // The ID must be stored before playChangeBgm, whose delayed part reads it back to choose the
    // note list and the song.
    m_gameData->setAutoMusicID(k);
    setBtnSelect(ZRP011EnumClass::DanceBtnSong);
    playChangeBgm();
}

// The new set is stored before the hold callback runs, because in manual mode the callback looks
// up the hold sound by the current set. Going from set 2 to set 5 with a finger held down thus
// stops the old hold sound and starts the one of set 5.
void P011::onSoundSetButton(int k)
{
    playSoundOrderClear();
    m_gameData->setCountManualMusicSound(k);
    setBtnSelect(ZRP011EnumClass::DanceBtnSoundSet);
    m_gameData->setLongPressOutBoundary(false);
    if (m_gameData->getIsLongPress())
    {
        m_gameData->setLongPressOutBoundary(true);
        updatePlayerIsLongPress_ZRTimerCallBack(0.0f);
    }
}

// Input is cut first, then the mode flag and the sound change, and the rows are animated last.
// afterModeIn runs once both animations have finished.
void P011::onAutoModeBtnClick()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    layout->cancelThisTouch(nullptr);
    // The song row, the sound-set row, the help button and the strip all test this flag, so no new
    // press can act on a half-switched screen.
    m_musicTouchEnabled = false;
    m_gameData->setAutoMode(true);
    enable(m_autoModeButton, false);
    if (m_autoModeButton && m_manualModeButton)
    {
        m_autoModeButton->setIsSelected(true);
        m_manualModeButton->setIsSelected(false);
    }
    enable(layoutNode(ZRP011ResCf::Node_noAutoBtnParent), false);
    enable(layoutNode(ZRP011ResCf::Node_autoBtnParent), false);
    playAutoOrManualModel(true);
    musicSwitchResetStatus();
    setBtnSelect(ZRP011EnumClass::DanceBtnSong);
    // Actions still running on these nodes from an earlier switch would move them against the
    // animations started below.
    for (const char* name : {ZRP011ResCf::Node_noAutoBtnParent, ZRP011ResCf::Node_strack, ZRP011ResCf::Node_autoBtnParent})
    {
        if (engine::Node* node = layoutNode(name))
            node->stopAllActions();
    }
    ZRP011GameEffect::manualModeOut(layoutNode(ZRP011ResCf::Node_noAutoBtnParent));
    // The way in starts from the end callback of the way out, so the two do not overlap on the
    // same nodes.
    playLayoutAnimation(ZRP011ResCf::JsonAmn_ModelOut2, false, [this]() {
        playLayoutAnimation(ZRP011ResCf::JsonAmn_ModelIn1, false, [this]() { afterModeIn(true); });
    });
}

// Mirrors onAutoModeBtnClick with the other pair of animations and a silent start: the song is
// torn down and sounds then come from the player's touches.
void P011::onManualModeBtnClick()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    layout->cancelThisTouch(nullptr);
    m_musicTouchEnabled = false;
    m_gameData->setAutoMode(false);
    enable(m_autoModeButton, false);
    if (m_autoModeButton && m_manualModeButton)
    {
        m_manualModeButton->setIsSelected(true);
        m_autoModeButton->setIsSelected(false);
    }
    enable(layoutNode(ZRP011ResCf::Node_noAutoBtnParent), false);
    enable(layoutNode(ZRP011ResCf::Node_autoBtnParent), false);
    playAutoOrManualModel(false);
    musicSwitchResetStatus();
    setBtnSelect(ZRP011EnumClass::DanceBtnSoundSet);
    for (const char* name : {ZRP011ResCf::Node_noAutoBtnParent, ZRP011ResCf::Node_strack, ZRP011ResCf::Node_autoBtnParent})
    {
        if (engine::Node* node = layoutNode(name))
            node->stopAllActions();
    }
    ZRP011GameEffect::manualModeOut(layoutNode(ZRP011ResCf::Node_noAutoBtnParent));
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    // The stored flag limits the event to the first switch to manual mode; later switches, also
    // after a restart, find it true and skip the event.
    if (!store.getBoolForKey("p011_free", false))
    {
        store.setBoolForKey("p011_free", true);
        VKUtils::umengEvent0("p011_free");
    }
    playLayoutAnimation(ZRP011ResCf::JsonAmn_ModelOut1, false, [this]() {
        playLayoutAnimation(ZRP011ResCf::JsonAmn_ModelIn2, false, [this]() { afterModeIn(false); });
    });
}

// Auto mode hands over to playChangeBgm, which does its own teardown before the song starts.
// Manual mode has no song to start, so everything that could play, launch a note or advance the
// clock is stopped here.
void P011::playAutoOrManualModel(bool autoMode)
{
    if (autoMode)
    {
        playChangeBgm();
    }
    else
    {
        m_gameData->setLongPressOutBoundary(false);
        m_gameData->setIsPauseGame(true);
        // The song loop runs on the layout, while the two delayed calls stopped below run on the
        // scene itself, so each must be stopped on its own node.
        if (VKLayerJson* layout = getSceneLayout())
            layout->stopActionByTag(kActionSongLoop);
        unschedule(kUpdateBgmKey);
        m_updateBgmScheduled = false;
        stopNotes();
        // A pending load would build the song loop again, and a pending start would play the song,
        // after the switch to manual mode.
        stopActionByTag(kActionSongLoad);
        stopActionByTag(kActionSongStart);
        if (m_longPressTimer)
            m_longPressTimer->delay();
        VKUtils::stopBackgroundMusic();
        Common::sound.stopAll();
    }
    playSoundOrderClear();
}

// Redraws the whole row, so the button chosen before loses its highlight without being tracked.
// With song 2 current, button 2 gets the picture ending in 2B.png and button 1 the one ending in
// 1A.png.
void P011::setBtnSelect(int type)
{
    VKLayerJson* layout = getSceneLayout();
    const bool songs = type == ZRP011EnumClass::DanceBtnSong;
    const char* row = songs ? ZRP011ResCf::Node_autoBtnParent : ZRP011ResCf::Node_noAutoBtnParent;
    const char* prefix = songs ? ZRP011ResCf::Png_AutoMode_BtnNormal : ZRP011ResCf::Png_NoAutoMode_BtnNormal;
    const int current = songs ? m_gameData->getAutoMusicID() : m_gameData->getCountManualMusicSound();
    for (int i = 1; i <= ZRP011DataCf::danceBtnNum; ++i)
        setPicture(rowButton(layout, row, i), prefix + std::to_string(i) + (i == current ? "B" : "A") + ".png");
}

// Covers both rows, the two mode buttons and help, whichever mode is active. Dragging is turned
// off whatever the argument is. m_musicTouchEnabled is a separate switch and is left as it was.
void P011::setAllBtnClickAble(bool clickAble)
{
    VKLayerJson* layout = getSceneLayout();
    const auto apply = [clickAble](VKButton* button) {
        if (!button)
            return;
        button->setClickAble(clickAble);
        button->setMoveAble(false);
    };
    for (int i = 1; i <= kSongButtons; ++i)
        apply(rowButton(layout, ZRP011ResCf::Node_autoBtnParent, i));
    for (int i = 1; i <= kSoundSetButtons; ++i)
        apply(rowButton(layout, ZRP011ResCf::Node_noAutoBtnParent, i));
    apply(layoutButton(ZRP011ResCf::Node_model1));
    apply(layoutButton(ZRP011ResCf::Node_model2));
    apply(layoutButton(ZRP011ResCf::Node_help));
}
