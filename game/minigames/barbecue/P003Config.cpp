/*
 * Fills the barbecue's settings in two passes: every row is looked up first, then the values are
 * checked for range. The readers share one completeness flag that starts true and is only ever
 * cleared, so a missing row does not stop the lookups after it. Range checks start only once all
 * rows were found, because a field without its row still holds the value it had before.
 */
#include "game/minigames/barbecue/P003Config.h"

#include "game/core/P003EventTemplate.h"
#include "platform/log/Log.h"

#include <cstdio>

namespace
{

const char* const kLogTag = "P003";

const P003EventTemplate* requireRow(const char* key, bool& isComplete)
{
    const P003EventTemplate* row = P003EventTemplate::Tem(key);
    if (!row)
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "P003Config::load: missing row %s", key);
        isComplete = false;
    }
    return row;
}

void readInt(const char* key, int& out, bool& isComplete)
{
    if (const P003EventTemplate* row = requireRow(key, isComplete))
        out = row->intValue;
}

void readFloat(const char* key, float& out, bool& isComplete)
{
    if (const P003EventTemplate* row = requireRow(key, isComplete))
        out = row->floatValue;
}

bool atLeast(const char* key, int value, int minimum)
{
    if (value >= minimum)
        return true;
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "P003Config::load: %s is %d, below %d", key, value,
        minimum);
    return false;
}

} // namespace

bool P003Config::load(P003Config& out)
{
    bool isComplete = true;
    readFloat("ParamConfig:GridSize", out.gridSize, isComplete);
    readInt("ParamConfig:NumCols", out.numCols, isComplete);
    readInt("ParamConfig:NumRows", out.numRows, isComplete);
    // Keys are matched as text, spelling included, so changing one here alone makes the load fail.
    readInt("ParamConfig:SamllFoodAmount", out.smallAmount, isComplete);
    readInt("ParamConfig:MiddlFoodAmount", out.middleAmount, isComplete);
    readInt("ParamConfig:BigFoodAmount", out.bigAmount, isComplete);
    readFloat("ParamConfig:EventTime", out.eventTime, isComplete);
    readFloat("ParamConfig:SeasoingTime01", out.seasoningTimes[0], isComplete);
    readFloat("ParamConfig:SeasoingTime02", out.seasoningTimes[1], isComplete);
    readFloat("ParamConfig:SeasoingTime03", out.seasoningTimes[2], isComplete);
    // The rows Inevitable:001 to Random:003 are only checked for presence; nothing from them is
    // stored in out.
    for (const char* prefix : {"Inevitable", "Random"})
    {
        for (int type = 1; type <= 3; ++type)
        {
            char key[32];
            std::snprintf(key, sizeof(key), "%s:%03d", prefix, type);
            requireRow(key, isComplete);
        }
    }
    if (!isComplete)
        return false;
    // Written as "not greater than zero" so that a NaN cell size is refused too.
    if (!(out.gridSize > 0.0f) || out.numCols <= 0 || out.numRows <= 0)
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "P003Config::load: bad grid %d x %d, cell %g",
            out.numCols, out.numRows, static_cast<double>(out.gridSize));
        return false;
    }
    // All three checks run before they are combined; inside the && chain, a first failure would
    // keep the later amounts from being logged.
    const bool isSmallOk = atLeast("ParamConfig:SamllFoodAmount", out.smallAmount, kMinSmallFoods);
    const bool isMiddleOk = atLeast("ParamConfig:MiddlFoodAmount", out.middleAmount, kMinMiddleFoods);
    const bool isBigOk = atLeast("ParamConfig:BigFoodAmount", out.bigAmount, kMinBigFoods);
    return isSmallOk && isMiddleOk && isBigOk;
}

float P003Config::seasoningTime(int seasoningId) const
{
    // Ids count from 1, so id 3 reads index 2.
    return seasoningId >= 1 && seasoningId <= 3 ? seasoningTimes[seasoningId - 1] : 0.0f;
}
