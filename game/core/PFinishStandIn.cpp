/*
 * Puts one button in the middle of a plain layer, wraps that layer in a modal dialog and adds the
 * dialog to the parent. Whatever can fail is made and checked before the parent is touched, so a
 * null result leaves the parent unchanged. The stars and the game number only reach the log.
 */
#include "game/core/PFinishStandIn.h"

#include "framework/dialog/QJModalDialog.h"
#include "framework/nodes/VKButton.h"
#include "game/core/Common.h"
#include "game/core/Loading.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"

QJModalDialog* PFinishStandIn::show(engine::Node* parent, int z, int stars, GameNumber game)
{
    VKLayer* content = VKLayer::create();
    VKButton* button = VKButton::create(kButtonFile);
    if (!parent || !content || !button)
    {
        engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", "PFinishStandIn::show",
            "no finish dialog");
        return nullptr;
    }
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    button->setPosition(window.width * 0.5f, window.height * 0.5f);
    // Captures nothing, so the tap depends on no object that may be gone.
    button->setOnClick([](engine::Node*, VKTouchEvent*) {
        Common::sound.play("Common:button");
        Loading::gotoScene(GameNumberMainMap, nullptr);
    });
    content->addChild(button);
    QJModalDialog* dialog = QJModalDialog::create(content, true);
    if (!dialog)
        return nullptr;
    dialog->setKeyEscapeClose(false);
    parent->addChild(dialog, z);
    dialog->show(kQJModalDialogAnimationScaleBounce);
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "PFinishStandIn: game %d, stars %d",
        static_cast<int>(game), stars);
    return dialog;
}
