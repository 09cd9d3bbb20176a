#pragma once

#include "framework/nodes/VKLayer.h"
#include "platform/events/EventKeyboard.h"

#include <cstdint>
#include <functional>
#include <string>

class VKButton;

// A layer of buttons that reports every button click to one callback, keeps its music button (tag
// kMusicButtonTag) in step with the stored mute settings, and turns the hardware back and menu keys into a
// button click, a back-key function and a platform call. Made by create() or createBackKey(), kept by its
// parent. Main thread only.
//
// Keys: every toolbar listens with the scene-graph order (front first, paused off stage). One accepted back
// (or menu) key blocks that key on every toolbar for kKeyIntervalMs, so one press acts on the first visible
// toolbar that has something to do. The key times read the engine's monotonic clock.
class QJToolbar : public VKLayer
{
public:
    using ClickCallback = VKBase::TouchCallback;
    using BackKeyFunction = std::function<void()>;

    // Node tags shared by the dialog kit.
    static constexpr int kMainButtonTag = 3101;
    static constexpr int kMusicButtonTag = 3102;
    static constexpr int kBackButtonTag = 3103;
    static constexpr int kCloseButtonTag = 3104;
    static constexpr int kHomeButtonTag = 3105;
    // Milliseconds a key stays blocked after it was accepted.
    static constexpr int64_t kKeyIntervalMs = 800;
    // The platform action the menu key sends.
    static constexpr int kMenuKeyAction = 16;
    static constexpr const char* kDefaultMusicOnFile = "button/music_def_on.png";
    static constexpr const char* kDefaultMusicOffFile = "button/music_def_off.png";

    // Class-wide back-key switch (true at start; the scene switch turns it off while it runs).
    static bool s_backKeyEnabled;
    // Monotonic milliseconds of the last accepted back and menu key; 0 = none accepted yet.
    static int64_t s_keyBackClickedTime;
    static int64_t s_keyMenuClickedTime;
    static void setBackKeyEnabled(bool enabled) { s_backKeyEnabled = enabled; }

    // Autoreleased; null when the layer cannot be initialised. The callback (may be empty) receives every
    // button click, with the event null when the click comes from a key or from code.
    static QJToolbar* create(const ClickCallback& callback);
    // A toolbar without buttons and without click callback whose back key runs function.
    static QJToolbar* createBackKey(const BackKeyFunction& function);

    // A VKButton of file at (x, y) with scale and tag, pressed-picture suffixes (null = none), swallowing,
    // with the touch priority, clicking into onMenuButtonClick, added at z. Borrowed (kept by the toolbar);
    // null when the picture cannot be loaded (logged, nothing added).
    VKButton* addButton(const char* file, float x, float y, int tag, float scale, const char* selectedSuffix1,
        const char* selectedSuffix2, int z, int touchPriority);
    // The direct child of that tag when it is a VKButton; null otherwise.
    VKButton* getButtonByTag(int tag) const;

    // Empty texts mean the default pictures; the button changes at the next refresh.
    void setMusicButtonFile(const std::string& onFile, const std::string& offFile);
    // Shows the music-off picture on the music button while music is muted, else the music-on one.
    void musicButtonStatus();
    void resetMusicButtonStatus() { musicButtonStatus(); }

    // Set: the back key may click a button that is not visible.
    void setInvisibleBackKey(bool invisible) { m_invisibleBackKey = invisible; }
    bool isInvisibleBackKey() const { return m_invisibleBackKey; }
    // Run on an accepted back key, after the button's click. May switch scenes; must not free the toolbar.
    void setOnBackKey(const BackKeyFunction& function) { m_backKeyFunction = function; }

    // The music button (kMusicButtonTag) flips both mute settings to the opposite of the music's and
    // refreshes its picture; then every click goes to the click callback. event may be null.
    virtual void onMenuButtonClick(engine::Node* node, VKTouchEvent* event);
    // Back: the button tagged 3103, else 3105, else 3104 is clicked (when enabled, and visible with its
    // ancestors unless the invisible back key is set), then the back-key function runs. Menu: platform action
    // kMenuKeyAction. Ignored while this toolbar or an ancestor is hidden.
    virtual void onKeyReleased(engine::KeyCode key, engine::EventKeyboard* event);

    // Then refreshes the music button.
    void onEnter() override;

protected:
    QJToolbar() = default;
    virtual bool init(const ClickCallback& callback);

    const ClickCallback& getClickCallback() const { return m_clickCallback; }

private:
    void onBackKey();
    void onMenuKey();

    std::string m_musicOnFile;
    std::string m_musicOffFile;
    ClickCallback m_clickCallback;
    BackKeyFunction m_backKeyFunction;
    bool m_invisibleBackKey = false;
};
