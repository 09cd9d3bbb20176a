#include "game/core/CGMovie.h"

#include "framework/services/VKUtils.h"
#include "game/core/GameNumber.h"
#include "game/core/Loading.h"
#include "platform/base/Ref.h"
#include "platform/files/FileUtils.h"
#include "platform/nodes/LayerColor.h"
#include "platform/render/Image.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"

#include <memory>
#include <string>

engine::Scene* CGMovie::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    CGMovie* layer = create();
    if (!scene || !layer)
        return nullptr;
    scene->addChild(layer);
    return scene;
}

CGMovie* CGMovie::create()
{
    auto* layer = new CGMovie();
    return engine::autoreleaseIfInitialised(layer, layer->init());
}

bool CGMovie::init()
{
    if (!engine::Layer::init())
        return false;
    engine::LayerColor* black = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255));
    if (black)
        addChild(black);
    return true;
}

void CGMovie::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    playCGMovie();
}

void CGMovie::playCGMovie()
{
    const engine::FileUtils& files = engine::FileUtils::getInstance();
    std::string skipPicture;
    engine::Rect skipRect;
    if (!VKUtils::isFirstRunAfterInstall())
    {
        skipPicture = files.fullPathForFilename(kSkipPictureFile);
        // Only the size is wanted; a picture that cannot be read gives 0 x 0, which the platform side accepts.
        engine::Image* image = engine::Image::create();
        const bool isRead = image && image->initWithImageFile(skipPicture);
        const float w = isRead ? static_cast<float>(image->getWidth()) : 0.0f;
        const float h = isRead ? static_cast<float>(image->getHeight()) : 0.0f;
        const float visibleWidth = engine::Director::getInstance()->getVisibleSize().width;
        skipRect = engine::Rect(visibleWidth - w - kSkipPictureMargin, kSkipPictureMargin, w, h);
    }
    // The bridge keeps this callback pending after it has run, and every later native callback it does not
    // handle itself would reach it again; so the first call empties it and any further one does nothing. It
    // holds nothing of the layer, which is gone once the switch has run.
    auto hasEnded = std::make_shared<bool>(false);
    VKUtils::playVideo(files.fullPathForFilename(kMovieFile).c_str(),
        [hasEnded](int, const std::string&) {
            if (*hasEnded)
                return;
            *hasEnded = true;
            VKUtils::clearActionCallback();
            gotoNextScene();
        },
        skipPicture.c_str(), skipRect, engine::Rect());
}

void CGMovie::gotoNextScene()
{
    Loading::gotoScene(GameNumberKiteMaking, nullptr);
}
