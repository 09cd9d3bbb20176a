// The scene base's banner placeholder and its share and info dialogs (declared in PBase.h).
#include "game/core/PBase.h"

#include "framework/dialog/QJModalDialog.h"
#include "framework/dialog/QJPopupMenu.h"
#include "framework/dialog/QJSnapshotLayerJson.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "game/core/Common.h"
#include "game/core/CommonTemplate.h"
#include "game/core/ConfigLanguageSetting.h"
#include "game/core/GameApp.h"
#include "game/core/MessageTemplate.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/Sequence.h"
#include "platform/log/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/LayerColor.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"

#include <algorithm>

namespace
{

// Shared by the lines written through logLine, so the log can be filtered on this one tag.
constexpr const char* kLogTag = "VKUtils";
// The last component is the alpha: 125 of 255 leaves the strip about half see-through.
const engine::Color4B kPlaceholderColour(110, 110, 110, 125);
// Beyond the design area's edge while the banner is away, and the gap the UI layers keep from it.
constexpr float kBannerHiddenGap = 5.0f;
// Added to the strip's height when layers make way: a strip 100 high shifts them by 110.
constexpr float kBannerLayerGap = 10.0f;
// Kept from both the right and the lower edge of the design area.
constexpr float kWatermarkMargin = 20.0f;
// Placeholders, no real accounts or pages.
constexpr const char* kShareAccountId = "example-share-account";
constexpr const char* kAlbumName = "Velli";
constexpr const char* kSocialPageChinese = "https://social.example.com/velli-cn";
constexpr const char* kSocialPageOther = "https://social.example.com/velli";
// Compared as whole strings with the channel name, so case matters; on these channels the info
// dialog hides its like button.
constexpr const char* kNoLikeChannels[] = {"VIVO", "HUAWEI_GAME", "XIAOMI"};
// The info dialog's entries: node, message key.
constexpr const char* kInfoEntries[][2] = {
    {"contact_us", "info:contact_us"},
    {"like_us", "info:like_us"},
    {"rate_us", "info:rate_us"},
};

// The message is passed as an argument and not as the format, so a "%" inside it is printed as it
// stands.
void logLine(const char* function, const std::string& message)
{
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", function, message.c_str());
}

// A missing row gives an empty string, so callers can join the result to other text without
// testing it.
std::string commonValue(const char* key)
{
    const CommonTemplate* row = CommonTemplate::Tem(key);
    return row ? row->Value : std::string();
}

// The first label of that engine name under node (node excluded), depth first.
engine::Label* findLabelBelow(engine::Node* node, const std::string& name)
{
    // Null is accepted so that the result of a failed getSubNode can be passed straight in.
    if (!node)
        return nullptr;
    for (engine::Node* child : node->getChildren())
    {
        if (child->getName() == name)
        {
            // A node of the right name that is no label does not end the search; its own children
            // are still looked through below.
            if (auto* label = dynamic_cast<engine::Label*>(child))
                return label;
        }
        if (engine::Label* found = findLabelBelow(child, name))
            return found;
    }
    return nullptr;
}

// Shrinks the label, keeping its proportions, until it fits the limit; a label that fits keeps its scale.
void fitLabel(engine::Label* label, const engine::Size& limit)
{
    // The size as the parent sees it, since the content size leaves the label's scale out.
    const float scaledWidth = label->getContentSize().width * label->getScaleX();
    const float scaledHeight = label->getContentSize().height * label->getScaleY();
    if (scaledWidth <= limit.width && scaledHeight <= limit.height)
        return;
    const float scale = label->getScale();
    // A label of 300 x 40 at scale 1 and a limit of 200 x 50 give 0.67 by width and 1.25 by
    // height; the smaller one wins, so both sides fit. A side of zero length asks for no change,
    // which also keeps the division valid.
    const float byWidth = scaledWidth > 0.0f ? scale * limit.width / scaledWidth : scale;
    const float byHeight = scaledHeight > 0.0f ? scale * limit.height / scaledHeight : scale;
    label->setScale(std::min(byWidth, byHeight));
}

void playSound(const char* key)
{
    Common::sound.play(key);
}

// The info dialog on screen: a second tap on the info button while it opens must not stack another one.
engine::WeakPtr<QJModalDialog> g_shownInfoDialog;

} // namespace

// Creates the strip out of sight above the design area and starts the periodic check that keeps it
// and the UI layers in step with the real banner. Later calls do nothing while the strip exists.
void PBase::initAdsBanner()
{
    if (m_bannerPlaceholder)
        return;
    const engine::Size banner = Common::getAdsSize();
    engine::LayerColor* placeholder = engine::LayerColor::create(kPlaceholderColour, m_windowSize.width,
        banner.height);
    if (!placeholder)
        return;
    // The strip is transparent on this channel but still there, so the UI layers make way for the
    // banner as elsewhere.
    if (VKUtils::getZentorChannel() == "HUAWEI_GAME")
        placeholder->setOpacity(0);
    placeholder->setIgnoreAnchorPointForPosition(false);
    // The position now means the strip's top left corner: y at the design top hangs it just inside
    // the upper edge, and y at the design bottom plus its height stands it on the lower edge.
    placeholder->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    // With the design top at 1280 and a strip 100 high, y is 1385, so the strip's lower edge rests
    // 5 above the visible area.
    placeholder->setPosition(0.0f, m_designRect.getMaxY() + banner.height + kBannerHiddenGap);
    // Must agree with the hidden position just set, because refreshAdBanner acts only when this
    // flag and the real banner differ.
    m_bannerShown = false;
    addChild(placeholder, kBannerZOrder);
    m_bannerPlaceholder = placeholder;

    // With 0 s a banner that is already up takes its place at once instead of sliding in after the
    // scene opens.
    refreshAdBanner(0.0f);
    // The callback is kept by an action on the scene's own child; a strong reference here would
    // make a cycle that keeps the scene alive.
    engine::WeakPtr<PBase> self(this);
    // The delay comes first in each round, as the check has just been made by hand. A slide lasts
    // as long as the pause between two checks.
    engine::Action* check = placeholder->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(kBannerCheckSeconds), engine::CallFunc::create([self]() {
            if (PBase* scene = self.get())
                scene->refreshAdBanner(kBannerCheckSeconds);
        }))));
    if (check)
        check->setTag(kBannerCheckTag);
}

// Brings the node to the position in d seconds, or at once when d is zero or less. The node must
// not be null.
void PBase::moveBannerNode(engine::Node* node, const engine::Vec2& position, float d)
{
    // A slide still under way would go on pulling the node towards its old target, even after a
    // direct setPosition.
    node->stopActionByTag(kBannerMoveTag);
    // A move of 0 s would land a frame late, after a capture made in the same call.
    if (d <= 0.0f)
    {
        node->setPosition(position);
        return;
    }
    // The tag is what lets the next call find this slide and stop it.
    engine::Action* move = node->runAction(engine::MoveTo::create(d, position));
    if (move)
        move->setTag(kBannerMoveTag);
}

// Compares the real banner with m_bannerShown and moves things only on a change, so the periodic
// check does not restart a finished or running slide. d is the length of the slides; without a
// strip nothing happens.
void PBase::refreshAdBanner(float d)
{
    engine::LayerColor* placeholder = m_bannerPlaceholder.get();
    if (!placeholder)
        return;
    const float h = placeholder->getContentSize().height;
    const float top = m_designRect.getMaxY();
    const float bottom = m_designRect.getMinY();
    const bool visible = VKUtils::isAdsReallyVisible();
    if (visible && !m_bannerShown)
    {
        m_bannerShown = true;
        // The side is remembered because the way back must use it, even if the ads' last position
        // has changed by then.
        m_bannerAtTop = VKUtils::getAdsLastPosY() == -1;
        if (m_bannerAtTop)
        {
            placeholder->stopActionByTag(kBannerMoveTag);
            // The strip may have been parked beyond the opposite edge, so it is first put above
            // this one to slide in from the right side.
            placeholder->setPosition(0.0f, top + h + kBannerHiddenGap);
            moveBannerNode(placeholder, engine::Vec2(0.0f, top), d);
            const engine::Vec2 shift(0.0f, h + kBannerLayerGap);
            // Targets are reckoned from the saved position and not from the current one, so
            // interrupted slides and repeated shows add up to no drift.
            moveBannerNode(m_topLayer, m_topLayer->getSavedPosition() - shift, d);
            moveBannerNode(m_topButtonLayer, m_topButtonLayer->getSavedPosition() - shift, d);
        }
        else
        {
            placeholder->stopActionByTag(kBannerMoveTag);
            // As the anchor is the top edge, this y puts the whole strip below the visible area.
            placeholder->setPosition(0.0f, bottom - kBannerHiddenGap);
            moveBannerNode(placeholder, engine::Vec2(0.0f, bottom + h), d);
            // For a lower banner only the bottom layer rises; the two top layers stay where they
            // are.
            moveBannerNode(m_bottomLayer, m_bottomLayer->getSavedPosition() + engine::Vec2(0.0f, h + kBannerLayerGap),
                d);
        }
    }
    else if (!visible && m_bannerShown)
    {
        m_bannerShown = false;
        // Back from the side the banner came in on, whatever was asked for since.
        if (m_bannerAtTop)
        {
            moveBannerNode(placeholder, engine::Vec2(0.0f, top + h + kBannerHiddenGap), d);
            moveBannerNode(m_topLayer, m_topLayer->getSavedPosition(), d);
            moveBannerNode(m_topButtonLayer, m_topButtonLayer->getSavedPosition(), d);
        }
        else
        {
            moveBannerNode(placeholder, engine::Vec2(0.0f, bottom - kBannerHiddenGap), d);
            moveBannerNode(m_bottomLayer, m_bottomLayer->getSavedPosition(), d);
        }
    }
}

// Asks for ads or turns them off according to the scene's number. A number in neither list leaves
// the ads as they were, and so does a scene that has no strip.
void PBase::showGameAds()
{
    if (!m_bannerPlaceholder)
        return;
    const GameNumber n = getGameNumber();
    if ((n >= 1 && n <= 5) || (n >= 7 && n <= 11) || n == GameNumberMainMap || n == GameNumberKiteFlying)
        Common::showAds(true);
    else if (n == GameNumberButterfly || n == GameNumberCostume)
        Common::showAds(false);
}

// Clears the screen for a capture: the menu, the strip and the ads go. onSnapshotClosed is the
// counterpart that must follow, or the menu and the strip stay invisible.
void PBase::onSnapshotBefore()
{
    if (QJPopupMenu* menu = m_popupMenu.get())
        menu->setVisible(false);
    if (engine::LayerColor* placeholder = m_bannerPlaceholder.get())
        placeholder->setVisible(false);
    VKUtils::hideAds();
    // The layers have to be back at their saved places before the capture made in the same call,
    // hence 0 s.
    refreshAdBanner(0.0f);
}

// Undoes onSnapshotBefore. It runs from the share dialog's close button, or directly from
// showSnapshot when that dialog could not be made.
void PBase::onSnapshotClosed()
{
    if (QJPopupMenu* menu = m_popupMenu.get())
        menu->setVisible(true);
    if (engine::LayerColor* placeholder = m_bannerPlaceholder.get())
        placeholder->setVisible(true);
    // The UI layers are not moved here: the next periodic check finds the banner up again and
    // slides them aside.
    showGameAds();
    Common::showChartBoost(static_cast<VKChartboostLocation>(0), true, false);
}

// Puts a message into the label "text" somewhere below the named node. If the node, label or
// message is missing, the layout keeps its own text and a log line tells which.
void PBase::layoutText(VKLayerJson* layout, const char* nodeName, const char* messageKey)
{
    engine::Label* label = findLabelBelow(layout->getSubNode(nodeName), "text");
    if (!label)
    {
        logLine("PBase::layoutText", std::string("no label \"text\" in ") + nodeName);
        return;
    }
    const MessageTemplate* message = MessageTemplate::Tem(messageKey);
    if (!message)
    {
        logLine("PBase::layoutText", std::string("no message ") + messageKey);
        return;
    }
    label->setString(message->Text);
}

// Hides what must not be in the picture, adds the overlay and the watermark, captures, opens the
// share dialog on the capture, then takes the additions away again. They exist only for the length
// of this call.
void PBase::showSnapshot(const char* overlay)
{
    onSnapshotBefore();
    playSound("Common:camera");

    engine::Sprite* overlaySprite = nullptr;
    if (overlay && *overlay)
    {
        overlaySprite = engine::Sprite::create(overlay);
        // The width is the divisor below, so a picture without width counts as not loaded.
        if (overlaySprite && overlaySprite->getContentSize().width > 0.0f)
        {
            // Fits the width and keeps the proportions: an overlay 1280 wide on a design width of
            // 640 gets scale 0.5.
            overlaySprite->setScale(m_designSize.width / overlaySprite->getContentSize().width);
            overlaySprite->setAnchorPoint(engine::Vec2::ZERO);
            overlaySprite->setPosition(m_designOrigin);
            addChild(overlaySprite, kCaptureOverlayZOrder);
        }
        else
        {
            logLine("PBase::showSnapshot", std::string("overlay not loaded: ") + overlay);
            // Keeps the cleanup further down from handling a sprite that was not added.
            overlaySprite = nullptr;
        }
    }
    engine::Sprite* watermark = engine::Sprite::create("appIcon.png");
    if (watermark)
    {
        watermark->setScale(TO_SCALE_HEIGHT);
        // Anchored at its lower right corner, so the margins hold whatever size the icon has.
        watermark->setAnchorPoint(engine::Vec2(1.0f, 0.0f));
        watermark->setPosition(m_designRect.getMaxX() - kWatermarkMargin, m_designOrigin.y + kWatermarkMargin);
        addChild(watermark, kCaptureOverlayZOrder);
    }

    // Must come after the overlay and watermark are added and before the dialog opens, or the
    // picture would lack the first or contain the second.
    engine::Texture2D* capture = VKUtils::captureScreen(this, true);
    QJSnapshotLayerJson* dialog = QJSnapshotLayerJson::snapShow(kSnapshotFile, capture, nullptr, 0);
    if (dialog)
    {
        // The dialog's handler may outlive the scene; a click then finds no scene and does
        // nothing.
        engine::WeakPtr<PBase> self(this);
        dialog->setOnButtonClick([self](engine::Node* node, VKTouchEvent* event) {
            if (PBase* scene = self.get())
                scene->onSnapshotClick(node, event);
        });
        const char* labels[][2] = {
            {"text1", "snapshot:share"}, {"text2", "snapshot:email"}, {"text3", "snapshot:photos"}};
        for (const auto& entry : labels)
        {
            // A missing message costs only its log line: the button keeps the label it has and the
            // dialog still opens.
            if (const MessageTemplate* message = MessageTemplate::Tem(entry[1]))
                dialog->setButtonLabelString(entry[0], message->Text);
            else
                logLine("PBase::showSnapshot", std::string("no message ") + entry[1]);
        }
    }
    else
    {
        logLine("PBase::showSnapshot", "no share dialog");
    }

    if (watermark)
        watermark->removeFromParent();
    if (overlaySprite)
    {
        // Read before the sprite leaves its parent, which may destroy it.
        engine::Texture2D* texture = overlaySprite->getTexture();
        overlaySprite->removeFromParent();
        // An overlay is loaded afresh for each snapshot and so does not stay in the cache; the
        // watermark's texture is left there.
        if (texture)
            engine::TextureCache::getInstance()->removeTexture(texture);
    }
    onSnapshotAfter();
    // Nothing will close a dialog that never came: bring back what onSnapshotBefore hid.
    if (!dialog)
        onSnapshotClosed();
}

// Chooses the action by the name of the clicked node; other names are ignored.
void PBase::onSnapshotClick(engine::Node* node, VKTouchEvent*)
{
    if (!node)
        return;
    const std::string& name = node->getName();
    if (name == "button1")
    {
        playSound("Common:button");
        // The picture is written first, because sharing needs the path of the file.
        const std::string path = VKUtils::saveLastScreenShot(true, false);
        VKUtils::sharePhoto(path.c_str(), "", kShareAccountId);
    }
    else if (name == "button2")
    {
        playSound("Common:button");
        std::string text = commonValue("Google:EMAIL_SHARE");
        // The row's text holds "%s" where the store link belongs. It is filled by plain
        // replacement, so other percent signs in the text do no harm.
        VKUtils::replaceAll(text, "%s", commonValue("Google:THIS_APP_STORE_URL_LONG"));
        text += VKUtils::saveLastScreenShot(true, false);
        VKUtils::callaction_void(2, text);
    }
    else if (name == "button3")
    {
        // A refused tap is silent and saves nothing, so quick repeated taps do not each write a
        // copy.
        if (VKUtils::canClick("photos", 2000))
        {
            playSound("Common:button");
            VKUtils::saveLastScreenShotToSystemAlbum(kAlbumName, true, false);
        }
    }
    else if (name == "close")
    {
        playSound("Common:close");
        onSnapshotClosed();
    }
}

// Loads the layout, fills and fits its texts, wires its buttons, and only then wraps it in a modal
// dialog on the running scene. A failure on the way leaves a log line and no dialog.
void PBase::showInfoDialog()
{
    QJModalDialog* shown = g_shownInfoDialog.get();
    // A dialog that was removed, or that belongs to a scene no longer running, does not block a
    // new one.
    if (shown && shown->getParent() && shown->getParent() == engine::Director::getInstance()->getRunningScene())
        return;
    playSound("Common:popup");
    VKLayerJson* layout = VKLayerJson::create(kInfoDialogFile);
    if (!layout)
    {
        logLine("PBase::showInfoDialog", std::string("layout not loaded: ") + kInfoDialogFile);
        return;
    }
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setPosition(m_windowSize.width * 0.5f, m_windowSize.height * 0.5f);
    layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));

    for (const auto& entry : kInfoEntries)
        layoutText(layout, entry[0], entry[1]);
    const std::string channel = VKUtils::getZentorChannel();
    for (const char* name : kNoLikeChannels)
    {
        if (channel == name)
        {
            if (engine::Node* like = layout->getSubSprite("like_us"))
                like->setVisible(false);
        }
    }
    // This layer serves as a measure: its size is the limit for the entries' labels. Fitting comes
    // after the texts are set, since it depends on their length; a layout without the layer keeps
    // its label sizes.
    if (engine::Node* limit = layout->getSubLayer("text_limited"))
    {
        for (const auto& entry : kInfoEntries)
        {
            if (engine::Label* label = findLabelBelow(layout->getSubNode(entry[0]), "text"))
                fitLabel(label, limit->getContentSize());
        }
    }

    // The handler is stored in the layout itself, so it may hold only a weak reference to it.
    engine::WeakPtr<VKLayerJson> weakLayout(layout);
    layout->setSubNodeOnClick("close", [weakLayout](engine::Node*, VKTouchEvent*) {
        playSound("Common:close");
        VKLayerJson* owner = weakLayout.get();
        // The dialog does not exist yet when this handler is set, so it is looked up at the tap as
        // the layout's parent.
        if (auto* dialog = owner ? dynamic_cast<QJModalDialog*>(owner->getParent()) : nullptr)
            dialog->close(-1);
    }, -1, 0, true);
    if (engine::Node* close = layout->getSubNode("close"))
        close->setTag(QJModalDialog::kBackButtonTag);
    layout->setSubNodeOnClick("like_us", [](engine::Node*, VKTouchEvent*) {
        playSound("Common:button");
        const bool chinese = ConfigLanguageSetting::instance()->getCurLanguage() == 1;
        VKUtils::openURL(chinese ? kSocialPageChinese : kSocialPageOther, false);
    }, -1, 0, true);
    layout->setSubNodeOnClick("contact_us", [](engine::Node*, VKTouchEvent*) {
        playSound("Common:button");
        VKUtils::callaction_void(2, commonValue("Google:EMAIL_FEEDBACK") + VKUtils::callaction_retstr(18, ""));
    }, -1, 0, true);
    layout->setSubNodeOnClick("rate_us", [](engine::Node*, VKTouchEvent*) {
        playSound("Common:button");
        // Kept in a variable so that the pointer passed on stays valid for the whole call.
        const std::string link = commonValue("Google:THIS_APP_STORE_URL");
        VKUtils::promptForRating(nullptr, "", link.c_str(), false);
    }, -1, 0, true);

    QJModalDialog* dialog = QJModalDialog::create(layout, true);
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    // Nothing has been added or remembered up to here, so the next tap on the info button can try
    // again.
    if (!dialog || !running)
    {
        logLine("PBase::showInfoDialog", "no dialog");
        return;
    }
    running->addChild(dialog);
    // Weak, so it does not keep a closed dialog alive; the test at the top of this method reads
    // it.
    g_shownInfoDialog = engine::WeakPtr<QJModalDialog>(dialog);
    dialog->show(kQJModalDialogAnimationScaleBounce);
}
