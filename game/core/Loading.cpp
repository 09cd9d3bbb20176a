#include "game/core/Loading.h"

bool Loading::s_isLoading = false;
int Loading::s_loadingType = 2;

void Loading::gotoScene(int, void*) {}
Loading* Loading::gotoPhase(GameNumber, void*, Phase) { return nullptr; }
engine::Node* Loading::createNextSceneNode(GameNumber, void*) { return nullptr; }
engine::Scene* Loading::createNextScene(GameNumber, void*) { return nullptr; }
Loading* Loading::create(GameNumber, void*, Phase) { return nullptr; }
void Loading::doLoading() {}
void Loading::releaseResources() {}
void Loading::loadNextSceneResources() {}
void Loading::loadNextSceneSound() {}
void Loading::createAndShowNextScene() {}
void Loading::showNextScene(engine::Node*) {}
void Loading::onLoadScene3StepCompleted() {}
void Loading::onEnterTransitionDidFinish() { VKLayer::onEnterTransitionDidFinish(); }
void Loading::onExit() { VKLayer::onExit(); }
Loading::Loading() = default;
Loading::~Loading() = default;
bool Loading::init(GameNumber, void*, Phase) { return false; }
void Loading::removePreloadListeners() {}
