#pragma once

#include "framework/nodes/VKLayer.h"
#include "platform/base/Ref.h"

#include <string>
#include <vector>

namespace engine
{
class Node;
class RenderTexture;
} // namespace engine

class VKLayerJson;
class VKSkeletonAnimation;
class VKSprite;

// The kite the child last made, rebuilt from the four stored kite settings ("P001_kiteNo",
// "P001_materialNo", "P001_wingNo", "P001_tailNo") on the layout "game/json/p001_kite_side.json". Velli
// creates it, hangs it on her string and switches its tails between idle and flight. Main thread only.
class HallKite : public VKLayer
{
public:
    // Autoreleased; null when no kite is stored (shape 0), and, with a log line, when the layout, the shape's
    // sub-layer "kite%02d", its "linkNode" or the shape picture is missing. A missing wing, tail or material
    // picture, or a holder the sub-layer lacks, only leaves that part out.
    static HallKite* create();

    // Reads the four settings; the wing and tail entries are appended to the lists.
    void loadKite();
    // Where the string is tied: the shape's "linkNode". Null only on a kite that failed to build.
    engine::Node* getLineNode() const;
    // Every tail not already playing the animation on track 0 starts it in a loop; a running loop of the same
    // name goes on undisturbed.
    void playIdleAni();
    void playMoveAni();

    int getKiteNo() const { return m_kiteNo; }
    int getMaterialNo() const { return m_materialNo; }
    // Kinds by place, place 1 first; 0 is an empty place.
    const std::vector<int>& getWingList() const { return m_wingList; }
    const std::vector<int>& getTailList() const { return m_tailList; }
    // The body picture (material cut out by the shape), in the shape's sub-layer; null without GL.
    engine::RenderTexture* getBodyTexture() const { return m_bodyTexture.get(); }

protected:
    HallKite() = default;

    bool init() override;
    // Builds the shown shape: body, tails and wings. False, with a log line, when the sub-layer, its
    // "linkNode" or the shape picture is missing.
    bool initKite();

private:
    engine::Node* getShapeLayer() const;
    // Adds the body picture at "Sfigure01"'s place and depth; nothing without GL.
    void paintBody(engine::Node* shapeLayer, VKSprite* shape);
    void playTails(const std::string& animation);

    engine::WeakPtr<VKLayerJson> m_kiteLayout;
    engine::WeakPtr<engine::RenderTexture> m_bodyTexture;
    int m_kiteNo = 0;
    int m_materialNo = 0;
    std::vector<int> m_wingList;
    std::vector<int> m_tailList;
    std::vector<engine::WeakPtr<VKSkeletonAnimation>> m_tailSkeletons;
};
