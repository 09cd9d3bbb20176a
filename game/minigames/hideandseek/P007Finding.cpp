// Hiding and finding: the hide points, the friends' hiding, the taps that find them and the line behind Velli.
#include "game/minigames/hideandseek/P007.h"

#include "game/minigames/hideandseek/ZRP007ResCf.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/GameManager.h"
#include "game/core/InteractiveAnimation.h"
#include "game/core/ParticleSystemQuadEx.h"
#include "game/core/Common.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/VelliUtils.h"
#include "game/mainmap/HallModel.h"
#include "game/mainmap/HallVelli.h"
#include "game/mainmap/ModelBase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/Sequence.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

using ZRP007ResCf::kFriendNames;
using ZRP007ResCf::kUpperNames;
// The group number doubles as the hide type: it is the first number in "pointG_I", and initModel
// copies it into record.hideType, which picks the friend's hiding animation and its way out.
constexpr int kMaxGroups = 6;
constexpr int kMaxPointIndex = 30;
constexpr int kHideInvisible = 4;
constexpr int kHideStill = 6;

bool startsWith(const std::string& text, const char* prefix)
{
    return VKUtils::startWith(text, prefix);
}

VKBase* asBase(engine::Node* node)
{
    return VKBase::convertToVKBase(node);
}

// For these two types the building's root is made visible in modelHide and faded out in
// modelFollow. Both places must ask the same question, or a building would stay on screen after
// its friend was found.
bool showsBuildingRoot(int hideType)
{
    return hideType == kHideInvisible || hideType == kHideStill;
}

} // namespace

// The trailing %c catches leftovers: "point4_12" converts two fields and is accepted with group 4
// and index 12, while "point4_12b" converts three and is refused. On failure both outputs keep
// their old values.
bool P007::readPointName(const std::string& name, int& group, int& index)
{
    int g = 0;
    int i = 0;
    char rest = 0;
    if (std::sscanf(name.c_str(), "point%d_%d%c", &g, &i, &rest) != 2)
        return false;
    group = g;
    index = i;
    return true;
}

// A point hangs either directly under a "node_" parent or one level deeper under "mask", in which
// case the grandparent is the root. With another parent there is no root, and so no click target
// either.
engine::Node* P007::findBuildRootNode(engine::Node* point)
{
    engine::Node* parent = point ? point->getParent() : nullptr;
    if (!parent)
        return nullptr;
    if (startsWith(parent->getName(), "node_"))
        return parent;
    if (parent->getName() == "mask")
        return parent->getParent();
    return nullptr;
}

engine::Node* P007::findClickBuildingNode(engine::Node* point)
{
    engine::Node* root = findBuildRootNode(point);
    if (!root)
        return nullptr;
    for (engine::Node* child : root->getChildren())
    {
        if (startsWith(child->getName(), "clickBuilding"))
            return child;
    }
    return nullptr;
}

std::vector<HallModel*> P007::getFoundList() const
{
    // Positions are kept: a friend whose node is gone stays in the list as a null entry, so
    // callers have to test the elements.
    std::vector<HallModel*> list;
    for (const engine::WeakPtr<HallModel>& weak : m_foundList)
        list.push_back(weak.get());
    return list;
}

std::vector<HallModel*> P007::getHiddenList() const
{
    std::vector<HallModel*> list;
    for (const engine::WeakPtr<HallModel>& weak : m_hiddenList)
        list.push_back(weak.get());
    return list;
}

HallModel* P007::getModel(ModelName name) const
{
    auto found = m_records.find(name);
    return found == m_records.end() ? nullptr : found->second.model.get();
}

P007::HideRecord* P007::recordOf(const HallModel* model)
{
    // A null model has to be turned away first. A record whose model is gone also yields null, and
    // the comparison below would take it for a match.
    if (!model)
        return nullptr;
    for (auto& entry : m_records)
    {
        if (entry.second.model.get() == model)
            return &entry.second;
    }
    return nullptr;
}

bool P007::isHidden(const HallModel* model) const
{
    return model && std::any_of(m_hiddenList.begin(), m_hiddenList.end(),
                                [model](const engine::WeakPtr<HallModel>& weak) { return weak.get() == model; });
}

// --- Set-up

void P007::initHidePoint()
{
    m_hidePoints.clear();
    for (int group = 1; group <= kMaxGroups; ++group)
    {
        for (int index = 1; index <= kMaxPointIndex; ++index)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "point%d_%d", group, index);
            engine::Node* point = layoutNode(name);
            // The first gap ends the group. With point2_1, point2_2 and point2_4 in the layout,
            // point2_4 is not looked up, so indices must run on from 1 without holes.
            if (!point)
                break;
            // Point 2_3 gets tag 23. From index 10 on, tags are no longer unique: 1_12 and 2_2
            // both give 22, which is why the records take group and index from the name.
            point->setTag(group * 10 + index);
            m_hidePoints.push_back(point);
        }
    }
    // initModel gives friend n the n-th entry, so this shuffle alone decides who hides where. It
    // has to run before initModel; a later shuffle would not reach the records.
    VelliUtils::randomShuffleVector(m_hidePoints);
    // With too few points, the last friends get a record without a point. modelHide passes over
    // them, so they never become hidden and cannot be found.
    if (static_cast<int>(m_hidePoints.size()) < kFriendCount)
        logLine("P007::initHidePoint", "fewer than seven hide points: " + std::to_string(m_hidePoints.size()));
}

void P007::initVelli()
{
    engine::Node* moveLayer = m_moveLayer.get();
    engine::Node* start = layoutNode("velli");
    HallVelli* velli = HallVelli::createToHide();
    if (!moveLayer || !velli)
    {
        // Velli stays null after this return; joinLine and updateModelFollow test for that and do
        // nothing without her.
        logLine("P007::initVelli", "no moveLayer or Velli");
        return;
    }
    if (start)
        VelliUtils::copyBaseProperty(start, velli);
    else
        logLine("P007::initVelli", "no velli node");
    moveLayer->addChild(velli);
    velli->changeBoatToParent(moveLayer);
    velli->changeKiteToParent(moveLayer);
    // Friends that join before she has moved read these points.
    std::fill(velli->positionTrail.begin(), velli->positionTrail.end(), velli->getPosition());
    m_velli = velli;
}

void P007::initBuilding()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    // The handlers live in the layout's nodes, so they hold the scene weakly and look it up again
    // at each touch, doing nothing once it is gone.
    engine::WeakPtr<P007> self(this);
    for (int i = 0; i < layout->getSubNodeCount(); ++i)
    {
        const char* key = layout->getSubKeyByIndex(i);
        VKBase* target = key && startsWith(key, "clickBuilding") ? asBase(layout->getSubNodeByIndex(i)) : nullptr;
        if (!target)
            continue;
        target->setOnTouchAble([self](engine::Node* node, VKTouchEvent* event) {
            P007* scene = self.get();
            return scene && scene->onBuildingTouchable(node, event);
        });
        target->setOnClick([self](engine::Node* node, VKTouchEvent*) {
            if (P007* scene = self.get())
                scene->onBuildingClick(node);
        });
        target->noClickMoveEffect();
        // A tap on a building also reaches the ground underneath and walks Velli there.
        target->setTouchSwallowsTouches(false);
        if (auto* skeleton = dynamic_cast<VKSkeletonAnimation*>(target->nodeInstance()))
            skeleton->playAnimation("aniIdle", true);
    }

    VKSkeletonAnimation* tent = layout->getSubSkeleton("clickBuildingTent");
    if (!tent)
    {
        logLine("P007::initBuilding", "no clickBuildingTent");
        return;
    }
    GameManager* manager = GameManager::getInstance();
    char name[64];
    // One string serves as skin name and as bone name: tent type 2 gives "tent2", the skin put on
    // here and the bone that carries the flag further down.
    std::snprintf(name, sizeof(name), "tent%d", manager->getTentType());
    const std::string skin = name;
    if (!tent->setSkin(skin))
        logLine("P007::initBuilding", "tent skin missing: " + skin);
    std::snprintf(name, sizeof(name), "game/skeleton/p005/flag/flag%02d", manager->getTentFlagType());
    VKSkeletonAnimation* flag = VKSkeletonAnimation::createWithFile(name);
    if (!flag || !tent->getParent())
    {
        logLine("P007::initBuilding", std::string("flag not loaded: ") + name);
        return;
    }
    // The flag is added beside the tent, one z step above it, and then tied to the bone. If the
    // bone is missing the flag is taken out again, so it cannot stand loose in the scene.
    tent->getParent()->addChild(flag, tent->getLocalZOrder() + 1);
    if (!tent->bindNodeToBone(flag, skin, engine::Vec2::ZERO, false, 0.0f, false, 1.0f))
    {
        logLine("P007::initBuilding", "tent bone missing: " + skin);
        flag->removeFromParent();
        return;
    }
    flag->playAnimation("aniIdle", true);
    flag->setScale(kFlagScale);
}

// One layout value carries two facts: the size of scaleX is the skeleton's scale and its sign the
// direction. A start node with -0.8 gives scale 0.8 facing right, and 0.8 the same size facing
// left. comeOut calls this again because modelHide overwrites both.
void P007::applyLayoutFacing(HallModel* model)
{
    engine::Node* start = model ? layoutNode(kFriendNames[model->getModelName()]) : nullptr;
    if (!start)
        return;
    const float scaleX = start->getScaleX();
    if (ModelBase* skeleton = model->getModel())
        skeleton->setScale(std::fabs(scaleX));
    model->changeDirection(scaleX > 0.0f ? MoveBase::DirectionLeft : MoveBase::DirectionRight);
}

void P007::initModel()
{
    engine::Node* moveLayer = m_moveLayer.get();
    if (!moveLayer)
        return;
    engine::WeakPtr<P007> self(this);
    for (int n = 0; n < kFriendCount; ++n)
    {
        const auto name = static_cast<ModelName>(n);
        HallModel* model = HallModel::createToHide(name);
        engine::Node* start = layoutNode(kFriendNames[n]);
        if (!model)
        {
            logLine("P007::initModel", std::string("friend not made: ") + kFriendNames[n]);
            // A friend that could not be made gets no record at all, so the loops over the records
            // do not meet it.
            continue;
        }
        if (start)
            model->setPosition(start->getPosition());
        else
            logLine("P007::initModel", std::string("no start node ") + kFriendNames[n]);
        moveLayer->addChild(model);
        applyLayoutFacing(model);
        model->noClickMoveEffect();
        model->setOnTouchAble(nullptr);
        // A tap on the friend itself is passed on to its building through onModelClick, so both
        // ways of finding share one path.
        model->setOnClick([self](engine::Node* node, VKTouchEvent*) {
            if (P007* scene = self.get())
                scene->onModelClick(node);
        });
        model->setTouchSwallowsTouches(false);
        model->changeBoatToParent(moveLayer);

        HideRecord record;
        record.name = name;
        record.model = model;
        if (n < static_cast<int>(m_hidePoints.size()))
        {
            engine::Node* point = m_hidePoints[n].get();
            record.point = point;
            // Root and target may both stay null, when the point has no recognised parent or the
            // root has no "clickBuilding" child. Such a friend can hide but no tap finds it.
            record.root = findBuildRootNode(point);
            record.target = findClickBuildingNode(point);
            // The point's own name, so indices of 10 and more keep their group.
            if (point)
                readPointName(point->getName(), record.hideType, record.pointIndex);
            if (!record.target.get())
                logLine("P007::initModel", "hide point without a click target: " + point->getName());
        }
        m_records[n] = record;
    }
}

// --- Hiding

void P007::modelHide()
{
    // Moves each friend from its start place to its point. Friends that lack a model or a point
    // stay where they are and do not enter the hidden list.
    for (auto& entry : m_records)
    {
        HideRecord& record = entry.second;
        HallModel* model = record.model.get();
        engine::Node* point = record.point.get();
        if (!model || !point)
            continue;
        model->stopAllActions();
        // Once the friend is a child of the point, its coordinates count from there, so position
        // zero puts it exactly on the point. Set before the move, zero would mean the old parent's
        // origin.
        VelliUtils::layerChange(model, point, 0);
        model->changeDirection(MoveBase::DirectionRight);
        model->setPosition(engine::Vec2::ZERO);
        if (ModelBase* skeleton = model->getModel())
        {
            skeleton->setScale(1.0f);
            skeleton->playAnimation("aniIdle", true);
        }
        engine::Node* root = record.root.get();
        // For this type the friend itself is unseen and just the building shows. comeOut makes it
        // visible again.
        if (record.hideType == kHideInvisible)
            model->setVisible(false);
        if (showsBuildingRoot(record.hideType) && root)
            root->setVisible(true);
        model->playHideAni(record.hideType);
        // From this entry on isHidden answers true and taps begin to count, so it comes after the
        // friend is in place.
        m_hiddenList.push_back(model);
    }
}

// --- Finding

bool P007::onBuildingTouchable(engine::Node* target, VKTouchEvent* event)
{
    if (!target || !event || !event->touch)
        return false;
    engine::Node* parent = target->getParent();
    // A layer named "hitlayer" beside the building narrows the touch to its rectangle. Without
    // one, or with a node of another class under that name, the next test alone decides.
    if (auto* hit = dynamic_cast<VKLayer*>(parent ? parent->getChildByName("hitlayer") : nullptr))
    {
        if (!hit->getContentRectInWorld().containsPoint(event->touch->getLocation()))
            return false;
    }
    // A skeleton is tested against its "click" part; a building of another kind accepts the touch
    // as it is.
    if (auto* skeleton = dynamic_cast<VKSkeletonAnimation*>(target))
        return VelliUtils::isClickInSkeleton(skeleton, "click", event);
    return true;
}

void P007::onBuildingClick(engine::Node* target)
{
    if (!target)
        return;
    if (auto* skeleton = dynamic_cast<VKSkeletonAnimation*>(target))
    {
        skeleton->playAnimation("aniClick", false);
        skeleton->addAnimation("aniIdle", true);
    }
    Common::sound.play("Common:button1");
    // The loop goes on after a match because several friends may share one building: a single tap
    // then finds them together, and each starts its own way out.
    for (auto& entry : m_records)
    {
        HideRecord& record = entry.second;
        HallModel* model = record.model.get();
        // Before hiding, nobody can be found: the friend is not in its place yet.
        if (record.target.get() != target || !isHidden(model))
            continue;
        // modelFollow still reads record.root to fade the building, so root and target are cleared
        // after it. Once cleared, a later tap on this building no longer matches the record.
        modelFollow(model);
        record.root = nullptr;
        record.target = nullptr;
        hideModelArrowTip();
        playModelArrowTip();
        engine::Node* parent = target->getParent();
        engine::Node* showPoint = parent ? parent->getChildByName("showpoint") : nullptr;
        engine::Node* at = showPoint ? showPoint : target;
        playMovingParticles(at, "particles/p007_find2.plist", false);
        playMovingParticles(at, "particles/p007_find3.plist", false);
    }
}

void P007::onModelClick(engine::Node* friendNode)
{
    auto* model = dynamic_cast<HallModel*>(friendNode);
    HideRecord* record = recordOf(model);
    // The click handler stays on a friend after it has been found, so taps on those already in
    // Velli's line are dropped here.
    if (!record || !isHidden(model))
        return;
    if (engine::Node* target = record->target.get())
        onBuildingClick(target);
}

void P007::playFindModelAni(const HideRecord& record)
{
    const std::string name = std::string("head_") + kFriendNames[record.name];
    engine::Node* button = layoutNode(name);
    if (!button)
    {
        logLine("P007::playFindModelAni", "no " + name);
        return;
    }
    if (VKBase* base = asBase(button))
        base->setIsSelected(true);
    if (engine::Node* correct = button->getChildByName("correct"))
        InteractiveAnimation::show(correct, 0, 0.0f, 1.0f, 1.0f, nullptr, nullptr);
    VelliUtils::playParticle(button, "particles/p007_find.plist", engine::Vec2::ZERO);
}

// Takes a friend from hiding into the line in timed steps: fade out, comeOut, fade in, countFound,
// a wait as long as "aniHappy", then joinLine. The screenshot count therefore rises before the
// friend has joined.
void P007::modelFollow(HallModel* model)
{
    HideRecord* record = recordOf(model);
    if (!record)
        return;
    if (showsBuildingRoot(record->hideType))
    {
        if (engine::Node* root = record->root.get())
            root->runAction(engine::FadeOut::create(kFindFadeSeconds));
    }
    Common::sound.play("P007:vo_03");
    playFindModelAni(*record);
    // The friend leaves the hidden list at once, before the fades. A second tap during them finds
    // isHidden false and cannot start the sequence twice.
    m_hiddenList.erase(std::remove_if(m_hiddenList.begin(), m_hiddenList.end(),
                                      [model](const engine::WeakPtr<HallModel>& weak) { return weak.get() == model; }),
                       m_hiddenList.end());
    // Old actions are stopped before the new sequence starts; in the other order this call would
    // end the sequence as well.
    model->stopAllActions();
    ModelBase* skeleton = model->getModel();
    if (skeleton)
        skeleton->addAnimation("aniIdle", true);

    // The delayed steps carry the name and not the record pointer, and look the record up again
    // when they run.
    const ModelName name = record->name;
    const float happy = animationSeconds(skeleton, "aniHappy");
    engine::WeakPtr<P007> self(this);
    auto step = [self, name](void (P007::*member)(ModelName)) {
        return engine::CallFunc::create([self, name, member]() {
            if (P007* scene = self.get())
                (scene->*member)(name);
        });
    };
    // comeOut runs between the fades, while the friend is transparent, so the jump to another
    // parent and position is not seen.
    model->runAction(engine::Sequence::create(engine::FadeOut::create(kFindFadeSeconds), step(&P007::comeOut),
        engine::FadeIn::create(kFindFadeSeconds), engine::CallFunc::create([self]() {
            if (P007* scene = self.get())
                scene->countFound();
        }), engine::DelayTime::create(happy), step(&P007::joinLine)));
}

void P007::comeOut(ModelName name)
{
    HideRecord& record = m_records[name];
    HallModel* model = record.model.get();
    engine::Node* moveLayer = m_moveLayer.get();
    if (!model || !moveLayer)
        return;
    model->setRotation(0.0f);
    // The parent changes before the position is set, because the position is computed in
    // moveLayer's space.
    VelliUtils::layerChange(model, moveLayer, 0);
    char outName[32];
    // Hide type 4 with index 2 looks for "outpoint4_2". When the layout has no such node, the
    // friend comes out without being moved to a new place.
    std::snprintf(outName, sizeof(outName), "outpoint%d_%d", record.hideType, record.pointIndex);
    if (engine::Node* out = layoutNode(outName))
        model->setPosition(moveLayer->convertToNodeSpace(VelliUtils::getPositionWorld(out)));
    else
        logLine("P007::comeOut", std::string("no ") + outName);
    model->onEnterCheck();
    model->update(0.0f);
    // Puts back the layout's size and direction, which modelHide replaced by scale 1 and facing
    // right.
    applyLayoutFacing(model);
    model->setVisible(true);
    Common::sound.play("P007:sfx_02");
    playMovingParticles(model, "particles/p007_npcout.plist", true);
    if (ModelBase* skeleton = model->getModel())
    {
        skeleton->playAnimation("aniHappy", false);
        skeleton->addAnimation("aniIdle", true);
    }
    Common::sound.play(std::string(kUpperNames[name]) + ":find");
}

void P007::countFound()
{
    ++m_foundCount;
    // The count grows by one at a time, so it cannot jump over the target, and the flag keeps the
    // screenshot to one.
    if (m_foundCount == m_screenshotTarget && !m_screenshotTaken)
    {
        m_screenshotTaken = true;
        screenSnapShot();
    }
}

void P007::joinLine(ModelName name)
{
    HallModel* model = m_records[name].model.get();
    HallVelli* velli = m_velli.get();
    if (!model || !velli)
        return;
    m_foundList.push_back(model);
    const int k = static_cast<int>(m_foundList.size());
    // The newest trail entry is the last one and the k-th friend reads k gaps before it: the third
    // stands 3 * kTrailGap entries behind Velli. updateModelFollow computes the same place with i
    // + 1 for k.
    const int index = static_cast<int>(HallVelli::kTrailLength) - 1 - kTrailGap * k;
    if (index >= 0 && index < static_cast<int>(velli->positionTrail.size()))
        model->addFollowPath(velli->positionTrail[index]);
    model->setFollowNo(k);
    // The seventh joiner ends the game, also when one tap found the last two.
    if (k == kFriendCount)
        gameFinish();
}

// Feeds every friend in the line one more path point from Velli's trail. Spacing comes from the
// place in m_foundList, so a friend whose node is gone leaves a gap and the others keep their
// distance.
void P007::updateModelFollow(float)
{
    HallVelli* velli = m_velli.get();
    if (!velli)
        return;
    const int newest = static_cast<int>(velli->positionTrail.size()) - 1;
    for (size_t i = 0; i < m_foundList.size(); ++i)
    {
        HallModel* model = m_foundList[i].get();
        const int index = newest - kTrailGap * (static_cast<int>(i) + 1);
        if (model && index >= 0)
            model->addFollowPath(velli->positionTrail[index]);
    }
}

void P007::playMovingParticles(engine::Node* node, const char* file, bool inNode)
{
    ParticleSystemQuadEx* particles = inNode ? VelliUtils::playParticleInNode(node, file, engine::Vec2::ZERO)
                                             : VelliUtils::playParticle(node, file, engine::Vec2::ZERO);
    // Grouped particles move along with their emitter's node; otherwise those already sent out
    // would stay behind when the friend or building moves.
    if (particles)
        particles->setPositionType(engine::ParticleSystem::PositionType::Grouped);
}
