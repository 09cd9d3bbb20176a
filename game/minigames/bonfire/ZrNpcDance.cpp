/*
 * Turns a click count into a mood and shows it as a fire size, a badge and friends walking in.
 * setPlayerClickNum looks up the mood row, acts when the mood changes and ends with
 * npcStandPostion, which sends friends to that mood's points; friendArrived then starts their
 * dance. Velli's arrival callback sets 0 clicks and unlocks Velli's dances. m_dancers and
 * m_pointOfDancer share one index, with Velli at 0. Delayed callbacks hold weak references, so
 * they do nothing once their targets are gone.
 */
#include "game/minigames/bonfire/ZrNpcDance.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/minigames/bonfire/ZRP011GameEffect.h"
#include "game/minigames/bonfire/ZRP011ResCf.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/Sequence.h"
#include "platform/scene/Director.h"

namespace
{

constexpr int kFriendCount = 7;
constexpr float kOffScreen = 100.0f;
const char* const kWalkSound = "Common:walk";

float windowWidth()
{
    return engine::Director::getInstance()->getWinSize().width;
}

} // namespace

std::shared_ptr<ZrNpcDance> ZrNpcDance::create(const std::vector<engine::Vec2>& points, VKLayerJson* root)
{
    if (!root)
        return nullptr;
    std::shared_ptr<ZrNpcDance> group(new ZrNpcDance());
    group->m_points = points;
    // Guarantees indexes 0 to 7 for the later unchecked reads of m_points, even when fewer points
    // are passed in.
    group->m_points.resize(8);
    group->m_root = root;
    group->m_friendFilter.addData(kFriendCount);

    auto velli = ZRNpcAmnation::create(root, GameNumberBonfire, root->getSubNode(ZRP011ResCf::Node_velli));
    if (velli && velli->getSkeleton())
        velli->getSkeleton()->setPosition(engine::Vec2(windowWidth() + kOffScreen, group->m_points[0].y));
    // Pushed even when null, so that Velli keeps index 0 and ModelName i keeps index i + 1.
    group->m_dancers.push_back(velli);
    for (int i = 0; i < kFriendCount; ++i)
        group->m_dancers.push_back(ZRNpcAmnation::create(root, static_cast<ModelName>(i), ModelTypeSide,
                                                         ClothLoadTypeStored));
    group->m_pointOfDancer.assign(group->m_dancers.size(), 0);
    return group;
}

// Tests the thresholds from the highest down: 13 clicks fail 32 and 21, pass 12 and give mood 3,
// fire 2, points 3 and 4.
ZrNpcDance::MoodRow ZrNpcDance::moodFor(int clicks)
{
    if (clicks >= 32)
        return {5, 3, {7}};
    if (clicks >= 21)
        return {4, 2, {5, 6}};
    if (clicks >= 12)
        return {3, 2, {3, 4}};
    if (clicks >= 5)
        return {2, 1, {1, 2}};
    return {1, 1, {}};
}

void ZrNpcDance::setBoneFire(VKSkeletonAnimation* fire)
{
    m_fire = fire;
}

// A friend counts as standing at a point from the start of the walk there. Ask for 1 to 7, since 0
// marks friends not placed yet.
ZRNpcAmnation* ZrNpcDance::getDancerAtPoint(int point) const
{
    for (size_t i = 1; i < m_dancers.size(); ++i)
    {
        if (m_pointOfDancer[i] == point && m_dancers[i])
            return m_dancers[i].get();
    }
    return nullptr;
}

void ZrNpcDance::setPlayerClickNum(int clicks)
{
    const MoodRow row = moodFor(clicks);
    // The level starts at 0, so even 0 clicks (mood 1) get through the first time. Further clicks
    // within one mood stop here and do not replay the badge.
    if (row.mood == m_moodLevel)
        return;
    VKLayerJson* root = m_root.get();
    // Moods 1 and 2 share fire 1, moods 3 and 4 share fire 2, so on the way up the fire is rebuilt
    // at 12 and 32 clicks.
    if (row.fire != m_fireLevel)
    {
        VKSkeletonAnimation* old = m_fire.get();
        // Position, depth and parent are read before the removal, which may destroy the old node.
        // Without an old fire the new one goes into the root.
        const engine::Vec2 position = old ? old->getPosition() : engine::Vec2::ZERO;
        const int z = old ? old->getLocalZOrder() : 0;
        engine::Node* parent = old && old->getParent() ? old->getParent() : root;
        if (old)
            old->removeFromParent();
        const std::string file = std::string(ZRP011ResCf::SkeletonPath_BonFire) + std::to_string(row.fire);
        VKSkeletonAnimation* fire = VKSkeletonAnimation::createWithFile(file.c_str());
        if (fire && parent)
        {
            fire->playAnimation(ZRP011ResCf::Skeleton_BonFireAniIdle, true);
            fire->setPosition(position);
            fire->setScale(1.0f);
            parent->addChild(fire, z);
        }
        m_fire = fire;
        m_fireLevel = row.fire;
    }
    engine::Node* badge = root ? root->getSubNode(ZRP011ResCf::Node_effect1) : nullptr;
    if (badge && root)
    {
        // Cancels a badge sequence left from the previous mood; its delayed callback could
        // otherwise show the old level after the new one.
        badge->stopAllActions();
        // Mood 1 has no earlier badge to play out unless m_resetMood is set. The outSeconds delay
        // below runs either way.
        const bool playOut = !(row.mood == 1 && !m_resetMood);
        const float outSeconds = root->getAnimationDuration(ZRP011ResCf::JsonAmn_effectOut1);
        const float inSeconds = root->getAnimationDuration(ZRP011ResCf::JsonAmn_effectIn1);
        engine::WeakPtr<VKLayerJson> weakRoot(root);
        const int mood = row.mood;
        if (playOut)
            root->playAnimation(ZRP011ResCf::JsonAmn_effectOut1, false, false, badge, nullptr);
        badge->runAction(engine::Sequence::create(
            engine::DelayTime::create(outSeconds), engine::CallFunc::create([weakRoot, mood]() {
                VKLayerJson* layout = weakRoot.get();
                engine::Node* layer = layout ? layout->getSubNode(ZRP011ResCf::Node_effect1) : nullptr;
                if (!layer)
                    return;
                for (int level = 1; level <= 5; ++level)
                {
                    if (engine::Node* shown = layout->getSubNode(ZRP011ResCf::Node_level + std::to_string(level)))
                        shown->setVisible(level == mood);
                }
                layout->playAnimation(ZRP011ResCf::JsonAmn_effectIn1, false, false, layer, nullptr);
            }),
            engine::DelayTime::create(inSeconds), engine::CallFunc::create([weakRoot]() {
                VKLayerJson* layout = weakRoot.get();
                engine::Node* layer = layout ? layout->getSubNode(ZRP011ResCf::Node_effect1) : nullptr;
                if (layer)
                    layout->playAnimation(ZRP011ResCf::JsonAmn_effectIdle1, false, true, layer, nullptr);
            })));
    }
    // Must be set before the call below, which reads the new level from the member.
    m_moodLevel = row.mood;
    npcStandPostion();
}

// Brings the friends of the current mood, once per level for the life of the group. A level that
// was jumped over stays unmarked and can still bring its friends later.
void ZrNpcDance::npcStandPostion()
{
    const int mood = m_moodLevel;
    if (mood < 1 || mood > 5 || m_levelBrought[mood])
        return;
    m_levelBrought[mood] = true;
    // Maps the mood back to the lowest click count that gives it. A threshold changed in moodFor
    // has to be changed here as well.
    const MoodRow row = moodFor(mood == 1 ? 0 : mood == 2 ? 5 : mood == 3 ? 12 : mood == 4 ? 21 : 32);
    if (row.points.empty())
        return;
    const int lastPoint = row.points.back();
    // Skips the level when enough friends are out already: mood 3 has last point 4, so five or
    // more friends brought end the call here.
    if (getBroughtCount() - 1 >= lastPoint)
        return;
    VKLayerJson* root = m_root.get();
    ZRFilter pointFilter;
    pointFilter.addData(static_cast<int>(row.points.size()));
    for (size_t k = 0; k < row.points.size(); ++k)
    {
        // The number indexes m_dancers directly, 1 to 7, because Velli holds 0. A value outside
        // that range ends the whole call.
        const int friendNumber = m_friendFilter.getFilerRandomData();
        if (friendNumber <= 0 || friendNumber >= static_cast<int>(m_dancers.size()))
            return;
        m_brought.push_back(friendNumber);
        // Draws which of the row's points this friend gets. The result is 1-based: pick 2 of
        // points {3, 4} gives 4.
        const int pick = pointFilter.getFilerRandomData();
        const int s = row.points[static_cast<size_t>(pick > 0 ? pick - 1 : 0)];
        std::shared_ptr<ZRNpcAmnation> dancer = m_dancers[static_cast<size_t>(friendNumber)];
        VKSkeletonAnimation* model = dancer ? dancer->getSkeleton() : nullptr;
        if (!model)
            continue;
        m_pointOfDancer[static_cast<size_t>(friendNumber)] = s;
        if (engine::Node* place = root ? root->getSubNode(ZRP011ResCf::Node_point + std::to_string(s)) : nullptr)
        {
            model->setScaleX(place->getScaleX());
            model->setScaleY(place->getScaleY());
            model->setLocalZOrder(place->getLocalZOrder());
        }
        Common::sound.play(kWalkSound);
        model->playAnimation(ZRP011ResCf::Skeleton_NpcWalk, true);
        const engine::Vec2 point = m_points[static_cast<size_t>(s)];
        // Points 1, 3 and 5 are entered from the left edge, 2, 4, 6 and 7 from the right.
        const bool fromLeft = s % 2 == 1 && s != 7;
        model->setPosition(engine::Vec2(fromLeft ? -kOffScreen : windowWidth() + kOffScreen, point.y));
        model->setVisible(true);
        std::weak_ptr<ZRNpcAmnation> weakDancer = dancer;
        ZRP011GameEffect::npcMoveInScene(model, point, 0.0f, kWalkSeconds, 0.0f, [self = weak_from_this(), weakDancer]() {
            auto group = self.lock();
            auto arrived = weakDancer.lock();
            if (group && arrived)
                group->friendArrived(arrived);
        });
    }
}

void ZrNpcDance::friendArrived(const std::shared_ptr<ZRNpcAmnation>& dancer)
{
    Common::sound.stop(kWalkSound);
    VKSkeletonAnimation* model = dancer->getSkeleton();
    if (!model)
        return;
    dancer->setIsStartDance(true);
    // Mood 1 brings nobody, so this branch serves a mood that fell back during the walk: one
    // cheer, with the idle loop queued behind that clip's length.
    if (m_moodLevel == 1)
    {
        model->playAnimation(ZRP011ResCf::Skeleton_NpcHappy, false);
        model->addAnimation(ZRP011ResCf::Skeleton_NpcAniIdle, true, 0,
                            ZRNpcAmnation::animationSeconds(model, ZRP011ResCf::Skeleton_NpcHappy));
        return;
    }
    dancer->playNpcDanceAmn(static_cast<ZRP011EnumClass::MoodLevelType>(m_moodLevel), 0, ZRP011EnumClass::NpcDance);
}

void ZrNpcDance::velliMoveInScene()
{
    // m_velliInScene turns true only on arrival, so during the walk the time limit is what refuses
    // a second start.
    if (!VKUtils::canClick("velliMoveIn", kVelliMoveInMs) || m_velliInScene || m_dancers.empty() || !m_dancers[0])
        return;
    VKSkeletonAnimation* velli = m_dancers[0]->getSkeleton();
    if (!velli)
        return;
    velli->setPosition(engine::Vec2(windowWidth() + kOffScreen, m_points[0].y));
    velli->playAnimation(ZRP011ResCf::Skeleton_VelliWalk, true);
    engine::WeakPtr<VKSkeletonAnimation> weakVelli(velli);
    velli->runAction(engine::Sequence::create(
        engine::MoveTo::create(kWalkSeconds, m_points[0]), engine::CallFunc::create([self = weak_from_this(), weakVelli]() {
            auto group = self.lock();
            VKSkeletonAnimation* v = weakVelli.get();
            if (!group || !v)
                return;
            v->playAnimation(ZRP011ResCf::Skeleton_VelliHappy, false);
            v->addAnimation(ZRP011ResCf::Skeleton_VelliAniIdle, true, 0,
                            ZRNpcAmnation::animationSeconds(v, ZRP011ResCf::Skeleton_VelliHappy));
            // Takes a fresh group from mood 0 to mood 1, so the dance call after it has a valid
            // level.
            group->setPlayerClickNum(0);
            group->npcListPlayDanceAmn(ZRP011EnumClass::NpcDance);
            group->m_velliInScene = true;
        })));
}

void ZrNpcDance::velliPlayIdle()
{
    if (!m_dancers.empty() && m_dancers[0])
        m_dancers[0]->setVelliPlayIdle(true);
}

void ZrNpcDance::velliPlayDanceAmn(int n, ZRP011EnumClass::VelliDanceType type)
{
    if (!m_velliInScene || m_dancers.empty() || !m_dancers[0])
        return;
    m_dancers[0]->setVelliPlayIdle(false);
    // Ends actions still running on the skeleton, so they cannot disturb the new dance.
    if (VKSkeletonAnimation* velli = m_dancers[0]->getSkeleton())
        velli->stopAllActions();
    m_dancers[0]->playVelliDanceAmn(static_cast<ZRP011EnumClass::MoodLevelType>(m_moodLevel), n, type);
}

// Leaves out Velli at 0 and friends whose start flag is not set; friendArrived sets it after the
// walk.
void ZrNpcDance::npcListPlayDanceAmn(ZRP011EnumClass::NpcDanceType type)
{
    for (size_t i = 1; i < m_dancers.size(); ++i)
    {
        if (m_dancers[i] && m_dancers[i]->getIsStartDance())
            m_dancers[i]->playNpcDanceAmn(static_cast<ZRP011EnumClass::MoodLevelType>(m_moodLevel), 1, type);
    }
}

void ZrNpcDance::playNpcLisAndVellitHappyAmn()
{
    for (size_t i = 0; i < m_dancers.size(); ++i)
    {
        if (!m_dancers[i])
            continue;
        m_dancers[i]->stopDancing();
        if (VKSkeletonAnimation* skeleton = m_dancers[i]->getSkeleton())
            skeleton->playAnimation(i == 0 ? ZRP011ResCf::Skeleton_VelliHappy : ZRP011ResCf::Skeleton_NpcHappy, true);
    }
}
