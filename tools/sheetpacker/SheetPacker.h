#pragma once
// Packs animations (frames as RGBA pictures) into one texture page and describes them as a
// sprite sheet. The same input always gives the same bytes.
#include "graphics/sprites/SpriteAttachmentFile.h"
#include "graphics/sprites/SpritesheetFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace SheetPacker {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // rows from the top, 4 bytes a pixel, straight alpha as PNG stores it

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

struct Animation {
    std::string name;
    std::vector<Image> frames;
    float duration = 1.0f;
    // The pivot of every frame, in pixels from its top-left corner.
    float pivotX = 0.0f;
    float pivotY = 0.0f;
    // The surface material of every frame; multichannel pages name the colour channel here.
    uint8_t material = 0;
    // One per frame, from the pivot, or none; an animation with them is packed as a frame list,
    // the form that keeps them.
    std::vector<Zividuz::Graphics::SpriteAttachmentFile> attachments = {};
};

struct PackedSheet {
    Image page;
    std::vector<uint8_t> png;
    std::unique_ptr<Zividuz::Graphics::SpritesheetFile> sheet;
};

// Animations whose frames share one size become grids (the frames side by side in one row);
// the others become frame lists. Items are placed on shelves, tallest first, one pixel apart,
// on a page `pageWidth` wide and as high as needed, rounded up to a power of two.
// Throws std::runtime_error when an animation is empty, a frame is empty or too wide, or names repeat.
PackedSheet Pack(const std::vector<Animation>& animations, int pageWidth = 256);

std::vector<uint8_t> EncodePng(const Image& image);
// Reads a PNG file as RGBA, straight alpha (the game's content reader premultiplies at load).
Image ReadPng(const std::filesystem::path& path);

} // namespace SheetPacker
