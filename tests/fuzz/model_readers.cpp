// The rigged-model and clip payloads on arbitrary bytes (models and clips come from mods): the
// first byte picks the reader. They must fail cleanly, never read out of bounds, and what the
// model reader accepts must hold only indices a skeleton can pose and a device can draw.
#include "ContentLoadException.h"
#include "ContentReader.h"
#include "models/AnimatedSkeleton.h"
#include "models/ModelContentReaders.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Zividuz::Graphics3D;
    if (size == 0)
        return 0;
    Framework::ContentReader input({data + 1, size - 1}, "Models/Fuzz");
    try {
        if (data[0] % 2 == 0) {
            const auto payload = RiggedModelContentReader::ReadPayload(input);
            const std::size_t slots = payload.skinningSlots.size();
            if (slots > payload.model.bones.size())
                __builtin_trap();
            for (const auto& mesh : payload.model.meshes)
                for (const auto& part : mesh.parts) {
                    if (part.indices.size() % 3 != 0)
                        __builtin_trap();
                    for (uint16_t index : part.indices)
                        if (index >= part.vertices.size())
                            __builtin_trap();
                    for (const auto& v : part.vertices)
                        for (uint8_t b : v.BlendIndices)
                            if (b >= slots)
                                __builtin_trap();
                }
            AnimatedSkeleton skeleton(payload.model.bones, payload.skinningSlots);
            skeleton.TurnBoneOff(payload.model.bones.empty() ? "" : payload.model.bones.back().name);
            skeleton.ComputeAnimation(0.5, 1.0);
        } else {
            const auto animation = SkeletalAnimationReader::Read(input);
            for (const auto& clip : animation->clips)
                if (!std::isfinite(clip.duration) || clip.duration < 0.0)
                    __builtin_trap();
        }
    } catch (const Framework::ContentLoadException&) {
    }
    return 0;
}
