/*
 * Drives the dance animations of two kinds of skeleton, friend models and Velli, through timed
 * action sequences run on the skeleton itself. A friend goes through an intro, a looping dance and
 * the intro reversed, then draws its next dance and starts over. Velli loops the dance the caller
 * chose and checks after each pass whether to go idle. m_isVelli, set at creation, decides which
 * of the two play calls has any effect. Callbacks hold weak references, so a pending step does not
 * keep the dancer alive.
 */
#include "game/minigames/bonfire/ZRNpcAmnation.h"

#include "framework/skeleton/VKSkeletonAnimation.h"
#include "framework/services/VKUtils.h"
#include "game/core/ZRFilter.h"
#include "game/minigames/bonfire/ZRP011ResCf.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/Sequence.h"
#include "platform/skeleton/Animation.h"

namespace
{

const char* const kFriendMixNames[] = {"aniIdle", "aniHappy", "aniWalk", "aniDance01", "aniDance02", "aniDance03",
                                       "aniGet01", "aniGet02", "aniGet03"};
const char* const kVelliMixNames[] = {"aniGuitaridle", "aniGuitarhappy", "aniGuitarwalk",
                                      "aniGuitar1", "aniGuitar2", "aniGuitar3"};
constexpr float kMixSeconds = 0.2f;
// Passed to randomInt; the result plus 2 is how many dance lengths a friend stays in its loop.
constexpr int kDanceRepeatDraws = 8;

std::string numbered(const char* prefix, int n)
{
    return std::string(prefix) + std::to_string(n);
}

} // namespace

// The model starts hidden, so the caller has to show it. Without a parent it is created but not
// attached to any node.
std::shared_ptr<ZRNpcAmnation> ZRNpcAmnation::create(engine::Node* parent, ModelName name, ModelType type,
                                                     ClothLoadType load)
{
    ModelBase* model = ModelBase::create(name, type, load);
    if (!model)
        return nullptr;
    model->showShadow();
    model->setPosition(engine::Vec2::ZERO);
    model->setAnimationMix(kFriendMixNames, static_cast<int>(std::size(kFriendMixNames)), kMixSeconds);
    model->setVisible(false);
    if (parent)
        parent->addChild(model);
    std::shared_ptr<ZRNpcAmnation> dancer(new ZRNpcAmnation());
    dancer->m_skeleton = model;
    return dancer;
}

std::shared_ptr<ZRNpcAmnation> ZRNpcAmnation::create(engine::Node* parent, GameNumber, engine::Node* velliNode)
{
    VKSkeletonAnimation* velli = VKSkeletonAnimation::createWithFile(ZRP011ResCf::Skeleton_File_Velli);
    if (!velli)
        return nullptr;
    // velliNode serves as a template for scale and, below, for z-order; its position is not
    // copied, and the skeleton sits at the parent's origin.
    if (velliNode)
    {
        velli->setScaleX(velliNode->getScaleX());
        velli->setScaleY(velliNode->getScaleY());
    }
    velli->setPosition(engine::Vec2::ZERO);
    velli->setAnimationMix(kVelliMixNames, static_cast<int>(std::size(kVelliMixNames)), kMixSeconds);
    velli->setSlotTexture(kVelliShadowSlot, ZRP011ResCf::Png_Shadow, "RGBA8888", false);
    if (parent)
        parent->addChild(velli, velliNode ? velliNode->getLocalZOrder() : 0);
    std::shared_ptr<ZRNpcAmnation> dancer(new ZRNpcAmnation());
    dancer->m_skeleton = velli;
    dancer->m_isVelli = true;
    return dancer;
}

// The cast is valid because only the friend create() leaves m_isVelli false, and that one stores a
// ModelBase. Velli's skeleton is created as a plain VKSkeletonAnimation, hence null for it.
ModelBase* ZRNpcAmnation::getModelBase() const
{
    return m_isVelli ? nullptr : static_cast<ModelBase*>(m_skeleton.get());
}

// Levels outside 1 to 5 share the list of levels 1 and 2. Keep each list non-empty, as drawDance
// falls back on its first entry.
std::vector<int> ZRNpcAmnation::danceNumbers(int level)
{
    switch (level)
    {
    case 1:
    case 2: return {3, 4};
    case 3: return {2, 3, 4};
    case 4: return {2, 5};
    case 5: return {1, 5, 6};
    default: return {3, 4};
    }
}

int ZRNpcAmnation::drawDance(int level, int last)
{
    const std::vector<int> numbers = danceNumbers(level);
    ZRFilter pool;
    pool.addData(static_cast<int>(numbers.size()));
    int pick = pool.getFilerRandomData();
    // A pick is a position from 1, not a dance number: at level 4, pick 2 means dance 5. If that
    // was also the last dance, one more draw is made from the same pool; should it give nothing
    // above 0, the first pick stands and the dance repeats.
    if (pick > 0 && numbers[static_cast<size_t>(pick - 1)] == last)
    {
        const int second = pool.getFilerRandomData();
        if (second > 0)
            pick = second;
    }
    return pick > 0 ? numbers[static_cast<size_t>(pick - 1)] : numbers.front();
}

// A missing skeleton, a missing animation and a duration of 0 or less all give
// kMissingAnimationSeconds. The self-restarting sequences take their delays from here, so a length
// of 0 would leave them nothing to wait for.
float ZRNpcAmnation::animationSeconds(VKSkeletonAnimation* skeleton, const std::string& name)
{
    const engine::Animation* animation = skeleton ? skeleton->getAnimation(name) : nullptr;
    return animation && animation->getDuration() > 0.0f ? animation->getDuration() : kMissingAnimationSeconds;
}

void ZRNpcAmnation::playNpcDanceAmn(ZRP011EnumClass::MoodLevelType level, int, ZRP011EnumClass::NpcDanceType type)
{
    if (type != ZRP011EnumClass::NpcDance || m_isVelli)
        return;
    // During a running cycle this is the call's only effect: the new level counts from the next
    // draw, and the current dance plays out.
    if (level != m_currentLevel)
        m_currentLevel = level;
    if (!m_dancing)
    {
        m_dancing = true;
        playNpcDanceAmnReally();
    }
}

void ZRNpcAmnation::playNpcDanceAmnReally()
{
    VKSkeletonAnimation* model = m_skeleton.get();
    if (!model)
        return;
    const int n = drawDance(m_currentLevel, m_lastDance);
    m_lastDance = n;
    const std::string get = numbered(ZRP011ResCf::Skeleton_NpcDanceType2, n);
    const std::string dance = numbered(ZRP011ResCf::Skeleton_NpcDanceType1, n);
    const float getSeconds = animationSeconds(model, get);
    const float danceSeconds = animationSeconds(model, dance);
    const int repeats = VKUtils::randomInt(kDanceRepeatDraws);
    std::weak_ptr<ZRNpcAmnation> self = weak_from_this();
    engine::WeakPtr<VKSkeletonAnimation> weakModel(model);
    // Clears whatever still runs on the model so that cycles don't overlap. Other actions placed
    // on this model end here too, at the start of each cycle.
    model->stopAllActions();
    model->playAnimation(get, false);
    // With an intro of 1 s, a dance of 2 s and repeats at 3, the cycle lasts 1 + 2 * 5 + 1 = 12 s.
    model->runAction(engine::Sequence::create(
        engine::DelayTime::create(getSeconds), engine::CallFunc::create([weakModel, dance]() {
            if (VKSkeletonAnimation* m = weakModel.get())
            {
                m->stopAllAnimation();
                m->playAnimation(dance, true);
            }
        }),
        engine::DelayTime::create(danceSeconds * static_cast<float>(repeats + 2)),
        engine::CallFunc::create([weakModel, get]() {
            if (VKSkeletonAnimation* m = weakModel.get())
                m->playAnimationReverse(get, false);
        }),
        engine::DelayTime::create(getSeconds), engine::CallFunc::create([self]() {
            // Starting over through the dancer rereads m_currentLevel and m_lastDance; if the
            // dancer is gone, the chain ends here.
            if (auto dancer = self.lock())
                dancer->playNpcDanceAmnReally();
        })));
}

void ZRNpcAmnation::playVelliDanceAmn(ZRP011EnumClass::MoodLevelType level, int n,
                                      ZRP011EnumClass::VelliDanceType type)
{
    if (type != ZRP011EnumClass::VelliDance || !m_isVelli)
        return;
    m_currentLevel = level;
    // For Velli the number comes from the caller and stays the same on each pass, with no draw.
    m_lastDance = n;
    playVelliDanceAmnReally();
}

void ZRNpcAmnation::playVelliDanceAmnReally()
{
    VKSkeletonAnimation* velli = m_skeleton.get();
    if (!velli)
        return;
    // 1 and 2 select their own animation; any other number plays the third.
    const char* name = m_lastDance == 1   ? ZRP011ResCf::Skeleton_VelliDanceType1
                       : m_lastDance == 2 ? ZRP011ResCf::Skeleton_VelliDanceType2
                                          : ZRP011ResCf::Skeleton_VelliDanceType3;
    velli->playAnimation(name, true);
    std::weak_ptr<ZRNpcAmnation> self = weak_from_this();
    velli->runAction(engine::Sequence::create(engine::DelayTime::create(animationSeconds(velli, name)),
                                              engine::CallFunc::create([self]() {
                                                  auto dancer = self.lock();
                                                  VKSkeletonAnimation* v = dancer ? dancer->m_skeleton.get() : nullptr;
                                                  if (!v)
                                                      return;
                                                  // The flag is looked at only when a pass ends, so
                                                  // going idle waits for the current one to finish.
                                                  // The idle branch schedules nothing further, and
                                                  // dancing resumes with the next playVelliDanceAmn
                                                  // call.
                                                  if (dancer->m_velliIdle)
                                                      v->playAnimation(ZRP011ResCf::Skeleton_VelliAniIdle, true);
                                                  else
                                                      dancer->playVelliDanceAmnReally();
                                              })));
}

// Removing the actions cancels the pending steps, including the one that would start the next
// cycle. Clearing m_dancing matters as much: while it is set, playNpcDanceAmn does not start a new
// cycle.
void ZRNpcAmnation::stopDancing()
{
    if (VKSkeletonAnimation* skeleton = m_skeleton.get())
        skeleton->stopAllActions();
    m_dancing = false;
}
