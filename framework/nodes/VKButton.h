#pragma once

#include "framework/nodes/VKSpriteImageView.h"
#include "platform/base/Color.h"

#include <string>

namespace engine
{
class Label;
}

// The framework's button: an image view with a click animation, an idle animation while it is on the stage,
// an optional jumping animation, a click sound and an optional title centred on it. It reacts through the
// ordinary click callback; the button only adds the animations and the sound around it. Every scale it
// animates is a multiple of its saved scale, taken when its enter transition finishes. Once a non-zero
// content size is set it keeps it, also when its picture changes. Reference counted like any node; main
// thread only.
class VKButton : public VKSpriteImageView
{
public:
    enum ClickAniType
    {
        kClickAniNone = 0,
        // Bounces on a click; a click during a bounce is dropped.
        kClickAniScale = 1,
        // Squashed while the finger is on it; the button turns draggable to follow the finger in and out, but
        // never moves.
        kClickAniSqueeze = 2,
    };

    enum NormalAniType
    {
        kNormalAniNone = 0,
        // A bounce every 5 s.
        kNormalAniBounce = 1,
        kNormalAniBreath = 2,
        // Squashing on x and y in turn.
        kNormalAniSqueeze = 3,
    };

    // Action tags on the button node.
    static constexpr int kClickBounceTag = 6387;
    static constexpr int kNormalAniTag = 6388;
    static constexpr int kJumpAniTag = 6389;
    static constexpr int kSqueezeTag = 6390;
    static constexpr int kSpringBackTag = 6391;

    // Defaults for buttons made afterwards (at start: none, none, no sound).
    static ClickAniType s_defaultClickAniType;
    static NormalAniType s_defaultNormalAniType;
    static std::string s_defaultClickSoundName;
    static void setDefaultClickAniType(ClickAniType type) { s_defaultClickAniType = type; }
    static void setDefaultNormalAniType(NormalAniType type) { s_defaultNormalAniType = type; }
    // Null as empty.
    static void setDefaultClickSoundName(const char* name);

    // Autoreleased; null when the file can't be loaded (logged).
    static VKButton* create(const char* file);
    // Autoreleased; an empty button.
    static VKButton* create();

    virtual ClickAniType getClickAniType() const { return m_clickAniType; }
    virtual NormalAniType getNormalAniType() const { return m_normalAniType; }
    virtual const std::string& getClickSoundName() const { return m_clickSoundName; }
    // The sound manager's key (VKUtils::playEffect) played on every click that is not dropped; empty = none.
    virtual void setClickSoundName(const std::string& name) { m_clickSoundName = name; }
    // The squash type makes a running button draggable at once (otherwise when its transition finishes).
    void setClickAniType(ClickAniType type);
    // Starts the idle animation at once on a running button.
    void setNormalAniType(NormalAniType type);

    // Replaces the idle animation (nothing for kNormalAniNone).
    void playNormalAni();
    // The click bounce, ending in the idle animation; false (and nothing done) while a bounce runs.
    bool playClickAniScale();
    // Stops the idle animation and hops for ever: three times up and down 5 points, then a 3 s rest.
    void playJumpAni();

    // --- Title: a label centred on the button (its content size when the title is made), in the protected
    // node at z 1.
    // Makes the title when missing, sets its text (null as empty) and shows it only when the text is not empty.
    void setTitle(const char* text);
    // Only when there is no title yet: a TrueType (or system-font) title with that text, font, size and colour.
    void setTitle(const char* text, const char* fontFile, float fontSize, const engine::Color3B& color);
    void setTitleSystemFont(const char* text, const char* fontName, float fontSize, const engine::Color3B& color);
    // These make the title first when it is missing.
    void setTitleFont(const char* fontFile);
    void setTitleColor(const engine::Color3B& color);
    // A TrueType title takes the size truncated to whole points; a system-font one takes it as it is.
    void setTitleFontSize(float fontSize);
    // Null until a title is made; borrowed.
    engine::Label* getTitleControl() const { return m_titleControl; }

    // --- Touch: the animations around VKBase's handling.
    void doEventClick(engine::Node* node, VKTouchEvent* event) override;
    bool doEventTouchAble(engine::Node* node, VKTouchEvent* event) override;
    // With the squash type: squashes or springs back as the finger enters or leaves, and always answers false.
    bool doEventWillMoveTo(engine::Node* node, VKTouchEvent* event) override;
    void doEventTouchEnded(engine::Node* node, VKTouchEvent* event) override;
    // Saves the scale, starts the idle animation and, with the squash type, makes the button draggable.
    void onEnterTransitionDidFinish() override;

protected:
    VKButton();

private:
    // Places a new title on the button.
    void addTitle(engine::Label* title);
    engine::Label* titleControl();
    void runSqueeze();
    // The spring back after a release, ending in the idle animation.
    void runRelease();

    ClickAniType m_clickAniType;
    NormalAniType m_normalAniType;
    std::string m_clickSoundName;
    engine::Label* m_titleControl = nullptr;
    bool m_squeezed = false;
};
