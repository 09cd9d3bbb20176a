/*
 * Creates and destroys the one shared record of the friends' walking state, filling in the
 * starting entries, and picks a random idle friend other than the asking one.
 */
#include "game/mainmap/ModelManager.h"

#include "game/core/VelliUtils.h"

#include <vector>

namespace
{

ModelManager* s_instance = nullptr;

} // namespace

ModelManager* ModelManager::getInstance()
{
    if (!s_instance)
        s_instance = new ModelManager();
    return s_instance;
}

void ModelManager::destroy()
{
    if (!s_instance)
        return;
    s_instance->release();
    s_instance = nullptr;
}

ModelManager::ModelManager()
{
    // The loop ends at the zombie, so Velli gets no entry here and getIdleModelExceptSelf cannot
    // return her unless a caller adds one.
    for (int friendNo = ModelNameBoy; friendNo <= ModelNameZombie; ++friendNo)
    {
        const auto name = static_cast<ModelName>(friendNo);
        modelStates[name] = ModelStateNone;
        modelEvents[name] = ModelEventIdle;
        modelEventTimes[name] = 0.0f;
    }
}

ModelName ModelManager::getIdleModelExceptSelf(ModelName self) const
{
    std::vector<ModelName> idle;
    for (const auto& [name, state] : modelStates)
    {
        if (state == ModelStateIdle && name != self)
            idle.push_back(name);
    }
    if (idle.empty())
        return ModelNameNone;
    VelliUtils::randomShuffleVector(idle);
    return idle.front();
}
