/*
 * Runs the hunts as a small state machine: update acts on the current step, and callbacks at the
 * end of sounds, animations and node actions set the next one. A hunt goes from StepNextHunt,
 * where the wave and target are drawn, through StepWarmUp to StepSearch, where tracks spawn
 * butterflies and taps are judged. A correct tap moves to StepAnimating while the net swings, then
 * to StepShowFound, and the flight to the silhouette leads back to StepNextHunt. Callbacks reach
 * the scene through weak pointers, because they may fire after it is gone. A step set by a
 * callback must come after the caller has set StepAnimating, so fallbacks are put off to the next
 * frame.
 */
#include "game/minigames/butterflies/P006.h"

#include "framework/layout/VKActionTimeline.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "game/core/Common.h"
#include "game/core/InteractiveAnimation.h"
#include "game/core/P006Template.h"
#include "game/core/PLoader.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/QdHintNode.h"
#include "game/core/QdUtils.h"
#include "game/core/SoundTemplate.h"
#include "game/core/VelliUtils.h"
#include "game/minigames/butterflies/Butterfly.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/Repeat.h"
#include "platform/actions/RotateBy.h"
#include "platform/actions/RotateTo.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Spawn.h"
#include "platform/audio/AudioEngine.h"
#include "platform/clock/Random.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

const char* const kLogTag = "P006";
const char* const kIntroVoice = "P006:vo_01";
// The random pick in onClickButterfly uses indexes 0 to 2, so a change in the number of voices
// needs a change there too.
const char* const kWrongVoices[] = {"P006:vo_02", "P006:vo_03", "P006:vo_04"};
const char* const kSpawnLoop = "P006:sfx_05";

constexpr float kNetSwingSeconds = 0.3f;
// Angle for a net to the right of the butterfly; playCatchAni multiplies it by -1 for a net on the
// left.
constexpr float kNetSwingDegrees = -110.0f;
constexpr float kNetScoopSeconds = 0.1f;
constexpr float kNetScoopDegrees = 20.0f;
constexpr float kNetPauseSeconds = 0.2f;
// Added to the window width for both the exit target and the exit time, so the net ends beyond the
// edge.
constexpr float kNetExitExtra = 600.0f;
constexpr float kNetExitSpeed = 2000.0f;
constexpr float kWrongStartScale = 0.5f;
constexpr float kWrongPopSeconds = 0.05f;
constexpr float kWrongTurnDegrees = 10.0f;
constexpr float kWrongTurnSeconds = 0.05f;
constexpr float kWrongBackSeconds = 0.1f;
constexpr int kWrongShakes = 2;
constexpr float kWrongFadeSeconds = 0.2f;
constexpr float kFlySeconds = 0.5f;
constexpr float kIconScale = 0.18f;
constexpr float kIconBounceScale = 0.2f;
constexpr float kIconBounceSeconds = 0.1f;
constexpr float kFlyAwayDegrees = 360.0f;

engine::Node* createP006(void* data)
{
    return P006::createSceneNode(data);
}

// Constructed during static initialisation, which hands the create and preload functions to the
// registry without a call from elsewhere in this code.
const PLoader g_p006Loader(GameNumberButterfly, createP006, P006::asyncLoadSceneResource);

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", function, text.c_str());
}

// The three overloads share a 128-byte buffer, and snprintf cuts a longer result at 127
// characters. The number of arguments must match the placeholders in the pattern, since a runtime
// pattern is not checked here.
std::string format(const char* pattern, int a)
{
    char text[128];
    std::snprintf(text, sizeof(text), pattern, a);
    return text;
}

std::string format(const char* pattern, int a, int b)
{
    char text[128];
    std::snprintf(text, sizeof(text), pattern, a, b);
    return text;
}

std::string format(const char* pattern, int a, int b, int c)
{
    char text[128];
    std::snprintf(text, sizeof(text), pattern, a, b, c);
    return text;
}

std::string iconFile(int kind, int colour)
{
    return format("game/p006_butterfly/ui/buttefly/butterlfyicon%d_%d.png", kind, colour);
}

} // namespace

// Covers a scene destroyed while its intro voice is still registered. An id of -1 means that no
// callback is pending.
P006::~P006()
{
    if (m_introVoiceId != -1)
        engine::AudioEngine::getInstance().setFinishCallback(m_introVoiceId, nullptr);
}

engine::Node* P006::createSceneNode(void* data)
{
    auto* scene = new P006();
    scene->setUserData(data);
    return engine::autoreleaseIfInitialised(scene, scene->init());
}

void P006::asyncLoadSceneResource()
{
    VKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr);
}

// Both limits are inclusive: 120.0 s gives 3, 120.5 s gives 2, 200.0 s gives 2 and 201 s gives 1.
int P006::heartsForElapsed(float elapsed)
{
    if (elapsed <= kThreeHeartSeconds)
        return 3;
    if (elapsed <= kTwoHeartSeconds)
        return 2;
    return 1;
}

// The result can be null, either because there is no layout or because the name is not in it, so
// callers must check it.
engine::Node* P006::layoutNode(const std::string& name) const
{
    VKLayerJson* layout = getSceneLayout();
    engine::Node* node = layout ? layout->getSubNode(name) : nullptr;
    if (!node)
        logLine("P006::layoutNode", "missing node " + name);
    return node;
}

// The order matters: the layout must exist before code asks for its nodes, and the part names and
// wave count must be ready before the first hunt. Updates are scheduled last, once the state they
// read is set.
bool P006::init()
{
    if (!PBase::init())
        return false;
    initSceneJson(kLayoutFile);
    initQdData();
    initData();
    loadFileMap();
    initConfig();
    initEvent();
    initKeyBoard();
    scheduleUpdate();
    return true;
}

void P006::initQdData()
{
    QdHintNode* hint = QdHintNode::create();
    if (!hint)
        return;
    // The hint node is a child of this scene, so a strong reference in its callback would make the
    // two keep each other alive.
    engine::WeakPtr<P006> self(this);
    hint->setGamTip([self]() {
        if (P006* scene = self.get())
            scene->gameTips();
    });
    hint->initHand(kHandFile);
    addChild(hint, kHintNodeZOrder);
    m_hintNode = hint;
}

// The hunt count starts at 0 because StepNextHunt raises it before use, making the first hunt
// number 1. The wave number and warm-up timer are reset in initConfig instead.
void P006::initData()
{
    m_gameStep = StepBuilt;
    m_isSnapshotPending = true;
    m_isTapEnabled = false;
    m_huntCount = 0;
    m_hintTarget.reset(nullptr);
    m_lastSpawned.reset(nullptr);
    m_wrongTaps = 0;
    m_hintTimer = 0.0f;
    m_elapsed = 0.0f;
}

// Fills the list once; the early return keeps a second call from adding the names again. The three
// cloths give 15 names, such as "cloth002_body01.png", from which partFiles picks one cloth.
void P006::loadFileMap()
{
    if (m_fileMap.count("body"))
        return;
    std::vector<std::string>& files = m_fileMap["body"];
    for (int cloth = 1; cloth <= 3; ++cloth)
    {
        for (const char* part : {"body01", "body02", "chuxuy", "chuxuz", "head"})
            files.push_back(format("cloth%03d_", cloth) + part + ".png");
    }
}

void P006::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    // The first hunt loads on the next update, so butterflies already fly while the intro voice
    // and the countdown run. Taps stay closed until startGame or the end of the hint board
    // animation.
    setGameStep(StepNextHunt);
    startCountDownAfterVoice();
}

void P006::startCountDownAfterVoice()
{
    engine::WeakPtr<P006> self(this);
    m_introVoiceId = Common::sound.play(kIntroVoice);
    if (m_introVoiceId == -1)
    {
        logLine("P006::onEnterTransitionDidFinish", std::string("intro voice not played: ") + kIntroVoice);
        // Without a voice there is no finish callback to wait for, so the countdown is started
        // from here.
        runNextFrame([self]() {
            if (P006* scene = self.get())
                scene->countDownAction();
        });
        return;
    }
    engine::AudioEngine::getInstance().setFinishCallback(m_introVoiceId, [self](int, const std::string&) {
        if (P006* scene = self.get())
        {
            // Forgetting the id first tells onExit and the destructor that there is no callback
            // left to clear.
            scene->m_introVoiceId = -1;
            scene->countDownAction();
        }
    });
}

// Drops the callback so that a voice ending after the scene has left cannot start the countdown.
void P006::onExit()
{
    if (m_introVoiceId != -1)
    {
        engine::AudioEngine::getInstance().setFinishCallback(m_introVoiceId, nullptr);
        m_introVoiceId = -1;
    }
    PBase::onExit();
}

void P006::startGame()
{
    PBase::startGame();
    m_isTapEnabled = true;
}

// The first hunt's board waits for the countdown; update shows it for the later hunts when their
// warm-up ends.
void P006::onCountDownActionFinish()
{
    showHintBox();
}

// Wrapping the job in an action lets the caller finish its own lines first. Callers rely on this
// when the job sets a game step that they would otherwise overwrite.
void P006::runNextFrame(const std::function<void()>& job)
{
    runAction(engine::CallFunc::create(job));
}

void P006::playLayoutAnimation(const char* name, const std::function<void()>& afterLastFrame)
{
    VKLayerJson* layout = getSceneLayout();
    VKActionTimeline* played = nullptr;
    if (layout)
    {
        // The timeline is made inside the layout call, so the last-frame function is attached
        // through this callback, which receives the timeline.
        played = layout->playAnimationFramesOnly(name, false, false, nullptr, [afterLastFrame](VKActionTimeline* t) {
            if (afterLastFrame)
                t->setLastFrameCallFunc(afterLastFrame);
        });
    }
    if (played)
        return;
    logLine("P006::playLayoutAnimation", std::string("animation not played: ") + name);
    // Play depends on these last-frame functions to go on, for example to reach the next hunt, so
    // the function must run even without an animation.
    if (afterLastFrame)
        runNextFrame(afterLastFrame);
}

void P006::update(float dt)
{
    switch (m_gameStep)
    {
    case StepSearch:
        generateButterfly(dt);
        playHintAni();
        break;
    case StepShowFound:
        // The step changes right after the call so that the animation starts once, not on each
        // frame. The last-frame function must not run inside playFoundAni, or this line would undo
        // the step it sets.
        playFoundAni();
        setGameStep(StepAnimating);
        break;
    case StepNextHunt:
        m_huntCount += 1;
        // The count becomes 6 after the fifth find. Unscheduling here stops this branch from
        // running again and freezes the played time used for the hearts.
        if (m_huntCount > kHunts)
        {
            unscheduleUpdate();
            onFinishedGame();
            return;
        }
        loadConfig();
        setGameStep(StepWarmUp);
        // The first butterfly of the new wave then starts from time 0 instead of following one
        // from the last wave.
        m_lastSpawned.reset(nullptr);
        break;
    case StepWarmUp:
        generateButterfly(dt);
        m_warmUpTimer += dt;
        // Leaving early keeps the warm-up out of both timers below, apart from the frame that ends
        // it.
        if (m_warmUpTimer < kWarmUpSeconds)
            return;
        if (m_huntCount != 1)
            showHintBox();
        setGameStep(StepSearch);
        m_warmUpTimer = 0.0f;
        break;
    default:
        break;
    }
    // These also run during StepAnimating, so the catch and flight count towards the hearts, and
    // towards the next hint once a find has reset the hint timer.
    m_hintTimer += dt;
    m_elapsed += dt;
}

// ---------------------------------------------------------------- Waves and spawning

std::vector<P006Template*> P006::getActionList(int wave, int track)
{
    // Lis answers a shared list that the next listing overwrites: copy it.
    std::vector<P006Template*> rows = P006Template::Lis(format("B_%02d:L_%02d", wave, track));
    // Track and wave prefixes contain no 'M', so the letter singles out the spawn row, such as
    // "B_01:L_02:M". What remains is the script handed to a butterfly.
    const auto spawnRow = std::find_if(rows.begin(), rows.end(), [](const P006Template* row) {
        return row && row->Key.find('M') != std::string::npos;
    });
    if (spawnRow != rows.end())
        rows.erase(spawnRow);
    return rows;
}

P006Template* P006::getGenerateConfig(int wave, int track)
{
    return P006Template::Tem(format("B_%02d:L_%02d:M", wave, track));
}

// Counts upwards from B_01 and stops at the first gap: B_01, B_02 and B_04 give 2 waves. Setting
// the wave to 0 lets the first draw choose any of them.
void P006::initConfig()
{
    int waves = 0;
    while (!P006Template::Lis(format("B_%02d", waves + 1)).empty())
        waves += 1;
    m_waveCount = waves;
    if (waves == 0)
        logLine("P006::initConfig", "no wave in configXml/P006Template.xml");
    m_waveId = 0;
    m_warmUpTimer = 0.0f;
}

int P006::generateWaveID()
{
    if (m_waveCount <= 0)
        return 0;
    // With a single wave the loop below could not end once that wave had been used, so it is
    // answered here.
    if (m_waveCount == 1)
    {
        m_waveId = 1;
        return m_waveId;
    }
    int wave = m_waveId;
    // Draws again until the number differs from the last wave. With two waves this makes them
    // alternate after the first draw.
    while (wave == m_waveId)
        wave = engine::Random::randomInt(1, m_waveCount);
    m_waveId = wave;
    return m_waveId;
}

void P006::buildBufflyList(const std::string& list, int colour, std::vector<ButterflyConfig>& out)
{
    out.clear();
    for (const std::string& piece : QdUtils::split(list, ","))
    {
        char* end = nullptr;
        const long kind = std::strtol(piece.c_str(), &end, 10);
        ButterflyConfig entry;
        // strtol leaves end at the start when it finds no digits, which gives kind 0. The entry is
        // still added, so positions in the list match those in the table; "12a" gives 12.
        entry.kind = end == piece.c_str() ? 0 : static_cast<int>(kind);
        entry.colour = colour;
        out.push_back(entry);
    }
}

void P006::loadConfig()
{
    generateWaveID();
    m_waveColour = engine::Random::randomInt(1, kColours);
    m_tracks.clear();
    // Tracks are read from 1 without gaps, and a missing one ends the list. Track t therefore sits
    // at index t - 1, which the target choice and generateButterfly rely on. With wave 0 the loop
    // does not run.
    for (int t = 1; m_waveId > 0; ++t)
    {
        const std::vector<P006Template*> rows = getActionList(m_waveId, t);
        if (rows.empty())
            break;
        const P006Template* spawn = getGenerateConfig(m_waveId, t);
        if (!spawn)
        {
            logLine("P006::loadConfig", format("B_%02d:L_%02d:M is missing", m_waveId, t));
            break;
        }
        TrackConfig track;
        track.track = t;
        track.Interval = spawn->Interval;
        track.Delay = spawn->Delay;
        track.Pos = spawn->Pos;
        track.Dir = spawn->Dir;
        buildBufflyList(spawn->List, m_waveColour, track.butterflies);
        track.count = static_cast<int>(track.butterflies.size());
        track.spawned = 0;
        // Without a positive delay the timer starts full, so the first butterfly is due at once.
        // With Delay 2 and Interval 3 it starts at 0 and the first comes after 5 s.
        track.timer = spawn->Delay <= 0.0f ? spawn->Interval : 0.0f;
        m_tracks.push_back(track);
    }
    m_trackCount = static_cast<int>(m_tracks.size());
    if (m_trackCount == 0)
    {
        logLine("P006::loadConfig", format("wave %d has no track", m_waveId));
        m_targetTrack = 0;
        m_targetIndex = 0;
        m_targetKind = 0;
        m_targetColour = 0;
        return;
    }
    m_targetTrack = engine::Random::randomInt(1, m_trackCount);
    const TrackConfig& target = m_tracks[m_targetTrack - 1];
    m_targetIndex = engine::Random::randomInt(0, target.count - 1);
    // The target must stand out from its wave, so its colour is redrawn until it differs. This
    // needs at least two colours to end.
    do
    {
        m_targetColour = engine::Random::randomInt(1, kColours);
    } while (m_targetColour == m_waveColour);
    // The target keeps the kind listed at its place in the track, so colour is what sets it apart
    // from that entry.
    m_targetKind = target.count > 0 ? target.butterflies[m_targetIndex].kind : 0;
}

std::vector<std::string> P006::partFiles(int kind, int colour) const
{
    std::vector<std::string> files;
    // The zero-padded cloth number selects the body parts, while the wing names use kind and
    // colour unpadded. Kind 3 in colour 4 gives the "cloth002_" names, then
    // "cloth3_4_chibangy.png" and "cloth3_4_chibangz.png".
    const std::string cloth = format("cloth%03d", colour == 4 || colour == 5 ? 2 : 3);
    const auto body = m_fileMap.find("body");
    if (body != m_fileMap.end())
    {
        for (const std::string& name : body->second)
        {
            if (name.find(cloth) != std::string::npos)
                files.push_back(name);
        }
    }
    files.push_back(format("cloth%d_%d_chibangy.png", kind, colour));
    files.push_back(format("cloth%d_%d_chibangz.png", kind, colour));
    return files;
}

void P006::generateButterfly(float dt)
{
    VKLayerJson* layout = getSceneLayout();
    VKLayer* content = layout ? layout->getSubLayer("content") : nullptr;
    engine::WeakPtr<P006> self(this);
    for (size_t i = 0; i < m_tracks.size(); ++i)
    {
        TrackConfig& track = m_tracks[i];
        const int t = static_cast<int>(i) + 1;
        track.timer += dt;
        if (track.spawned >= track.count)
        {
            // A track with a delay of 0 or more starts its list again, target included, so a
            // missed target comes back. A negative delay lets the track run once.
            if (track.Delay >= 0.0f)
            {
                track.spawned = 0;
                track.timer = 0.0f;
            }
            continue;
        }
        // With Delay 2 and Interval 3 the first spawn needs the timer to reach 5. It is then set
        // back to 2, so the next follows after 3 s; a new pass starts at 0 and waits 5 s again.
        const bool isDue = track.Delay > 0.0f ? track.timer >= track.Delay + track.Interval
                                              : track.timer >= track.Interval;
        if (!isDue)
            continue;

        // A copy, so the target's kind and colour do not change the track's own list.
        ButterflyConfig entry = track.butterflies[track.spawned];
        bool isTarget = false;
        if (t == m_targetTrack && track.spawned == m_targetIndex)
        {
            entry.kind = m_targetKind;
            entry.colour = m_targetColour;
            isTarget = true;
        }
        // Moves on before the butterfly is made, so a failed spawn is skipped rather than tried
        // again on the next frame.
        track.spawned += 1;
        track.timer = track.Delay > 0.0f ? track.Delay : 0.0f;

        const Butterfly* last = m_lastSpawned.get();
        // The handle is empty at the start of a hunt and after the last spawned butterfly has
        // gone; both give 0.
        const float startTime = last ? last->getCurrent(0) : 0.0f;
        Butterfly* b = Butterfly::create(getActionList(m_waveId, t), entry.kind, entry.colour, isTarget, track.Dir,
                                         partFiles(entry.kind, entry.colour), startTime);
        if (!b || !content)
        {
            logLine("P006::generateButterfly", format("track %d not spawned", t));
            continue;
        }
        if (engine::Node* start = layout->getSubNode(format("startPoint%d", track.Pos)))
            b->setPosition(start->getPosition());
        else
            logLine("P006::generateButterfly", format("missing node startPoint%d", track.Pos));
        b->setActionDoneCallback([self](Butterfly* done) {
            if (P006* scene = self.get())
                scene->actionDown(done);
        });
        b->setTouchEvent([self](engine::Node* node, VKTouchEvent* event) {
            P006* scene = self.get();
            return scene ? scene->onClickButterfly(node, event) : false;
        });
        InteractiveAnimation::show(b, 0, track.Delay, 1.0f, 0.3f, nullptr, nullptr);
        content->addChild(b, kButterflyZOrder);
        m_butterflies.emplace_back(b);
        // A repeated pass can spawn another target; the newest one receives the hint.
        if (isTarget)
            m_hintTarget = b;
        m_lastSpawned = b;
    }
    // Checked on each call, even when nothing spawns, so the sound comes back after ending. A find
    // stops it, and it stays silent until the next warm-up calls this method.
    if (!Common::sound.isPlaying(kSpawnLoop))
        Common::sound.play(kSpawnLoop);
}

// Also drops handles whose butterfly is already gone, so the list does not fill up with empty
// ones.
void P006::removeFromList(Butterfly* b)
{
    m_butterflies.erase(std::remove_if(m_butterflies.begin(), m_butterflies.end(),
                                       [b](const engine::WeakPtr<Butterfly>& held) {
                                           return !held.get() || held.get() == b;
                                       }),
                        m_butterflies.end());
}

std::vector<Butterfly*> P006::getButterflies() const
{
    std::vector<Butterfly*> list;
    for (const auto& held : m_butterflies)
    {
        if (Butterfly* b = held.get())
            list.push_back(b);
    }
    return list;
}

// The handles are cleared before removeFromParent, which may free the butterfly, so b must not be
// used after that. If it was the target, no hint is possible until its track spawns another.
void P006::actionDown(Butterfly* b)
{
    if (!b)
        return;
    removeFromList(b);
    if (m_hintTarget.get() == b)
        m_hintTarget.reset(nullptr);
    if (m_lastSpawned.get() == b)
        m_lastSpawned.reset(nullptr);
    b->removeFromParent();
}

// ---------------------------------------------------------------- Play

void P006::showHintBox()
{
    if (VKLayerJson* layout = getSceneLayout())
    {
        // The picture is changed before the board animation starts, so the board does not come in
        // with the last hunt's target.
        if (VKSprite* icon = layout->getSubSprite("butterlfyicon"))
            icon->loadSpriteTexture(iconFile(m_targetKind, m_targetColour).c_str(), false, true);
        else
            logLine("P006::showHintBox", "missing node butterlfyicon");
    }
    engine::WeakPtr<P006> self(this);
    playLayoutAnimation("ShowHintBoard", [self]() {
        if (P006* scene = self.get())
            scene->m_isTapEnabled = true;
    });
    Common::sound.play("P006:sfx_01");
}

bool P006::onClickButterfly(engine::Node* node, VKTouchEvent*)
{
    if (!m_isTapEnabled || !node)
        return false;
    // The touched node is a child of the butterfly, so the butterfly is found through its parent.
    // Another kind of parent leaves the tap untaken.
    auto* b = dynamic_cast<Butterfly*>(node->getParent());
    if (!b)
        return false;
    if (b->isTarget())
    {
        // One picture per game, requested at the first find, before the net enters and the others
        // scatter.
        if (m_isSnapshotPending)
        {
            m_isSnapshotPending = false;
            screenSnapShot();
        }
        playCatchAni(b);
        setGameStep(StepAnimating);
        m_isTapEnabled = false;
        // The caught butterfly must leave the list before the net's scoop, because playOtherFlyAni
        // sends off whatever is still in it.
        removeFromList(b);
        b->stopHintAni();
        if (m_hintTarget.get() == b)
            m_hintTarget.reset(nullptr);
        m_hintTimer = 0.0f;
        m_wrongTaps = 0;
        Common::sound.play("Velli:tone");
        Common::sound.stop(kSpawnLoop);
        for (const char* voice : kWrongVoices)
            Common::sound.stop(voice);
        return true;
    }
    // One mark at a time per butterfly: further taps on it are neither taken nor counted until its
    // mark has gone.
    if (b->isPlayError())
        return false;

    engine::WeakPtr<Butterfly> weakButterfly(b);
    // The callback has to know the mark, but is built before the mark exists. The shared slot is
    // filled once playErrorAni returns.
    auto mark = std::make_shared<engine::WeakPtr<engine::Node>>();
    engine::Node* shown = playErrorAni([weakButterfly, mark]() {
        Butterfly* marked = weakButterfly.get();
        // Clears the butterfly's mark only if it is still this one, so a late callback cannot
        // remove a newer mark.
        if (marked && marked->getErrorNode() && marked->getErrorNode() == mark->get())
            marked->setErrorNode(nullptr);
    });
    *mark = shown;
    b->setErrorNode(shown);
    m_wrongTaps += 1;
    Common::sound.play("P006:sfx_03");
    Common::sound.play(kWrongVoices[engine::Random::randomInt(0, 2)]);
    return true;
}

// A hint needs more than 4 wrong taps, so the fifth, or 15 s on the hint timer. The condition
// holds until a find resets both, so a target spawned later is hinted too; isHint prevents a
// restart on each frame.
void P006::playHintAni()
{
    if (m_wrongTaps <= kWrongTapsForHint && m_hintTimer < kHintSeconds)
        return;
    Butterfly* target = m_hintTarget.get();
    if (target && !target->isHint())
        target->playHintAni();
}

engine::Node* P006::playErrorAni(const std::function<void()>& callback)
{
    VKLayerJson* layout = getSceneLayout();
    VKSprite* mark = layout ? VKSprite::create(kWrongFile) : nullptr;
    if (!mark)
    {
        logLine("P006::playErrorAni", std::string("mark not made: ") + kWrongFile);
        return nullptr;
    }
    layout->addChild(mark, kWrongZOrder);
    // The zero-length steps set the start look while the mark is hidden, which avoids a flash at
    // full size. Then come 0.05 s of pop, two shakes of 0.15 s and a 0.2 s fade, 0.55 s together.
    // Each shake turns back by the same angle, so the mark ends upright.
    mark->runAction(engine::Sequence::create(
        engine::Hide::create(),
        engine::Spawn::create(engine::FadeTo::create(0.0f, 0), engine::ScaleTo::create(0.0f, kWrongStartScale)),
        engine::Show::create(),
        engine::Spawn::create(engine::FadeIn::create(kWrongPopSeconds), engine::ScaleTo::create(kWrongPopSeconds, 1.0f)),
        engine::Repeat::create(engine::Sequence::create(engine::RotateBy::create(kWrongTurnSeconds, kWrongTurnDegrees),
                                                        engine::RotateBy::create(kWrongBackSeconds, -kWrongTurnDegrees)),
                               kWrongShakes),
        engine::FadeOut::create(kWrongFadeSeconds), engine::Hide::create(), engine::CallFunc::create(callback),
        engine::RemoveSelf::create()));
    return mark;
}

void P006::playCatchAni(Butterfly* b)
{
    if (!b)
        return;
    const engine::Vec2 at = b->getPosition();
    const float width = getWindowSize().width;
    engine::Node* net = layoutNode("netButtom");
    engine::WeakPtr<P006> self(this);
    engine::WeakPtr<Butterfly> caught(b);
    auto scoop = [self, caught]() {
        P006* scene = self.get();
        Butterfly* butterfly = caught.get();
        // If the butterfly has gone, the others are not scattered, but leave still sets the next
        // step and play continues.
        if (!scene || !butterfly)
            return;
        butterfly->setLoop(false);
        if (engine::Node* holder = scene->layoutNode("netButtom"))
        {
            VelliUtils::layerChange(butterfly, holder, 0);
            const engine::Size size = holder->getContentSize();
            // The centre is given in the net's coordinates, so it is set after the layer change.
            butterfly->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
        }
        scene->playOtherFlyAni();
    };
    auto leave = [self, caught]() {
        if (Butterfly* butterfly = caught.get())
            butterfly->removeFromParent();
        // Runs even when the butterfly no longer exists, since the hunt would otherwise stay in
        // StepAnimating.
        if (P006* scene = self.get())
            scene->setGameStep(StepShowFound);
    };
    Common::sound.play("P006:sfx_02");
    if (!net)
    {
        // Waiting a frame lets onClickButterfly set StepAnimating first; run at once, leave would
        // have its step overwritten.
        runNextFrame([scoop, leave]() {
            scoop();
            leave();
        });
        return;
    }
    // The net comes from the side nearer the middle. In a window 1000 wide, a butterfly at x 700
    // gives side -1: the net stands mirrored at 350, swings by +110 degrees and leaves for x -1600
    // in 1600 / 2000 = 0.8 s.
    const float side = at.x >= width / 2.0f ? -1.0f : 1.0f;
    net->stopAllActions();
    net->setPosition(engine::Vec2(at.x + side * kNetOffset, at.y));
    net->setScaleX(side);
    const float exitSeconds = (width + kNetExitExtra) / kNetExitSpeed;
    // The last catch left the net turned by -90 degrees times its side (-110 + 20), so the
    // rotation goes back to 0 before it is shown.
    net->runAction(engine::Sequence::create(
        engine::RotateTo::create(0.0f, 0.0f), engine::Show::create(),
        engine::EaseBackIn::create(engine::RotateTo::create(kNetSwingSeconds, kNetSwingDegrees * side)),
        engine::CallFunc::create(scoop),
        engine::EaseBackIn::create(engine::RotateBy::create(kNetScoopSeconds, kNetScoopDegrees * side)),
        engine::DelayTime::create(kNetPauseSeconds),
        engine::EaseBackIn::create(
            engine::MoveTo::create(exitSeconds, engine::Vec2(side * (width + kNetExitExtra), at.y))),
        engine::Hide::create(), engine::CallFunc::create(leave)));
}

void P006::playOtherFlyAni()
{
    for (Butterfly* b : getButterflies())
    {
        const float angle = engine::Random::random01() * kFlyAwayDegrees;
        // Headings in the left half are flipped vertically, so the butterfly is not upside down:
        // at 180 degrees the turn and the flip together leave it upright and facing left.
        b->setScaleY(angle > 90.0f && angle <= 270.0f ? -1.0f : 1.0f);
        b->setRotation(-angle);
        b->setMoveType(Butterfly::MoveTypeFlyAway);
    }
    // Done after the loop, which walks a separate copy from getButterflies. The butterflies stay
    // in the scene, just no longer listed.
    m_butterflies.clear();
    // Every butterfly is leaving and removes itself off screen: nothing may point at one into the next hunt.
    m_hintTarget.reset(nullptr);
    m_lastSpawned.reset(nullptr);
}

void P006::playFoundAni()
{
    VKLayerJson* layout = getSceneLayout();
    if (VKSprite* found = layout ? layout->getSubSprite("butterlfy") : nullptr)
    {
        found->loadSpriteTexture(
            format("game/p006_butterfly/butterfly/%d/%d_%d.png", m_targetKind, m_targetKind, m_targetColour).c_str(),
            false, true);
        // The flight of the previous hunt ended by hiding this sprite, so it must be shown again.
        found->setVisible(true);
    }
    else
    {
        logLine("P006::playFoundAni", "missing node butterlfy");
    }
    engine::WeakPtr<P006> self(this);
    playLayoutAnimation("Find", [self]() {
        if (P006* scene = self.get())
            scene->flyButterflyToIcon();
    });
    Common::sound.play("P006:sfx_04");
}

void P006::flyButterflyToIcon()
{
    VKLayerJson* layout = getSceneLayout();
    VKSprite* found = layout ? layout->getSubSprite("butterlfy") : nullptr;
    // The hunt number picks the silhouette, so the third find fills "blackbutterfly3".
    VKSprite* silhouette = layout ? layout->getSubSprite(format("blackbutterfly%d", m_huntCount)) : nullptr;
    engine::WeakPtr<P006> self(this);
    if (!found || !silhouette || !found->getParent())
    {
        logLine("P006::flyButterflyToIcon", format("missing butterlfy or blackbutterfly%d", m_huntCount));
        runNextFrame([self]() {
            if (P006* scene = self.get())
                scene->setGameStep(StepNextHunt);
        });
        return;
    }
    engine::Vec2 world = silhouette->getPositionWorld();
    // getPointInNode adds the design origin back on a wide screen.
    if (Common::isWideScreenDevice())
        world -= getDesignOrigin();
    // MoveTo works in the space of the sprite's parent, so the silhouette's world position is
    // converted to it.
    const engine::Vec2 goal = QdUtils::getPointInNode(found->getParent(), world);
    engine::WeakPtr<VKSprite> weakFound(found);
    engine::WeakPtr<VKSprite> weakSilhouette(silhouette);
    const std::string icon = iconFile(m_targetKind, m_targetColour);
    // The silhouette is hidden on landing, after 0.5 s, and a 0.2 s bounce follows. Then the
    // flying sprite gives way to the silhouette node, now carrying the coloured icon. Setting
    // StepNextHunt here is what starts the next hunt or the ending.
    found->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::EaseCubicOut::create(engine::MoveTo::create(kFlySeconds, goal)),
                              engine::ScaleTo::create(kFlySeconds, kIconScale)),
        engine::CallFunc::create([weakSilhouette]() {
            if (VKSprite* shape = weakSilhouette.get())
                shape->setVisible(false);
        }),
        engine::ScaleTo::create(kIconBounceSeconds, kIconBounceScale),
        engine::ScaleTo::create(kIconBounceSeconds, kIconScale),
        engine::CallFunc::create([self, weakFound, weakSilhouette, icon]() {
            if (VKSprite* flown = weakFound.get())
                flown->setVisible(false);
            if (VKSprite* shape = weakSilhouette.get())
            {
                shape->loadSpriteTexture(icon.c_str(), false, true);
                shape->setVisible(true);
            }
            if (P006* scene = self.get())
                scene->setGameStep(StepNextHunt);
            Common::sound.play("P006:sfx_06");
        })));
}

void P006::onFinishedGame()
{
    hideBackButton();
    engine::WeakPtr<P006> self(this);
    playLayoutAnimation("Finsish", [self]() {
        // Update was unscheduled before this method was called, so the closing animation does not
        // add to the time that decides the hearts.
        if (P006* scene = self.get())
            scene->finishGame(heartsForElapsed(scene->m_elapsed));
    });
    if (VKLayerJson* layout = getSceneLayout())
        VelliUtils::playParticle(layout, kFinishParticle, engine::Vec2());
}

void P006::onScreenSnapShotBefore()
{
    PBase::onScreenSnapShotBefore();
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    // The silhouettes and the hint board are kept out of the picture; onScreenSnapShotAfter brings
    // them back, so the two lists of nodes must match.
    for (int n = 1; n <= kHunts; ++n)
    {
        if (engine::Node* shape = layout->getSubNode(format("blackbutterfly%d", n)))
            shape->setVisible(false);
    }
    if (engine::Node* board = layout->getSubNode("hintBoard"))
        board->setVisible(false);
}

void P006::onScreenSnapShotAfter()
{
    PBase::onScreenSnapShotAfter();
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    // Shows the nodes without remembering whether they were visible before. onClickButterfly asks
    // for the picture at the first find, before a landing butterfly has hidden a silhouette.
    for (int n = 1; n <= kHunts; ++n)
    {
        if (engine::Node* shape = layout->getSubNode(format("blackbutterfly%d", n)))
            shape->setVisible(true);
    }
    if (engine::Node* board = layout->getSubNode("hintBoard"))
        board->setVisible(true);
}
