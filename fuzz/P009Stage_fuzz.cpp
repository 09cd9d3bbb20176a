// The boat race's stage reader on property lists from the input: the file parsed as a dictionary, then every
// stage key planned for a first and a later race, and the input itself planned as one stage text.
#include "game/minigames/boatrace/P009Stage.h"

#include "fuzz/FuzzEngine.h"
#include "platform/value/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEngine::muteLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    P009Stage::Plan plan;
    engine::ValueMap file;
    if (engine::PropertyList::parseValueMap(data, size, file))
    {
        for (int stage = P009Stage::kFirstStage - 1; stage <= P009Stage::kLastStage + 1; ++stage)
        {
            (void)P009Stage::plan(file, stage, true, plan);
            (void)P009Stage::plan(file, stage, false, plan);
        }
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)P009Stage::plan(text, true, plan);
    (void)P009Stage::plan(text, false, plan);
    return 0;
}
