#pragma once
#include "ContentReader.h"
#include "ContentReaderRegistry.h"
#include "ContentWriter.h"
#include "models/AnimationClipData.h"
#include "models/Model.h"
#include "models/RiggedModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Zividuz::Graphics3D {

// A rigged model's file: a magic and version, the skinning-slot map, the model section and
// the scale. Models come from mods too, so every count is bounded by the bytes present and
// every index checked before the model reaches the device.
class RiggedModelContentReader {
public:
    static constexpr const char* extension = "rmodel";
    static constexpr std::array<uint8_t, 4> magic{'V', 'R', 'M', 'D'};
    static constexpr uint16_t version = 1;
    static constexpr int32_t maxPartVertices = 65536;

    struct Payload {
        std::vector<int32_t> skinningSlots;
        ModelData model;
        Framework::Vector3 scale{1.0f, 1.0f, 1.0f};
    };

    static Payload ReadPayload(Framework::ContentReader& input);
    // The model on the content manager's device, with its effect from the same manager.
    static std::unique_ptr<RiggedModel> Read(Framework::ContentReader& input);
    static void Write(Framework::ContentWriter& output, const Payload& payload);
};

// A single clip's payload.
class AnimationClipDataReader {
public:
    static constexpr const char* extension = "clip";
    static AnimationClipData ReadPayload(Framework::ContentReader& input);
    static void Write(Framework::ContentWriter& output, const AnimationClipData& clip);
};

// A clip count, then that many clip payloads.
class SkeletalAnimationReader {
public:
    static constexpr const char* extension = "skanim";
    static std::unique_ptr<SkeletalAnimation> Read(Framework::ContentReader& input);
    static void Write(Framework::ContentWriter& output, const SkeletalAnimation& animation);
};

// Registers the three readers.
void RegisterModelReaders(Framework::ContentReaderRegistry& registry);

} // namespace Zividuz::Graphics3D
