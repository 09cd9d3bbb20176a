/*
 * Runs a picnic in two halves: the child lays cloth, plates, cups, bottles and food from a sliding
 * board, then feeds four visitors who show their wishes in bubbles. m_gameStep holds the stage and
 * loadStep() starts each phase; a laid item passes through onTouchBegan(), onTouchEnded() and
 * onPlaced(), and endStep() moves on when the stage is full. Feeding runs from
 * onTouchEatFoddEnded() through takeItem() to eating or drinking, then markEatStatus() asks for
 * the next wish or ends the game. A dragged item stays hidden in its place in the tree while a
 * visible copy, kept as its user ref, follows it. Saved properties are the homes to which nodes
 * return, so they must be stored before a node is moved.
 */
#include "game/minigames/picnic/P004.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/nodes/VKActionSetEnabled.h"
#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/InteractiveAnimation.h"
#include "game/core/PLoader.h"
#include "game/core/ParticleSystemQuadEx.h"
#include "game/core/QdHintNode.h"
#include "game/core/QdUtils.h"
#include "game/core/Velli.h"
#include "game/core/VelliUtils.h"
#include "game/core/ZrNodeTouchStandard.h"
#include "game/mainmap/ModelBase.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/JumpBy.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/RotateTo.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Spawn.h"
#include "platform/clock/Random.h"
#include "platform/log/Log.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/scene/Director.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace
{

const PLoader g_picnicLoader(GameNumberPicnic, P004::createSceneNode, P004::asyncLoadSceneResource);

const char* const kLogTag = "P004";
const char* const kHandFile = "game/p000_general/hand03.png";
const char* const kTipPutCloth = "PutCloth";
const char* const kTipNone = "null";
const char* const kButterflySchedule = "runButterfly";
const char* const kFinishSchedule = "onFishiedSchedule";
const char* const kWalkSound = "Common:walk";
const char* const kMaskFile = "game/p004_picnic/eatMask01.png";
const char* const kButterflyFile = "game/skeleton/p006/butterfly/butterfly";
const char* const kButterflyParts = "game/p006_butterfly/butterfly/parts/";
const char* const kButterflyPaths = "game/p101_main/p101Butterflypath.plist";
// The index is also cast to ModelName when a friend is created, so this order is tied to that
// enum. The names serve to find the placeholder in the layout and become the node names from which
// sound keys are built.
const char* const kModelNames[] = {"boy", "dragon", "alien", "primitive", "vampire", "wolf", "zombie", "velli"};
constexpr int kVelliModel = 7;
constexpr int kSeatCount = 4;
// Marks a target as soon as something is on its way to it, and an icon, food group or food picture
// once it is used up. Visibility alone cannot tell this, because a target stays hidden until the
// copy lands.
constexpr int kUsedTag = 1;
constexpr int kFoodKinds = 10;
constexpr int kMostOfOneFood = 3;
constexpr float kLiftScale = 1.1f;
constexpr float kFlySpeed = 300.0f;
constexpr float kBoardSeconds = 0.5f;
constexpr float kRollbackSeconds = 0.2f;
constexpr float kWalkSeconds = 5.0f;
constexpr float kBiteRetrySeconds = 0.5f;
constexpr float kButterflySpeed = 200.0f;
constexpr float kButterflyScale = 0.25f;
// Blend factors for eatFood(): the mask's own colour counts for nothing, and what is already in
// the texture is multiplied by one minus the mask's alpha.
constexpr unsigned int kGlZero = 0;
constexpr unsigned int kGlOneMinusSrcAlpha = 0x0303;

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", function, text.c_str());
}

std::string formatInt(const char* pattern, int value)
{
    // The pattern must take exactly one int. Results longer than 127 characters are cut off by
    // snprintf.
    char text[128];
    std::snprintf(text, sizeof(text), pattern, value);
    return text;
}

VKBase* baseOf(engine::Node* node)
{
    return node ? VKBase::convertToVKBase(node) : nullptr;
}

bool nameHas(engine::Node* node, const char* part)
{
    return node && node->getName().find(part) != std::string::npos;
}

std::string pictureOf(engine::Node* node)
{
    auto* sprite = dynamic_cast<VKSprite*>(node);
    return sprite ? sprite->getSpriteFileName() : std::string();
}

// The character `back` places before ".png"; 0 when the name is too short.
char charBeforePng(const std::string& file, size_t back)
{
    // Counts back from the dot: in "cup2A.png" one place back is 'A' and two places back is '2'.
    // Callers use this to read the variant of a picture from its file name.
    const size_t dot = file.rfind(".png");
    if (dot == std::string::npos || dot < back)
        return 0;
    return file[dot - back];
}

// The digits after the last `key` and before ".png"; 0 when there are none.
int numberAfter(const std::string& file, const char* key)
{
    // The last match is used because folder names can hold the key too: in
    // "game/p004_picnic/food/food07.png" the second "food" is taken and the result is 7. Any other
    // character before the dot, as in "foods.png", gives 0.
    const size_t at = file.rfind(key);
    const size_t dot = file.rfind(".png");
    if (at == std::string::npos || dot == std::string::npos || dot <= at)
        return 0;
    int number = 0;
    bool any = false;
    for (size_t i = at + std::string(key).size(); i < dot; ++i)
    {
        if (file[i] < '0' || file[i] > '9')
            return 0;
        number = number * 10 + (file[i] - '0');
        any = true;
    }
    return any ? number : 0;
}

void enableNode(engine::Node* node, bool enabled, bool recursive)
{
    if (VKBase* base = baseOf(node))
        base->setEnabled(enabled, recursive);
}

engine::FiniteTimeAction* enabling(bool enabled, bool recursive)
{
    return VKActionSetEnabled::create(enabled, recursive);
}

engine::Vec2 worldPointOf(engine::Node* node)
{
    return QdUtils::getNodePointInWorld(node);
}

engine::Rect worldRectOf(engine::Node* node)
{
    // All four corners are converted because a rotated or mirrored node does not keep its lower
    // left corner as the minimum. The result is the upright box around the node, which for a
    // rotated node is larger than the node itself.
    const engine::Size size = node->getContentSize();
    const engine::Vec2 corners[] = {node->convertToWorldSpace(engine::Vec2(0.0f, 0.0f)),
        node->convertToWorldSpace(engine::Vec2(size.width, 0.0f)),
        node->convertToWorldSpace(engine::Vec2(0.0f, size.height)),
        node->convertToWorldSpace(engine::Vec2(size.width, size.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const engine::Vec2& corner : corners)
    {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

bool rectHolds(const engine::Rect& rect, const engine::Vec2& point)
{
    // Points on the edge count as inside.
    return point.x >= rect.getMinX() && point.x <= rect.getMaxX() && point.y >= rect.getMinY() &&
        point.y <= rect.getMaxY();
}

bool rectsMeet(const engine::Rect& a, const engine::Rect& b)
{
    // Rectangles that merely touch at an edge already count as meeting.
    return a.getMinX() <= b.getMaxX() && b.getMinX() <= a.getMaxX() && a.getMinY() <= b.getMaxY() &&
        b.getMinY() <= a.getMaxY();
}

bool isFree(engine::Node* target)
{
    // Both tests are needed: the tag is set at the drop, the target becomes visible when the copy
    // has landed. In between, a second item must not be given the same place.
    return target && !target->isVisible() && target->getTag() != kUsedTag;
}

// A uniform draw of the 48-bit generator; the list must not be empty.
template <typename T>
const T& pickOne(const std::vector<T>& list)
{
    return list[static_cast<size_t>(VKUtils::randomInt(static_cast<int>(list.size())))];
}

// Shuffles from the front: element i changes places with a drawn element at or before it. Lists of
// no or one element skip the loop.
template <typename T>
void shuffleWith(std::mt19937& generator, std::vector<T>& list)
{
    for (size_t i = 1; i < list.size(); ++i)
        std::swap(list[i], list[VelliUtils::drawUpTo(generator, static_cast<uint32_t>(i))]);
}

// The home of a node, as stored by saveCurrentProperties() or setSavedPosition(). A node that is
// no VKBase has no stored home, so where it stands now is used.
engine::Vec2 savedPositionOf(engine::Node* node)
{
    VKBase* base = baseOf(node);
    return base ? base->getSavedPosition() : node->getPosition();
}

float savedScaleOf(engine::Node* node)
{
    VKBase* base = baseOf(node);
    return base ? base->getSavedScale() : node->getScale();
}

} // namespace

// Velli is a node that holds her skeleton in a member, while the other models are skeletons
// themselves. The test relies on initNpc() naming each model node after its entry in kModelNames.
VKSkeletonAnimation* P004::Config::getSkeleton() const
{
    if (!model)
        return nullptr;
    if (model->getName() == "velli")
    {
        auto* velli = dynamic_cast<Velli*>(model);
        return velli ? velli->velliSkeleton : nullptr;
    }
    return dynamic_cast<VKSkeletonAnimation*>(model);
}

engine::Node* P004::createSceneNode(void* data)
{
    auto* scene = new P004();
    scene->setUserData(data);
    scene->autorelease();
    scene->init();
    return scene;
}

void P004::asyncLoadSceneResource()
{
    VKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr);
}

bool P004::init()
{
    if (!PBase::init())
        return false;
    initSceneJson(kLayoutFile);
    // Without a layout the scene still opens but stays empty. onEnterTransitionDidFinish() makes
    // the same test and so does not start loadStep(), which uses the layout unchecked in some
    // phases.
    if (!getSceneLayout())
        return true;
    initQdData();
    initNpc();
    initData();
    initEvent();
    setGameStep(1);
    return true;
}

engine::Node* P004::getLayoutNode(const std::string& name) const
{
    VKLayerJson* layout = getSceneLayout();
    return layout ? layout->getSubNode(name) : nullptr;
}

engine::Node* P004::getBoard(int page) const
{
    return getLayoutNode(formatInt("board%02d", page));
}

engine::Node* P004::boardFoodIcons(int page) const
{
    engine::Node* board = getBoard(page);
    return board ? board->getChildByName("iconFood") : nullptr;
}

// Counts by tag, not by visibility, so a plate whose food is still in the air is already taken.
// Each comparison adds 0 or 1.
int P004::takenFoodPlates() const
{
    engine::Node* plates = getLayoutNode("plateFood");
    int taken = 0;
    if (plates)
    {
        for (engine::Node* plate : plates->getChildren())
            taken += plate->getTag() == kUsedTag;
    }
    return taken;
}

// Copies are children of the layout root, so a flight's destination has to be turned from world
// space into root space first.
engine::Vec2 P004::toRoot(const engine::Vec2& world) const
{
    VKLayerJson* layout = getSceneLayout();
    return layout ? layout->convertToNodeSpace(world) : world;
}

// The result points into m_visitors, which initNpc() fills once. Delayed callbacks keep the seat
// number and look the visitor up again instead of holding the pointer.
P004::Config* P004::findVisitor(int seat)
{
    for (Config& visitor : m_visitors)
    {
        if (visitor.seat == seat)
            return &visitor;
    }
    return nullptr;
}

P004::Config* P004::visitorOfBubble(engine::Node* bubble)
{
    for (Config& visitor : m_visitors)
    {
        if (visitor.bubble && visitor.bubble == bubble)
            return &visitor;
    }
    return nullptr;
}

void P004::initQdData()
{
    m_hintNode = QdHintNode::create();
    if (!m_hintNode)
        return;
    engine::WeakPtr<P004> self(this);
    m_hintNode->setGamTip([self]() {
        if (P004* scene = self.get())
            scene->gameTips();
    });
    m_hintNode->initHand(kHandFile);
    addChild(m_hintNode, kHintZOrder);
}

void P004::initData()
{
    for (const char* name : {"plateNpc", "cup", "plateFood", "bottle"})
    {
        if (engine::Node* node = getLayoutNode(name))
        {
            // The children are the targets of the laying steps. Hidden means still empty, which is
            // what isFree() and isFinishedPut() read.
            QdUtils::hideChildNode(node);
            node->setLocalZOrder(kContainerZOrder);
        }
    }
    if (engine::Node* cloth = getLayoutNode("cloth"))
        cloth->setVisible(false);
    if (engine::Node* board = getBoard(1))
    {
        // The resting place is stored before the board is lowered; showUI() later moves the board
        // back to it. With a height of 200 the board starts at y = -110, that is half its height
        // and 10 more below zero.
        if (VKBase* base = baseOf(board))
            base->saveCurrentProperties();
        board->setPositionY(-(board->getContentSize().height * 0.5f + 10.0f));
        for (engine::Node* child : board->getChildren())
        {
            child->setVisible(false);
            if (VKBase* base = baseOf(child))
                base->saveCurrentProperties();
        }
    }
    for (int page = 2; page <= 3; ++page)
    {
        if (VKBase* base = baseOf(getBoard(page)))
            base->saveCurrentProperties();
    }
    for (const char* name : {"arrowL", "arrowR"})
    {
        if (engine::Node* arrow = getLayoutNode(name))
            arrow->setVisible(false);
    }
}

// Kind 0 gets the handlers of the laying steps, any other kind those of feeding. Nodes that are no
// VKBase cannot take touches and are passed over.
void P004::wireItem(engine::Node* item, int kind)
{
    VKBase* base = baseOf(item);
    if (!base)
        return;
    engine::WeakPtr<P004> self(this);
    if (kind == 0)
    {
        ZrNodeTouchStandard::setTouchEvent(item,
            [self](engine::Node* node, VKTouchEvent* event) {
                P004* scene = self.get();
                return scene && scene->onTouchBegan(node, event);
            },
            [self](engine::Node* node, VKTouchEvent* event) {
                P004* scene = self.get();
                return scene && scene->onTouchMoved(node, event);
            },
            [self](engine::Node* node, VKTouchEvent* event) {
                if (P004* scene = self.get())
                    scene->onTouchEnded(node, event);
            });
    }
    else
    {
        ZrNodeTouchStandard::setTouchEvent(item,
            [self](engine::Node* node, VKTouchEvent* event) {
                P004* scene = self.get();
                return scene && scene->onTouchEatFoodBegan(node, event);
            },
            [](engine::Node*, VKTouchEvent*) { return true; },
            [self](engine::Node* node, VKTouchEvent* event) {
                if (P004* scene = self.get())
                    scene->onTouchEatFoddEnded(node, event);
            });
    }
    // The state at this moment becomes the item's home for going back after a failed drop. Touches
    // stay off until loadStep() opens the step that the item belongs to.
    base->noClickMoveEffect();
    base->saveCurrentProperties();
    base->setEnabled(false, true);
}

void P004::initEvent()
{
    for (const char* name : {"iconCloth", "iconPlate", "iconCup", "iconBottle"})
    {
        engine::Node* layer = getLayoutNode(name);
        if (!layer)
            continue;
        for (engine::Node* child : layer->getChildren())
        {
            // These children are the shadows under the cup and bottle icons, which
            // changeIconShadow() shows and hides; they are not to be dragged.
            if (nameHas(child, "cups") || nameHas(child, "bottles"))
                continue;
            wireItem(child, 0);
        }
    }
    for (int page = 1; page <= 3; ++page)
    {
        engine::Node* icons = boardFoodIcons(page);
        if (!icons)
            continue;
        for (engine::Node* group : icons->getChildren())
        {
            // A tag from the layout could equal kUsedTag, and onPlaced() would then take an
            // untouched group for a used one.
            group->setTag(0);
            wireItem(group, 0);
        }
    }
    engine::WeakPtr<P004> self(this);
    if (VKBase* layer = baseOf(getLayoutNode("scrollEventLayer")))
    {
        ZrNodeTouchStandard::setTouchEvent(layer->nodeInstance(),
            [](engine::Node*, VKTouchEvent*) { return true; },
            [self](engine::Node* node, VKTouchEvent* event) {
                P004* scene = self.get();
                return scene && scene->onTouchScrollMoved(node, event);
            },
            [self](engine::Node* node, VKTouchEvent* event) {
                if (P004* scene = self.get())
                    scene->onTouchScrollEnded(node, event);
            });
        layer->noClickMoveEffect();
        // The layer lets a touch pass on, so one press can reach both a food group and the layer.
        // The direction of the drag then decides between lifting the group and turning the page.
        layer->setTouchSwallowsTouches(false);
        layer->setEnabled(false, true);
    }
    for (const char* name : {"arrowL", "arrowR"})
    {
        VKBase* arrow = baseOf(getLayoutNode(name));
        if (!arrow)
            continue;
        // An arrow acts at the press itself, so there is nothing to do when the touch ends.
        ZrNodeTouchStandard::setTouchEvent(arrow->nodeInstance(),
            [self](engine::Node* node, VKTouchEvent* event) {
                P004* scene = self.get();
                return scene && scene->onTouchArrowBegan(node, event);
            },
            [](engine::Node*, VKTouchEvent*) { return false; }, nullptr);
        arrow->noClickMoveEffect();
        arrow->setEnabled(false, true);
    }
    for (engine::Node* food : foodPictures())
        wireItem(food, 1);
    if (engine::Node* bottles = getLayoutNode("bottle"))
    {
        for (engine::Node* child : bottles->getChildren())
        {
            // The "Rect" children only mark where bottles may stand. The bottles beside them are
            // wired here although hidden, and become usable once feeding begins.
            if (!nameHas(child, "Rect"))
                wireItem(child, 1);
        }
    }
}

// ---------------------------------------------------------------- Steps

void P004::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    if (!getSceneLayout())
        return;
    // Phase 7 raises the board and then loads the step set by init(), so the first step starts in
    // the same way as the later ones.
    loadStep(7);
    engine::WeakPtr<P004> self(this);
    schedule([self](float) {
        if (P004* scene = self.get())
            scene->playButterFlyAni();
    }, kButterflyInterval, kButterflySchedule);
    Common::sound.play("P004:vo_01");
}

// The numbers name phases, not just values of m_gameStep. 1 to 5 open a laying step, 7 raises the
// board and then loads the current step, 8 pans the view after the last one, 16 brings the
// visitors in, and 6 shows the first wishes and opens feeding. Other numbers do nothing.
void P004::loadStep(int step)
{
    engine::WeakPtr<P004> self(this);
    auto enableChildren = [this](const char* name) {
        if (engine::Node* layer = getLayoutNode(name))
        {
            for (engine::Node* child : layer->getChildren())
                enableNode(child, true, false);
        }
    };
    switch (step)
    {
    case 7:
    {
        // Read once, so that the pictures loaded as the board starts and the touches opened as it
        // arrives belong to the same step.
        const int current = m_gameStep;
        showUI(true,
            [self, current]() {
                if (P004* scene = self.get())
                    scene->loadUI(current);
            },
            [self, current]() {
                if (P004* scene = self.get())
                    scene->loadStep(current);
            });
        break;
    }
    case 1:
        enableChildren("iconCloth");
        if (m_hintNode)
            m_hintNode->enabled(kTipPutCloth, true, kTipNone);
        break;
    case 2:
        enableChildren("iconPlate");
        Common::sound.play("P004:vo_02");
        break;
    case 3:
        enableChildren("iconCup");
        Common::sound.play("P004:vo_03");
        break;
    case 4:
        enableChildren("iconBottle");
        Common::sound.play("P004:vo_04");
        break;
    case 5:
    {
        // The three resting places are noted once here, with page 1 in place 0, page 2 in place 1
        // and page 3 in place 2. From then on scroll() changes only which page stands in which
        // place, while m_places stays as it is.
        m_places.clear();
        for (int page = 1; page <= 3; ++page)
        {
            engine::Node* board = getBoard(page);
            m_places.push_back(board ? savedPositionOf(board) : engine::Vec2::ZERO);
            m_pagePlace[page - 1] = page - 1;
        }
        enableChildren("iconFood");
        enableNode(getLayoutNode("scrollEventLayer"), true, false);
        for (const char* name : {"arrowL", "arrowR"})
        {
            if (engine::Node* arrow = getLayoutNode(name))
            {
                arrow->setVisible(true);
                enableNode(arrow, true, true);
            }
        }
        getSceneLayout()->playAnimation("arrow", false, true, nullptr, nullptr);
        Common::sound.play("P004:vo_05");
        break;
    }
    case 8:
    {
        VKLayerJson* root = getSceneLayout();
        ParticleSystemQuadEx* particle = ParticleSystemQuadEx::create("particles/p004correct02.plist");
        engine::WeakPtr<ParticleSystemQuadEx> weakParticle(particle);
        if (particle)
        {
            particle->setPosition(root->getPosition());
            // The particle hangs on the scene and not on the layout, so it would not take part in
            // the pan. It is stopped and hidden before the layout starts to move.
            addChild(particle, kParticleZOrder);
        }
        root->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
            engine::CallFunc::create([weakParticle]() {
                if (ParticleSystemQuadEx* shown = weakParticle.get())
                {
                    shown->stopSystem();
                    shown->setVisible(false);
                }
            }),
            engine::MoveBy::create(0.5f, engine::Vec2(0.0f, -kPanDistance)), engine::CallFunc::create([self]() {
                if (P004* scene = self.get())
                    scene->loadStep(16);
            })));
        Common::sound.play("P004:vo_06");
        break;
    }
    case 16:
        for (Config& visitor : m_visitors)
        {
            // The walking animation has a track of its own, which is cleared on arrival so that
            // the idle animation started in initNpc() shows again.
            VKSkeletonAnimation* skeleton = visitor.getSkeleton();
            if (skeleton)
                skeleton->playAnimation("aniWalk", true, kTrackWalk);
            const int seat = visitor.seat;
            engine::WeakPtr<engine::Node> model(visitor.model);
            // The saved position is the seat, stored by initNpc() before the model was put at its
            // starting point.
            visitor.model->runAction(engine::Sequence::create(
                engine::MoveTo::create(kWalkSeconds, savedPositionOf(visitor.model)),
                engine::CallFunc::create([self, seat]() {
                    P004* scene = self.get();
                    Config* arrived = scene ? scene->findVisitor(seat) : nullptr;
                    if (!arrived)
                        return;
                    if (VKSkeletonAnimation* walker = arrived->getSkeleton())
                        walker->clearTrack(kTrackWalk);
                    // The walks all last kWalkSeconds, so one seat can speak for the rest. Without
                    // this test phase 6 would start once per visitor and build the wish lists
                    // again each time.
                    if (seat == 1)
                        scene->loadStep(6);
                })));
        }
        Common::sound.play(kWalkSound, 0.0f, 2.0f, true, nullptr, 1.0f);
        break;
    case 6:
    {
        Common::sound.stop(kWalkSound);
        // Must come before the bubbles are shown, because showBubble() in mode 1 takes the first
        // wish from these lists. The picture nodes added below are needed by then as well.
        buildIdeaFoodList();
        for (Config& visitor : m_visitors)
        {
            if (!visitor.bubble)
                continue;
            if (!visitor.bubble->getChildByName("showSprite"))
            {
                VKSprite* picture = VKSprite::create();
                if (picture)
                {
                    const engine::Size size = visitor.bubble->getContentSize();
                    picture->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
                    picture->setName("showSprite");
                    visitor.bubble->addChild(picture);
                }
            }
        }
        for (Config& visitor : m_visitors)
        {
            Callback then;
            // Only one bubble carries the callback, so food and bottles are opened for touch once,
            // when that bubble has grown to full size.
            if (visitor.seat == 1)
            {
                then = [self]() {
                    P004* scene = self.get();
                    if (!scene)
                        return;
                    std::vector<engine::Node*> items = scene->foodPictures();
                    if (engine::Node* bottles = scene->getLayoutNode("bottle"))
                    {
                        for (engine::Node* child : bottles->getChildren())
                            items.push_back(child);
                    }
                    QdUtils::setEventEnable(items, true, nullptr);
                };
            }
            showBubble(1, visitor.bubble, then);
        }
        break;
    }
    default:
        break;
    }
}

// Goes from 1 up to 5 and from there to kStepEating, where it stays. The sound is played in each
// case.
void P004::setGameStepToNext()
{
    if (m_gameStep >= 1 && m_gameStep <= 4)
        ++m_gameStep;
    else if (m_gameStep == 5)
        m_gameStep = kStepEating;
    Common::sound.play("Velli:tone");
}

void P004::showUI(bool show, const Callback& start, const Callback& end)
{
    for (int page = 1; page <= 3; ++page)
    {
        engine::Node* board = getBoard(page);
        if (!board)
            continue;
        // Hiding goes down from the saved place by half the board's height and 10 more: a board
        // 200 high with its home at y = 90 ends at y = -20. The home itself is not changed, so
        // showing needs no sum.
        engine::Vec2 target = savedPositionOf(board);
        if (!show)
            target.y -= board->getContentSize().height * 0.5f + 10.0f;
        // The three boards move together, and page 1 alone carries the callbacks; on every page
        // they would run three times.
        engine::CallFunc* startCall = page == 1 && start ? engine::CallFunc::create(start) : nullptr;
        engine::CallFunc* endCall = page == 1 && end ? engine::CallFunc::create(end) : nullptr;
        InteractiveAnimation::move(board, 1, target, 0.0f, 0.0f, engine::Vec2::ZERO, 1.0f, startCall, endCall);
    }
    if (show)
        Common::sound.play("P004:sfx_01");
}

void P004::loadUI(int step)
{
    engine::Node* board = getBoard(1);
    if (!board)
        return;
    // The first board serves all laying steps: everything on it is hidden, then the one icon layer
    // of the step is shown again at the end.
    QdUtils::hideChildNode(board);
    const char* names[] = {"", "iconCloth", "iconPlate", "iconCup", "iconBottle", "iconFood"};
    if (step < 1 || step > 5)
        return;
    if (step == 5)
    {
        // Draws food numbers from 1 to 10 and draws again when a number has been used three times.
        // This ends only while kBoardPictureCount is at most 10 * 3 = 30; with more, the inner
        // loop would find no number left and run for ever.
        m_boardFoods.clear();
        int counts[kFoodKinds + 1] = {};
        while (static_cast<int>(m_boardFoods.size()) < kBoardPictureCount)
        {
            int number = VKUtils::randomInt(kFoodKinds) + 1;
            while (counts[number] >= kMostOfOneFood)
                number = VKUtils::randomInt(kFoodKinds) + 1;
            ++counts[number];
            m_boardFoods.push_back(number);
        }
        size_t next = 0;
        bool isLogged = false;
        for (int page = 1; page <= 3; ++page)
        {
            engine::Node* icons = boardFoodIcons(page);
            if (!icons)
                continue;
            for (engine::Node* group : icons->getChildren())
            {
                for (engine::Node* picture : group->getChildren())
                {
                    auto* sprite = dynamic_cast<VKSprite*>(picture);
                    if (!sprite)
                        continue;
                    // The pictures are filled in the order of pages, groups and children. If the
                    // layout has more than were drawn, the rest keep the picture they came with,
                    // and this is logged once.
                    if (next >= m_boardFoods.size())
                    {
                        if (!isLogged)
                            logLine("P004::loadUI", "more board pictures than foods; the rest keep theirs");
                        isLogged = true;
                        continue;
                    }
                    sprite->loadSpriteTexture(
                        formatInt("game/p004_picnic/food/food%02d.png", m_boardFoods[next++]).c_str(), false, true);
                }
            }
        }
    }
    if (engine::Node* layer = board->getChildByName(names[step]))
    {
        layer->setVisible(true);
        QdUtils::setChildNodeVisible(layer, true);
    }
}

// Names the layout node whose children are the targets of the current laying step; for the cloth
// it is the target itself. showShadow() holds the same mapping by step number, so a change has to
// be made in both.
std::string P004::findContentKey() const
{
    switch (m_gameStep)
    {
    case 1: return "cloth";
    case 2: return "plateNpc";
    case 3: return "cup";
    case 4: return "bottle";
    case 5: return "plateFood";
    default: return "";
    }
}

void P004::onFinishedGame()
{
    // The finish is started once. A further call would play the cheers again and take a second
    // snapshot.
    if (m_isFinished)
        return;
    m_isFinished = true;
    ++m_finishCalls;
    hideBackButton();
    for (Config& visitor : m_visitors)
    {
        if (VKSkeletonAnimation* skeleton = visitor.getSkeleton())
            skeleton->playAnimation("aniHappy", false, kTrackWalk);
        if (visitor.model)
            Common::sound.play(QdUtils::getNpcSoundKey(visitor.model->getName(), "happy"));
    }
    // Taken while the visitors cheer; the game itself ends kFinishDelay later.
    screenSnapShot();
    engine::WeakPtr<P004> self(this);
    scheduleOnce([self](float) {
        if (P004* scene = self.get())
            scene->finishGame(3);
    }, kFinishDelay, kFinishSchedule);
}

void P004::onBackClick()
{
    PBase::onBackClick();
    if (m_gameStep >= 1 && m_gameStep <= 5)
        VKUtils::umengEvent1("p004back", formatInt("step%d", m_gameStep).c_str());
    else if (m_gameStep == kStepEating)
        VKUtils::umengEvent1("p004back", "step6");
}

void P004::onScreenSnapShotBefore()
{
    PBase::onScreenSnapShotBefore();
    // An item held during feeding would appear in the picture together with its copy at the
    // finger. It is therefore put back at once, without an animation, since there is no time for
    // one before the snapshot.
    engine::Node* item = m_heldItem.get();
    if (!item || !m_heldTouch)
        return;
    if (VKBase* base = baseOf(item))
    {
        // The touch is given up before the item is moved, so that the finger does not go on
        // dragging an item that is back at home.
        base->cancelThisTouch(m_heldTouch);
        item->stopAllActions();
        item->setPosition(base->getSavedPosition());
        item->setScale(base->getSavedScale());
    }
    removeShowNode(item);
    showBottleShadow(item);
    m_heldItem = nullptr;
    m_heldTouch = nullptr;
}

// ---------------------------------------------------------------- Laying

void P004::playAction(engine::Node* node, int mode, const engine::Vec2& point, float scale, const Callback& first,
    const Callback& second)
{
    if (!node)
        return;
    // Any running action ends here, and a callback waiting at its end will not run. Every mode
    // starts from wherever the node stands at this moment.
    node->stopAllActions();
    // Missing callbacks become empty functions, so the sequences below can be built the same way
    // in each case.
    const Callback one = first ? first : Callback([]() {});
    const Callback two = second ? second : Callback([]() {});
    switch (mode)
    {
    // Lifting: a quick move to the finger while the node grows or shrinks to the given scale.
    // Callbacks are not used.
    case 1:
        InteractiveAnimation::move(node, 2, point, 0.0f, 0.0f, engine::Vec2::ZERO, 1.0f, nullptr, nullptr);
        node->runAction(engine::ScaleTo::create(0.1f, scale));
        break;
    // Going home. Touches are off until the scale has settled, so the item cannot be grabbed again
    // in mid-flight; the first callback comes when the move ends.
    case 2:
        InteractiveAnimation::move(node, 0, point, 0.0f, 0.0f, engine::Vec2::ZERO, 1.0f, nullptr,
            engine::CallFunc::create(one));
        node->runAction(engine::Sequence::create(enabling(false, true), engine::ScaleTo::create(0.2f, scale),
            enabling(true, false)));
        break;
    case 3:
    {
        // The time follows from the distance, so all flights look equally fast: 150 units at
        // kFlySpeed 300 take 0.5 s. The callback runs before the node removes itself and can
        // therefore still read its picture and children.
        const float duration = node->getPosition().distance(point) / kFlySpeed;
        node->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::EaseInOut::create(engine::MoveTo::create(duration, point), 2.0f),
                engine::ScaleTo::create(duration, scale)),
            engine::CallFunc::create(one), engine::RemoveSelf::create()));
        break;
    }
    // Puts a used item home at once and hides it. Clearing the user ref cuts its tie to the copy,
    // which flies on by itself.
    case 4:
        node->setPosition(point);
        node->setScale(scale);
        node->setVisible(false);
        if (VKBase* base = baseOf(node))
            base->setUserRef(nullptr);
        break;
    case 5:
        node->setVisible(false);
        node->setOpacity(0);
        node->setVisible(true);
        node->runAction(engine::Sequence::create(enabling(false, false), engine::FadeIn::create(0.5f),
            enabling(true, false)));
        break;
    // A short flight like mode 3, but in fixed time and without removing the node, because the
    // bottle is still needed for pouring.
    case 6:
        node->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::EaseInOut::create(engine::MoveTo::create(0.2f, point), 2.0f),
                engine::ScaleTo::create(0.2f, scale)),
            engine::CallFunc::create(one)));
        break;
    // Tilts the bottle, calls the first callback when it is tilted and the second 1 s later; the
    // juice runs between the two.
    case 7:
        node->runAction(engine::Sequence::create(engine::RotateTo::create(0.3f, -60.0f),
            engine::CallFunc::create(one), engine::DelayTime::create(1.0f), engine::CallFunc::create(two)));
        break;
    case 8:
    {
        // The bottle stays 1 s, turns upright in 0.2 s and then travels, which is where the delay
        // of 1.2 s comes from. move() returns its time with the delay included, so a result of 1.6
        // leaves 0.4 s for scaling; max() keeps that from becoming negative.
        node->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
            engine::RotateTo::create(0.2f, 0.0f)));
        const float moveTime = InteractiveAnimation::move(node, 0, point, 1.2f, 0.0f, engine::Vec2::ZERO, 1.0f,
            nullptr, engine::CallFunc::create(one));
        node->runAction(engine::Sequence::create(enabling(false, true), engine::DelayTime::create(1.2f),
            engine::ScaleTo::create(std::max(0.0f, moveTime - 1.2f), scale), enabling(true, false)));
        break;
    }
    default:
        break;
    }
}

// The item goes on receiving the touch and being moved, but unseen. The copy is a child of the
// given parent and so can be drawn above board and table. The user ref set here is also the sign
// for "lifted" that other methods test.
void P004::cloneShowNode(engine::Node* item, engine::Node* parent)
{
    VKBase* base = baseOf(item);
    if (!base || !parent)
        return;
    VKBase* copy = base->cloneToNode(parent, kCopyZOrder, false, true);
    item->setVisible(false);
    if (!copy)
        return;
    engine::Node* copyNode = copy->nodeInstance();
    copyNode->setVisible(true);
    copy->followNode(item, engine::Vec2::ZERO, true, true);
    base->setUserRef(copyNode);
}

// Undoes cloneShowNode(): the copy goes, the tie is cleared and the item shows itself again.
// Without a copy it still makes the item visible.
void P004::removeShowNode(engine::Node* item)
{
    VKBase* base = baseOf(item);
    if (!base)
        return;
    if (auto* copy = dynamic_cast<engine::Node*>(base->getUserRef()))
        copy->removeFromParent();
    base->setUserRef(nullptr);
    item->setVisible(true);
}

// Mode 1 asks whether the two boxes meet and answers 1. Modes 2 and 3 ask whether the point of one
// node lies in the box of the other and answer 2. Callers compare with the number of the mode they
// asked for; 0 means no hit or a missing node.
int P004::impactTest(engine::Node* a, engine::Node* b, int mode)
{
    if (!a || !b)
        return 0;
    switch (mode)
    {
    case 1: return rectsMeet(worldRectOf(a), worldRectOf(b)) ? 1 : 0;
    case 2: return rectHolds(worldRectOf(a), worldPointOf(b)) ? 2 : 0;
    case 3: return rectHolds(worldRectOf(b), worldPointOf(a)) ? 2 : 0;
    default: return 0;
    }
}

engine::Node* P004::findImpactNode(const std::string& key, engine::Node* item) const
{
    if (key.empty() || !item)
        return nullptr;
    engine::Node* layer = getLayoutNode(key);
    if (!layer)
        return nullptr;
    if (key == "cloth")
        return impactTest(item, getBoard(1), 1) == 0 ? layer : nullptr;
    if (key == "bottle")
    {
        // The layer holds the bottles as well, which are hidden at first and would pass as free
        // targets. So the two places are asked for by name.
        for (int place = 1; place <= 2; ++place)
        {
            engine::Node* rect = layer->getChildByName(formatInt("Rect%02d", place));
            if (isFree(rect) && impactTest(item, rect, 1) == 1)
                return rect;
        }
        return nullptr;
    }
    // The item's box may meet several targets; the first free one in layout order is taken, not
    // the nearest.
    for (engine::Node* child : layer->getChildren())
    {
        if (isFree(child) && impactTest(item, child, 1) == 1)
            return child;
    }
    return nullptr;
}

// Looks at visibility, which a target gets on landing, and not at the tag set at the drop. The
// step therefore waits until the last copy has arrived.
bool P004::isFinishedPut() const
{
    const std::string key = findContentKey();
    engine::Node* layer = key.empty() ? nullptr : getLayoutNode(key);
    if (!layer)
        return false;
    if (key == "cloth")
        return layer->isVisible();
    if (key == "bottle")
    {
        for (int place = 1; place <= 2; ++place)
        {
            engine::Node* rect = layer->getChildByName(formatInt("Rect%02d", place));
            if (!rect || !rect->isVisible())
                return false;
        }
        return true;
    }
    for (engine::Node* child : layer->getChildren())
    {
        if (!child->isVisible())
            return false;
    }
    return true;
}

void P004::replaceDesktop(int step, engine::Node* copy, engine::Node* target)
{
    if (!copy || !target)
        return;
    // The file name of the dragged picture carries the variant, and the picture for the table is
    // built from it. From "cloth2.png" the 2 is read and leads to the file "cloth2.png" in the
    // cloth folder.
    const std::string picture = pictureOf(copy);
    const char n = charBeforePng(picture, 1);
    auto* targetSprite = dynamic_cast<VKSprite*>(target);
    switch (step)
    {
    case 1:
        if (!n || !targetSprite)
            return;
        targetSprite->loadSpriteTexture(
            (std::string("game/p004_picnic/cloth/image/cloth") + n + ".png").c_str(), false, true);
        // Opacity goes to 0 before the node is made visible, so the cloth does not flash up before
        // it fades in. From this moment isFinishedPut() counts it as laid, though it is still
        // fading.
        target->setOpacity(0);
        target->setVisible(true);
        target->runAction(engine::FadeIn::create(0.3f));
        VelliUtils::playParticle(target, "particles/p004correct01.plist", engine::Vec2::ZERO);
        break;
    case 2:
        if (!n || !targetSprite)
            return;
        targetSprite->loadSpriteTexture((std::string("game/p004_picnic/plate/plate0") + n + ".png").c_str(), false,
            true);
        target->setTag(kUsedTag);
        target->setVisible(true);
        break;
    case 3:
    {
        // A cup picture ends in a variant and a letter, so the variant is two places before the
        // dot: "cup3A.png" gives 3. The cup is shown as a back picture A and a front picture B,
        // between which the layout can draw other things.
        const char m = charBeforePng(picture, 2);
        if (!m)
            return;
        if (engine::Node* shadow = target->getChildByName("cupS"))
            shadow->setVisible(true);
        if (auto* back = dynamic_cast<VKSprite*>(target->getChildByName("cupB")))
        {
            back->loadSpriteTexture((std::string("game/p004_picnic/cup/cup") + m + "A.png").c_str(), false, true);
            back->setVisible(true);
        }
        if (auto* top = dynamic_cast<VKSprite*>(target->getChildByName("cupT")))
        {
            top->loadSpriteTexture((std::string("game/p004_picnic/cup/cup") + m + "B.png").c_str(), false, true);
            top->setVisible(true);
        }
        target->setVisible(true);
        break;
    }
    case 4:
    {
        engine::Node* parent = target->getParent();
        // The place is only a mark; the bottle itself is a sibling chosen by number, so picture n
        // = 3 brings up the node "bottle03".
        engine::Node* bottle = n && parent ? parent->getChildByName(std::string("bottle0") + n) : nullptr;
        if (!bottle)
            return;
        bottle->setVisible(true);
        bottle->setPosition(target->getPosition());
        bottle->setLocalZOrder(kCopyZOrder);
        QdUtils::setChildNodeVisible(bottle, true);
        // Set before saving, because the bottle's present place and scale become the home to which
        // it returns after each pouring.
        VKUtils::setNodeAnchorPoint(bottle, engine::Vec2(0.5f, 0.5f));
        if (VKBase* base = baseOf(bottle))
            base->saveCurrentProperties();
        // Showing the mark is what makes this place count as filled in isFinishedPut().
        target->setVisible(true);
        break;
    }
    case 5:
        for (engine::Node* child : copy->getChildren())
        {
            const std::string name = child->getName();
            const size_t at = name.find("item");
            // Two characters after "item" are needed to build the partner's name: child "item02"
            // fills "food02" on the plate. Children with other or shorter names are skipped.
            if (at == std::string::npos || name.size() < at + 6)
                continue;
            auto* food = dynamic_cast<VKSprite*>(target->getChildByName("food" + name.substr(at + 4, 2)));
            if (!food)
                continue;
            food->loadSpriteTexture(pictureOf(child).c_str(), false, true);
            food->setVisible(true);
            // The arrangement of the group on the board is carried over to the plate piece by
            // piece. It is then saved, since each piece is dragged on its own during feeding and
            // needs its own home.
            food->setPosition(child->getPosition());
            food->setScaleX(child->getScaleX());
            food->setScaleY(child->getScaleY());
            food->setRotation(child->getRotation());
            food->saveCurrentProperties();
        }
        target->setVisible(true);
        break;
    default:
        break;
    }
}

void P004::showShadow(int step, const std::string& picture)
{
    const std::string key = step == 1 ? "cloth" : step == 2 ? "plateNpc" : step == 3 ? "cup" :
        step == 4 ? "bottle" : step == 5 ? "plateFood" : "";
    engine::Node* layer = key.empty() ? nullptr : getLayoutNode(key);
    if (!layer || !layer->getParent())
        return;
    const char n = charBeforePng(picture, 1);
    // Collects the targets that findImpactNode() would still accept, so a place already filled or
    // about to be filled gets no shadow.
    std::vector<engine::Node*> targets;
    if (step == 1)
        targets.push_back(layer);
    else if (step == 4)
    {
        for (int place = 1; place <= 2; ++place)
        {
            engine::Node* rect = layer->getChildByName(formatInt("Rect%02d", place));
            if (isFree(rect))
                targets.push_back(rect);
        }
    }
    else
    {
        for (engine::Node* child : layer->getChildren())
        {
            if (isFree(child))
                targets.push_back(child);
        }
    }
    engine::Node* holder = layer->getParent();
    for (engine::Node* target : targets)
    {
        std::string file;
        engine::Vec2 offset = engine::Vec2::ZERO;
        // When no variant can be read from the picture name, variant 1 stands in.
        if (step == 1)
            file = std::string("game/p004_picnic/cloth/image/cloth") + (n ? n : '1') + ".png";
        else if (step == 2)
            file = std::string("game/p004_picnic/plate/plates0") + (n ? n : '1') + ".png";
        else if (step == 5)
            file = "game/p004_picnic/platefoods.png";
        else
            file = "game/p004_picnic/shadows.png";
        if (step == 3)
            offset = engine::Vec2(0.0f, -25.0f);
        VKSprite* shadow = VKSprite::create(file.c_str());
        if (!shadow)
            continue;
        // Targets sit inside their container, while shadows are added beside it, so the position
        // takes the way through world space.
        shadow->setPosition(holder->convertToNodeSpace(worldPointOf(target)) + offset);
        holder->addChild(shadow);
        m_shadows.emplace_back(shadow);
    }
    playShadowAni(step == 1 ? 1 : 2);
}

void P004::playShadowAni(int mode)
{
    // The entries are weak because a shadow can be removed from the tree while its start animation
    // is still waiting to go over into the pulse.
    for (auto& weak : m_shadows)
    {
        engine::Node* shadow = weak.get();
        if (!shadow)
            continue;
        // Made when it starts: an action held across frames outside a node would be freed.
        auto pulse = []() {
            return engine::RepeatForever::create(
                engine::Sequence::create(engine::FadeTo::create(1.0f, 150), engine::FadeTo::create(1.0f, 250)));
        };
        shadow->setVisible(false);
        if (mode == 2)
        {
            // Mode 2 lets the shadow spring up from nothing, going slightly beyond full size. Mode
            // 1 below fades it in instead. Both then pulse between opacity 150 and 250 until
            // hideShadow() removes the node.
            shadow->setScale(0.0f);
            shadow->setVisible(true);
            shadow->runAction(engine::Sequence::create(
                engine::EaseBackOut::create(engine::ScaleTo::create(0.5f, 1.0f)),
                engine::CallFunc::create([weak, pulse]() {
                    if (engine::Node* node = weak.get())
                        node->runAction(pulse());
                })));
        }
        else
        {
            shadow->setOpacity(0);
            shadow->setVisible(true);
            shadow->runAction(engine::Sequence::create(engine::FadeTo::create(1.0f, 200),
                engine::CallFunc::create([weak, pulse]() {
                    if (engine::Node* node = weak.get())
                        node->runAction(pulse());
                })));
        }
    }
}

void P004::hideShadow()
{
    for (auto& weak : m_shadows)
    {
        if (engine::Node* shadow = weak.get())
            shadow->removeFromParent();
    }
    m_shadows.clear();
}

void P004::changeIconShadow(engine::Node* item, bool show)
{
    engine::Node* parent = item ? item->getParent() : nullptr;
    if (!parent)
        return;
    // The shadow's name is the prefix and the item's name without "icon": an item "icon02" in
    // "iconCup" leads to "cups02". Parents of other kinds have no such shadows and are left alone.
    const char* prefix = nameHas(parent, "Cup") ? "cups" : nameHas(parent, "Bottle") ? "bottles" : nullptr;
    if (!prefix)
        return;
    std::string rest = item->getName();
    const size_t at = rest.find("icon");
    if (at != std::string::npos)
        rest.erase(at, 4);
    if (engine::Node* shadow = parent->getChildByName(prefix + rest))
        shadow->setVisible(show);
}

void P004::playBackSound(engine::Node* item)
{
    // An item that was hardly moved goes back silently, so a simple tap does not sound like a
    // failed drop.
    if (item && item->getPosition().distance(savedPositionOf(item)) > kMoveBackDistance)
        Common::sound.play("Common:moveback");
}

void P004::gameTips()
{
    // The hint node may call at a time when another hint is set; the hand is shown for the cloth
    // alone, moving from the board to the cloth's place.
    if (!m_hintNode || !m_hintNode->equal(kTipPutCloth))
        return;
    engine::Node* board = getBoard(1);
    engine::Node* cloth = getLayoutNode("cloth");
    if (!board || !cloth)
        return;
    m_hintNode->playHandleTipsAni(worldPointOf(board), worldPointOf(cloth), true, 0.0f);
}

void P004::lift(engine::Node* item, VKTouchEvent* event, float offsetFactor)
{
    const engine::Vec2 anchor = item->getAnchorPoint();
    const engine::Size size = item->getContentSize();
    // Shifts the item so that its lower right corner lies at the finger and the hand does not
    // cover it. For an item of 100 by 80 with its anchor in the middle, scale 1 and factor 1, the
    // anchor goes 50 to the left and 40 up; with factor 0.3 it is 15 and 12.
    const engine::Vec2 offset((1.0f - anchor.x) * size.width * item->getScaleX() * offsetFactor,
        anchor.y * size.height * item->getScaleY() * offsetFactor);
    const engine::Vec2 point(event->x - offset.x, event->y + offset.y);
    playAction(item, 1, point, kLiftScale * savedScaleOf(item), nullptr, nullptr);
    cloneShowNode(item, getSceneLayout());
}

bool P004::onTouchBegan(engine::Node* item, VKTouchEvent* event)
{
    if (!item || !event)
        return false;
    if (m_gameStep == 5)
    {
        // Food groups lie on a board that can be turned, so a press does not yet tell what the
        // child wants. The group grows a little and is noted on the scroll layer with its touch;
        // onTouchMoved() lifts it when the drag goes upwards.
        item->stopAllActions();
        item->runAction(engine::ScaleTo::create(0.1f, kLiftScale * savedScaleOf(item)));
        showShadow(5, pictureOf(item));
        if (VKBase* layer = baseOf(getLayoutNode("scrollEventLayer")))
            layer->setUserRef(item);
        m_pressedTouch = event->touch;
    }
    else
    {
        // Bottles are shifted less than the other items, so they stay closer to the finger.
        lift(item, event, m_gameStep == 4 ? 0.3f : 1.0f);
        if (m_gameStep == 1)
        {
            if (m_hintNode)
            {
                // The child has understood the first step; the hint returns only after a failed
                // drop.
                m_hintNode->disabled();
                m_hintNode->stopHandleTips();
            }
        }
        else
        {
            showShadow(m_gameStep, pictureOf(item));
        }
    }
    changeIconShadow(item, false);
    Common::sound.play("Common:touch");
    return true;
}

bool P004::onTouchMoved(engine::Node* item, VKTouchEvent* event)
{
    // In the other steps the item was lifted at the press, so each move may drag it.
    if (m_gameStep != 5)
        return true;
    VKBase* base = baseOf(item);
    // The copy tells whether this group has been lifted. Until then false is returned and the
    // group stays in place while the page may slide. The move that lifts it returns false as well,
    // because playAction() already sends it to the finger; later moves return true and drag it.
    const bool hasCopy = base && base->getUserRef();
    if (!hasCopy && event && event->isDragOutUp(30.0f, 50.0f, 10.0f))
    {
        playAction(item, 1, engine::Vec2(event->x, event->y), kLiftScale * savedScaleOf(item), nullptr, nullptr);
        cloneShowNode(item, getSceneLayout());
        return false;
    }
    return hasCopy;
}

void P004::onTouchEnded(engine::Node* item, VKTouchEvent*)
{
    VKBase* base = baseOf(item);
    if (!base)
        return;
    engine::WeakPtr<P004> self(this);
    engine::WeakPtr<engine::Node> weakItem(item);
    // Used in three places for a drop that does not count. The lambda itself runs within this
    // method and may use the plain pointers; the callback inside runs later and therefore holds
    // weak ones.
    auto goBack = [this, self, item, weakItem]() {
        playAction(item, 2, savedPositionOf(item), savedScaleOf(item),
            [self, weakItem]() {
                P004* scene = self.get();
                engine::Node* back = weakItem.get();
                if (!scene || !back)
                    return;
                scene->removeShowNode(back);
                scene->changeIconShadow(back, true);
            },
            nullptr);
        playBackSound(item);
        hideShadow();
    };
    auto* copy = dynamic_cast<engine::Node*>(base->getUserRef());
    if (m_gameStep == 5)
    {
        VKBase* layer = baseOf(getLayoutNode("scrollEventLayer"));
        if (layer && layer->getUserRef() == item)
        {
            // The press is over, so a page turn from now on must not send this group back or
            // cancel its touch.
            layer->setUserRef(nullptr);
            m_pressedTouch = nullptr;
        }
        // A pressed group that was never lifted has no copy: it only goes back.
        if (!copy)
        {
            goBack();
            return;
        }
    }
    engine::Node* target = findImpactNode(findContentKey(), item);
    if (!target)
    {
        goBack();
        if (m_gameStep == 1 && m_hintNode)
            m_hintNode->enabled(kTipPutCloth, false, kTipNone);
        return;
    }
    // Kept for the callback, because the game may have moved to the next step by the time the copy
    // lands.
    const int step = m_gameStep;
    engine::Vec2 destination;
    float scale = target->getScale();
    if (step == 1)
    {
        // The cloth does not fly anywhere: its destination is where it was let go, so the flight
        // takes almost no time and the real cloth fades in. Other items go to the point and scale
        // of their target.
        destination = toRoot(worldPointOf(item));
        scale = item->getScale();
    }
    else
    {
        destination = toRoot(worldPointOf(target));
    }
    if (VKBase* copyBase = baseOf(copy))
        copyBase->followNode(nullptr, engine::Vec2::ZERO, false, false);
    if (copy && step == 4)
        VKUtils::setNodeAnchorPoint(copy, engine::Vec2(0.5f, 0.0f));
    // Reserves the target before the flight starts, so that another item let go in the meantime
    // looks for a different one.
    target->setTag(kUsedTag);
    Common::sound.play(step == 1 ? "P004:sfx_02" : "P004:sfx_03");
    engine::WeakPtr<engine::Node> weakTarget(target);
    engine::WeakPtr<engine::Node> weakCopy(copy);
    if (copy)
    {
        playAction(copy, 3, destination, scale,
            [self, weakItem, weakTarget, weakCopy, step]() {
                if (P004* scene = self.get())
                    scene->onPlaced(weakItem.get(), weakTarget.get(), weakCopy.get(), step);
            },
            nullptr);
    }
    playAction(item, 4, savedPositionOf(item), savedScaleOf(item), nullptr, nullptr);
    // Without a copy there is no landing to wait for, so the item itself is laid at once.
    if (!copy)
        onPlaced(item, target, nullptr, step);
    hideShadow();
    engine::Node* parent = item->getParent();
    if (!parent)
        return;
    // The rest closes icons that are no longer needed, as soon as the item is dropped and not just
    // when it lands. One cloth is enough, so all of them are closed.
    if (step == 1)
    {
        for (engine::Node* sibling : parent->getChildren())
            enableNode(sibling, false, false);
    }
    else if (step == 4)
    {
        // The icon just used was hidden above and is counted here. Two hidden icons mean that both
        // places are given away.
        int hidden = 0;
        for (engine::Node* sibling : parent->getChildren())
            hidden += nameHas(sibling, "icon") && !sibling->isVisible();
        if (hidden >= 2)
        {
            for (engine::Node* sibling : parent->getChildren())
                enableNode(sibling, false, false);
        }
    }
    else if (step == 5)
    {
        // With the fourth plate reserved, no further group could find a place. Arrows, page
        // turning and all groups are closed although the last food may still be flying.
        if (takenFoodPlates() > 3)
        {
            for (const char* name : {"arrowL", "arrowR"})
            {
                if (engine::Node* arrow = getLayoutNode(name))
                    arrow->setVisible(false);
            }
            enableNode(getLayoutNode("scrollEventLayer"), false, true);
            for (int page = 1; page <= 3; ++page)
            {
                engine::Node* icons = boardFoodIcons(page);
                if (!icons)
                    continue;
                for (engine::Node* group : icons->getChildren())
                    enableNode(group, false, true);
            }
        }
    }
}

void P004::onPlaced(engine::Node* item, engine::Node* target, engine::Node* copy, int step)
{
    // Runs before the copy removes itself, so its picture and children can still be read; without
    // a copy the item supplies the same.
    replaceDesktop(step, copy ? copy : item, target);
    if (item)
        item->setTag(kUsedTag);
    // A late landing still puts its picture on the table, but it must not end a step that has
    // already begun after it.
    if (step != m_gameStep)
        return;
    if (isFinishedPut())
    {
        endStep();
        return;
    }
    if (step != 5 || !item || !item->getParent())
        return;
    // When each group on this page has been used, the board turns to the next page by itself. A
    // single unused group is enough to stay.
    for (engine::Node* sibling : item->getParent()->getChildren())
    {
        if (sibling->getTag() != kUsedTag)
            return;
    }
    // Once the last plate is taken the board is done with.
    if (takenFoodPlates() > 3)
        return;
    // Closed until the page has arrived. onTouchArrowBegan() asks for the same state, so the
    // arrows are blocked along with dragging.
    enableNode(getLayoutNode("scrollEventLayer"), false, true);
    engine::WeakPtr<P004> self(this);
    scroll(1, [self]() {
        if (P004* scene = self.get())
            scene->enableScrollLayer();
    });
}

// The step number goes up before the board goes down. When the board is down, the new number
// decides between phase 8, the pan after the last laying step, and phase 7, which raises the board
// with the next set of icons.
void P004::endStep()
{
    setGameStepToNext();
    engine::WeakPtr<P004> self(this);
    showUI(false, nullptr, [self]() {
        if (P004* scene = self.get())
            scene->loadStep(scene->getGameStep() == kStepEating ? 8 : 7);
    });
}

// ---------------------------------------------------------------- Board

void P004::enableScrollLayer()
{
    enableNode(getLayoutNode("scrollEventLayer"), true, true);
}

void P004::scroll(int direction, const Callback& end)
{
    if (m_places.size() != 3)
        return;
    const float visibleWidth = engine::Director::getInstance()->getVisibleSize().width;
    // Each turn gets its own number. Callbacks of an earlier turn see that theirs is out of date
    // and neither count pages nor call their end function.
    const int serial = ++m_scrollSerial;
    m_pendingPages = 0;
    m_isJumpPending = false;
    engine::WeakPtr<P004> self(this);
    auto arrived = [self, serial, end]() {
        P004* scene = self.get();
        if (!scene || serial != scene->m_scrollSerial || scene->m_pendingPages <= 0)
            return;
        if (--scene->m_pendingPages == 0 && end)
            end();
    };
    for (int page = 1; page <= 3; ++page)
    {
        engine::Node* board = getBoard(page);
        if (!board)
            continue;
        int& place = m_pagePlace[page - 1];
        // The places form a ring, and the 3 added keeps the sum from going below zero: from place
        // 0 with direction -1 the result is 2, from place 2 with direction 1 it is 0.
        place = (place + direction + 3) % 3;
        const engine::Vec2 destination = m_places[static_cast<size_t>(place)];
        board->stopAllActions();
        engine::WeakPtr<engine::Node> weakBoard(board);
        // The saved position follows only when the page has arrived. Until then it still names the
        // old place, which is why rollback() keeps out of a running turn.
        auto save = engine::CallFunc::create([weakBoard, destination]() {
            if (VKBase* base = baseOf(weakBoard.get()))
                base->setSavedPosition(destination);
        });
        // A page that has at least a screen width to go is the one that changes ends. It is placed
        // there at once, as a glide would carry it across the pages in view. The others glide and
        // are counted, and the last to arrive calls the end function.
        if (board->getPosition().distance(destination) >= visibleWidth)
        {
            board->runAction(engine::Sequence::create(enabling(false, true), engine::Place::create(destination),
                enabling(true, true), save));
        }
        else
        {
            ++m_pendingPages;
            board->runAction(engine::Sequence::create(enabling(false, true),
                engine::EaseOut::create(engine::MoveTo::create(kBoardSeconds, destination), 1.0f),
                enabling(true, true), save, engine::CallFunc::create(arrived)));
        }
    }
    // If no page glides, nobody would report an arrival. The end function then comes through the
    // scheduler, so the caller still gets it after this method has returned.
    if (m_pendingPages == 0)
    {
        m_isJumpPending = true;
        scheduleOnce([self, serial, end](float) {
            P004* scene = self.get();
            if (!scene || serial != scene->m_scrollSerial)
                return;
            scene->m_isJumpPending = false;
            if (end)
                end();
        }, 0.0f, "scrollJumpEnd");
    }
    Common::sound.play("P004:sfx_04");
}

void P004::rollback()
{
    // A running turn owns the boards; a second move to the old saved places would work against it.
    if (isScrolling())
        return;
    for (int page = 1; page <= 3; ++page)
    {
        engine::Node* board = getBoard(page);
        if (!board)
            continue;
        board->runAction(engine::Sequence::create(enabling(false, true),
            engine::EaseOut::create(engine::MoveTo::create(kRollbackSeconds, savedPositionOf(board)), 1.0f),
            enabling(true, true)));
    }
}

// Called when a sideways drag becomes a page turn: the group under the same finger was enlarged at
// the press and has to shrink back, lose its shadows and let go of the touch, or it would stay
// grabbed while its page moves away.
void P004::sendPressedGroupBack()
{
    VKBase* layer = baseOf(getLayoutNode("scrollEventLayer"));
    auto* group = layer ? dynamic_cast<engine::Node*>(layer->getUserRef()) : nullptr;
    if (!group)
        return;
    engine::WeakPtr<P004> self(this);
    engine::WeakPtr<engine::Node> weakGroup(group);
    playAction(group, 2, savedPositionOf(group), savedScaleOf(group),
        [self, weakGroup]() {
            P004* scene = self.get();
            if (scene && weakGroup.get())
                scene->removeShowNode(weakGroup.get());
        },
        nullptr);
    hideShadow();
    if (VKBase* base = baseOf(group))
        base->cancelThisTouch(m_pressedTouch);
}

bool P004::onTouchScrollMoved(engine::Node* layer, VKTouchEvent* event)
{
    VKBase* base = baseOf(layer);
    if (!base || !event)
        return false;
    // An upward drag belongs to the food group under the finger. The layer gives the touch up,
    // forgets the group without sending it back, and lets the boards slide home.
    if (event->isDragOutUp(30.0f, 50.0f, 10.0f))
    {
        base->cancelThisTouch(event->touch);
        base->setUserRef(nullptr);
        m_pressedTouch = nullptr;
        rollback();
        return false;
    }
    // The pages follow the finger together, so the distance of page 1 from its home stands for all
    // three.
    for (int page = 1; page <= 3; ++page)
    {
        if (engine::Node* board = getBoard(page))
            board->setPositionX(board->getPositionX() + event->deltaX);
    }
    engine::Node* first = getBoard(1);
    if (!first || std::fabs(first->getPositionX() - savedPositionOf(first).x) < kScrollDistance)
        return false;
    sendPressedGroupBack();
    engine::WeakPtr<P004> self(this);
    // Follows the finger: page 1 to the right of its home turns with 1, to the left with -1.
    scroll(first->getPositionX() > savedPositionOf(first).x ? 1 : -1, [self]() {
        if (P004* scene = self.get())
            scene->enableScrollLayer();
    });
    base->cancelThisTouch(event->touch);
    // Set after scroll(), whose end function opens the layer again. The answer here is false
    // throughout, since the layer itself is not to be dragged.
    base->setEnabled(false, true);
    base->setUserRef(nullptr);
    m_pressedTouch = nullptr;
    return false;
}

void P004::onTouchScrollEnded(engine::Node* layer, VKTouchEvent*)
{
    rollback();
    if (VKBase* base = baseOf(layer))
        base->setUserRef(nullptr);
    m_pressedTouch = nullptr;
}

bool P004::onTouchArrowBegan(engine::Node* arrow, VKTouchEvent*)
{
    VKBase* layer = baseOf(getLayoutNode("scrollEventLayer"));
    // The enabled state of the layer serves as the lock for page turning. A press during a running
    // turn is taken but has no effect.
    if (layer && layer->isEnabled())
    {
        layer->setEnabled(false, true);
        engine::WeakPtr<P004> self(this);
        scroll(arrow && arrow->getName() == "arrowL" ? -1 : 1, [self]() {
            if (P004* scene = self.get())
                scene->enableScrollLayer();
        });
    }
    return true;
}

// ---------------------------------------------------------------- Visitors

void P004::initNpc()
{
    std::vector<int> models = {0, 1, 2, 3, 4, 5, 6};
    std::mt19937 generator(engine::Random::deviceSeed());
    shuffleWith(generator, models);
    const int velliAt = static_cast<int>(VelliUtils::drawUpTo(generator, 3));
    // Velli goes in at a place up to 3, so she gets one of the four seats in every game, and the
    // friends fill the others in shuffled order. With the friends drawn as 5, 0, 3 and place 2 for
    // her, the seats hold wolf, boy, velli and primitive.
    models.insert(models.begin() + velliAt, kVelliModel);
    const float visibleWidth = engine::Director::getInstance()->getVisibleSize().width;
    // Seats 1 and 2 enter from beyond the left edge, seats 3 and 4 from beyond the right one.
    const float startX[] = {-400.0f, -200.0f, visibleWidth + 200.0f, visibleWidth + 400.0f};
    engine::WeakPtr<P004> self(this);
    for (int seat = 1; seat <= kSeatCount; ++seat)
    {
        const int model = models[static_cast<size_t>(seat - 1)];
        const char* name = kModelNames[model];
        engine::Node* holder = getLayoutNode(formatInt("model%d", seat));
        engine::Node* placeholder = holder ? holder->getChildByName(name) : nullptr;
        Config visitor;
        visitor.seat = seat;
        if (placeholder)
        {
            VKSkeletonAnimation* skeleton = nullptr;
            engine::Node* node = nullptr;
            if (model == kVelliModel)
            {
                Velli* velli = Velli::create(GameNumberPicnic);
                if (velli && holder->getParent())
                {
                    velli->setUserTag(1);
                    skeleton = velli->velliSkeleton;
                    if (skeleton)
                        skeleton->playAnimation("aniIdle", true, kTrackIdle);
                    velli->loadClothes();
                    velli->setPosition(placeholder->getPosition());
                    velli->setScaleX(placeholder->getScaleX());
                    velli->setScaleY(placeholder->getScaleY());
                    // Saves the seat as her home before she is moved to her starting point; the
                    // walk in phase 16 leads back here. The friends are saved in the same way
                    // below.
                    velli->saveCurrentProperties();
                    holder->getParent()->addChild(velli, kVisitorBaseZOrder + seat);
                    // The animation handlers find the visitor by the tag of the skeleton. A friend
                    // is its own skeleton and gets the tag as a node, while Velli's inner skeleton
                    // has to be given it separately.
                    if (skeleton)
                        skeleton->setTag(seat);
                    node = velli;
                }
            }
            else
            {
                ModelBase* friendModel = ModelBase::create(static_cast<ModelName>(model), ModelTypeSide,
                    ClothLoadTypeStored);
                if (friendModel)
                {
                    friendModel->setUserTag(2);
                    friendModel->playAnimation("aniIdle", true, kTrackIdle);
                    friendModel->setPosition(placeholder->getPosition());
                    friendModel->setScaleX(placeholder->getScaleX());
                    friendModel->setScaleY(placeholder->getScaleY());
                    friendModel->saveCurrentProperties();
                    holder->addChild(friendModel, kVisitorBaseZOrder + seat);
                    skeleton = friendModel;
                    node = friendModel;
                }
            }
            if (node)
            {
                if (skeleton)
                {
                    engine::WeakPtr<VKSkeletonAnimation> weakSkeleton(skeleton);
                    // Each finished animation comes back through this listener; for eating, this
                    // is what leads from one bite to the next.
                    skeleton->setCompleteListener([self, weakSkeleton](int track, int loopCount) {
                        P004* scene = self.get();
                        if (scene && weakSkeleton.get())
                            scene->onComplateModelAni(track, loopCount, weakSkeleton.get());
                    });
                }
                placeholder->removeFromParent();
                node->setName(name);
                node->setTag(seat);
                node->setPosition(engine::Vec2(startX[seat - 1], placeholder->getPositionY() - 150.0f));
                visitor.model = node;
            }
        }
        if (!visitor.model)
            logLine("P004::initNpc", std::string("no seat or model for seat ") + std::to_string(seat) + " " + name);
        visitor.impact = getLayoutNode(formatInt("impact%d", seat));
        visitor.bubble = dynamic_cast<VKSprite*>(getLayoutNode(formatInt("bubble%d", seat)));
        engine::Node* plates = getLayoutNode("plateNpc");
        visitor.plate = plates ? plates->getChildByName(formatInt("plate%02d", seat)) : nullptr;
        engine::Node* cups = getLayoutNode("cup");
        visitor.cup = cups ? cups->getChildByName(formatInt("cup%02d", seat)) : nullptr;
        m_visitors.push_back(visitor);
    }
    for (Config& visitor : m_visitors)
    {
        // The area that accepts food is a separate node. It follows its model, so it moves along
        // during the walk and lies right when feeding starts.
        if (VKBase* impact = baseOf(visitor.impact))
        {
            if (visitor.model)
                impact->followNode(visitor.model, engine::Vec2::ZERO, false, true);
        }
        if (visitor.bubble)
        {
            // Saved at full size before it is shrunk to nothing, because showBubble() grows it
            // back to the saved scale.
            visitor.bubble->saveCurrentProperties();
            visitor.bubble->setVisible(false);
            visitor.bubble->setScale(0.0f);
            visitor.bubble->setLocalZOrder(kBubbleZOrder);
        }
    }
}

// Goes through the shared plates only. A piece that has landed on a visitor's plate has changed
// its parent and is no longer found here.
std::vector<engine::Node*> P004::foodPictures() const
{
    std::vector<engine::Node*> pictures;
    engine::Node* plates = getLayoutNode("plateFood");
    if (!plates)
        return pictures;
    for (engine::Node* plate : plates->getChildren())
    {
        for (engine::Node* picture : plate->getChildren())
        {
            if (nameHas(picture, "food"))
                pictures.push_back(picture);
        }
    }
    return pictures;
}

std::vector<engine::Node*> P004::shownBottles() const
{
    std::vector<engine::Node*> bottles;
    engine::Node* layer = getLayoutNode("bottle");
    for (int number = 1; layer && number <= 4; ++number)
    {
        engine::Node* bottle = layer->getChildByName(formatInt("bottle%02d", number));
        if (bottle && bottle->isVisible())
            bottles.push_back(bottle);
    }
    return bottles;
}

// One digit for the kind and two for the number: food 7 is "107", juice 3 is "203". Wishes use the
// same form, so an offer and a wish can be compared as text. An item without a readable number has
// no code.
std::string P004::itemCode(engine::Node* item)
{
    const int kind = findFoodTypeByName(item);
    const int number = findFoodID(item);
    if (number <= 0)
        return "";
    char text[16];
    std::snprintf(text, sizeof(text), "%d%02d", kind, number);
    return text;
}

int P004::findFoodTypeByName(engine::Node* item)
{
    return nameHas(item, "food") ? 1 : 2;
}

int P004::findFoodID(engine::Node* item)
{
    if (!item)
        return 0;
    if (findFoodTypeByName(item) == 1)
        return numberAfter(pictureOf(item), "food");
    // A bottle is made of parts, and its number is in the picture of the part "bottleM". If the
    // part is missing, the result is 0.
    return numberAfter(pictureOf(item->getChildByName("bottleM")), "bottle");
}

std::vector<std::string> P004::availableFoods() const
{
    std::vector<std::string> codes;
    for (engine::Node* picture : foodPictures())
    {
        // The tag leaves out food that is already flying to a visitor. The same code may appear
        // several times, which makes a frequent food more likely when one is drawn.
        if (picture->isVisible() && picture->getTag() != kUsedTag)
        {
            const std::string code = itemCode(picture);
            if (!code.empty())
                codes.push_back(code);
        }
    }
    return codes;
}

// Each seat gets three foods and one juice. Foods come from the shuffled list through one running
// index, so a piece on the table is wished for once; the juice is one of the first two bottles and
// may repeat. From foods 107, 102, 110 and juice 203 at place 1 the list is 107, 203, 102, 110.
// With too few foods, later seats get shorter lists.
void P004::buildIdeaFoodList()
{
    std::vector<std::string> foods;
    for (engine::Node* picture : foodPictures())
    {
        if (!picture->isVisible())
            continue;
        const std::string code = itemCode(picture);
        if (!code.empty())
            foods.push_back(code);
    }
    std::vector<std::string> juices;
    for (engine::Node* bottle : shownBottles())
    {
        const std::string code = itemCode(bottle);
        if (!code.empty())
            juices.push_back(code);
    }
    std::mt19937 generator(engine::Random::deviceSeed());
    shuffleWith(generator, foods);
    if (foods.size() < 3 * kSeatCount || juices.empty())
        logLine("P004::buildIdeaFoodList", "fewer foods or juices than the visitors wish; the lists are shorter");
    size_t next = 0;
    m_wishLists.clear();
    for (int seat = 1; seat <= kSeatCount; ++seat)
    {
        std::vector<std::string> wishes;
        for (int k = 0; k < 3 && next < foods.size(); ++k)
            wishes.push_back(foods[next++]);
        if (!juices.empty())
        {
            const int choices = std::min(2, static_cast<int>(juices.size()));
            const std::string juice = juices[static_cast<size_t>(VKUtils::randomInt(choices))];
            const int at = VKUtils::randomInt(static_cast<int>(wishes.size()) + 1);
            wishes.insert(wishes.begin() + at, juice);
        }
        m_wishLists[std::to_string(seat)] = wishes;
    }
}

// Mode 1 takes the next wish and shows it, mode 2 shrinks the bubble and hides it, and any other
// mode shows the present wish once more.
void P004::showBubble(int mode, VKSprite* bubble, const Callback& callback)
{
    Config* owner = visitorOfBubble(bubble);
    if (!bubble || !owner)
    {
        // The caller's next step must come even when there is no bubble to animate.
        if (callback)
            callback();
        return;
    }
    // Food is accepted only while the wish stands fully shown, so the sign is taken back before
    // any movement and set again when growing is done. stopAllActions() also ends the breathing
    // and drops callbacks of an earlier call.
    owner->wishShown = false;
    bubble->stopAllActions();
    const int seat = owner->seat;
    engine::WeakPtr<P004> self(this);
    const Callback then = callback ? callback : Callback([]() {});
    if (mode == 2)
    {
        bubble->runAction(engine::Sequence::create(
            engine::EaseInOut::create(engine::ScaleTo::create(0.5f, 0.0f), 2.0f), engine::Hide::create(),
            engine::CallFunc::create(then)));
        return;
    }
    if (mode == 1)
    {
        replaceIdea(bubble);
        Common::sound.play("P004:sfx_09");
    }
    const float sx = bubble->getSavedScaleX();
    const float sy = bubble->getSavedScaleY();
    engine::WeakPtr<engine::Node> weakBubble(bubble);
    bubble->setVisible(false);
    bubble->setScale(0.0f);
    bubble->setVisible(true);
    bubble->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, sx, sy), engine::CallFunc::create(then),
        engine::CallFunc::create([self, seat, weakBubble, sx, sy]() {
            P004* scene = self.get();
            Config* visitor = scene ? scene->findVisitor(seat) : nullptr;
            if (visitor)
                visitor->wishShown = true;
            // Started after the growing has ended, so two scale actions do not work on the bubble
            // at once. It breathes between 95 and 100 percent of its saved size.
            if (engine::Node* node = weakBubble.get())
                node->runAction(engine::RepeatForever::create(engine::Sequence::create(
                    engine::ScaleTo::create(0.8f, 0.95f * sx, 0.95f * sy), engine::ScaleTo::create(0.8f, sx, sy))));
        })));
}

void P004::replaceIdea(VKSprite* bubble)
{
    Config* owner = visitorOfBubble(bubble);
    if (!owner)
        return;
    std::vector<std::string>& list = wishListOf(owner->seat);
    // With an empty list the present wish stays and its picture is loaded again.
    if (!list.empty())
    {
        owner->wish = list.front();
        list.erase(list.begin());
    }
    owner->wishShown = false;
    // Another visitor may have eaten this food since the lists were made, so a food wish is
    // checked against the plates and exchanged if need be. Juice is left alone, because bottles
    // return after pouring.
    if (!owner->wish.empty() && owner->wish[0] != '2')
    {
        const std::vector<std::string> available = availableFoods();
        if (std::find(available.begin(), available.end(), owner->wish) == available.end())
        {
            if (available.empty())
                logLine("P004::replaceIdea", "no food left on the plates; the wish stays " + owner->wish);
            else
                owner->wish = pickOne(available);
        }
    }
    auto* picture = dynamic_cast<VKSprite*>(bubble->getChildByName("showSprite"));
    if (!picture || owner->wish.size() < 3)
        return;
    float factor = 1.0f;
    if (owner->wish[0] == '1')
    {
        // Reads both digits: "107" gives 0 * 10 + 7 = 7.
        const int number = (owner->wish[1] - '0') * 10 + (owner->wish[2] - '0');
        picture->loadSpriteTexture(formatInt("game/p004_picnic/food/food%02d.png", number).c_str(), false, true);
    }
    else if (owner->wish[0] == '2')
    {
        const int number = owner->wish[2] - '0';
        picture->loadSpriteTexture(formatInt("game/p004_picnic/bottle/bottle%d.png", number).c_str(), false, true);
        // Bottle pictures are far larger than food pictures and are made smaller to fit the
        // bubble.
        factor = number >= 1 && number <= 3 ? 0.3f : number == 4 ? 0.35f : 1.0f;
    }
    picture->setScaleX(factor * bubble->getSavedScaleX());
    picture->setScaleY(factor * bubble->getSavedScaleY());
}

// Called after food has been taken. Visitors still waiting for a food that is no longer on the
// plates get a new wish; those who are eating, have finished or want juice are passed over.
void P004::resetBubble()
{
    const std::vector<std::string> available = availableFoods();
    engine::WeakPtr<P004> self(this);
    for (Config& visitor : m_visitors)
    {
        if (visitor.eating || visitor.finished || visitor.wish.empty() || visitor.wish[0] == '2')
            continue;
        if (std::find(available.begin(), available.end(), visitor.wish) != available.end())
            continue;
        if (available.empty())
        {
            logLine("P004::resetBubble", "no food left on the plates; the wish stays " + visitor.wish);
            continue;
        }
        const int seat = visitor.seat;
        showBubble(2, visitor.bubble, [self, seat]() {
            P004* scene = self.get();
            Config* waiting = scene ? scene->findVisitor(seat) : nullptr;
            if (!waiting)
                return;
            // The plates are read again, because more food may have been taken while the bubble
            // was shrinking. The new wish goes to the front of the list, and showBubble() in mode
            // 1 takes it from there at once, so the number of wishes still to come stays the same.
            const std::vector<std::string> still = scene->availableFoods();
            std::vector<std::string>& list = scene->wishListOf(seat);
            if (!still.empty())
                list.insert(list.begin(), pickOne(still));
            else
                list.insert(list.begin(), waiting->wish);
            scene->showBubble(1, waiting->bubble, nullptr);
        });
    }
}

void P004::markEatStatus(int seat)
{
    Config* visitor = findVisitor(seat);
    if (!visitor)
        return;
    // The present wish has already left the list, so an empty list means that the last one has
    // just been served. Plate and cup then shrink away.
    if (wishListOf(seat).empty())
    {
        visitor->finished = true;
        for (engine::Node* node : {visitor->plate, visitor->cup})
        {
            if (node)
                node->runAction(engine::EaseBackIn::create(engine::ScaleTo::create(0.5f, 0.0f)));
        }
    }
    else
    {
        showBubble(1, visitor->bubble, nullptr);
    }
    // Checked after each meal; the game ends when the last visitor has finished.
    for (const Config& each : m_visitors)
    {
        if (!each.finished)
            return;
    }
    onFinishedGame();
}

// ---------------------------------------------------------------- Feeding

bool P004::onTouchEatFoodBegan(engine::Node* item, VKTouchEvent* event)
{
    if (!item || !event)
        return false;
    lift(item, event, nameHas(item, "bottle") ? 0.3f : 1.0f);
    hideBottleShadow(item);
    // Noted so that onScreenSnapShotBefore() can put the item back if a snapshot is taken during
    // the drag.
    m_heldItem = item;
    m_heldTouch = event->touch;
    Common::sound.play("Common:touch");
    return true;
}

void P004::goBackEatItem(engine::Node* item, bool withSound)
{
    engine::WeakPtr<P004> self(this);
    engine::WeakPtr<engine::Node> weakItem(item);
    playAction(item, 2, savedPositionOf(item), savedScaleOf(item),
        [self, weakItem]() {
            P004* scene = self.get();
            engine::Node* back = weakItem.get();
            if (!scene || !back)
                return;
            // The shadow is switched on while the copy still exists, then the copy is exchanged
            // for the item itself.
            scene->showBottleShadow(back);
            scene->removeShowNode(back);
        },
        nullptr);
    if (withSound)
        playBackSound(item);
}

void P004::onTouchEatFoddEnded(engine::Node* item, VKTouchEvent*)
{
    m_heldItem = nullptr;
    m_heldTouch = nullptr;
    if (!item)
        return;
    Config* receiver = nullptr;
    for (Config& visitor : m_visitors)
    {
        // The item's point, not its box, has to lie in the area of the visitor. If areas overlap,
        // the lower seat wins.
        if (visitor.impact && impactTest(item, visitor.impact, 3) == 2)
        {
            receiver = &visitor;
            break;
        }
    }
    if (!receiver)
    {
        goBackEatItem(item, true);
        return;
    }
    // 1 means take it, 2 means back to its place because the visitor is busy or no wish is shown.
    // 4 means full: the last open wish is a juice, and further food is refused, while a bottle is
    // still welcome.
    int verdict = receiver->eating ? 2 : receiver->wishShown ? 1 : 2;
    if (wishListOf(receiver->seat).empty() && findFoodTypeByName(item) == 1 && !receiver->wish.empty() &&
        receiver->wish[0] == '2')
        verdict = 4;
    if (receiver->finished || verdict == 4)
    {
        if (VKSkeletonAnimation* skeleton = receiver->getSkeleton())
            skeleton->playAnimation("aniAngry", false, kTrackAngry);
        if (receiver->model)
            Common::sound.play(QdUtils::getNpcSoundKey(receiver->model->getName(), "full"));
        goBackEatItem(item, true);
        return;
    }
    if (verdict == 1)
        takeItem(*receiver, item);
    else
        goBackEatItem(item, true);
}

void P004::takeItem(Config& receiver, engine::Node* item)
{
    VKBase* base = baseOf(item);
    auto* copy = base ? dynamic_cast<engine::Node*>(base->getUserRef()) : nullptr;
    // Busy from the take on, so nothing else lands on this visitor while the item travels.
    receiver.eating = true;
    // The real item waits unseen at its home while the copy travels. For a bottle this is also
    // where the copy flies back to after pouring.
    item->stopAllActions();
    item->setVisible(false);
    item->setPosition(savedPositionOf(item));
    item->setTag(kUsedTag);
    enableNode(item, false, true);
    showBubble(2, receiver.bubble, nullptr);
    // Cut loose for the flight, since the item it followed has just jumped home.
    if (VKBase* copyBase = baseOf(copy))
        copyBase->followNode(nullptr, engine::Vec2::ZERO, false, false);
    const int seat = receiver.seat;
    engine::WeakPtr<P004> self(this);
    engine::WeakPtr<engine::Node> weakItem(item);
    engine::WeakPtr<engine::Node> weakCopy(copy);
    if (findFoodTypeByName(item) == 1)
    {
        engine::Node* plate = receiver.plate;
        // If nothing can fly or there is no plate to fly to, the food counts as landed at once, so
        // the visitor does not stay busy.
        if (!copy || !plate)
        {
            onFoodLanded(seat, item);
            return;
        }
        const engine::Vec2 destination = toRoot(worldPointOf(plate)) + engine::Vec2(0.0f, 15.0f);
        playAction(copy, 3, destination, plate->getScale(),
            [self, seat, weakItem]() {
                P004* scene = self.get();
                if (scene && weakItem.get())
                    scene->onFoodLanded(seat, weakItem.get());
            },
            nullptr);
        return;
    }
    engine::Node* cup = receiver.cup;
    if (!copy || !cup)
    {
        // Without a copy or a cup nothing can be poured. The drink counts as done, and the bottle
        // is usable again for the next visitor.
        onDrunk(seat, itemCode(item));
        item->setVisible(true);
        enableNode(item, true, true);
        return;
    }
    const engine::Vec2 destination =
        toRoot(QdUtils::getPointInWorld(cup, buildPutWaterPos(findFoodID(item), cup)));
    playAction(copy, 6, destination, cup->getScale(),
        [self, seat, weakItem, weakCopy]() {
            P004* scene = self.get();
            if (scene && weakItem.get() && weakCopy.get())
                scene->onJuicePoured(seat, weakItem.get(), weakCopy.get());
        },
        nullptr);
}

void P004::onFoodLanded(int seat, engine::Node* item)
{
    Config* receiver = findVisitor(seat);
    if (!receiver)
        return;
    Common::sound.play("P004:sfx_10");
    item->setVisible(true);
    // Full scale matters later: the first bite draws the piece into a texture of exactly its
    // content size.
    item->setScale(1.0f);
    if (receiver->plate)
    {
        VelliUtils::layerChange(item, receiver->plate, 0);
        item->setPosition(receiver->plate->convertToNodeSpace(
            worldPointOf(receiver->plate) + engine::Vec2(0.0f, 15.0f)));
    }
    // The copy removes itself at the end of its flight, so the tie to it is dropped here.
    if (VKBase* base = baseOf(item))
        base->setUserRef(nullptr);
    if (receiver->model)
    {
        const std::string eat = QdUtils::getNpcSoundKey(receiver->model->getName(), "eat");
        Common::sound.stop(eat);
        Common::sound.play(eat);
    }
    // Eating is set before the first bite, which ends the meal at once when no eat node can be made.
    receiver->eating = true;
    VKSkeletonAnimation* skeleton = receiver->getSkeleton();
    if (skeleton)
    {
        // The skeleton carries the food through the bites, as its animation listener passes on
        // nothing but a track number. Calling the handler by hand takes the first bite at once;
        // the later ones follow from the animation.
        skeleton->setUserRef(item);
        onComplateModelAni(2, 0, skeleton);
    }
    else
    {
        receiver->eating = false;
        item->removeFromParent();
        markEatStatus(seat);
    }
    // The food has left the shared plates, so other visitors may now be wishing for something that
    // is gone.
    resetBubble();
}

// Serves the animation listener and is also called directly: 2 starts a meal from onFoodLanded(),
// 3 starts a drink from onJuicePoured(). Other tracks need no answer.
void P004::onComplateModelAni(int track, int, VKSkeletonAnimation* skeleton)
{
    if (!skeleton)
        return;
    if (track == 2 || track == kTrackEat)
    {
        onEatAniCallback(skeleton);
    }
    else if (track == 3)
    {
        Config* receiver = findVisitor(skeleton->getTag());
        auto* cup = static_cast<engine::Node*>(skeleton->getUserData());
        if (!receiver)
            return;
        engine::Node* item = dynamic_cast<engine::Node*>(skeleton->getUserRef());
        // The code is read now and handed to the callback, so the end of the drink does not depend
        // on what the skeleton refers to by then.
        const std::string code = itemCode(item);
        const int seat = receiver->seat;
        engine::WeakPtr<P004> self(this);
        drink(cup, [self, seat, code]() {
            if (P004* scene = self.get())
                scene->onDrunk(seat, code);
        });
        skeleton->playAnimation("aniEat", false, kTrackDrink);
        Common::sound.play("P004:sfx_05");
    }
}

// Runs once per bite and once more to end the meal. The first call draws the food into a texture,
// which is shown in its place and has pieces cut out of it; the count of bites left is kept in the
// tag of that texture.
void P004::onEatAniCallback(VKSkeletonAnimation* skeleton)
{
    Config* receiver = skeleton ? findVisitor(skeleton->getTag()) : nullptr;
    auto* food = skeleton ? dynamic_cast<engine::Node*>(skeleton->getUserRef()) : nullptr;
    if (!receiver || !food || !receiver->plate)
        return;
    engine::Node* plate = receiver->plate;
    auto* eatNode = dynamic_cast<engine::RenderTexture*>(plate->getChildByName("eatNode"));
    const engine::Size size = food->getContentSize();
    if (!eatNode)
    {
        const int pattern = VKUtils::randomInt(2) + 1;
        eatNode = engine::RenderTexture::create(std::max(1, static_cast<int>(size.width)),
            std::max(1, static_cast<int>(size.height)));
        if (eatNode)
        {
            eatNode->getSprite()->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
            eatNode->setName("eatNode");
            // The tens hold the bite pattern, the units the bites left. 13 is pattern 1 with three
            // bites and goes through 12 and 11 to 10, where the meal ends; 24 is pattern 2 with
            // four.
            eatNode->setTag(pattern == 1 ? 13 : 24);
            eatNode->setPosition(food->getPosition());
            plate->addChild(eatNode);
            const engine::Vec2 home = food->getPosition();
            const engine::Vec2 anchor = food->getAnchorPoint();
            // For the drawing the food is moved so that its lower left corner lies at the corner
            // of the texture, and its old position is restored afterwards. It has to be visible,
            // since a hidden node would draw nothing.
            food->setPosition(engine::Vec2(size.width * anchor.x, size.height * anchor.y));
            food->setVisible(true);
            eatNode->beginWithClear(0.0f, 0.0f, 0.0f, 0.0f);
            engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
            food->visit(renderer, engine::AffineTransform::IDENTITY, true);
            eatNode->end();
            // Carries out the queued drawing now, while the food still stands where the texture
            // needs it.
            renderer->render();
            food->setPosition(home);
        }
        food->setVisible(false);
    }
    // If no texture could be made the tag counts as 0, so the meal goes straight to its end.
    const int tag = eatNode ? eatNode->getTag() : 0;
    const int bitesLeft = tag % 10;
    if (bitesLeft > 0)
    {
        eatFood(buildEatPos(tag / 10, bitesLeft, size), eatNode);
        eatNode->setTag((tag / 10) * 10 + bitesLeft - 1);
        Common::sound.play("P004:sfx_06");
        if (!skeleton->playAnimation("aniEat", false, kTrackEat))
        {
            // Without the animation the next bite comes after a short wait.
            engine::WeakPtr<P004> self(this);
            engine::WeakPtr<VKSkeletonAnimation> weakSkeleton(skeleton);
            runAction(engine::Sequence::create(engine::DelayTime::create(kBiteRetrySeconds),
                engine::CallFunc::create([self, weakSkeleton]() {
                    P004* scene = self.get();
                    if (scene && weakSkeleton.get())
                        scene->onEatAniCallback(weakSkeleton.get());
                })));
        }
        return;
    }
    // Read before the food is removed, as its picture is gone afterwards.
    const int number = findFoodID(food);
    skeleton->setUserRef(nullptr);
    food->removeFromParent();
    if (eatNode)
        eatNode->removeFromParent();
    receiver->eating = false;
    const int seat = receiver->seat;
    if (!receiver->wish.empty() && receiver->wish[0] == '1')
    {
        // The number is brought into the form of a wish, 7 into "107". The right food earns a
        // cheer, but any food settles a food wish.
        if (formatInt("1%02d", number) == receiver->wish)
        {
            skeleton->playAnimation("aniHappy", false, kTrackCheer);
            if (receiver->model)
                Common::sound.play(QdUtils::getNpcSoundKey(receiver->model->getName(), "happy"));
        }
        markEatStatus(seat);
    }
    else
    {
        // The visitor wanted juice and was given food. The same wish is shown again, and in
        // exchange one entry goes from the end of the list: with 102 and 110 still to come, 110 is
        // dropped, so the visitor does not eat more in total.
        showBubble(3, receiver->bubble, nullptr);
        std::vector<std::string>& list = wishListOf(seat);
        if (!list.empty())
            list.pop_back();
    }
}

// Centres of the bites, counted down from the highest. For a food of 100 by 80, pattern 1 bites at
// (50, 80), (25, 40) and (60, 40); pattern 2 takes two bites along the top and two at half height.
engine::Vec2 P004::buildEatPos(int pattern, int bitesLeft, const engine::Size& size)
{
    const float w = size.width;
    const float h = size.height;
    if (pattern == 1)
    {
        switch (bitesLeft)
        {
        case 3: return engine::Vec2(0.5f * w, h);
        case 2: return engine::Vec2(0.25f * w, 0.5f * h);
        case 1: return engine::Vec2(3.0f * w / 5.0f, 0.5f * h);
        default: break;
        }
    }
    else if (pattern == 2)
    {
        switch (bitesLeft)
        {
        case 4: return engine::Vec2(0.25f * w, h);
        case 3: return engine::Vec2(3.0f * w / 5.0f, h);
        case 2: return engine::Vec2(0.25f * w, 0.5f * h);
        case 1: return engine::Vec2(3.0f * w / 5.0f, 0.5f * h);
        default: break;
        }
    }
    return engine::Vec2::ZERO;
}

void P004::eatFood(const engine::Vec2& point, engine::RenderTexture* texture)
{
    if (!texture)
        return;
    VKSprite* mask = VKSprite::create(kMaskFile);
    if (!mask)
        return;
    engine::BlendFunc cut;
    // With these factors the mask adds no colour and clears the texture where the mask is opaque,
    // which leaves a hole in the shape of the bite.
    cut.src = kGlZero;
    cut.dst = kGlOneMinusSrcAlpha;
    mask->setBlendFunc(cut);
    mask->setPosition(point);
    mask->setScale(2.0f);
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    // begin() without clearing keeps the food and the earlier bites; the new hole is added to
    // them.
    texture->begin();
    mask->visit(renderer, engine::AffineTransform::IDENTITY, true);
    texture->end();
    renderer->render();
}

// Where the bottle stands for pouring, to the side of the cup. The offset depends on the bottle;
// an unknown number or a missing cup gives the zero point.
engine::Vec2 P004::buildPutWaterPos(int bottle, engine::Node* cup)
{
    if (!cup)
        return engine::Vec2::ZERO;
    switch (bottle)
    {
    case 1:
    case 2: return cup->getPosition() + engine::Vec2(110.0f, 5.0f);
    case 3: return cup->getPosition() + engine::Vec2(110.0f, 0.0f);
    case 4: return cup->getPosition() + engine::Vec2(90.0f, 25.0f);
    default: return engine::Vec2::ZERO;
    }
}

void P004::onJuicePoured(int seat, engine::Node* item, engine::Node* copy)
{
    const int number = findFoodID(item);
    engine::WeakPtr<P004> self(this);
    engine::WeakPtr<engine::Node> weakItem(item);
    engine::WeakPtr<engine::Node> weakCopy(copy);
    // The cap comes off while the bottle is tilting; both take 0.3 s, so the way is clear when the
    // juice starts.
    playOpenCapAni(copy->getChildByName("bottleT"), nullptr);
    playAction(copy, 7, engine::Vec2::ZERO, 1.0f,
        [self, seat, number, weakCopy]() {
            P004* scene = self.get();
            Config* receiver = scene ? scene->findVisitor(seat) : nullptr;
            if (!receiver || !weakCopy.get())
                return;
            // The order matters: playWaterAni() empties the holder in the cup first, and the
            // stream is added to that holder afterwards. The other way round the stream would be
            // removed again.
            scene->playWaterAni(receiver->cup, number);
            scene->playPutWaterAni(weakCopy.get(), number, receiver->cup);
        },
        [self, seat, weakItem, weakCopy]() {
            P004* scene = self.get();
            Config* receiver = scene ? scene->findVisitor(seat) : nullptr;
            engine::Node* bottle = weakItem.get();
            engine::Node* flying = weakCopy.get();
            if (!receiver || !bottle || !flying)
                return;
            if (VKSkeletonAnimation* skeleton = receiver->getSkeleton())
            {
                // Bottle and cup are left with the skeleton, where onComplateModelAni() picks them
                // up when the drink begins.
                skeleton->setUserRef(bottle);
                skeleton->setUserData(receiver->cup);
            }
            scene->stopPutWaterAni(flying, receiver->cup);
            receiver->eating = true;
            scene->playAction(flying, 8, scene->toRoot(QdUtils::getNodePointInWorld(bottle)), savedScaleOf(bottle),
                [self, seat, weakItem]() {
                    P004* inner = self.get();
                    Config* drinker = inner ? inner->findVisitor(seat) : nullptr;
                    engine::Node* home = weakItem.get();
                    if (!drinker || !home)
                        return;
                    // The copy is back, so the real bottle takes its place again and can be used
                    // for further drinks. Only then does the visitor start to drink.
                    home->setVisible(true);
                    home->setScale(savedScaleOf(home));
                    enableNode(home, true, true);
                    inner->showBottleShadow(home);
                    inner->removeShowNode(home);
                    if (VKSkeletonAnimation* skeleton = drinker->getSkeleton())
                        inner->onComplateModelAni(3, 0, skeleton);
                    else
                        inner->onDrunk(seat, itemCode(home));
                },
                nullptr);
        });
}

void P004::onDrunk(int seat, const std::string& code)
{
    Config* receiver = findVisitor(seat);
    if (!receiver)
        return;
    receiver->eating = false;
    VKSkeletonAnimation* skeleton = receiver->getSkeleton();
    // The juice wished for is followed by the next wish and a cheer. A different juice settles a
    // juice wish too, but without the cheer. Juice given for a food wish changes nothing, and the
    // same wish is shown again.
    if (code == receiver->wish)
    {
        markEatStatus(seat);
        if (skeleton)
            skeleton->playAnimation("aniHappy", false, kTrackCheer);
        if (receiver->model)
            Common::sound.play(QdUtils::getNpcSoundKey(receiver->model->getName(), "happy"));
    }
    else if (!receiver->wish.empty() && receiver->wish[0] == '2')
    {
        markEatStatus(seat);
    }
    else
    {
        showBubble(3, receiver->bubble, nullptr);
    }
    if (skeleton)
    {
        // Cleared so that a later animation does not find the old bottle or cup.
        skeleton->setUserRef(nullptr);
        skeleton->setUserData(nullptr);
    }
}

void P004::playOpenCapAni(engine::Node* cap, const Callback& callback)
{
    Common::sound.play("P004:sfx_07");
    if (!cap)
    {
        if (callback)
            callback();
        return;
    }
    const engine::Vec2 home = cap->getPosition();
    const uint8_t opacity = cap->getOpacity();
    engine::WeakPtr<engine::Node> weakCap(cap);
    cap->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::JumpTo::create(0.3f, home + engine::Vec2(15.0f, 20.0f), 20.0f, 1),
            engine::FadeOut::create(0.3f), engine::RotateTo::create(0.3f, 30.0f)),
        engine::CallFunc::create([weakCap, home, opacity, callback]() {
            if (engine::Node* node = weakCap.get())
            {
                // After flying off, the cap is hidden and gets its old place, angle and opacity
                // back, so it would look right if it were shown again.
                node->setVisible(false);
                node->setOpacity(opacity);
                node->setRotation(0.0f);
                node->setPosition(home);
            }
            if (callback)
                callback();
        })));
}

void P004::playWaterAni(engine::Node* cup, int bottle)
{
    engine::Node* holder = cup ? cup->getChildByName("cupT") : nullptr;
    if (!holder)
        return;
    // Removes what an earlier drink left in the cup, including a stream that has stopped.
    holder->removeAllChildren();
    VKSprite* a = VKSprite::create(formatInt("game/p004_picnic/bottle/juice%dA.png", bottle).c_str());
    VKSprite* b = VKSprite::create(formatInt("game/p004_picnic/bottle/juice%dB.png", bottle).c_str());
    if (a)
    {
        a->setName("A");
        a->setVisible(false);
        a->setPosition(engine::Vec2(50.0f, 20.0f));
        holder->addChild(a);
        // The zero-length scale sets the starting size within the sequence, before Show makes the
        // picture visible.
        a->runAction(engine::Sequence::create(engine::ScaleTo::create(0.0f, 0.0f), engine::Show::create(),
            engine::ScaleTo::create(0.2f, 1.0f)));
    }
    if (b)
    {
        b->setName("B");
        b->setVisible(false);
        b->setPosition(engine::Vec2(50.0f, 8.0f));
        // Anchored at its lower edge, so that growing in height looks like juice rising. It starts
        // just after A has reached full size and is full at 0.21 + 0.8 = 1.01 s. drink() finds
        // both pictures by their names.
        b->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        holder->addChild(b);
        b->runAction(engine::Sequence::create(engine::DelayTime::create(0.21f),
            engine::ScaleTo::create(0.0f, 1.0f, 0.0f), engine::Show::create(),
            engine::ScaleTo::create(0.8f, 1.0f, 1.0f)));
    }
    Common::sound.play("P004:sfx_08");
}

void P004::playPutWaterAni(engine::Node* copy, int bottle, engine::Node* cup)
{
    engine::Node* holder = cup ? cup->getChildByName("cupT") : nullptr;
    if (!copy || !holder)
        return;
    engine::Node* mouth = copy->getChildByName("particle");
    engine::Vec2 world;
    if (mouth)
    {
        // The node marks the mouth of the bottle. Its world position is taken while the bottle is
        // tilted and then turned into the space of the cup, to which the stream belongs.
        mouth->removeAllChildren();
        world = worldPointOf(mouth);
    }
    else
    {
        logLine("P004::playPutWaterAni", "the bottle has no \"particle\"; the juice pours from its middle");
        world = worldPointOf(copy);
    }
    ParticleSystemQuadEx* water =
        ParticleSystemQuadEx::create(formatInt("particles/p004juice%02d.plist", bottle).c_str());
    if (!water)
        return;
    water->setName("water");
    water->setPosition(holder->convertToNodeSpace(world));
    holder->addChild(water);
}

void P004::stopPutWaterAni(engine::Node*, engine::Node* cup)
{
    engine::Node* holder = cup ? cup->getChildByName("cupT") : nullptr;
    auto* water = holder ? dynamic_cast<ParticleSystemQuadEx*>(holder->getChildByName("water")) : nullptr;
    // Ends the supply of new drops but leaves the node in the cup; those already falling finish
    // their way.
    if (water)
        water->stopSystem();
}

void P004::drink(engine::Node* cup, const Callback& callback)
{
    engine::Node* holder = cup ? cup->getChildByName("cupT") : nullptr;
    engine::Node* a = holder ? holder->getChildByName("A") : nullptr;
    engine::Node* b = holder ? holder->getChildByName("B") : nullptr;
    const Callback then = callback ? callback : Callback([]() {});
    if (a)
    {
        // B sinks for 0.8 s first, then A fades for 0.2 s, so the callback comes after 1.01 s,
        // when the cup looks empty. It runs before A is removed.
        a->runAction(engine::Sequence::create(engine::DelayTime::create(0.81f), engine::FadeOut::create(0.2f),
            engine::CallFunc::create(then), engine::RemoveSelf::create()));
    }
    else if (cup)
    {
        // Without the juice picture the drink still ends.
        cup->runAction(engine::Sequence::create(engine::DelayTime::create(1.01f), engine::CallFunc::create(then)));
    }
    else
    {
        then();
    }
    if (b)
    {
        b->runAction(engine::Sequence::create(engine::ScaleTo::create(0.8f, 1.0f, 0.0f), engine::Hide::create(),
            engine::RemoveSelf::create()));
    }
}

void P004::hideBottleShadow(engine::Node* item)
{
    setBottleShadowVisible(item, false);
}

void P004::showBottleShadow(engine::Node* item)
{
    setBottleShadowVisible(item, true);
}

// Reaches the shadow in the item and the one in its copy, if there is a copy. Items without
// "bottle" in their name are left alone, so callers may pass food as well.
void P004::setBottleShadowVisible(engine::Node* item, bool isVisible)
{
    if (!nameHas(item, "bottle"))
        return;
    if (engine::Node* shadow = item->getChildByName("bottleS"))
        shadow->setVisible(isVisible);
    VKBase* base = baseOf(item);
    auto* copy = base ? dynamic_cast<engine::Node*>(base->getUserRef()) : nullptr;
    if (engine::Node* shadow = copy ? copy->getChildByName("bottleS") : nullptr)
        shadow->setVisible(isVisible);
}

// ---------------------------------------------------------------- Butterflies

void P004::playButterFlyAni()
{
    if (!m_arePathsRead)
    {
        // Set before reading, so the file is read a single time even if it holds no usable path.
        // Paths of one point are left out because nothing could move along them.
        m_arePathsRead = true;
        for (auto& path : VKUtils::readBezierPonitsFromPlist(kButterflyPaths, 10.0f, 8))
        {
            if (path.size() >= 2)
                m_butterflyPaths.push_back(path);
        }
        if (m_butterflyPaths.empty())
            logLine("P004::playButterFlyAni", "no butterfly path of two points or more; no butterflies");
    }
    if (m_butterflyPaths.empty())
        return;
    VKSkeletonAnimation* butterfly = VKSkeletonAnimation::createWithFile(kButterflyFile);
    if (!butterfly)
        return;
    butterfly->playAnimation("aniFly", true, 0);
    butterfly->setScale(kButterflyScale);
    const int a = VKUtils::randomInt(6) + 1;
    const int b = VKUtils::randomInt(5) + 1;
    const std::string body = a == 4 || a == 5 ? "cloth002" : "cloth003";
    std::vector<std::string> files;
    for (const char* part : {"_body01.png", "_body02.png", "_chuxuy.png", "_chuxuz.png", "_head.png"})
        files.push_back(body + part);
    char wing[64];
    std::snprintf(wing, sizeof(wing), "cloth%d_%d_chibangy.png", b, a);
    files.push_back(wing);
    std::snprintf(wing, sizeof(wing), "cloth%d_%d_chibangz.png", b, a);
    files.push_back(wing);
    for (const std::string& file : files)
    {
        const size_t underscore = file.rfind('_');
        // The slot name lies between the last underscore and ".png": for "cloth003_body01.png" the
        // underscore is at 8 and the length is 19 - 8 - 5 = 6, which gives "body01".
        const std::string slot = file.substr(underscore + 1, file.size() - underscore - 5);
        engine::Slot* found = butterfly->findSlot(slot);
        if (found && found->getAttachment())
            butterfly->setSlotTexture(slot, kButterflyParts + file, "RGBA8888", false);
    }
    addChild(butterfly, kButterflyZOrder);
    const std::vector<engine::Vec2>& path = pickOne(m_butterflyPaths);
    // Starts below the first point of the path, at height 0; playButterFlyMoveAni() moves the path
    // to fit.
    butterfly->setPosition(engine::Vec2(path.front().x, 0.0f));
    playButterFlyMoveAni(butterfly, path, kButterflySpeed);
}

float P004::playButterFlyMoveAni(engine::Node* node, const std::vector<engine::Vec2>& points, float speed)
{
    if (!node || points.size() < 2 || speed <= 0.0f)
        return 0.0f;
    // The whole path is shifted so that it begins where the node stands. With a first point (300,
    // 400) and the node at (300, 0), a next point (500, 500) becomes (500, 100).
    const engine::Vec2 shift = points.front() - node->getPosition();
    std::vector<engine::FiniteTimeAction*> steps;
    float total = 0.0f;
    for (size_t i = 1; i < points.size(); ++i)
    {
        const engine::Vec2 from = points[i - 1] - shift;
        const engine::Vec2 to = points[i] - shift;
        const bool isRightward = points[i].x >= points[i - 1].x;
        engine::WeakPtr<engine::Node> weak(node);
        steps.push_back(engine::CallFunc::create([weak, isRightward]() {
            if (engine::Node* flier = weak.get())
            {
                // The picture is mirrored for flying right. fabs() takes the size without the sign
                // of an earlier leg, so the flips do not add up.
                const float size = std::fabs(flier->getScaleX());
                flier->setScaleX(isRightward ? -size : size);
            }
        }));
        // Equal speed on each leg: 100 units at speed 200 take 0.5 s. The sum is returned as the
        // length of the whole flight.
        const float duration = from.distance(to) / speed;
        total += duration;
        steps.push_back(engine::MoveTo::create(duration, to));
    }
    // The node removes itself at the end of the path, so butterflies started at intervals do not
    // pile up.
    steps.push_back(engine::RemoveSelf::create());
    node->runAction(engine::Sequence::create(steps));
    return total;
}
