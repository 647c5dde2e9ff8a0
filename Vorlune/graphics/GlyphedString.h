#pragma once
// One block of text with key and button glyphs between the words. It measures itself while
// it is built; drawing puts the glyph pictures through the fast sprite batch and the text
// through the text batch.
#include "graphics/glyphs/ButtonGlyphDefinition.h"
#include "graphics/glyphs/IGlyphedText.h"
#include "graphics/IGlyphBatches.h"
#include "graphics/IGlyphedStringHost.h"

#include "Color.h"
#include "Vector2.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Zividuz::Engine {

class GlyphedString {
public:
    static constexpr float minLineHeight = 16.0f;

    struct Part {
        bool isText = true;
        std::string text;
        float glyphWidth = 0.0f;
        float textWidth = 0.0f;
        const ButtonGlyphDefinition* glyph = nullptr;
        Framework::Vector2 offset;
    };

    GlyphedString(IGlyphedStringHost& engine, int32_t partCapacity);

    // Empties the block for `font` (null: the default font). The pen, the measurement and the
    // line height start again from 0.
    GlyphedString& Begin(const Framework::SpriteFont* font = nullptr);
    GlyphedString& Append(std::string_view text, bool lineBreak);
    GlyphedString& Append(GameKeyCode code);
    // A line break after every line feed.
    GlyphedString& AppendParseNL(std::string_view text);

    // The string as key bindings write their glyphs into it.
    IGlyphedText& Sink() { return sink; }

    Framework::Vector2 Measurement() const { return measurement; }
    std::span<const Part> Parts() const { return {parts.data(), partCount}; }
    const Framework::SpriteFont* Font() const { return font; }

    // Glyph animations move on every 16 game steps.
    void Draw(IGlyphBatches& batches, Framework::Vector2 position, Framework::Color colour) const;
    void DrawFrame(IGlyphBatches& batches, Framework::Vector2 position, Framework::Color colour,
                   uint64_t animationFrame) const;

private:
    Part& NextPart();
    const Framework::SpriteFont& RequireFont() const;
    void DrawGlyph(IGlyphBatches& batches, const Part& part, Framework::Vector2 p, uint64_t frame) const;

    Framework::Vector2 measurement;
    Framework::Vector2 currentOffset;
    float lineHeight = 0.0f;
    // Parts are reused from one Begin to the next, so their texts keep their buffers.
    std::vector<Part> parts;
    size_t partCount = 0;
    const Framework::SpriteFont* font = nullptr;
    IGlyphedStringHost& engine;

    struct TextSink : IGlyphedText {
        explicit TextSink(GlyphedString& owner) : owner(owner) {}
        void Append(GameKeyCode code) override { owner.Append(code); }
        void Append(std::string_view text) override { owner.Append(text, false); }
        GlyphedString& owner;
    } sink{*this};
};

} // namespace Zividuz::Engine
