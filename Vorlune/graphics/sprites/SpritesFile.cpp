/*
 * Reads and writes a frame-by-frame animation: name, duration, total frame count, then records
 * that are each followed by a one-byte run length. The writer merges neighbouring equal frames
 * into runs, and the reader expands the runs until the count is reached.
 */
#include "graphics/sprites/SpritesFile.h"

#include "Reflection.h"
#include "TextExcerpt.h"
#include "VorluneModule.h"

namespace Zividuz::Graphics {

namespace {
constexpr int maxRun = 255;
}

SpritesFile::SpritesFile(Framework::ContentReader& input) : name(input.ReadString()), duration(input.ReadSingle())
{
    const int32_t frames = input.ReadInt32();
    if (frames < 0)
        input.Fail("negative frame count " + std::to_string(frames) + " in sprite list \"" + Framework::TextExcerpt(name) + "\"");
    // Each record covers at most 255 frames, so the records the count needs must be present.
    const auto total = static_cast<std::size_t>(frames);
    // Rounds up: 600 frames need at least 3 records, each with its run byte. Checking first stops
    // an impossible count before the list grows.
    input.RequireBytes((total + maxRun - 1) / maxRun, SingleSpriteFile::binarySize + 1, "frame records");
    while (sprites.size() < total) {
        // The repeats of a run share this pointer, and Spritesheet recognises a repeated frame by
        // it.
        auto record = std::make_shared<SingleSpriteFile>(input);
        const std::size_t run = input.ReadByte();
        // A run of 0 drops its record; a run past the count is cut at the count.
        for (std::size_t k = 0; k < run && sprites.size() < total; ++k)
            sprites.push_back(record);
    }
}

void SpritesFile::ToBinary(Framework::ContentWriter& output) const
{
    output.WriteString(name);
    output.WriteSingle(duration);
    output.WriteInt32(static_cast<int32_t>(sprites.size()));
    const SingleSpriteFile* previous = nullptr;
    int run = 1;
    for (const auto& entry : sprites) {
        // Compares by value, so separate but equal entries merge as well. 300 equal frames become
        // a run of 255 and one of 45.
        if (previous && entry->Equals(*previous) && run != maxRun) {
            ++run;
            continue;
        }
        if (previous)
            output.WriteByte(static_cast<uint8_t>(run));
        entry->ToBinary(output);
        previous = entry.get();
        run = 1;
    }
    // The loop writes a run's byte only when the next record starts, so the last one is still due;
    // an empty list has none.
    if (previous)
        output.WriteByte(static_cast<uint8_t>(run));
}

void SpritesFile::Describe(Reflection::TypeBuilder<SpritesFile>& type)
{
    type.Name("Zividuz.Graphics.SpritesFile", vorluneModule);
    type.Field("name", &SpritesFile::name);
    type.Field("duration", &SpritesFile::duration);
    type.Field("sprites", &SpritesFile::sprites);
}

} // namespace Zividuz::Graphics
