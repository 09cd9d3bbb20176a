/*
 * Shows a closing walk: a figure goes from one layout point to another while a voice line plays,
 * and the end of that line finishes the game. init() sets everything going, then two events drive
 * the rest: the end of the walk calls onArrived() and the audio callback calls onVoiceFinished().
 * They share m_voiceId, where -1 means there is no voice to wait for, so a delayed action has to
 * call onVoiceFinished() instead. The callbacks hold weak pointers to the scene and do nothing
 * once it is gone.
 */
#include "game/minigames/kite/P00101.h"

#include "framework/dialog/QJToolbar.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/nodes/VKButton.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/PLoader.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/VelliUtils.h"
#include "game/mainmap/HallVelli.h"
#include "platform/actions/ActionInstant.h"
#include "platform/audio/AudioEngine.h"
#include "platform/log/Log.h"

#include <string>
#include <vector>

namespace
{

const char* const kVoice = "P001:vo_07";

engine::Node* createP00101(void* data)
{
    return P00101::createSceneNode(data);
}

const PLoader g_p00101Loader(GameNumberKiteFlying, createP00101, P00101::asyncLoadSceneResource);

} // namespace

P00101::~P00101()
{
    // The audio engine may still be playing the voice when the scene goes, so the callback is
    // taken off by id; with -1 there is nothing registered.
    if (m_voiceId != -1)
        engine::AudioEngine::getInstance().setFinishCallback(m_voiceId, nullptr);
}

engine::Node* P00101::createSceneNode(void* data)
{
    auto* scene = new P00101();
    scene->setUserData(data);
    return engine::autoreleaseIfInitialised(scene, scene->init());
}

void P00101::asyncLoadSceneResource()
{
    VKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr);
}

bool P00101::init()
{
    if (!PBase::init())
        return false;
    initSceneJson(kLayoutFile);
    initVelli();
    if (VKButton* back = getBackButton())
    {
        back->setVisible(false);
        back->setEnabled(false, true);
    }
    initBackKey();
    return true;
}

void P00101::initBackKey()
{
    engine::WeakPtr<P00101> self(this);
    QJToolbar* backKey = QJToolbar::createBackKey([self]() {
        P00101* scene = self.get();
        // Once the game has finished, the key must not start a second way out.
        if (scene && !scene->hasFinishedGame())
            scene->onBackClick();
    });
    // Drawn after the base's key, so asked first: the base's key takes a press and does nothing while the
    // button is hidden.
    if (backKey && getTopButtonLayer())
        getTopButtonLayer()->addChild(backKey);
}

void P00101::initVelli()
{
    VKLayerJson* layout = getSceneLayout();
    engine::Node* start = layout ? layout->getSubNode("startNode") : nullptr;
    engine::Node* end = layout ? layout->getSubNode("endNode") : nullptr;
    HallVelli* velli = layout ? HallVelli::create() : nullptr;
    engine::WeakPtr<P00101> self(this);
    if (velli && start && end)
    {
        VelliUtils::copyBaseProperty(start, velli);
        layout->addChild(velli, kVelliZOrder);
        // Boat and kite move under the layout after she has become its child, so all three share
        // one parent.
        velli->changeBoatToParent(layout);
        velli->changeKiteToParent(layout);
        // A tap on her would stop the walk for good; this scene takes no input.
        velli->setClickAble(false);
        m_velli = velli;
        const std::vector<engine::Vec2> path = {start->getPosition(), end->getPosition()};
        velli->moveWithEndFunc(path, engine::CallFunc::create([self]() {
            if (P00101* scene = self.get())
                scene->onArrived();
        }));
    }
    else
    {
        engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", "P00101::initVelli",
            "no Velli, startNode or endNode");
    }

    m_voiceId = Common::sound.play(kVoice);
    if (m_voiceId != -1)
    {
        engine::AudioEngine::getInstance().setFinishCallback(m_voiceId, [self](int, const std::string&) {
            if (P00101* scene = self.get())
                scene->onVoiceFinished();
        });
    }
    else if (!velli || !start || !end)
    {
        // Neither the voice nor the walk can end the game.
        runActionDelay(kFinishWithoutVoiceSeconds, [self]() {
            if (P00101* scene = self.get())
                scene->onVoiceFinished();
        });
    }
}

void P00101::onArrived()
{
    m_hasArrived = true;
    HallVelli* velli = m_velli.get();
    if (velli && velli->velliSkeleton)
    {
        velli->velliSkeleton->playAnimation("aniHappy", false);
        velli->velliSkeleton->addAnimation("aniIdle", true);
    }
    Common::sound.play("Velli:happy");
    if (VKLayerJson* layout = getSceneLayout())
    {
        const engine::Size& design = getDesignSize();
        VelliUtils::playParticleInNode(layout, "particles/finish.plist",
            engine::Vec2(design.width / 2, design.height / 2));
    }
    // With a voice still playing, its callback ends the game and nothing is scheduled here. If the
    // voice ended before the walk did, the id is -1 as well; the delayed call then runs into the
    // hasFinishedGame() test and changes nothing.
    if (m_voiceId == -1)
    {
        engine::WeakPtr<P00101> self(this);
        runActionDelay(kFinishWithoutVoiceSeconds, [self]() {
            if (P00101* scene = self.get())
                scene->onVoiceFinished();
        });
    }
}

void P00101::onVoiceFinished()
{
    // Voice callback and delayed action can both get here; the first one finishes the game and
    // later ones stop at this test.
    if (hasFinishedGame())
        return;
    // Reset so that a later onArrived() and the destructor see that no callback is pending.
    m_voiceId = -1;
    finishGame(3);
}
