/*
 * Shows the title screen and leads from it to the main map. Set-up loads the layout first, then
 * adds the toolbar, shifts three of its buttons out of place and hangs two animated figures in
 * holders the layout supplies. Once the transition ends, the sound, the logo's entry, the layout's
 * entry and the wait before the button slide all begin. The start button opens only when the
 * layout's entry reaches its last frame, and a tap on it then changes scene. Callbacks that can
 * run later hold weak handles and check them before use.
 */
#include "game/mainmap/P201.h"

#include "framework/dialog/QJToolbar.h"
#include "framework/layout/VKActionTimeline.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/nodes/VKButton.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/CommonTemplate.h"
#include "game/core/Loading.h"
#include "game/core/PLoader.h"
#include "game/core/Velli.h"
#include "game/mainmap/ModelBase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/Sequence.h"
#include "platform/clock/Random.h"
#include "platform/skeleton/Animation.h"

#include <cstdint>
#include <string>

namespace
{

// Static initialisation constructs this object, which hands PLoader the home number with the
// functions that build the scene and preload its layout.
const PLoader g_loader(GameNumberHome, P201::createSceneNode, P201::asyncLoadSceneResource);

constexpr const char* kStartName = "start";
constexpr const char* kVelliName = "velli";
constexpr const char* kZombieName = "zombie";
constexpr const char* kLogoName = "logo";
constexpr const char* kHealthNoticeName = "HealthNotice";
constexpr const char* kIdle = "aniIdle";
constexpr const char* kHappy = "aniHappy";
constexpr const char* kLogoIn = "aniIn";
constexpr const char* kAppIdRow = "Google:THIS_APP_ID";
constexpr const char* kMoreGamesLink = "https://store.example.com/search?q=pub:example";
constexpr const char* kForParentsLink = "https://example.com/velli/for-parents";
// Draws from 1 to 100: below this one the idle plays again, otherwise the happy turn.
constexpr int kHappyFromDraw = 76;
// Velli cheers on a happy turn whose second draw is above this.
constexpr int kHappyVoiceAboveDraw = 70;
constexpr int kPlayButtonMainMapData = 1;
constexpr int kChannelButtonAction = 7000;

std::string appId()
{
    // A missing row gives an empty string, so callers can pass the result on as text without a
    // check of their own.
    const CommonTemplate* row = CommonTemplate::Tem(kAppIdRow);
    return row ? row->Value : std::string();
}

void showMoreGameButton()
{
    // The temporary string from appId() lives until this statement ends, so its c_str() is valid
    // only during the call.
    VKUtils::showMoreGameButton(-1, -1, 74, 74, appId().c_str(), kMoreGamesLink, 0, '1');
}

bool isForParentsShown(const std::string& store)
{
    return store != "China_Telecom" && store != "review";
}

// Four stores hide the info button, and two channels hide it whatever the store. With store
// "GOOGLE_PLAY" and channel "OPPO" the loop finds no match, but the last test still answers false.
bool isInfoShown(const std::string& store, const std::string& channel)
{
    for (const char* hidden : {"Huawei_InTouch", "Huawei_Store", "China_Telecom", "review"})
    {
        if (store == hidden)
            return false;
    }
    return channel != "OPPO" && channel != "XIAOMI";
}

} // namespace

engine::Node* P201::createSceneNode(void* data)
{
    auto* scene = new P201();
    // The data is attached before init runs, so set-up code can already read it.
    scene->setUserData(data);
    // The autorelease pool will drop the creation reference, so the caller must retain the scene
    // or give it a parent to keep it.
    scene->autorelease();
    // A failed set-up still leaves a scene to show, as every registered scene does.
    scene->init();
    return scene;
}

void P201::asyncLoadSceneResource()
{
    // Shares its path constant with init, so the layout preloaded is the one the scene asks for
    // later.
    VKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr);
}

bool P201::init()
{
    if (!PBase::init())
        return false;
    // The layout has to come first: the notice, the start button and both model holders are looked
    // up in it.
    initSceneJson(kLayoutFile);
    VKLayerJson* layout = getSceneLayout();
    // Only the store name "review" leaves the notice as the layout has it.
    if (layout && VKUtils::getPlatformStoreName() != "review")
    {
        if (engine::Node* notice = layout->getSubNode(kHealthNoticeName))
            notice->setVisible(false);
    }
    initToolbar();
    restoreToolBarPosition();
    initModel();
    return true;
}

void P201::initSceneJson(const char* file)
{
    PBase::initSceneJson(file);
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    layout->playAnimation("aniTitleIdle", false, true, nullptr, nullptr);
    engine::WeakPtr<P201> self(this);
    VKBase* start = layout->setSubNodeOnClick(kStartName, [self](engine::Node*, VKTouchEvent*) {
        if (P201* scene = self.get())
            scene->onStartClick();
    }, 1, 0, true);
    // Blocks taps until the "homeIn" callback in onEnterTransitionDidFinish, so this button cannot
    // leave the scene in mid-entry.
    if (start)
        start->setEnabled(false, false);
}

void P201::initToolbar()
{
    if (m_toolbar)
        return;
    engine::WeakPtr<P201> self(this);
    QJToolbar* toolbar = QJToolbar::create([self](engine::Node* node, VKTouchEvent* event) {
        if (P201* scene = self.get())
            scene->onToolbarClick(node, event);
    });
    if (!toolbar)
        return;
    m_toolbar = toolbar;
    addChild(toolbar, kToolbarZOrder);

    const std::string store = VKUtils::getPlatformStoreName();
    const std::string channel = VKUtils::getZentorChannel();
    const engine::Vec2 origin = getDesignOrigin();
    const engine::Size design = getDesignSize();
    // Edges are measured from the design area's origin. With origin (0, 0) and a size of 960 by
    // 640, top is 640 and right is 960, so the for-parents button goes to (20, 620) and the music
    // button, on a screen that is not small, to (845, 25).
    const float top = origin.y + design.height;
    const float right = origin.x + design.width;

    // The anchor chooses which point of the button lies on the position: (0, 1) is its top left
    // corner and (1, 0) its bottom right, so the margins hold for any picture size.
    auto add = [toolbar](const char* file, const engine::Vec2& position, int tag, const engine::Vec2& anchor) {
        if (VKButton* button = toolbar->addButton(file, position.x, position.y, tag, 1.0f, nullptr, nullptr, 0, 0))
            button->setAnchorPoint(anchor);
    };
    if (isForParentsShown(store))
        add("button/forParents.png", engine::Vec2(origin.x + 20.0f, top - 20.0f), kForParentsTag, engine::Vec2(0, 1));
    if (isInfoShown(store, channel))
        add("button/uiButton014.png", engine::Vec2(origin.x + 20.0f, origin.y + 20.0f), kInfoTag, engine::Vec2(0, 0));
    toolbar->setMusicButtonFile("button/uiButton015.png", "button/uiButton016.png");
    const engine::Vec2 music = VKUtils::isSmallScreen() ? engine::Vec2(right - 160.0f, origin.y + 20.0f)
                                                         : engine::Vec2(right - 115.0f, origin.y + 25.0f);
    add("base/none.png", music, kMusicTag, engine::Vec2(1, 0));
    // A button keeps its first size through picture changes; the music button's first picture is only a
    // placeholder, so it takes the size of the on or off picture instead.
    VKButton* musicButton = toolbar->getButtonByTag(kMusicTag);
    if (musicButton)
        musicButton->keepContentSize(false);
    // Has to run between the two keepContentSize calls, and after setMusicButtonFile has named the
    // pictures.
    toolbar->musicButtonStatus();
    if (musicButton)
        musicButton->keepContentSize(true);
    // restoreToolBarPosition does not list this tag, so the button stands in its place from the
    // start and does not slide.
    if (channel == "OPPO")
    {
        add("button/moreoppo.png", engine::Vec2(origin.x + 20.0f, origin.y + design.height * 0.5f), kChannelTag,
            engine::Vec2(0, 0.5f));
    }
}

// Sets up the slide by moving buttons towards their nearest edge: for parents goes 100 up, info
// and music 100 down. A music button at y 25 therefore waits at y -75. Buttons that the store or
// channel left out are skipped.
void P201::restoreToolBarPosition()
{
    QJToolbar* toolbar = m_toolbar.get();
    if (!toolbar)
        return;
    for (int tag : {kInfoTag, kMusicTag, kForParentsTag})
    {
        VKButton* button = toolbar->getButtonByTag(tag);
        if (!button)
            continue;
        // Saving comes first because the shift is measured from the saved place and playBottomAni
        // slides back to it. Running this again before the slide would save the shifted place as
        // the resting one.
        button->saveCurrentProperties();
        const float offset = tag == kForParentsTag ? kButtonOffset : -kButtonOffset;
        button->setPosition(button->getSavedPosition() + engine::Vec2(0.0f, offset));
    }
}

void P201::initModel()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    if (engine::Node* holder = layout->getSubNode(kVelliName))
    {
        Velli* velli = Velli::create(GameNumberHome);
        if (velli)
        {
            holder->addChild(velli);
            velli->loadClothes();
            // Without a skeleton Velli stays in the holder but neither idles nor cheers.
            if (velli->velliSkeleton)
            {
                // The looped idle supplies the first completion. After that the listener starts
                // unlooped animations, and the end of each one calls it again.
                velli->velliSkeleton->playAnimation(kIdle, true);
                playIdleChain(velli->velliSkeleton, true);
            }
        }
    }
    if (engine::Node* holder = layout->getSubNode(kZombieName))
    {
        if (ModelBase* zombie = ModelBase::create(ModelNameZombie, ModelTypeSide, ClothLoadTypeStored))
        {
            holder->addChild(zombie);
            zombie->playAnimation(kIdle, true);
            playIdleChain(zombie, false);
        }
    }
}

// Keeps a figure moving by choosing the next animation whenever one completes. After an idle, a
// draw of 1 to 75 repeats it and 76 to 100 gives the happy turn. The cheer needs a second draw of
// 71 to 100, so with voice about 7.5 in 100 idle completions are followed by one.
void P201::playIdleChain(VKSkeletonAnimation* skeleton, bool withVoice)
{
    // The listener lives on the skeleton, so a weak handle never outlives what it points to; the handle only
    // keeps the closure from owning the node.
    engine::WeakPtr<VKSkeletonAnimation> weak(skeleton);
    skeleton->setCompleteListener([weak, withVoice](int trackIndex, int) {
        VKSkeletonAnimation* target = weak.get();
        if (!target)
            return;
        engine::TrackEntry* entry = target->getCurrent(trackIndex);
        if (!entry)
            return;
        // The name decides the next step, so an animation with a name other than these two gets no
        // successor from here.
        const std::string& name = entry->getAnimation().getName();
        if (name == kIdle)
        {
            if (engine::Random::randomInt(1, 100) < kHappyFromDraw)
            {
                target->playAnimation(kIdle, false, trackIndex);
                return;
            }
            target->playAnimation(kHappy, false, trackIndex);
            if (withVoice && engine::Random::randomInt(1, 100) > kHappyVoiceAboveDraw)
                Common::sound.play("Velli:happy");
        }
        else if (name == kHappy)
        {
            // Each happy turn leads back to the idle without a draw, so the chain never plays two
            // happy turns in a row.
            target->playAnimation(kIdle, false, trackIndex);
        }
    });
}

void P201::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    Common::sound.play("P201:homepage1");
    showMoreGameButton();
    VKLayerJson* layout = getSceneLayout();
    // The delay action runs on the layout, so without one the toolbar buttons keep their shifted
    // places.
    if (!layout)
        return;

    engine::WeakPtr<P201> self(this);
    // The buttons arrive about 0.5 s after this point: 0.3 s of waiting, then 0.2 s of sliding.
    layout->runAction(engine::Sequence::create(engine::DelayTime::create(kBottomAniDelaySeconds),
        engine::CallFunc::create([self]() {
            if (P201* scene = self.get())
                scene->playBottomAni();
        })));

    if (VKSkeletonAnimation* logo = layout->getSubSkeleton(kLogoName))
    {
        engine::WeakPtr<VKSkeletonAnimation> weakLogo(logo);
        // Set before the entry starts so that its end is not missed. The name test makes it act on
        // the entry alone, so completions of the looped idle do not restart that idle.
        logo->setCompleteListener([weakLogo](int trackIndex, int) {
            VKSkeletonAnimation* target = weakLogo.get();
            engine::TrackEntry* entry = target ? target->getCurrent(trackIndex) : nullptr;
            if (entry && entry->getAnimation().getName() == kLogoIn)
                target->playAnimation("aniIdle", true, trackIndex);
        });
        logo->playAnimation(kLogoIn, false);
    }

    // The inner closure runs long after the outer one has returned, so it carries its own copy of
    // the weak handle.
    layout->playAnimation("homeIn", false, false, nullptr, [self](VKActionTimeline* timeline) {
        timeline->setLastFrameCallFunc([self]() {
            P201* scene = self.get();
            VKLayerJson* sceneLayout = scene ? scene->getSceneLayout() : nullptr;
            if (!sceneLayout)
                return;
            sceneLayout->playAnimation("homeIdle", false, true, nullptr, nullptr);
            // Lifts the block set in initSceneJson. If "homeIn" stops before its last frame, this
            // is not reached and the button stays disabled.
            if (VKBase* start = sceneLayout->getSubBase(kStartName))
                start->setEnabled(true, false);
        });
    });
}

// Works without a toolbar too: the slides are skipped and the more-games button is still shown.
void P201::playBottomAni()
{
    QJToolbar* toolbar = m_toolbar.get();
    if (toolbar)
    {
        for (int tag : {kInfoTag, kMusicTag})
        {
            if (VKButton* button = toolbar->getButtonByTag(tag))
                button->restoreSavedPosition(kButtonSlideSeconds);
        }
    }
    showMoreGameButton();
    if (VKButton* button = toolbar ? toolbar->getButtonByTag(kForParentsTag) : nullptr)
    {
        button->setVisible(true);
        button->restoreSavedPosition(kButtonSlideSeconds);
    }
}

void P201::onStartClick()
{
    Common::sound.play("P201:homepage2");
    if (VKUtils::getPlatformStoreName() != "GOOGLE_PLAY")
        Common::showChartBoostOnPlayButton(true);
    // The number 1 travels as the pointer value itself, so the receiver must cast it back to an
    // integer and never dereference it.
    Loading::gotoScene(GameNumberMainMap, reinterpret_cast<void*>(static_cast<intptr_t>(kPlayButtonMainMapData)));
}

// One callback serves the toolbar and sorts taps by tag, so a new button needs a tag of its own
// and a case here.
void P201::onToolbarClick(engine::Node* node, VKTouchEvent*)
{
    if (!node)
        return;
    switch (node->getTag())
    {
    case kForParentsTag:
        Common::sound.play("Common:button");
        VKUtils::showForParentDialog(appId().c_str(), kForParentsLink);
        break;
    case kInfoTag:
        showInfoDialog();
        break;
    case kChannelTag:
        VKUtils::callaction_void(kChannelButtonAction, "");
        break;
    default:
        // The music button is the toolbar's own.
        break;
    }
}

void P201::onExit()
{
    PBase::onExit();
    // The button was shown through VKUtils and not added as a child here, so leaving the scene has
    // to hide it explicitly.
    VKUtils::hideMoreGameButton();
}
