/*
 * Runs the kite workshop as a chain of steps kept in m_step: shape, bones, material, wings, tails,
 * done. A shape tap leads to onKiteArrived; showBone and onBoneLanded then alternate until the
 * bones run out, turnBackKite flips the kite, and showItem brings in the trays that
 * onNextButtonClick sends away. Steps advance from action callbacks and last frames, which hold
 * weak pointers. Flights and removals raise m_busyCount, and Next waits until it is zero again.
 * Placed items are children of slot nodes, from which slotList builds the saved lists.
 */
#include "game/minigames/kite/P001.h"

#include "framework/layout/VKActionTimeline.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/scroll/VKScrollLayer.h"
#include "framework/services/VKUtils.h"
#include "game/core/Common.h"
#include "game/core/InteractiveAnimation.h"
#include "game/core/Loading.h"
#include "game/core/PLoader.h"
#include "game/core/ParticleSystemQuadEx.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/VelliUtils.h"
#include "game/minigames/kite/KiteMaterial.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/OrbitCamera.h"
#include "platform/actions/Repeat.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/RotateTo.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Spawn.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"
#include "platform/store/KeyValueStore.h"

#include <cmath>
#include <cstdio>

namespace
{

constexpr float kIntroDelay = 1.0f;
constexpr float kKiteMoveSeconds = 0.5f;
constexpr float kBonePickSeconds = 0.1f;
constexpr float kBoneMoveSeconds = 0.2f;
constexpr float kBoneRotateSeconds = 0.4f;
constexpr float kBoneHomeSeconds = 0.5f;
constexpr float kTargetFadeSeconds = 0.1f;
constexpr float kFlipDelay = 0.5f;
constexpr float kFlipHalfSeconds = 0.5f;
constexpr float kHandDelay = 3.0f;
constexpr float kHandFadeSeconds = 0.5f;
// In points per second: a path of 600 points takes the hand 2 seconds.
constexpr float kHandSpeed = 300.0f;
constexpr float kHandRestSeconds = 3.0f;
constexpr int kHandPasses = 3;
constexpr float kTrayWaitExtra = 0.1f;
constexpr float kTrayScrollSeconds = 1.0f;
constexpr float kItemPickSeconds = 0.1f;
constexpr float kItemPressScale = 1.05f;
constexpr float kItemSettleSeconds = 0.1f;
constexpr float kItemReturnSeconds = 0.3f;
constexpr float kDropFlightSeconds = 0.1f;
constexpr float kTapFlightSeconds = 0.5f;
constexpr float kRemoveFadeScale = 1.0f;
constexpr float kRemoveSettleExtra = 0.01f;
constexpr float kBoneRaise = 30.0f;
constexpr float kItemRaise = 40.0f;
// Starting value of the nearest-slot search; a slot this far away or farther is not chosen.
constexpr float kNearestBound = 9999.0f;
constexpr unsigned char kGhostOpacity = 100;
constexpr int kNextDebounceMs = 1000;
constexpr int kItemDebounceMs = 500;
constexpr int kItemTapDebounceMs = 600;
// A drag leaves the tray leftwards after 10 points, never 50 across, and flatter than 20:50.
constexpr float kDragRatio = 20.0f;
constexpr float kDragAcross = 50.0f;
constexpr float kDragDistance = 10.0f;
constexpr int kTonePlacements = 3;
constexpr QJAniTypeTip kBlinkTip = 1;
constexpr QJAniTypeHide kFadeHide = 1;

// One tray's names: its layer, the timeline ranges for coming and going, the voice it starts and
// the earlier voice it cuts off. The layer name is also the prefix of its items, as in
// "wingicon01".
struct TrayInfo
{
    const char* name;
    const char* in;
    const char* out;
    const char* voice;
    const char* previousVoice;
};

// Indexed by step minus StepMaterial, so the rows must stay in the order material, wings, tails.
const TrayInfo kTrays[] = {
    {"figureicon", "figureiconIn", "figureiconOut", "P001:vo_03", "P001:vo_02"},
    {"wingicon", "wingiconIn", "wingiconOut", "P001:vo_04", "P001:vo_03"},
    {"tailicon", "tailiconIn", "tailiconOut", "P001:vo_05", "P001:vo_04"},
};

// Null for the steps without a tray: shape choice, bones and done. The tray methods lean on this
// to do nothing outside their steps.
const TrayInfo* trayInfo(P001::Step step)
{
    if (step < P001::StepMaterial || step > P001::StepTails)
        return nullptr;
    return &kTrays[step - P001::StepMaterial];
}

const char* kindName(P001::Step step)
{
    return step == P001::StepWings ? "wing" : step == P001::StepTails ? "tail" : "";
}

// A function-local static is built at first use, so it is ready whenever it is asked for. While it
// is empty, tapping falls back on the random shuffle.
P001::SlotShuffle& slotShuffle()
{
    static P001::SlotShuffle shuffle;
    return shuffle;
}

engine::Node* createP001(void* data)
{
    return P001::createSceneNode(data);
}

const PLoader g_p001Loader(GameNumberKiteMaking, createP001, P001::asyncLoadSceneResource);

std::string numbered(const char* format, int number)
{
    char text[128];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

// The kind goes in twice, as folder and as file prefix: "wing" and 3 give
// "game/p001_makekite/wing/image/wing03.png".
std::string numbered(const char* format, const char* kind, int number)
{
    char text[128];
    std::snprintf(text, sizeof text, format, kind, kind, number);
    return text;
}

VKBase* asBase(engine::Node* node)
{
    return VKBase::convertToVKBase(node);
}

void enableTree(engine::Node* node, bool enabled)
{
    if (VKBase* base = asBase(node))
        base->setEnabled(enabled, true);
}

// "wing01" and the like: a slot, or a tray item.
std::string slotName(const char* kind, int number)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s%02d", kind, number);
    return text;
}

// The picture of a wing or tail on the kite.
std::string itemPicture(const char* kind, int number)
{
    return numbered("game/p001_makekite/%s/image/%s%02d.png", kind, number);
}

} // namespace

// Replaces the shuffle for every scene from here on; passing an empty one brings the random order
// back.
void P001::setSlotShuffleForTests(const SlotShuffle& shuffle)
{
    slotShuffle() = shuffle;
}

engine::Node* P001::createSceneNode(void* data)
{
    auto* scene = new P001();
    scene->setUserData(data);
    return engine::autoreleaseIfInitialised(scene, scene->init());
}

void P001::asyncLoadSceneResource()
{
    VKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr);
}

bool P001::init()
{
    if (!PBase::init())
        return false;
    // The layout comes first because the set-up calls below look up their nodes in it.
    initSceneJson(kLayoutFile);
    initNextButton();
    initChooseShape();
    initItem(StepMaterial);
    initItem(StepWings);
    initItem(StepTails);
    return true;
}

engine::Node* P001::root() const
{
    return getSceneLayout();
}

// Null until a shape is chosen. The sprite is hidden from then on, yet it stays in the layout and
// serves as the outline against which drops are tested.
VKSprite* P001::shapeSprite() const
{
    VKLayerJson* layout = getSceneLayout();
    return layout && m_shapeNumber > 0 ? layout->getSubSprite(numbered("main%02dA", m_shapeNumber)) : nullptr;
}

engine::Node* P001::kiteChild(const std::string& name) const
{
    VKLayer* kiteLayer = m_kiteLayer.get();
    return kiteLayer ? kiteLayer->getChildByName(name) : nullptr;
}

VKLayer* P001::trayLayer(Step step) const
{
    const TrayInfo* info = trayInfo(step);
    VKLayerJson* layout = getSceneLayout();
    return info && layout ? layout->getSubLayer(info->name) : nullptr;
}

VKScrollLayer* P001::trayScroll(Step step) const
{
    VKLayer* tray = trayLayer(step);
    return tray ? dynamic_cast<VKScrollLayer*>(tray->getChildByName("icon")) : nullptr;
}

// Plays a named range on a clone of the layout's timeline. Callers hang their next step on
// afterLastFrame, so it has to run even when the range is missing; otherwise the game would stop
// at that step.
void P001::playRange(const char* name, const std::function<void()>& afterLastFrame,
    const std::function<void(VKActionTimeline*)>& prepare)
{
    VKLayerJson* layout = getSceneLayout();
    engine::WeakPtr<P001> self(this);
    // An unknown range would still run a clone, whose last frame never comes.
    VKActionTimeline* own = layout ? layout->getActionTimeline() : nullptr;
    const bool hasRange = own && own->isAnimationInfoExists(name);
    VKActionTimeline* timeline = hasRange ? layout->playAnimationFramesOnly(name, false, false, nullptr,
        [self, afterLastFrame, prepare](VKActionTimeline* clone) {
            if (prepare)
                prepare(clone);
            if (afterLastFrame)
            {
                clone->setLastFrameCallFunc([self, afterLastFrame]() {
                    if (self.get())
                        afterLastFrame();
                });
            }
        })
                                        : nullptr;
    // Without a timeline the callback is sent through a zero delay rather than called directly, so
    // it arrives separately from the caller's own work, as a last frame would.
    if (!timeline && afterLastFrame)
    {
        engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", "P001::playRange", name);
        runActionDelay(0.0f, [self, afterLastFrame]() {
            if (self.get())
                afterLastFrame();
        });
    }
}

void P001::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    engine::WeakPtr<P001> self(this);
    if (VKBase* layout = asBase(root()))
    {
        layout->runActionDelay(kIntroDelay, [self]() {
            P001* scene = self.get();
            if (!scene)
                return;
            // The shapes were disabled in initChooseShape and take touches from the last frame of
            // "mainIn" on, so none can be picked while they still move in.
            scene->playRange("mainIn", [self]() {
                P001* again = self.get();
                VKLayerJson* layout = again ? again->getSceneLayout() : nullptr;
                for (int i = 1; layout && i <= kShapeCount; ++i)
                    enableTree(layout->getSubNode(numbered("main%02dA", i)), true);
            });
            Common::sound.play("P001:sfx_01");
            Common::sound.play("P001:vo_01");
        });
    }
}

// ---------------------------------------------------------------- Shapes

void P001::initChooseShape()
{
    VKLayerJson* layout = getSceneLayout();
    engine::WeakPtr<P001> self(this);
    for (int i = 1; layout && i <= kShapeCount; ++i)
    {
        engine::Node* shape = layout->getSubNode(numbered("main%02dA", i));
        VKBase* base = asBase(shape);
        if (!base)
            continue;
        base->noClickMoveEffect();
        base->setOnTouchAble([self](engine::Node* node, VKTouchEvent* event) {
            P001* scene = self.get();
            return scene && scene->onShapeTouchAble(node, event);
        });
        base->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
            if (P001* scene = self.get())
                scene->onShapeClick(node, event);
        });
        // onShapeClick reads the shape's number back from this tag.
        shape->setTag(i);
        base->setMoveAble(false);
        base->setEnabled(false, true);
    }
}

bool P001::onShapeTouchAble(engine::Node* node, VKTouchEvent* event)
{
    return VelliUtils::isClickSpriteHaveColor(node, event);
}

void P001::onShapeClick(engine::Node* node, VKTouchEvent* /*event*/)
{
    VKLayerJson* layout = getSceneLayout();
    // Minus one means nothing is chosen yet. The first accepted tap fills the number, and further
    // taps end here.
    if (!layout || m_shapeNumber != -1)
        return;
    const int number = node->getTag();
    VKLayer* kiteLayer = layout->getSubLayer(numbered("kite%02d", number));
    // Checked before anything is stored, so a shape without its kite layer leaves the choice open.
    if (!kiteLayer)
        return;
    Common::sound.play("Common:touch");
    m_kiteLayer = kiteLayer;
    m_shapeNumber = number;

    engine::Node* kitePos = layout->getSubNode("kitepos");
    engine::Node* place = kitePos ? kitePos->getChildByName(numbered("kite%02d", number)) : nullptr;
    engine::WeakPtr<P001> self(this);
    // Both ways below end in this one action. Without a place node the kite does not move, but the
    // game still goes on to the bones.
    engine::FiniteTimeAction* arrive = engine::CallFunc::create([self]() {
        if (P001* scene = self.get())
            scene->onKiteArrived();
    });
    if (place)
    {
        kiteLayer->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::MoveTo::create(kKiteMoveSeconds, place->getPosition()),
                engine::ScaleTo::create(kKiteMoveSeconds, place->getScaleX(), place->getScaleY())),
            arrive));
    }
    else
    {
        kiteLayer->runAction(arrive);
    }

    for (int i = 1; i <= kShapeCount; ++i)
    {
        engine::Node* shape = layout->getSubNode(numbered("main%02dA", i));
        enableTree(shape, false);
        if (i == number)
        {
            if (!shape || !shape->getParent())
                continue;
            // The drawable kite takes over the place, parent and z order of the tapped picture.
            // The picture is hidden and not removed, because shapeSprite still needs it.
            KiteMaterial* kite = KiteMaterial::create();
            kite->setShape(number);
            VelliUtils::copyBaseProperty(shape, kite);
            shape->getParent()->addChild(kite, shape->getLocalZOrder());
            shape->setVisible(false);
            m_kite = kite;
        }
        else
        {
            playRange(numbered("mainOut%d", i).c_str(), nullptr);
        }
    }
}

// Gaps do not end this count, in contrast to the bones in initBone, which stop at the first
// missing number.
int P001::countChildren(const char* pattern, int maximum) const
{
    int count = 0;
    for (int i = 1; i <= maximum; ++i)
    {
        if (kiteChild(numbered(pattern, i)))
            ++count;
    }
    return count;
}

void P001::onKiteArrived()
{
    m_step = StepBones;
    initBone();
    showBone();
    Common::sound.stop("P001:vo_01");
    Common::sound.play("P001:vo_02");
    // The counts bound later slot loops by number, so the slots must be numbered from 1 without
    // holes for the last one to be reached.
    m_wingSlotCount = countChildren("wing%02d", kMaxSlots);
    m_tailSlotCount = countChildren("tail%02d", kMaxSlots);
}

// ---------------------------------------------------------------- Bones and flip

void P001::initBone()
{
    m_boneCount = 0;
    // With bonds01, bonds02 and bonds04 present the count is 2, as the loop ends at the first
    // missing name.
    while (m_boneCount < kMaxBones && kiteChild(numbered("bonds%02d", m_boneCount + 1)))
        ++m_boneCount;
    m_boneIndex = 0;
    VKLayerJson* layout = getSceneLayout();
    VKSprite* bone = layout ? layout->getSubSprite("bond1") : nullptr;
    // One sprite plays every bone in turn: it flies in, is dropped, hides, and comes back for the
    // next target.
    m_bone = bone;
    if (!bone)
        return;
    // For a bone 10 high the area starts at -20 and is 50 high, so it ends at 30.
    const engine::Size size = bone->getContentSize();
    // A thin bone is easy to grab: the touch area reaches two lengths below it and two above.
    bone->setCustomizeTouchRect(engine::Rect(0.0f, -2.0f * size.height, size.width, 5.0f * size.height), true);
    engine::WeakPtr<P001> self(this);
    bone->setOnTouchAble([self](engine::Node* node, VKTouchEvent* event) {
        P001* scene = self.get();
        return scene && scene->onBoneTouchAble(node, event);
    });
    bone->setOnWillMoveTo([self](engine::Node* node, VKTouchEvent* event) {
        P001* scene = self.get();
        return scene && scene->onBoneWillMoveTo(node, event);
    });
    bone->setOnTouchEnded([self](engine::Node* node, VKTouchEvent* event) {
        if (P001* scene = self.get())
            scene->onBoneTouchEnd(node, event);
    });
    bone->noClickMoveEffect();
    bone->setEnabled(false, true);
}

// Brings in the next bone, or starts the flip when there is none left. m_boneIndex is the current
// bone counted from 1; it is 0 before the first. A kite without bones goes straight to the flip.
void P001::showBone()
{
    VKSprite* bone = m_bone.get();
    VKBase* layout = asBase(root());
    if (m_boneIndex >= m_boneCount)
    {
        if (m_hasFlipped || !layout)
            return;
        // Set before the delay runs, so another call in the meantime cannot order a second flip.
        m_hasFlipped = true;
        engine::WeakPtr<P001> self(this);
        layout->runActionDelay(kFlipDelay, [self]() {
            if (P001* scene = self.get())
                scene->turnBackKite();
        });
        return;
    }
    ++m_boneIndex;
    engine::Node* target = kiteChild(numbered("bonds%02d", m_boneIndex));
    if (target)
    {
        target->setVisible(true);
        // The mark starts transparent and the tip makes it blink. onBoneLanded later stops the tip
        // and fades it up to full.
        target->setOpacity(0);
        InteractiveAnimation::tip(target, kBlinkTip, 0.0f, 3, true, 0.0f, 1.0f, nullptr, nullptr);
    }
    if (bone)
    {
        bone->setVisible(true);
        if (VKBase* targetBase = asBase(target))
        {
            // Bone and target have different parents, so the target's scale is worked out in the
            // root's space to make both look the same size.
            const engine::Vec2 scale = targetBase->getScaleInNode(root());
            bone->setScaleX(scale.x);
            bone->setScaleY(scale.y);
        }
        // No touch fights the entry: the bone takes touches from its last frame on.
        bone->setEnabled(false, true);
    }
    const engine::Vec2 origin = getDesignOrigin();
    engine::WeakPtr<P001> self(this);
    playRange("bondIn",
        [self]() {
            P001* scene = self.get();
            VKSprite* entered = scene ? scene->m_bone.get() : nullptr;
            if (!entered)
                return;
            // The end of the entry is the bone's home: the position saved here is where a missed
            // drop sends it back.
            entered->setEnabled(true, true);
            entered->saveCurrentPosition();
            if (VKLayer* kiteLayer = scene->m_kiteLayer.get())
                scene->playHandMoveTip(entered->getPosition(), kiteLayer->getPosition(), kHandDelay);
        },
        [origin](VKActionTimeline* clone) {
            // The clone, never the layout's own timeline: the offset would pile up with every bone.
            clone->setPositionFrameOffset("bond1", -origin);
        });
    Common::sound.play("P001:sfx_02");
}

bool P001::onBoneTouchAble(engine::Node* node, VKTouchEvent* event)
{
    stopHandMoveTip();
    // The bone glides to 30 points above the finger in a tenth of a second instead of jumping
    // there.
    node->runAction(engine::MoveTo::create(kBonePickSeconds,
        touchInParent(node, event) + engine::Vec2(0.0f, kBoneRaise)));
    Common::sound.play("Common:touch");
    return true;
}

bool P001::onBoneWillMoveTo(engine::Node* /*node*/, VKTouchEvent* /*event*/)
{
    // Accepts the move and leaves the node alone, whereas onItemWillMoveTo places its node itself
    // and returns false.
    return true;
}

// Two tests: the rectangle must touch the kite layer, and the point must lie on a coloured part of
// the shape. The second keeps drops on empty corners of the rectangle from counting.
bool P001::isOverKite(const engine::Rect& worldRect, const engine::Vec2& worldPoint) const
{
    VKLayer* kiteLayer = m_kiteLayer.get();
    VKSprite* shape = shapeSprite();
    if (!kiteLayer || !shape)
        return false;
    return worldRect.intersectsRect(kiteLayer->getContentRectInWorld())
        && VelliUtils::isClickSpriteHaveColor(shape, worldPoint);
}

void P001::onBoneTouchEnd(engine::Node* node, VKTouchEvent* /*event*/)
{
    auto* bone = dynamic_cast<VKSprite*>(node);
    if (!bone)
        return;
    engine::Node* target = kiteChild(numbered("bonds%02d", m_boneIndex));
    engine::WeakPtr<P001> self(this);
    // The drop need not be near the mark. Anywhere on the kite will do, and the bone flies the
    // rest of the way.
    if (target && isOverKite(bone->getContentRectInWorld(), bone->getPositionWorld()))
    {
        playVelliTone();
        bone->setEnabled(false, true);
        engine::WeakPtr<engine::Node> landing(target);
        // Move and turn run together and the longer one counts: the move ends after 0.2 seconds,
        // the turn after 0.4, and then onBoneLanded runs.
        bone->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::MoveTo::create(kBoneMoveSeconds, bone->getPositionFromNode(target)),
                engine::RotateTo::create(kBoneRotateSeconds, target->getRotationSkewX(), target->getRotationSkewY())),
            engine::CallFunc::create([self, landing]() {
                P001* scene = self.get();
                if (scene && landing.get())
                    scene->onBoneLanded(landing.get());
            })));
        return;
    }
    // The pick-up glide may still be running and would pull against the way home.
    bone->stopAllActions();
    bone->restoreSavedPosition(kBoneHomeSeconds);
    if (VKLayer* kiteLayer = m_kiteLayer.get())
        playHandMoveTip(bone->getPosition(), kiteLayer->getPosition(), kHandDelay);
}

// The mark turns into the finished bone: it gets the bone picture and full opacity, while the
// flying sprite hides and is reused by showBone.
void P001::onBoneLanded(engine::Node* target)
{
    if (auto* picture = dynamic_cast<VKSprite*>(target))
        picture->loadSpriteTexture("game/p001_makekite/bond.png", false, true);
    Common::sound.play("P001:sfx_03");
    VelliUtils::playParticle(target, "particles/p001correct01.plist", engine::Vec2::ZERO);
    // The blink works on opacity as well, so it must stop before the fade or the two would fight.
    InteractiveAnimation::stopTip(target);
    target->runAction(engine::FadeTo::create(kTargetFadeSeconds, 255));
    target->setVisible(true);
    if (VKSprite* bone = m_bone.get())
    {
        bone->setVisible(false);
        bone->setEnabled(true, true);
    }
    showBone();
}

// Two quarter turns of half a second: 0 to 90 degrees, then 270 to 360. At 90 the kite is seen
// edge-on, so the exchange to the back and the jump in angle do not show. The first tray follows
// the second turn.
void P001::turnBackKite()
{
    VKLayer* kiteLayer = m_kiteLayer.get();
    if (!kiteLayer)
        return;
    Common::sound.play("P001:sfx_09");
    engine::WeakPtr<P001> self(this);
    kiteLayer->runAction(engine::Sequence::create(engine::Show::create(),
        engine::OrbitCamera::create(kFlipHalfSeconds, 1.0f, 0.0f, 0.0f, 90.0f, 0.0f, 0.0f),
        engine::CallFunc::create([self]() {
            if (P001* scene = self.get())
                scene->swapToBackSide();
        }),
        engine::OrbitCamera::create(kFlipHalfSeconds, 1.0f, 0.0f, 270.0f, 90.0f, 0.0f, 0.0f),
        engine::CallFunc::create([self]() {
            if (P001* scene = self.get())
                scene->showItem(StepMaterial);
        })));
}

void P001::swapToBackSide()
{
    for (int i = 1; i <= m_boneCount; ++i)
    {
        // The bones belong to the front, so they are hidden with the turn.
        if (engine::Node* target = kiteChild(numbered("bonds%02d", i)))
            target->setVisible(false);
    }
    KiteMaterial* kite = m_kite.get();
    if (!kite || !kite->getParent())
        return;
    VKSprite* back = VKSprite::create(numbered("game/p001_makekite/main/main%02dB.png", m_shapeNumber).c_str());
    if (!back)
        return;
    VelliUtils::copyBaseProperty(kite, back);
    // The back lies one step above the KiteMaterial, which stays in the scene and receives the
    // chosen material later.
    kite->getParent()->addChild(back, kite->getLocalZOrder() + 1);
}

// ---------------------------------------------------------------- Trays

void P001::initItem(Step step)
{
    VKLayer* tray = trayLayer(step);
    const TrayInfo* info = trayInfo(step);
    if (!tray || !info)
        return;
    if (!Common::isWideScreenDevice())
        tray->setPosition(tray->getPosition() - getDesignOrigin());
    // Saved after the shift for narrower screens, so the stored position already includes it.
    tray->saveCurrentPosition();
    VKScrollLayer* scroll = trayScroll(step);
    if (!scroll)
        return;
    engine::WeakPtr<P001> self(this);
    for (int i = 1; i <= kItemCount; ++i)
    {
        engine::Node* item = scroll->getChildByName(slotName(info->name, i));
        VKBase* base = asBase(item);
        if (!base)
            continue;
        base->setOnTouchAble([self](engine::Node* node, VKTouchEvent* event) {
            P001* scene = self.get();
            return scene && scene->onItemTouchAble(node, event);
        });
        base->setOnWillMoveTo([self](engine::Node* node, VKTouchEvent* event) {
            P001* scene = self.get();
            return scene && scene->onItemWillMoveTo(node, event);
        });
        base->setOnTouchEnded([self](engine::Node* node, VKTouchEvent* event) {
            if (P001* scene = self.get())
                scene->onItemTouchEnd(node, event);
        });
        base->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
            if (P001* scene = self.get())
                scene->onItemClick(node, event);
        });
        base->noClickMoveEffect();
        // The tag is the item's number, from which the pictures and saved lists are made.
        item->setTag(i);
    }
    scroll->setPositionY(scroll->getMaxPosition());
}

// Order of arrival: the tray's range plays, then after its length plus 0.1 seconds the list jumps
// to its far end and scrolls back for one second. onTrayArrived opens it for touch, so with a
// range of 0.5 seconds that is after 1.6.
void P001::showItem(Step step)
{
    const TrayInfo* info = trayInfo(step);
    if (!info)
        return;
    Common::sound.play(info->voice);
    Common::sound.stop(info->previousVoice);
    playRange(info->in, nullptr);
    VKLayerJson* layout = getSceneLayout();
    const float d = layout ? layout->getAnimationDuration(info->in) : 0.0f;
    Common::sound.play("Common:menuin_01");
    // The step changes as the tray starts to come in; onTrayArrived later reads it to find the
    // right list.
    m_step = step;
    VKScrollLayer* scroll = trayScroll(step);
    if (!scroll)
        return;
    // Locked while it scrolls, since a touch would work against the running move.
    scroll->setEnabled(false, true);
    engine::WeakPtr<P001> self(this);
    engine::WeakPtr<VKScrollLayer> list(scroll);
    const float x = scroll->getPositionX();
    scroll->runAction(engine::Sequence::create(engine::DelayTime::create(d + kTrayWaitExtra),
        engine::CallFunc::create([list]() {
            // The stage entry shows the first page, so the scroll-in starts from the far end here.
            if (VKScrollLayer* tray = list.get())
                tray->setPositionY(tray->getMaxPosition());
        }),
        engine::MoveTo::create(kTrayScrollSeconds, engine::Vec2(x, scroll->getMinPosition())),
        engine::CallFunc::create([self]() {
            if (P001* scene = self.get())
                scene->onTrayArrived();
        })));
}

void P001::onTrayArrived()
{
    const TrayInfo* info = trayInfo(m_step);
    VKScrollLayer* scroll = trayScroll(m_step);
    if (!info || !scroll)
        return;
    scroll->setEnabled(true, true);
    // Undoes the lock that onNextButtonClick put on the kite while the trays changed.
    enableTree(m_kiteLayer.get(), true);
    engine::Node* first = scroll->getChildByName(std::string(info->name) + "01");
    VKLayer* kiteLayer = m_kiteLayer.get();
    if (first && kiteLayer && root())
    {
        // The item sits inside the scrolling list and the hand in the root, so the position goes
        // through world space.
        const engine::Vec2 from = root()->convertToNodeSpace(first->getParent()->convertToWorldSpace(
            first->getPosition()));
        playHandMoveTip(from, kiteLayer->getPosition(), kHandDelay);
    }
    // For wings and tails this shows the button before anything is placed, so both steps can be
    // skipped. For the material it waits for a choice.
    checkShowNextButton();
    showItemHintTip(false);
}

// Starts the exit and returns its length, so the caller can delay the next step by it. It picks
// the tray by m_step, which must still name the leaving one. Zero means there is nothing to wait
// for.
float P001::hideItem()
{
    const TrayInfo* info = trayInfo(m_step);
    VKLayerJson* layout = getSceneLayout();
    if (!info || !layout)
        return 0.0f;
    playRange(info->out, nullptr);
    return layout->getAnimationDuration(info->out);
}

engine::Vec2 P001::touchInParent(engine::Node* node, VKTouchEvent* event)
{
    // Without a parent or a touch the node's own position is returned, so moves built on it lead
    // nowhere far.
    if (!node->getParent() || !event || !event->touch)
        return node->getPosition();
    return node->getParent()->convertToNodeSpace(event->touch->getLocation());
}

bool P001::onItemTouchAble(engine::Node* node, VKTouchEvent* event)
{
    VKScrollLayer* scroll = dynamic_cast<VKScrollLayer*>(node->getParent());
    // A paused list means an item is being dragged or is on its way home, so a second item cannot
    // be picked up meanwhile.
    if (!scroll || scroll->isScrollPaused())
        return false;
    // Items can be scrolled out of the tray's window; touches outside that window do not reach
    // them.
    if (!event || !event->touch || !scroll->containsTouchLocation(event->touch))
        return false;
    if (!VKUtils::canClick("item", kItemDebounceMs))
        return false;
    // Built from the saved scale and not the current one, so quick presses do not add up: a saved
    // 0.8 gives 0.84 each time.
    if (VKBase* base = asBase(node))
        node->setScale(base->getSavedScaleX() * kItemPressScale, base->getSavedScaleY() * kItemPressScale);
    stopHandMoveTip();
    Common::sound.play("Common:touch");
    return true;
}

// While the finger stays in the list nothing happens here. Once it leaves to the left, the item is
// lifted out and the list paused; from then on the item follows the finger. It returns false
// throughout because it positions the node itself.
bool P001::onItemWillMoveTo(engine::Node* node, VKTouchEvent* event)
{
    VKScrollLayer* scroll = dynamic_cast<VKScrollLayer*>(node->getParent());
    VKBase* base = asBase(node);
    engine::Node* layoutRoot = root();
    if (!scroll || !base || !event || !layoutRoot)
        return false;
    const engine::Vec2 target = touchInParent(node, event) + engine::Vec2(0.0f, kItemRaise);
    if (!scroll->isScrollPaused() && event->isDragOutLeft(kDragRatio, kDragAcross, kDragDistance))
    {
        // Marks the touch as a drag, which onItemTouchEnd needs in order not to leave it to the
        // tap handler.
        event->setIsClick(false);
        // The pause is also the drag flag: onItemTouchAble, the branch below and onItemTouchEnd
        // all read it, until finishItemDrag resumes the list.
        scroll->pauseScroll();
        node->stopAllActions();
        node->runAction(engine::MoveTo::create(kItemPickSeconds, target));
        // The real item stays in the list, unseen, and keeps the touch. This copy follows it in
        // the root, where its z order counts against the whole layout and not just inside the
        // tray.
        if (VKBase* copy = base->cloneToNode(layoutRoot, kDragCopyZOrder, false, false))
        {
            // Tray icon and kite picture differ, so for wings and tails the copy shows what will
            // be placed.
            if (m_step == StepWings || m_step == StepTails)
            {
                if (auto* picture = dynamic_cast<VKSprite*>(copy->nodeInstance()))
                    picture->loadSpriteTexture(itemPicture(kindName(m_step), node->getTag()).c_str(), false, true);
            }
            copy->followNode(node, engine::Vec2::ZERO, true, true);
            node->setUserObject(copy->nodeInstance());
        }
        // A pale ghost keeps the item's place in the list during the drag. The item's user ref
        // holds it, as the user object holds the copy, so finishItemDrag can find both.
        if (VKBase* ghost = base->cloneToNode(scroll, node->getLocalZOrder(), false, false))
        {
            ghost->setOpacityAndChildren(kGhostOpacity);
            base->setUserRef(ghost->nodeInstance());
        }
        node->setVisible(false);
    }
    else if (scroll->isScrollPaused())
    {
        // The pick-up glide aims at an older finger position and has to stop before the item is
        // set to the new one.
        node->stopAllActions();
        node->setPosition(target);
    }
    return false;
}

// Ends a drag however it went: copy and ghost go, the item shows again and the list resumes. It
// accepts a copy that has already been cleared, as after a successful drop.
void P001::finishItemDrag(engine::Node* item)
{
    VKBase* base = asBase(item);
    if (engine::Node* copy = dynamic_cast<engine::Node*>(item->getUserObject()))
    {
        if (VKBase* copyBase = asBase(copy))
            copyBase->followNode(nullptr, engine::Vec2::ZERO, false, false);
        copy->removeFromParent();
    }
    item->setUserObject(nullptr);
    if (base)
    {
        if (engine::Node* ghost = dynamic_cast<engine::Node*>(base->getUserRef()))
            ghost->removeFromParent();
        base->setUserRef(nullptr);
    }
    item->setVisible(true);
    if (auto* scroll = dynamic_cast<VKScrollLayer*>(item->getParent()))
    {
        scroll->resumeScroll();
        scroll->updateScrollPosition(0.0f, 0);
    }
}

void P001::onItemTouchEnd(engine::Node* node, VKTouchEvent* event)
{
    VKBase* base = asBase(node);
    auto* scroll = dynamic_cast<VKScrollLayer*>(node->getParent());
    if (!base || !scroll || !event)
        return;
    node->runAction(engine::ScaleTo::create(kItemSettleSeconds, base->getSavedScaleX(), base->getSavedScaleY()));
    // A tap needs just the scale put back; onItemClick does the placing.
    if (event->isClick())
        return;
    // Neither tap nor lifted item: the finger scrolled the list, so nothing is to be placed or
    // sent home.
    if (!scroll->isScrollPaused())
    {
        node->setScale(base->getSavedScaleX(), base->getSavedScaleY());
        return;
    }
    auto* copy = dynamic_cast<engine::Node*>(node->getUserObject());
    VKBase* copyBase = asBase(copy);
    engine::Vec2 point = copyBase ? copyBase->getPositionWorld() : base->getPositionWorld();
    // A tail hangs from its upper end, so that end is tested: a picture 100 high at scale 0.5 is
    // tested 25 above its position.
    if (copy && m_step == StepTails)
    {
        const engine::Vec2 scale = copyBase->getScaleInNode(nullptr);
        point.y += copy->getContentSize().height * std::abs(scale.y) * 0.5f;
    }
    if (isOverKite(base->getContentRectInWorld(), point))
    {
        // The item is placed first, while it is still at the finger; the lines after it bring it
        // back to the tray at once.
        dragItem(node);
        if (copy)
        {
            if (copyBase)
                copyBase->followNode(nullptr, engine::Vec2::ZERO, false, false);
            copy->removeFromParent();
        }
        node->setUserObject(nullptr);
        node->stopAllActions();
        base->restoreSavedPosition(0.0f);
        base->restoreSavedScale(0.0f);
        finishItemDrag(node);
        return;
    }
    engine::WeakPtr<P001> self(this);
    engine::WeakPtr<engine::Node> item(node);
    // On a miss the item flies home in 0.3 seconds with its copy still following. The list stays
    // paused until finishItemDrag, so no new drag begins in between.
    node->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveTo::create(kItemReturnSeconds, base->getSavedPosition()),
            engine::ScaleTo::create(kItemReturnSeconds, base->getSavedScaleX(), base->getSavedScaleY()),
            engine::RotateTo::create(kItemReturnSeconds, base->getSavedRotation())),
        engine::CallFunc::create([self, item]() {
            P001* scene = self.get();
            if (scene && item.get())
                scene->finishItemDrag(item.get());
        })));
}

void P001::onItemClick(engine::Node* node, VKTouchEvent* /*event*/)
{
    if (!VKUtils::canClick("itemTouch", kItemTapDebounceMs))
        return;
    stopHandMoveTip();
    clickItem(node);
}

// ---------------------------------------------------------------- Placing

std::vector<int> P001::slotList(const char* kind) const
{
    std::vector<int> list;
    const int count = std::string(kind) == "wing" ? m_wingSlotCount : m_tailSlotCount;
    for (int i = 1; i <= count; ++i)
    {
        engine::Node* slot = kiteChild(slotName(kind, i));
        if (!slot)
            continue;
        // Whether a slot is filled is read from its children, because its tag keeps the last
        // number after the item was removed. Slots holding kind 4, nothing and kind 2 give {4, 0,
        // 2}.
        list.push_back(slot->getChildren().empty() ? 0 : slot->getTag());
    }
    return list;
}

// Changes just the button's press animation. What really holds Next back is the m_busyCount test
// in onNextButtonClick.
void P001::setNextClickable(bool clickable)
{
    VKButton* next = getNextButton();
    if (!next)
        return;
    next->setClickAniType(clickable ? VKButton::kClickAniSqueeze : VKButton::kClickAniNone);
    next->setMoveAble(false);
}

// Places an item of the current step. The material goes on at once; a wing or tail gets a slot,
// then a new sprite flies from the item to it in the root and becomes the slot's child in
// onItemLanded. The item passed in may come from the tray or from the kite itself.
void P001::dragOrClickItem(engine::Node* item, bool drag)
{
    if (!item || m_step < StepMaterial || m_step > StepTails)
        return;
    const int number = item->getTag();
    KiteMaterial* kite = m_kite.get();
    if (m_step == StepMaterial)
    {
        if (!kite)
            return;
        kite->setMaterial(number);
        Common::sound.play("P001:sfx_04");
        VelliUtils::playParticle(kite, "particles/p001correct02.plist", engine::Vec2::ZERO);
        playVelliTone();
        checkShowNextButton();
        return;
    }
    const char* kind = kindName(m_step);
    const int count = m_step == StepWings ? m_wingSlotCount : m_tailSlotCount;
    // Noted for the skip event in onNextButtonClick, which is sent when nothing was tried in that
    // step.
    if (m_step == StepWings)
        m_isWingPlaced = true;
    else
        m_isTailPlaced = true;

    VKBase* source = asBase(item);
    engine::Node* layoutRoot = root();
    VKLayer* kiteLayer = m_kiteLayer.get();
    if (!source || !layoutRoot || !kiteLayer)
        return;
    const engine::Vec2 sourceWorld = source->getPositionWorld();
    engine::Node* chosen = nullptr;
    float flightSeconds = kDropFlightSeconds;
    if (drag)
    {
        float best = kNearestBound;
        for (int i = 1; i <= count; ++i)
        {
            engine::Node* slot = kiteChild(slotName(kind, i));
            if (!slot || !slot->getParent())
                continue;
            // Measured in the slot's own parent space. Filled slots compete too, so a drop can
            // replace an item; at equal distance the lower number wins.
            const float distance = slot->getParent()->convertToNodeSpace(sourceWorld).distance(slot->getPosition());
            if (distance < best)
            {
                best = distance;
                chosen = slot;
            }
        }
    }
    else
    {
        flightSeconds = kTapFlightSeconds;
        std::vector<engine::Node*> others;
        std::vector<engine::Node*> same;
        // A tap takes the first empty slot. If all are full, slots holding another kind come
        // before those holding the same one, and the last used slot is left out. With kinds 2, 5,
        // 2, the third used last and kind 2 tapped, slot 2 is replaced.
        for (int i = 1; i <= count && !chosen; ++i)
        {
            engine::Node* slot = kiteChild(slotName(kind, i));
            if (!slot)
                continue;
            if (slot->getChildren().empty())
            {
                chosen = slot;
                break;
            }
            if (slot == m_lastSlot.get())
                continue;
            (slot->getChildren().front()->getTag() != number ? others : same).push_back(slot);
        }
        if (!chosen)
        {
            if (slotShuffle())
            {
                slotShuffle()(others);
                slotShuffle()(same);
            }
            else
            {
                VelliUtils::randomShuffleVector(others);
                VelliUtils::randomShuffleVector(same);
            }
            // With a single slot both lists are empty when it was also the last one used, so the
            // last branch lets it be replaced after all.
            if (!others.empty())
                chosen = others.front();
            else if (!same.empty())
                chosen = same.front();
            else if (count >= 1)
                chosen = m_lastSlot.get();
        }
    }
    if (!chosen)
    {
        m_lastSlot = nullptr;
        return;
    }

    // Counts the flight from here. onItemLanded takes it back, and so does the failure branch
    // below, so each way out must lower it once.
    ++m_busyCount;
    setNextClickable(false);
    if (!chosen->getChildren().empty())
    {
        // The old item stays until the new one arrives, so the slot does not look empty during the
        // flight.
        if (VKBase* previous = asBase(chosen->getChildByName(kind)))
            previous->runActionDelayRemoveSelf(flightSeconds);
    }
    VKSprite* placed = VKSprite::create(itemPicture(kind, number).c_str());
    if (!placed)
    {
        --m_busyCount;
        setNextClickable(true);
        return;
    }
    const bool isTail = m_step == StepTails;
    // A tail is held by the middle of its upper edge, a wing by its centre.
    placed->setAnchorPoint(isTail ? engine::Vec2(0.5f, 1.0f) : engine::Vec2(0.5f, 0.5f));
    placed->setName(kind);
    engine::WeakPtr<P001> self(this);
    placed->setOnTouchAble([self](engine::Node* node, VKTouchEvent* event) {
        P001* scene = self.get();
        return scene && scene->onOutItemTouchAble(node, event);
    });
    placed->setOnWillMoveTo([self](engine::Node* node, VKTouchEvent* event) {
        P001* scene = self.get();
        return scene && scene->onOutItemWillMoveTo(node, event);
    });
    placed->setOnTouchEnded([self](engine::Node* node, VKTouchEvent* event) {
        if (P001* scene = self.get())
            scene->onOutItemTouchEnd(node, event);
    });
    placed->noClickMoveEffect();
    chosen->addChild(placed);
    placed->setPositionWorld(sourceWorld);
    // The item's position is its middle but a tail's anchor is its top, so half the height is
    // added to keep the picture under the finger.
    if (isTail)
        placed->setPositionY(placed->getPositionY() + placed->getContentSize().height * 0.5f);
    // Flies in the root above the kite. Until it lands, the slot does not hold it.
    VelliUtils::layerChange(placed, layoutRoot, kFlyingZOrder);
    const float sourceScaleX = source->getScaleInNode(layoutRoot).x;
    // A negative scale is a mirrored picture, which the flying sprite copies. onItemLanded sets it
    // back to 1.
    if (sourceScaleX < 0.0f)
        placed->setScaleX(sourceScaleX);
    const engine::Vec2 target =
        layoutRoot->convertToNodeSpace(chosen->getParent()->convertToWorldSpace(chosen->getPosition()));
    // Kite and item take no touch during the flight; onItemLanded switches both on again.
    kiteLayer->setEnabled(false, true);
    placed->setEnabled(false, true);
    engine::WeakPtr<engine::Node> flying(placed);
    engine::WeakPtr<engine::Node> slot(chosen);
    placed->runAction(engine::Sequence::create(engine::MoveTo::create(flightSeconds, target),
        engine::CallFunc::create([self, flying, slot]() {
            P001* scene = self.get();
            if (scene)
                scene->onItemLanded(flying.get(), slot.get());
        })));
    // Both tags are needed: the sprite's tells later taps which kind is there, the slot's is what
    // slotList reads.
    placed->setTag(number);
    chosen->setTag(number);
    m_lastSlot = chosen;
}

// The flag is stored, so each event is reported once and not again in later games.
void P001::setOneTimeFlag(const char* key, const char* value)
{
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    if (store.getBoolForKey(key, false))
        return;
    store.setBoolForKey(key, true);
    VKUtils::umengEvent1("p001remove", value);
}

void P001::onItemLanded(engine::Node* item, engine::Node* slot)
{
    // Lowered even when item or slot has gone, or Next would stay blocked for the rest of the
    // scene.
    --m_busyCount;
    if (item && slot)
    {
        setOneTimeFlag("p001RemoveIn", "in");
        VelliUtils::layerChange(item, slot, 0);
        item->setScaleX(1.0f);
        enableTree(m_kiteLayer.get(), true);
        enableTree(item, true);
        Common::sound.play("P001:sfx_06");
        VelliUtils::playParticle(slot, "particles/p001correct03.plist", engine::Vec2::ZERO);
        // The extra voice plays after the first wing alone, and the tray's voice is stopped so
        // they do not overlap.
        if (m_step == StepWings && m_isWingVoicePending)
        {
            Common::sound.stop("P001:vo_04");
            Common::sound.play("P001:vo_06");
            m_isWingVoicePending = false;
        }
        checkShowNextButton();
        showItemHintTip(false);
        playVelliTone();
    }
    setNextClickable(true);
}

bool P001::onOutItemTouchAble(engine::Node* node, VKTouchEvent* event)
{
    // Items answer in their own step alone: once the tails are open, the wings stay fixed.
    const bool isOwnStep = (m_step == StepWings && node->getName() == "wing")
        || (m_step == StepTails && node->getName() == "tail");
    VKBase* base = asBase(node);
    engine::Node* layoutRoot = root();
    if (!isOwnStep || !base || !layoutRoot)
        return false;
    node->setScale(kItemPressScale);
    // A tail is anchored at its top while it hangs. Centred, it sits at the finger as a tray item
    // does and fits the half-height sum in onOutItemTouchEnd.
    VKUtils::setNodeAnchorPoint(node, engine::Vec2(0.5f, 0.5f));
    node->runAction(
        engine::MoveTo::create(kItemPickSeconds, touchInParent(node, event) + engine::Vec2(0.0f, kItemRaise)));
    // As with tray items, a copy follows in the root while the hidden original keeps the touch.
    if (VKBase* copy = base->cloneToNode(layoutRoot, kFlyingZOrder, false, false))
    {
        copy->followNode(node, engine::Vec2::ZERO, true, true);
        node->setUserObject(copy->nodeInstance());
    }
    node->setVisible(false);
    Common::sound.play("Common:touch");
    return true;
}

bool P001::onOutItemWillMoveTo(engine::Node* /*node*/, VKTouchEvent* /*event*/)
{
    return true;
}

// Dropped on the shape, the item is placed anew as a fresh sprite and this one is removed; dropped
// elsewhere it leaves the kite. Either way it ends here, so it is disabled first.
void P001::onOutItemTouchEnd(engine::Node* node, VKTouchEvent* /*event*/)
{
    VKBase* base = asBase(node);
    if (!base)
        return;
    node->setScale(1.0f);
    base->setEnabled(false, true);
    engine::Vec2 point = base->getPositionWorld();
    if (m_step == StepTails)
        point.y += node->getContentSize().height * std::abs(base->getScaleInNode(nullptr).y) * 0.5f;
    auto removeCopy = [node]() {
        if (auto* copy = dynamic_cast<engine::Node*>(node->getUserObject()))
            copy->removeFromParent();
        node->setUserObject(nullptr);
    };
    VKSprite* shape = shapeSprite();
    // Tested against the shape picture's own rectangle, where isOverKite takes the whole kite
    // layer's.
    if (shape && base->getContentRectInWorld().intersectsRect(shape->getContentRectInWorld())
        && VelliUtils::isClickSpriteHaveColor(shape, point))
    {
        // The old node goes last, because its tag and world position are still needed to place the
        // new one.
        dragItem(node);
        removeCopy();
        node->removeFromParent();
        return;
    }
    removeCopy();
    node->setVisible(true);
    const float fade = InteractiveAnimation::hide(node, kFadeHide, 0.0f, kRemoveFadeScale,
        InteractiveAnimation::kTargetInPlace, true, nullptr, nullptr);
    // Moved to the root so the burst does not disappear together with the item being hidden.
    if (engine::Node* particle = VelliUtils::playParticle(node, "particles/p001correct04.plist", engine::Vec2::ZERO))
        VelliUtils::layerChange(particle, root(), kFlyingZOrder);
    // A disappearing item still counts as a child of its slot, so Next must wait or it would be
    // saved.
    ++m_busyCount;
    setNextClickable(false);
    engine::WeakPtr<P001> self(this);
    if (VKBase* layout = asBase(root()))
    {
        // Runs a hundredth of a second after the hide ends, so the slot has settled before Next
        // opens again.
        layout->runActionDelay(fade + kRemoveSettleExtra, [self]() {
            P001* scene = self.get();
            if (!scene)
                return;
            --scene->m_busyCount;
            scene->checkShowNextButton();
            scene->setNextClickable(true);
        });
    }
    setOneTimeFlag("p001RemoveOut", "remove");
}

// ---------------------------------------------------------------- Next, hints, tone, back

void P001::checkShowNextButton()
{
    KiteMaterial* kite = m_kite.get();
    if (m_step == StepMaterial)
    {
        // A kite without material cannot go on, so the button stays away until one is chosen.
        if (kite && kite->getMaterial() != KiteMaterial::kNoMaterial)
            showNextButton();
    }
    else if (m_step == StepWings || m_step == StepTails)
    {
        showNextButton();
    }
}

void P001::onNextButtonClick(engine::Node* /*node*/, VKTouchEvent* /*event*/)
{
    // An item on its way to the kite is not in its slot yet, so the lists would miss it.
    if (m_busyCount > 0)
        return;
    if (m_step < StepMaterial || m_step > StepTails)
        return;
    // Asked after the other tests, so a tap refused by them does not use up the one-second pause.
    if (!VKUtils::canClick("next", kNextDebounceMs))
        return;
    hideNextButton();
    enableTree(getNextButton(), false);
    Common::sound.play("Common:button");
    stopHandMoveTip();
    // The leaving tray and the kite take no touch until the next tray has arrived.
    enableTree(trayScroll(m_step), false);
    enableTree(m_kiteLayer.get(), false);

    if (m_step == StepWings && !m_isWingPlaced)
        VKUtils::umengEvent1("p001skip", "deco");
    if (m_step == StepTails && !m_isTailPlaced)
        VKUtils::umengEvent1("p001skip", "tail");

    VKBase* layout = asBase(root());
    KiteMaterial* kite = m_kite.get();
    engine::WeakPtr<P001> self(this);
    // A copy for the branches below, as m_step itself is set to StepDone on the last one.
    const Step step = m_step;
    if (step == StepMaterial)
    {
        const float d = hideItem();
        if (layout)
        {
            // The next tray starts when the old one has finished leaving.
            layout->runActionDelay(d, [self]() {
                if (P001* scene = self.get())
                    scene->showItem(StepWings);
            });
        }
        return;
    }
    if (kite)
    {
        // Read now, with no flight or removal running, so children and slots agree.
        if (step == StepWings)
            kite->setWing(slotList("wing"));
        else
            kite->setTail(slotList("tail"));
    }
    const float d = hideItem();
    // Must come before m_step moves on, since the hint code works on the current step and returns
    // at once for StepDone.
    showItemHintTip(true);
    if (step == StepWings)
    {
        if (layout)
        {
            layout->runActionDelay(d, [self]() {
                if (P001* scene = self.get())
                    scene->showItem(StepTails);
            });
        }
        return;
    }
    m_step = StepDone;
    // Stored before the snapshot and the change of scene, so the kite is in the settings when the
    // flying game starts.
    if (kite)
        kite->saveKite();
    screenSnapShot();
    if (layout)
    {
        layout->runActionDelay(d, [self]() {
            if (self.get())
                Loading::gotoScene(GameNumberKiteFlying, nullptr);
        });
    }
}

// Each empty slot gets a blinking marker, which is made on first need and then kept. Filling the
// slot retires the marker for good: if the item is taken off again, the hint does not come back.
void P001::showItemHintTip(bool hideAll)
{
    if (m_step != StepWings && m_step != StepTails)
        return;
    VKLayer* kiteLayer = m_kiteLayer.get();
    if (!kiteLayer)
        return;
    const char* kind = kindName(m_step);
    const int count = m_step == StepWings ? m_wingSlotCount : m_tailSlotCount;
    for (int i = 1; i <= count; ++i)
    {
        engine::Node* slot = kiteLayer->getChildByName(slotName(kind, i));
        if (!slot)
            continue;
        // Built without a leading zero, as in "hintwing1", next to the slot "wing01".
        char markerName[32];
        std::snprintf(markerName, sizeof markerName, "hint%s%d", kind, i);
        engine::Node* marker = kiteLayer->getChildByName(markerName);
        if (!slot->getChildren().empty() || hideAll)
        {
            if (marker)
            {
                InteractiveAnimation::stopTip(marker);
                marker->setVisible(false);
                marker->setTag(kHintRetired);
            }
            continue;
        }
        if (!marker)
        {
            VKSprite* created = VKSprite::create("game/p001_makekite/hint.png");
            if (!created)
                continue;
            created->setPosition(slot->getPosition());
            kiteLayer->addChild(created, kHintZOrder);
            created->setVisible(false);
            created->setOpacity(0);
            created->setName(markerName);
            created->setTag(kHintMayShow);
            marker = created;
        }
        // A visible marker is already blinking; starting the tip again would put a second blink on
        // top of it.
        if (!marker->isVisible() && marker->getTag() != kHintRetired)
        {
            marker->setVisible(true);
            InteractiveAnimation::tip(marker, kBlinkTip, 0.0f, 3, true, 0.0f, 1.0f, nullptr, nullptr);
        }
    }
}

void P001::playHandMoveTip(const engine::Vec2& from, const engine::Vec2& to, float delay)
{
    engine::Node* layoutRoot = root();
    if (!layoutRoot)
        return;
    VKSprite* hand = m_hand.get();
    // The hand is made at the first tip and then reused; a new tip stops the old one.
    if (!hand)
    {
        hand = VKSprite::create("game/p000_general/hand03.png");
        if (!hand)
            return;
        hand->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
        layoutRoot->addChild(hand, kHandZOrder);
        hand->setVisible(false);
        m_hand = hand;
    }
    hand->stopAllActions();
    hand->setPosition(from);
    const float moveSeconds = from.distance(to) / kHandSpeed;
    engine::WeakPtr<VKSprite> handle(hand);
    // Runs after the delay, so points and duration are copied in and the hand is held weakly.
    auto pass = [from, to, moveSeconds, handle]() {
        VKSprite* node = handle.get();
        if (!node)
            return;
        // One pass jumps to the start unseen, fades in, moves, fades out and hides. Over 600
        // points that is 0.5 + 2 + 0.5 = 3 seconds; three passes and the rest make a round of 12.
        engine::ActionInterval* once = engine::Sequence::create(engine::Place::create(from),
            engine::CallFunc::create([handle]() {
                if (VKSprite* h = handle.get())
                    h->setOpacity(0);
            }),
            engine::Show::create(), engine::FadeIn::create(kHandFadeSeconds), engine::MoveTo::create(moveSeconds, to),
            engine::FadeOut::create(kHandFadeSeconds), engine::Hide::create());
        // Repeats without end, so each touch that makes the hint needless has to call
        // stopHandMoveTip.
        node->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::Repeat::create(once, kHandPasses), engine::DelayTime::create(kHandRestSeconds))));
    };
    hand->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create(pass)));
}

void P001::stopHandMoveTip()
{
    if (VKSprite* hand = m_hand.get())
    {
        hand->stopAllActions();
        hand->setVisible(false);
    }
}

void P001::playVelliTone()
{
    ++m_toneCount;
    // Bones, materials, wings and tails share the counter, so the sound comes at the third, sixth
    // and ninth success whatever they were.
    if (m_toneCount % kTonePlacements == 0)
        Common::sound.play("Velli:tone");
}

void P001::onBackClick()
{
    // Read before the base class handles the click, so the event names the step in which the
    // player left.
    const Step step = m_step;
    PBase::onBackClick();
    if (step < StepDone)
        VKUtils::umengEvent1("p001back", numbered("step%d", step + 1).c_str());
}

void P001::onScreenSnapShotBefore()
{
    PBase::onScreenSnapShotBefore();
    if (VKLayer* tray = trayLayer(StepTails))
    {
        // The last snapshot is taken while the tail tray is still moving out, so it is hidden for
        // the picture. Its earlier state is kept, because snapshots in other steps find it hidden
        // already.
        m_wasTailTrayVisible = tray->isVisible();
        tray->setVisible(false);
    }
}

void P001::onScreenSnapShotAfter()
{
    PBase::onScreenSnapShotAfter();
    if (VKLayer* tray = trayLayer(StepTails))
        tray->setVisible(m_wasTailTrayVisible);
}
