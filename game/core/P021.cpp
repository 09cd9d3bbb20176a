/*
 * Builds and runs the popup that closes a game. init loads the layout and fills in texts, pictures
 * and buttons; show hands the popup to a dialog, whose shown callback starts playAnimation, and OK
 * is enabled only when the opening timeline is over. Pressing OK plays the closing timeline,
 * stores the result and changes the scene. Callbacks reach the popup through weak pointers and
 * look the layout up again, since either may be gone by the time a delay ends.
 */
#include "game/core/P021.h"

#include "framework/dialog/QJToolbar.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/CommonTemplate.h"
#include "game/core/GameManager.h"
#include "game/core/Loading.h"
#include "game/core/MessageTemplate.h"
#include "game/core/QJModalDialogEx.h"
#include "game/core/Velli.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/Sequence.h"
#include "platform/base/Color.h"
#include "platform/log/Log.h"
#include "platform/nodes/Label.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Director.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{

constexpr const char* kLogTag = "VKUtils";
constexpr const char* kSoundSection = "P021";
constexpr const char* kMusicKey = "BGM:bgmp012";
constexpr const char* kIdleAni = "aniIdle";
constexpr unsigned char kButtonPressedOpacity = 128;

// The voice of each result and the heart sounds that follow it, seconds after the voice.
struct HeartSound
{
    const char* key;
    float delaySeconds;
};
constexpr HeartSound kHeartSounds[] = {{"Common:05", 0.75f}, {"Common:06", 0.91f}, {"Common:07", 1.06f}};
// Indexed by stars - 1, which relies on init holding the stars within 1 to 3.
constexpr const char* kVoices[] = {"Velli:velli_finish1", "Velli:velli_finish2", "Velli:velli_finish3"};

void logLine(const char* function, const std::string& message)
{
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", function, message.c_str());
}

// Formats with a single placeholder ignore b. For example, "p021:game%02d_%d" with 6 and 3 gives
// "p021:game06_3"; text beyond 63 characters is cut off.
std::string numbered(const char* format, int a, int b = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// A missing row is logged and gives an empty text, so the popup still opens with that label blank.
std::string message(const std::string& key)
{
    const MessageTemplate* row = MessageTemplate::Tem(key);
    if (!row)
    {
        logLine("P021", "no message " + key);
        return std::string();
    }
    return row->Text;
}

// Like message, but a missing row gives an empty string without a log line.
std::string setting(const std::string& key)
{
    const CommonTemplate* row = CommonTemplate::Tem(key);
    return row ? row->Value : std::string();
}

void setLabel(VKLayerJson* layout, const char* name, const std::string& text)
{
    if (engine::Label* label = layout->getSubLabel(name))
        label->setString(text);
}

// The texture the photo shows: the last screenshot, else the saved screenshot file taken as the last
// screenshot, else the placeholder picture.
engine::Texture2D* photoTexture()
{
    if (engine::Texture2D* texture = VKUtils::getLastScreenShotTexture())
        return texture;
    std::string folder = VKUtils::getTemporaryFolderPath();
    // The folder may come with or without its closing slash; one is added only when needed, and an
    // empty path stays empty.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    if (engine::Texture2D* texture = VKUtils::captureScreenFromFile(folder + P021::kScreenshotFile))
        return texture;
    return engine::TextureCache::getInstance()->addImage(P021::kNoScreenshotFile);
}

} // namespace

P021* P021::create(int stars, GameNumber game)
{
    auto* popup = new P021();
    // Preloaded before init, so the sounds of the section are ready when the hearts play.
    Common::sound.preload(kSoundSection);
    return engine::autoreleaseIfInitialised(popup, popup->init(stars, game));
}

P021::~P021()
{
    // Still set only if show never handed the popup to a dialog; otherwise the reference has
    // already been given back.
    if (m_retainedLayout)
        m_retainedLayout->release();
}

bool P021::init(int stars, GameNumber game)
{
    if (!VKLayer::init())
        return false;
    VKLayerJson* layout = VKLayerJson::create(kLayoutFile);
    if (!layout)
    {
        logLine("P021::init", std::string("layout not loaded: ") + kLayoutFile);
        return false;
    }
    // The stars select the voice, the heart layer and the finish text, so a value outside 1 to 3
    // is corrected before any of these lookups.
    if (stars < 1 || stars > 3)
    {
        logLine("P021::init", "stars out of range: " + std::to_string(stars));
        stars = std::clamp(stars, 1, 3);
    }
    m_stars = stars;
    m_gameNumber = game;

    const engine::Size window = engine::Director::getInstance()->getWinSize();
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setPosition(window.width * 0.5f, window.height * 0.5f);
    // The popup covers the window, so the layout's centre goes to the popup's centre.
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    layout->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
    // This extra reference does double duty: it keeps the layout until show, and its pointer being
    // set tells show that the popup has not been shown yet.
    layout->retain();
    m_retainedLayout = layout;
    m_layout = layout;
    addChild(layout);

    // The handler is stored on a button beneath the popup, so a strong reference here would form a
    // cycle that keeps the popup alive.
    engine::WeakPtr<P021> self(this);
    if (VKButton* ok = layout->getSubButton("ok"))
    {
        ok->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
            if (P021* popup = self.get())
                popup->onOkButtonClick(node, event);
        });
        ok->setClickAniType(VKButton::kClickAniSqueeze);
        ok->noClickMoveEffect();
    }

    if (engine::Node* holder = layout->getSubNode("velli"))
    {
        if (Velli* velli = Velli::create(GameNumberFinishPopup))
        {
            holder->addChild(velli);
            velli->loadClothes();
            if (velli->velliSkeleton)
                velli->velliSkeleton->playAnimation(kIdleAni, true);
        }
    }

    // Makes the right heart visible from the start; playAnimation later sets all three, hiding the
    // other two.
    if (VKLayer* heart = layout->getSubLayer(numbered("heart%d", m_stars)))
        heart->setVisible(true);
    setLabel(layout, "finishText", message(numbered("p021:game%02d_%d", m_gameNumber, m_stars)));
    if (VKSprite* name = layout->getSubSprite("gameName"))
    {
        const std::string picture = numbered("game/p021_finish/gamename%02d.png", m_gameNumber);
        // Loading the picture first tests that it exists, so a game without one keeps the sprite's
        // layout picture.
        if (engine::TextureCache::getInstance()->addImage(picture))
            name->setWholeTexture(picture);
        else
            logLine("P021::init", "no picture " + picture);
    }
    setLabel(layout, "text1", message("snapshot:share"));
    setLabel(layout, "text2", message("snapshot:email"));
    setLabel(layout, "text3", message("snapshot:photos"));
    initButtons(layout);
    initPhoto(layout);
    return true;
}

void P021::initButtons(VKLayerJson* layout)
{
    engine::WeakPtr<P021> self(this);
    for (int i = 1; i <= 3; ++i)
    {
        VKSprite* button = layout->getSubSprite(numbered("button%d", i));
        if (!button)
            continue;
        if (!button->getChildren().empty())
        {
            // The icon may stick out of the button: both boxes take touches.
            const engine::Rect icon = button->getChildren().front()->getBoundingBox();
            const engine::Size size = button->getContentSize();
            // Builds the union of both boxes in the button's own coordinates. With a button 100
            // wide and an icon from -10 to 120, x is -10 and the width 120 - (-10) = 130.
            const float x = std::min(0.0f, icon.getMinX());
            const float y = std::min(0.0f, icon.getMinY());
            button->setCustomizeTouchRect(engine::Rect(x, y, std::max(icon.getMaxX(), size.width) - x,
                std::max(icon.getMaxY(), size.height) - y), true);
        }
        button->setEffectOpacity(kButtonPressedOpacity);
        button->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
            if (P021* popup = self.get())
                popup->onSnapShotBtnClick(node, event);
        });
    }
}

engine::Rect P021::centredCropRect(const engine::Size& picture)
{
    const float w = picture.width;
    const float h = picture.height;
    // Written as a negated comparison so that a NaN side is rejected as well.
    if (!(w > 0.0f) || !(h > 0.0f))
        return engine::Rect();
    // Wide pictures lose their sides: 1920 x 1080 keeps a width of 1440 starting at x = 240.
    // Narrower ones lose top and bottom: 768 x 1024 keeps a height of 576 starting at y = 224.
    if (w >= h * 4.0f / 3.0f)
        return engine::Rect((w - h * 4.0f / 3.0f) / 2.0f, 0.0f, h * 4.0f / 3.0f, h);
    return engine::Rect(0.0f, (h - w * 3.0f / 4.0f) / 2.0f, w, w * 3.0f / 4.0f);
}

void P021::initPhoto(VKLayerJson* layout)
{
    VKLayer* photo = layout->getSubLayer("photo");
    if (!photo)
        return;
    engine::Texture2D* texture = photoTexture();
    VKSprite* picture = texture ? VKSprite::createWithTexture(texture, nullptr) : nullptr;
    const engine::Rect crop = texture ? centredCropRect(texture->getContentSize()) : engine::Rect();
    // An empty crop must stop here, because its sides are the divisors of the scale below.
    if (!picture || !(crop.size.width > 0.0f) || !(crop.size.height > 0.0f))
    {
        logLine("P021::init", "no photo");
        return;
    }
    picture->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    picture->setTextureRect(crop);
    // Copied opaque: the screenshot's alpha says nothing about the photo.
    picture->setBlendFunc(engine::BlendFunc{1, 0});
    picture->setOpacityModifyRGB(true);
    const engine::Size frame = photo->getContentSize();
    // Each axis is scaled on its own so the crop fills the frame exactly; a 1440 x 1080 crop in a
    // 480 x 360 frame gets 1/3 both ways. A frame that is not 4:3 stretches the picture.
    picture->setScale(frame.width / crop.size.width, frame.height / crop.size.height);
    photo->addChild(picture);
}

void P021::show(engine::Node* parent, int z)
{
    // A null m_retainedLayout means an earlier show succeeded, which is why the log tells the two
    // cases apart by parent alone.
    if (!parent || !m_retainedLayout)
    {
        logLine("P021::show", parent ? "shown already" : "no parent");
        return;
    }
    QJModalDialogEx* dialog = QJModalDialogEx::create(this, true);
    // Nothing has been given up yet at this point, so show may be called again after a failed
    // creation.
    if (!dialog)
        return;
    dialog->setKeyEscapeClose(false);
    // In front of the scene's toolbars, this one takes the back key and does nothing with it: leaving here
    // would lose the result.
    if (QJToolbar* backKey = QJToolbar::createBackKey([] {}))
        dialog->addChild(backKey, QJModalDialog::kBackKeyZOrder);
    m_dialog = dialog;
    // Released only now that the dialog has been created around the popup. Clearing the pointer
    // also blocks a second show and keeps the destructor from releasing twice.
    m_retainedLayout->release();
    m_retainedLayout = nullptr;

    engine::WeakPtr<P021> self(this);
    dialog->setOnDialogShown([self](QJModalDialog*) {
        if (P021* popup = self.get())
            popup->playAnimation();
    });
    parent->addChild(dialog, z);
    dialog->show(kShowAnimation);
    // The dialog gives the content back its enabled state at show; OK waits for "finishIn" to end.
    enableOkButton(false);

    if (Common::sound.hasSoundKey(kMusicKey))
        Common::sound.playBackgroundMusic(kMusicKey);
}

void P021::enableOkButton(bool enabled)
{
    if (VKLayerJson* layout = m_layout.get())
    {
        if (VKButton* ok = layout->getSubButton("ok"))
            ok->setEnabled(enabled, false);
    }
}

void P021::playAnimation()
{
    VKLayerJson* layout = m_layout.get();
    if (!layout)
        return;
    for (int i = 1; i <= 3; ++i)
    {
        if (VKLayer* heart = layout->getSubLayer(numbered("heart%d", i)))
            heart->setVisible(i == m_stars);
    }
    Common::sound.play(kVoices[m_stars - 1]);
    // Plain delays on the layout itself: stopping the other timelines below leaves them running.
    for (int i = 0; i < m_stars; ++i)
    {
        // The key is copied into the callback, which runs after this loop has ended.
        const std::string key = kHeartSounds[i].key;
        layout->runAction(engine::Sequence::create(engine::DelayTime::create(kHeartSounds[i].delaySeconds),
            engine::CallFunc::create([key] { Common::sound.play(key); })));
    }
    Common::sound.play("Common:08");
    layout->playAnimationFramesOnly("finishIn", true, false, nullptr, nullptr);
    engine::WeakPtr<P021> self(this);
    // The delay lasts exactly as long as "finishIn", so the idle timeline and the OK button follow
    // its end. The callback captures only the weak popup and fetches the layout afresh, doing
    // nothing if either is gone.
    layout->runAction(engine::Sequence::create(engine::DelayTime::create(layout->getAnimationDuration("finishIn")),
        engine::CallFunc::create([self] {
            P021* popup = self.get();
            VKLayerJson* layout = popup ? popup->m_layout.get() : nullptr;
            if (!layout)
                return;
            layout->playAnimation("finishIdle", false, true, nullptr, nullptr);
            popup->enableOkButton(true);
        })));
}

void P021::onOkButtonClick(engine::Node*, VKTouchEvent*)
{
    // Tested before anything else, so a refused click makes no sound and leaves the button as it
    // was.
    if (!VKUtils::canClick(kOkKey, kOkIntervalMs))
        return;
    // Stays disabled from here on, as the scene change follows.
    enableOkButton(false);
    Common::sound.play("Common:button");
    Common::sound.play("Common:close");
    VKLayerJson* layout = m_layout.get();
    if (!layout)
        return;
    layout->playAnimation("finishOut", true, false, nullptr, nullptr);
    // Copied by value so that storing the result does not depend on the popup still being there
    // when "finishOut" ends.
    const GameNumber game = m_gameNumber;
    const int stars = m_stars;
    layout->runAction(engine::Sequence::create(engine::DelayTime::create(layout->getAnimationDuration("finishOut")),
        engine::CallFunc::create([game, stars] {
            // The result is stored before the switch, so the main map is entered with it already
            // recorded.
            GameManager::getInstance()->finishGame(game, stars);
            Loading::gotoScene(GameNumberMainMap, nullptr);
        })));
}

void P021::onSnapShotBtnClick(engine::Node* node, VKTouchEvent*)
{
    VKLayerJson* layout = m_layout.get();
    // The three buttons share this handler; the layout's name for the clicked node tells them
    // apart, and an unknown node matches no branch.
    const char* name = layout ? layout->getSubKeyByNode(node) : nullptr;
    const std::string key = name ? name : "";
    if (key == "button1")
    {
        Common::sound.play("Common:button");
        // The screenshot is written out first because sharing needs the path of the saved file.
        const std::string path = VKUtils::saveLastScreenShot(true, false);
        VKUtils::sharePhoto(path.c_str(), "", setting("Google:THIS_APP_ID").c_str());
    }
    else if (key == "button2")
    {
        Common::sound.play("Common:button");
        const std::string text = VKUtils::replaceAll(setting("Google:EMAIL_SHARE"), "%s",
            setting("Google:THIS_APP_STORE_URL_LONG"));
        // The action takes a single string, so the path of the saved screenshot is appended
        // straight after the text; no separator is added here.
        VKUtils::callaction_void(VKUtils::kActionSendEMail, text + VKUtils::saveLastScreenShot(true, false));
    }
    else if (key == "button3")
    {
        // Only the album save is limited in rate; a click that comes too soon returns before the
        // sound and saves nothing.
        if (!VKUtils::canClick(kPhotosKey, kPhotosIntervalMs))
            return;
        Common::sound.play("Common:button");
        VKUtils::saveLastScreenShotToSystemAlbum(kAlbumName, true, false);
    }
}
