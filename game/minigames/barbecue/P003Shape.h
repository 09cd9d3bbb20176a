#pragma once

#include "game/minigames/barbecue/P003Grid.h"
#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"
#include "platform/scene/Node.h"

#include <functional>
#include <string>
#include <vector>

class ParticleSystemQuadEx;
class VKSprite;

namespace engine
{
class ProgressTimer;
}

// One food of the barbecue: its footprint on the grill (one, two or four cells), its status, its cooking and
// seasoning timers and the pictures that show its state (grilled overlay, done glow, burnt overlay, request
// bubble, countdown bar, smoke). It follows its food sprite every frame. A child of the scene's layout root
// beside its sprite, which keeps it as its user object; main thread only. Times in seconds; cell centres in
// this node's space, which must be unscaled and unrotated for them to match the grid's cells.
//
// Timers run only while the food cooks (status 5). Pictures are made on first use; a picture that does not
// load leaves that overlay out (logged by the sprite) and the status machine goes on without it.
class P003Shape : public engine::Node
{
public:
    using MakeStatus = int;
    static constexpr MakeStatus kStatusRaw = 0;
    static constexpr MakeStatus kStatusLifted = 1;
    static constexpr MakeStatus kStatusDragged = 2;
    static constexpr MakeStatus kStatusWorking = 3;
    static constexpr MakeStatus kStatusTilting = 4;
    static constexpr MakeStatus kStatusCooking = 5;
    static constexpr MakeStatus kStatusAskTurn = 6;
    static constexpr MakeStatus kStatusAskSeasoning = 7;
    static constexpr MakeStatus kStatusDone = 8;
    static constexpr MakeStatus kStatusBurnt = 9;

    static constexpr int kTypeBig = 1;
    static constexpr int kTypeMiddle = 2;
    static constexpr int kTypeSmall = 3;

    // Action tags: the grilled overlay's fade and the countdown.
    static constexpr int kTagBarbecueFade = 1001;
    static constexpr int kTagProgress = 1002;
    static constexpr float kParkedSeasonTimer = -99999.0f;
    static constexpr int kUiZOrder = 160;
    static constexpr int kGlowZOrder = 10;
    static constexpr int kSeasoningBarZOrder = 140;
    static constexpr const char* kIconName = "icon";

    // Autoreleased, with its footprint built, its timers drawn (the engine's random) and its update
    // scheduled; null when the node cannot be made.
    static P003Shape* create(int type, int id, float cellSize);

    // --- Footprint.
    // Cell centres by type (1: 2 x 2, 2: 2 x 1, anything else: one cell) and one hint slot (-1, -1) each.
    void initShape();
    // The cell centres in world space, in the same order.
    std::vector<engine::Vec2> transformShapeToWorld() const;
    const std::vector<engine::Vec2>& getCellCentres() const { return m_cellCentres; }
    std::vector<P003Grid::P003Vec2>& getCoveredCells() { return m_coveredCells; }
    std::vector<P003Grid::P003Vec2>& getHintCells() { return m_hintCells; }
    float getShapeCellSize() const { return m_cellSize; }
    // A new food of this type, id and cell size at this position with this status, hint cells and covered
    // cells; its timers are drawn afresh. Autoreleased; null on failure.
    P003Shape* clone() const;
    // The clone added to node at z (kKeepZOrder: the clone's own local z). Null when node is null.
    P003Shape* cloneToNode(engine::Node* node, int z) const;
    static constexpr int kKeepZOrder = -99999;

    // --- State.
    virtual void setNodeOpacity(engine::Node* node, int opacity);
    virtual MakeStatus getStatus() const { return m_status; }
    virtual void setStatus(MakeStatus status) { m_status = status; }
    virtual int getType() const { return m_type; }
    virtual void setType(int type) { m_type = type; }
    virtual int getID() const { return m_id; }
    virtual void setID(int id) { m_id = id; }
    virtual int getSeasoningID() const { return m_seasoningId; }
    virtual void setSeasoningID(int id) { m_seasoningId = id; }
    bool equalStatus(MakeStatus status) const { return m_status == status; }
    // Whether a seasoning tool has started work on the current request; cleared when the work ends or is
    // given up. Status 3 also means "being turned", which this flag tells apart.
    bool isSeasonedByTool() const { return m_isSeasonedByTool; }
    void setSeasonedByTool(bool seasoned) { m_isSeasonedByTool = seasoned; }

    // The sprite this node follows (watched weakly; null stops following).
    void setFollowNode(engine::Node* node);
    engine::Node* getFollowNode() const { return m_followNode.get(); }

    // --- Timers.
    // Cook time from "Inevitable:%03d", season time from "Random:%03d" (of the type), each Start + r x (End -
    // Start) with its own draw r in [0, 1); event time "ParamConfig:EventTime". A missing row is logged and
    // leaves that time at 0.
    void loadBarbecueConfig();
    void setTimes(float cookTime, float seasonTime, float eventTime);
    float getCookTime() const { return m_cookTime; }
    float getSeasonTime() const { return m_seasonTime; }
    float getEventTime() const { return m_eventTime; }
    float getCookTimer() const { return m_cookTimer; }
    float getSeasonTimer() const { return m_seasonTimer; }
    int getSide() const { return m_side; }
    float getSeasoningProgress() const { return m_seasoningProgress; }

    // Follow, then by status: 5 cooks, 6 and 7 count down and show the request, 9 shows the burnt state once.
    void update(float dt) override;
    // One cooking step: the seasoning request is tested before the turn or done one, so it wins a tie.
    void runEventAI(float dt);

    // --- Pictures.
    // The grilled overlay: the sprite's picture with its first "A.png" made "B.png", hidden, opacity 0.
    void setBarbecueNode(VKSprite* sprite);
    // Fades the grilled overlay to full from the opacity reached, over the cook time left (at once when none
    // is left); nothing while that fade runs. stop keeps the opacity reached.
    void playBarbecueAni();
    void stopBarbecueAni();
    // The pulsing done glow ("D.png") and the end smoke.
    void playTorrefyAni();
    void stopTorrefyAni();
    // The countdown bar, built once.
    void loadProgressTimer();
    // From full to empty over the event time, then callback; nothing while a countdown runs.
    void playProgressAni(const std::function<void()>& callback);
    // The countdown stopped and full again, the bar shown or hidden; the next play is a full countdown.
    void stopProgressAni(bool show);
    // The burnt overlay ("C.png"), a child of the grilled overlay, and its 0.8 s fade-in.
    void loadErrorNode();
    void playErrorAni();
    // The request bubble with the icon of the status; a visible bubble does not change.
    void showBubble();
    void hideBubble(bool animated);
    // Brushing smoke: a fresh system after each stop.
    void playSmoke();
    void stopSmoke();
    // Adds dt to the seasoning progress and shows progress / total on the bubble's bar.
    void loadSeasoingProgress(float total, float dt);
    bool isSeasoningAniDone() const;

    // Borrowed; null until made.
    VKSprite* getGrilledOverlay() const { return m_grilledOverlay; }
    VKSprite* getDoneGlow() const { return m_doneGlow; }
    VKSprite* getBurntOverlay() const { return m_burntOverlay; }
    VKSprite* getBubble() const { return m_bubble; }
    VKSprite* getBubbleIcon() const;
    engine::Node* getProgressContainer() const { return m_progressContainer; }
    engine::ProgressTimer* getProgressBar() const { return m_progressBar; }
    engine::ProgressTimer* getSeasoningBar() const { return m_seasoningBar; }
    ParticleSystemQuadEx* getSmoke() const { return m_smoke; }
    ParticleSystemQuadEx* getEndSmoke() const { return m_endSmoke; }

protected:
    P003Shape() = default;
    ~P003Shape() override;
    bool init(int type, int id, float cellSize);

private:
    float m_cellSize = 0.0f;
    engine::WeakPtr<engine::Node> m_followNode;
    // Children of this node (the burnt overlay a child of the grilled overlay).
    VKSprite* m_grilledOverlay = nullptr;
    VKSprite* m_doneGlow = nullptr;
    VKSprite* m_burntOverlay = nullptr;
    VKSprite* m_bubble = nullptr;
    ParticleSystemQuadEx* m_smoke = nullptr;
    ParticleSystemQuadEx* m_endSmoke = nullptr;
    std::vector<P003Grid::P003Vec2> m_coveredCells;
    std::vector<P003Grid::P003Vec2> m_hintCells;
    MakeStatus m_status = kStatusRaw;
    int m_type = kTypeSmall;
    int m_id = 0;
    int m_seasoningId = 1;
    float m_cookTimer = 0.0f;
    float m_seasonTimer = 0.0f;
    float m_cookTime = 0.0f;
    float m_seasonTime = 0.0f;
    float m_eventTime = 0.0f;
    int m_side = 1;
    float m_seasoningProgress = 0.0f;
    bool m_isSmokeRunning = false;
    bool m_isSeasonedByTool = false;
    std::vector<engine::Vec2> m_cellCentres;
    engine::Node* m_progressContainer = nullptr;
    engine::ProgressTimer* m_progressBar = nullptr;
    engine::ProgressTimer* m_seasoningBar = nullptr;
};
