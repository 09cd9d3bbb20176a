#pragma once

#include "platform/base/Ref.h"
#include "platform/scene/Node.h"

#include <functional>
#include <string>
#include <vector>

struct P006Template;
class VKSkeletonAnimation;
class VKSprite;
class VKTouchEvent;

// One butterfly of the butterfly game: a plain node holding the drawn skeleton, flying a script of table rows
// (turning and advancing by each row's angular and linear speeds), tappable through its skeleton, with an
// optional pulsing hint circle and a "wrong" mark that it keeps at its own position. Made and placed by the
// scene; removes itself when it flies out of the enlarged window. Main thread only.
//
// Heading: with the node rotation r (degrees, clockwise) it moves along 180 - r degrees counter-clockwise from
// +x, so rotation 0 flies towards -x and 180 towards +x. The script's repeat counters live in the table's own
// records, shared by every butterfly flying the same rows and kept while the table stays loaded.
class Butterfly : public engine::Node
{
public:
    enum moveType : int
    {
        MoveTypeScript = 0,
        MoveTypeFlyAway = 1,
    };

    using ActionDoneCallback = std::function<void(Butterfly*)>;
    using TouchAbleCallback = std::function<bool(engine::Node*, VKTouchEvent*)>;

    static constexpr const char* kSkeletonFile = "game/skeleton/p006/butterfly/butterfly";
    static constexpr const char* kPartsFolder = "game/p006_butterfly/butterfly/parts/";
    static constexpr const char* kHintCircleFile = "game/p006_butterfly/hintcircle.png";
    static constexpr const char* kHintParticleFile = "particles/p006_hint.plist";
    static constexpr const char* kHintBone = "guangqun";
    static constexpr const char* kFlyAnimation = "aniFly";
    static constexpr float kSkeletonScale = 0.3f;
    static constexpr int kHintCircleZOrder = 160;
    // Flying away ignores dt: this many points each frame.
    static constexpr float kFlyAwayStep = 10.0f;
    // The window grown by this much on every side; a butterfly flying away outside it is removed.
    static constexpr float kFlyAwayMargin = 300.0f;

    // rows: the track's script rows in flight order, borrowed from the table (they must outlive the butterfly).
    // Dir non-zero flies towards -x. slotFiles: part pictures put into the slots they name (getSlotName).
    // startTime: seconds into the wing beat. Autoreleased; null when rows is empty. A skeleton that does not
    // load is logged and leaves the butterfly without one (untouchable, no hint circle).
    static Butterfly* create(const std::vector<P006Template*>& rows, int kind, int colour, bool isTarget, int Dir,
                             const std::vector<std::string>& slotFiles, float startTime);

    // The skeleton answers touches through callback (node = the skeleton) and never follows the finger.
    // Nothing without a skeleton.
    void setTouchEvent(const TouchAbleCallback& callback);
    // Called once, from the per-frame update, when the script has ended; it may remove the butterfly.
    void setActionDoneCallback(const ActionDoneCallback& callback) { m_actionDone = callback; }

    bool isTarget() const { return m_isTarget; }
    bool isHint() const { return m_hintCircle.get() != nullptr; }
    bool isPlayError() const { return m_errorNode != nullptr; }
    // Retains the new mark (may be null) and releases the old one.
    void setErrorNode(engine::Node* node);
    engine::Node* getErrorNode() const { return m_errorNode; }

    // Seconds played by the wing beat on track 0 (the argument is not used); 0 without a skeleton.
    float getCurrent(int track) const;

    // The hint circle on the bone "guangqun", fading in and then pulsing for ever, with the hint particles; the
    // circle is made once and reused.
    void playHintAni();
    // Stops and hides the circle; it stays, so isHint stays true.
    void stopHintAni();

    // "cloth002_head.png" gives "head": the name without ".png", then the part after its last "_".
    static std::string getSlotName(const std::string& file);
    // The skeleton with "aniFly" at time, and the part pictures in their slots (missing slots skipped).
    void loadBufferfly(const std::vector<std::string>& files, float time);

    // --- The script.
    // Flies one frame of the row; ends it and enters the next one when its time is up.
    void loop(P006Template* row, float dt);
    // Turns and moves by the row's speeds over t seconds (or once, for a per-frame row).
    void execEx(P006Template* row, float t);
    // Enters row n after from has ended. A jump outside the rows ends the script (logged).
    void updateConfig(P006Template* from, int n);
    void actionDone();
    // Puts the error mark at the butterfly's position.
    void bindError();

    virtual int getID() const { return m_id; }
    virtual void setID(int id) { m_id = id; }
    virtual int getType() const { return m_type; }
    virtual void setType(int type) { m_type = type; }
    virtual int getDir() const { return m_dir; }
    virtual void setDir(int dir) { m_dir = dir; }
    virtual bool getLoop() const { return m_loop; }
    virtual void setLoop(bool loop) { m_loop = loop; }
    virtual moveType getMoveType() const { return m_moveType; }
    virtual void setMoveType(moveType type) { m_moveType = type; }

    VKSkeletonAnimation* getSkeleton() const { return m_skeleton.get(); }
    VKSprite* getHintCircle() const { return m_hintCircle.get(); }
    P006Template* getCurrentRow() const { return m_currentRow; }
    int getIndex() const { return m_index; }
    float getRowTime() const { return m_rowTime; }

    // The base's hook, then the per-frame update is scheduled.
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;

protected:
    Butterfly() = default;
    ~Butterfly() override;
    bool init(const std::vector<P006Template*>& rows, int kind, int colour, bool isTarget, int Dir,
              const std::vector<std::string>& slotFiles, float startTime);

private:
    P006Template* m_currentRow = nullptr;
    std::vector<P006Template*> m_rows;
    engine::WeakPtr<VKSkeletonAnimation> m_skeleton;
    // Retained, so a mark that removed itself is never a dangling pointer here.
    engine::Node* m_errorNode = nullptr;
    engine::WeakPtr<VKSprite> m_hintCircle;
    bool m_isTarget = false;
    float m_rowTime = 0.0f;
    int m_index = 0;
    ActionDoneCallback m_actionDone;
    int m_id = 0;
    int m_type = 0;
    int m_dir = 1;
    bool m_loop = true;
    moveType m_moveType = MoveTypeScript;
};
