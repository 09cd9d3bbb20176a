#pragma once

#include "game/core/PBase.h"
#include "platform/base/Ref.h"

class HallVelli;

namespace engine
{
class Node;
}

// The kite-flying finale of the kite workshop: Velli runs across the scene with the kite just made flying
// behind her while "P001:vo_07" plays, cheers on arrival, and the voice's natural end finishes game 1 with
// three hearts. No input of its own and no back button; the back key leaves for the main map as in every game
// (PBase::onBackClick), until the finish. Made by its registry entry under GameNumberKiteFlying; kept by its
// engine scene; main thread only.
//
// Layout "game/json/p001_makekite_02.json" with "startNode" and "endNode". When the voice cannot play, the
// finish comes 3 s after Velli's arrival instead.
class P00101 : public PBase
{
public:
    static constexpr const char* kLayoutFile = "game/json/p001_makekite_02.json";
    static constexpr int kVelliZOrder = 99;
    static constexpr float kFinishWithoutVoiceSeconds = 3.0f;

    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override { return GameNumberKiteFlying; }
    bool init() override;
    // Velli from "startNode", her boat and kite in the layout root, her walk to "endNode" and the voice.
    void initVelli();

    // Null when she could not be made.
    HallVelli* getVelli() const { return m_velli.get(); }
    bool hasArrived() const { return m_hasArrived; }
    // The audio id of the voice; -1 when it could not play.
    int getVoiceId() const { return m_voiceId; }

protected:
    P00101() = default;
    // Drops the voice's finish callback.
    ~P00101() override;

private:
    // The base's key acts only for a shown back button; this one acts without it.
    void initBackKey();
    void onArrived();
    void onVoiceFinished();

    engine::WeakPtr<HallVelli> m_velli;
    int m_voiceId = -1;
    bool m_hasArrived = false;
};
