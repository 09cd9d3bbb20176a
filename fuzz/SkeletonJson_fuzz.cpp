// The skeleton reader with the runtime on top: the input is an atlas text, a NUL byte, then the skeleton
// JSON (without a NUL the whole input is the JSON and a one-page atlas stands in). What reads is posed in
// every skin and stepped through every animation, cross-faded from the one before.
#include "platform/skeleton/SkeletonJson.h"

#include "fuzz/FuzzEngine.h"
#include "platform/skeleton/Animation.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/Skin.h"
#include "platform/skeleton/Slot.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

const char* const kStandInAtlas = "page.png\nsize: 64,64\nregion\n  xy: 0, 0\n  size: 64, 64\n";
const int kFramesPerAnimation = 8;
const float kFrameDt = 1.0f / 60.0f;

void pose(engine::Skeleton& skeleton, std::vector<float>& vertices)
{
    for (const engine::Slot& slot : skeleton.getSlots())
        (void)skeleton.computeAttachmentVertices(slot, vertices);
    (void)skeleton.getBounds();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEngine::muteLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const char* split = static_cast<const char*>(std::memchr(text, '\0', size));
    const std::string atlasText = split ? std::string(text, split) : std::string(kStandInAtlas);
    const char* json = split ? split + 1 : text;
    const size_t jsonLength = size - static_cast<size_t>(json - text);

    const auto atlas = engine::Atlas::createFromText(atlasText, "");
    if (!atlas)
        return 0;
    engine::AttachmentLoader loader(*atlas);
    engine::SkeletonJson reader(loader);
    const auto skeletonData = reader.readSkeletonData(json, jsonLength);
    if (!skeletonData)
        return 0;

    engine::Skeleton skeleton(*skeletonData);
    std::vector<float> vertices;
    for (const auto& skin : skeletonData->getSkins())
    {
        (void)skeleton.setSkin(skin->getName());
        skeleton.setSlotsToSetupPose();
        pose(skeleton, vertices);
    }

    engine::AnimationState state(skeleton);
    const engine::Animation* previous = nullptr;
    for (const auto& animation : skeletonData->getAnimations())
    {
        if (previous)
            (void)state.setMix(previous->getName(), animation->getName(), 0.1f);
        (void)state.setAnimation(0, *animation, true);
        (void)state.addAnimation(1, animation->getName(), false, 0.0f);
        for (int frame = 0; frame < kFramesPerAnimation; ++frame)
            state.update(kFrameDt);
        // One long step, as after the game comes back from the background.
        state.update(animation->getDuration() * 3.0f + 1.0f);
        pose(skeleton, vertices);
        previous = animation.get();
    }
    return 0;
}
