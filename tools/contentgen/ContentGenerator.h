#pragma once
// Pictures of the game's content that are drawn from code rather than by hand. Each is an
// opaque RGBA picture written as PNG; the same call gives the same bytes on every run. Effects
// read these as data, and being opaque they come through the content reader's premultiplication
// unchanged.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ContentGenerator {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // top row first
    Picture(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {}
    void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b);
};

// The colour lookup table's side: lutSide levels per channel.
constexpr int lutSide = 32;

// The identity colour table: a lutSide³ cube laid out as a lutSide² × lutSide strip, blue
// choosing the square, red the column inside it and green the row; each entry is its own colour.
Picture IdentityLut();
// The 4 × 4 ordered-dither matrix: entry k (0..15) is stored as k × 16 + 8 in every channel.
Picture DitherMatrix();

// The stamp a tile layer clears one tile of its generated look with: 16 × 16, opaque white.
Picture LayerClear();

// The light falloff every light mesh samples: 128 × 128, grey, full at the centre and falling
// to black (squared) at the inscribed circle; the light's square maps onto the whole picture.
Picture LightFalloff();
// The eternal fog's soft spot: 64 × 64 grey, white at the centre falling smoothly to black at
// the inscribed circle and beyond (the fog adds it, so black adds nothing).
Picture RadialGradient();
// The creature's morph noise: 64 × 64 grey value noise of three octaves that wraps at its
// edges, so a shader may tile and scroll it.
Picture MorphNoise();
// The demo's parallax pictures: a 128 × 64 range of hills against a dark sky, and two 64 × 64
// frames of a starfield whose stars blink between the frames.
Picture ParallaxHills();
Picture ParallaxStars(int frame);

// The colour variants of multichannel human sprites: one column per variant, humanVariantCount
// wide and 256 high. Row v holds the variant's colour at the page value v (0 black, 255 the
// full colour), so a page's shading carries over into every variant.
constexpr int humanVariantCount = 32;
Picture HumanVariants();

// The hive place's veins: a 2 × 2 atlas of 64 × 64 pictures, each a few branching white veins
// (premultiplied soft edges) that spread from its centre over a transparent ground.
Picture HiveVeins();

// The menu backgrounds' distortion maps: 64 × 64, smooth wrapping noise in red and green
// around 0.5, blue 0, opaque.
Picture MenuDistortionMap(int seed);

std::vector<uint8_t> EncodePng(const Picture& picture);

// One generated file: its path under the content root and its bytes.
struct GeneratedFile {
    std::string path;
    std::vector<uint8_t> bytes;
};
// Every file the generator owns.
std::vector<GeneratedFile> AllFiles();

} // namespace ContentGenerator
