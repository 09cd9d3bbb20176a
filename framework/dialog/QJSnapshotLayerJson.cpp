/*
 * Shows a screenshot inside a layout loaded from a file, as a modal dialog driven by the layout's
 * own timelines. init checks the texture and the needed nodes, fits the picture into "pic",
 * corrects its proportions and hands the layout to the base dialog as content. Showing runs
 * aniFlash, then aniShow together with the mask, then onDialogShown; closing runs aniClose and
 * then the removal. playThen links these steps and moves on even if a timeline is missing. One
 * button callback serves the "button" nodes and is also told of a close.
 */
#include "framework/dialog/QJSnapshotLayerJson.h"

#include "framework/dialog/QJToolbar.h"
#include "framework/layout/VKActionTimeline.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "platform/actions/ActionInstant.h"
#include "platform/base/Ref.h"
#include "platform/log/Log.h"
#include "platform/nodes/Label.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"

#include <algorithm>

namespace
{

constexpr const char* kLogTag = "VKUtils";
constexpr const char* kButtonPrefix = "button";
constexpr unsigned char kButtonPressedOpacity = 128;

// Returns false so that init can log and leave in a single statement.
bool fail(const char* message, const std::string& detail)
{
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s %s", "QJSnapshotLayerJson::init", message,
        detail.c_str());
    return false;
}

} // namespace

QJSnapshotLayerJson* QJSnapshotLayerJson::snapShow(const std::string& layoutFile, engine::Texture2D* texture,
    engine::Node* parent, int z)
{
    // A null parent means the running scene. Without either, the call ends before a dialog is
    // made.
    if (!parent)
        parent = engine::Director::getInstance()->getRunningScene();
    if (!parent)
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", "QJSnapshotLayerJson::snapShow",
            "no running scene");
        return nullptr;
    }
    auto* dialog = new QJSnapshotLayerJson();
    if (!engine::autoreleaseIfInitialised(dialog, dialog->init(layoutFile, texture)))
        return nullptr;
    // The dialog is only autoreleased so far; the parent's reference is what keeps it. A failed
    // init has returned before this, leaving the parent untouched.
    parent->addChild(dialog, z);
    dialog->show(kQJModalDialogAnimationBackEasedPop);
    return dialog;
}

QJSnapshotLayerJson* QJSnapshotLayerJson::snapShow(const std::string& layoutFile, const std::string& imageFile)
{
    // A null texture needs no test here: init turns it down with a log entry and the result is
    // null.
    return snapShow(layoutFile, VKUtils::captureScreenFromFile(imageFile), nullptr, 0);
}

bool QJSnapshotLayerJson::init(const std::string& layoutFile, engine::Texture2D* texture)
{
    if (!texture)
        return fail("no screenshot for", layoutFile);
    // The picture's scale is later found by dividing by the texture's size, so an empty one must
    // be refused here.
    if (texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0)
        return fail("empty screenshot for", layoutFile);
    VKLayerJson* layout = VKLayerJson::create(layoutFile.c_str());
    if (!layout)
        return fail("cannot load", layoutFile);
    VKLayer* pic = layout->getSubLayer("pic");
    if (!pic)
        return fail("no node pic in", layoutFile);
    VKLayer* mainLayer = layout->getSubLayer("mainLayer");
    if (!mainLayer)
        return fail("no node mainLayer in", layoutFile);
    VKSprite* bg = layout->getSubSprite("bg");
    if (!bg)
        return fail("no node bg in", layoutFile);
    const engine::Size picSize = pic->getContentSize();
    // Written as a negated comparison so that a NaN size is refused along with zero and negative
    // ones.
    if (!(picSize.width > 0.0f) || !(picSize.height > 0.0f))
        return fail("zero-sized node pic in", layoutFile);
    VKSprite* picture = VKSprite::createWithTexture(texture, nullptr);
    if (!picture)
        return fail("cannot show the screenshot in", layoutFile);

    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // With the anchor in the middle and not ignored, the position set below is the layout's
    // centre.
    layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setPosition(window.width * 0.5f, window.height * 0.5f);
    pic->getProtectedNode()->removeAllChildrenWithCleanup(true);

    // The screenshot is copied opaque, stretched to fill "pic".
    picture->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    picture->setBlendFunc(engine::BlendFunc{1, 0});
    picture->setOpacityModifyRGB(true);
    const engine::Size textureSize = picture->getContentSize();
    // The two axes are scaled separately and may distort the picture: a 1920x1080 texture in a
    // 400x300 "pic" gets about 0.208 and 0.278.
    picture->setScale(picSize.width / textureSize.width, picSize.height / textureSize.height);

    // mainLayer's scale on the long side of "pic" gives the picture back its own proportions; the nodes that
    // must keep their look are scaled back by (fx, fy).
    const float x0 = mainLayer->getScaleX();
    const float y0 = mainLayer->getScaleY();
    if (picSize.width > picSize.height)
        mainLayer->setScaleX(picture->getScaleY() / picture->getScaleX());
    else
        mainLayer->setScaleY(picture->getScaleX() / picture->getScaleY());
    // Continuing that example with both scales at 1 before: 0.278 / 0.208 makes mainLayer's x
    // scale 1.333, so the picture shows at 533x300, again 16:9. Then fx is 0.75 and fy 1, which
    // cancels the stretch for nodes scaled by them.
    const float fx = x0 / mainLayer->getScaleX();
    const float fy = y0 / mainLayer->getScaleY();

    engine::WeakPtr<QJSnapshotLayerJson> self(this);
    // The close sprite is optional. Its key does not begin with "button", so the loop below does
    // not scale it a second time.
    if (VKSprite* close = layout->getSubSprite("close"))
    {
        close->setScale(close->getScaleX() * fx, close->getScaleY() * fy);
        close->setTag(QJToolbar::kCloseButtonTag);
        close->setOnClick([self](engine::Node*, VKTouchEvent*) {
            if (QJSnapshotLayerJson* dialog = self.get())
                dialog->close(-1);
        });
    }
    for (int i = 0; i < layout->getSubNodeCount(); ++i)
    {
        engine::Node* node = layout->getSubNodeByIndex(i);
        if (node && VKUtils::startWith(layout->getSubKeyByIndex(i), kButtonPrefix))
            node->setScale(node->getScaleX() * fx, node->getScaleY() * fy);
    }
    pic->addChild(picture);

    // One side fitted: the width first, else the height.
    const engine::Rect frame = bg->getContentRectInWorld();
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // Stays 1 when the frame fits, as the dialog is never enlarged. A frame of 1200x700 in a
    // visible area of 960x640 gives 0.8. The same factor goes on both axes, which keeps the
    // correction made above.
    float f = 1.0f;
    if (frame.size.width > visible.width)
        f = visible.width / frame.size.width;
    else if (frame.size.height > visible.height)
        f = visible.height / frame.size.height;
    mainLayer->setScale(mainLayer->getScaleX() * f, mainLayer->getScaleY() * f);

    // Set only after every check has passed, so a null m_layout elsewhere means init did not get
    // this far.
    m_layout = layout;
    m_pictureSprite = picture;
    return QJModalDialog::init(layout, true);
}

void QJSnapshotLayerJson::setOnButtonClick(const TouchCallback& callback)
{
    // Kept as well as handed to the buttons, because doEventClosed calls it for the close sprite.
    m_onButtonClick = callback;
    if (!m_layout)
        return;
    for (int i = 0; i < m_layout->getSubNodeCount(); ++i)
    {
        engine::Node* node = m_layout->getSubNodeByIndex(i);
        VKBase* base = VKBase::convertToVKBase(node);
        if (!base || !VKUtils::startWith(m_layout->getSubKeyByIndex(i), kButtonPrefix))
            continue;
        if (!node->getChildren().empty())
        {
            // The icon may stick out of the button: both boxes take touches.
            const engine::Rect icon = node->getChildren().front()->getBoundingBox();
            // The icon's box is in the button's coordinates, so it can be joined with the content
            // size. For a button 50 wide and an icon from -10 to 60, x is -10 and the width 60 +
            // 10 = 70. Only the first child is counted.
            const engine::Size size = node->getContentSize();
            const float x = std::min(icon.getMinX(), 0.0f);
            const float y = std::min(icon.getMinY(), 0.0f);
            base->setCustomizeTouchRect(engine::Rect(x, y, std::max(icon.getMaxX(), size.width) - x,
                std::max(icon.getMaxY(), size.height) - y), true);
        }
        base->setEffectOpacity(kButtonPressedOpacity);
        base->setOnClick(callback);
    }
}

void QJSnapshotLayerJson::setButtonLabelString(const std::string& key, const std::string& text)
{
    if (!m_layout)
        return;
    if (engine::Label* label = m_layout->getSubLabel(key))
        label->setString(text);
}

void QJSnapshotLayerJson::playThen(const char* name, void (QJSnapshotLayerJson::*step)())
{
    // The step may come due after the dialog is gone, so it is reached through a weak pointer and
    // dropped if that is empty.
    engine::WeakPtr<QJSnapshotLayerJson> self(this);
    auto next = [self, step]() {
        if (QJSnapshotLayerJson* dialog = self.get())
            (dialog->*step)();
    };
    VKActionTimeline* played = m_layout->playAnimation(name, true, false, nullptr,
        [next](VKActionTimeline* timeline) { timeline->setLastFrameCallFunc(next); });
    if (!played)
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s %s", "QJSnapshotLayerJson", "no timeline for",
            name);
        // Without a timeline there is no last frame to wait for; running the step as an action
        // keeps the chain going, so the dialog still gets shown or removed.
        runAction(engine::CallFunc::create(next));
    }
}

void QJSnapshotLayerJson::doShowAnimation(int type)
{
    // Undoes the hiding that onCloseEnded does for a kept dialog. The type is not used: the
    // layout's timelines are the only animation.
    m_layout->setVisible(true);
    playThen("aniFlash", &QJSnapshotLayerJson::onFlashEnded);
}

void QJSnapshotLayerJson::onFlashEnded()
{
    // The duration applies from the next fade on, so it must be set before the mask is started.
    // The mask then fades in over the length of aniShow, once the flash has ended.
    setMaskDuration(m_layout->getAnimationDuration("aniShow"));
    QJModalDialog::doShowMaskLayer();
    playThen("aniShow", &QJSnapshotLayerJson::onShowEnded);
}

void QJSnapshotLayerJson::onShowEnded()
{
    onDialogShown();
}

void QJSnapshotLayerJson::doCloseAnimation(int type)
{
    playThen("aniClose", &QJSnapshotLayerJson::onCloseEnded);
}

void QJSnapshotLayerJson::onCloseEnded()
{
    // The delay counts from the end of aniClose, not from the call to close.
    if (isRemoveOnClose())
        runActionDelayRemoveSelf(kRemoveDelaySeconds);
    else
        m_layout->setVisible(false);
}

void QJSnapshotLayerJson::doHideMaskLayer()
{
    // Set again before the fade, because the value left from showing is the length of aniShow.
    setMaskDuration(m_layout->getAnimationDuration("aniClose"));
    QJModalDialog::doHideMaskLayer();
}

void QJSnapshotLayerJson::doEventClosed()
{
    // The base step goes first, so its closing work is done before the button callback hears of
    // the close.
    QJModalDialog::doEventClosed();
    if (!m_onButtonClick || !m_layout)
        return;
    if (engine::Node* close = m_layout->getSubSprite("close"))
    {
        // The callback may call setOnButtonClick and replace the member while it runs, so a copy
        // is called. It gets the close sprite with a null event, which receivers must allow for.
        const TouchCallback callback = m_onButtonClick;
        callback(close, nullptr);
    }
}
