#pragma once

#include "game/core/ModelName.h"
#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <map>

// What a walking friend on the main map is doing; the state decides which events are queued.
enum ModelState : int
{
    // Never placed.
    ModelStateNone = 0,
    ModelStateWalk = 1,
    // Walks to a resting friend and chats.
    ModelStateTalk = 2,
    // Walks to a free resting point and rests; only friends in this state can be talked to.
    ModelStateIdle = 3,
};

enum ModelEvent : int
{
    ModelEventIdle = 0,
    ModelEventTalk = 1,
    ModelEventWalk = 2,
    // Stands and answers a talker.
    ModelEventStop = 3,
};

// The process-wide record of the friends' walking state, kept across visits of the main map: per friend
// (0 to 6) its state, its running event and the seconds spent in that event, plus where Velli stood when the
// map was last left ((0, 0) for none). The walkers read and write the fields directly. Main thread only.
class ModelManager : public engine::Ref
{
public:
    // Made on first use; lives until destroy().
    static ModelManager* getInstance();
    // Deletes the instance; the next getInstance makes a fresh one.
    static void destroy();

    // A friend in ModelStateIdle other than self, picked at random (VelliUtils::randomShuffleVector); -1
    // (ModelNameNone) when there is none.
    ModelName getIdleModelExceptSelf(ModelName self) const;

    std::map<ModelName, ModelState> modelStates;
    std::map<ModelName, ModelEvent> modelEvents;
    std::map<ModelName, float> modelEventTimes;
    engine::Vec2 velliLastPosition;

private:
    ModelManager();
    ~ModelManager() override = default;
};
