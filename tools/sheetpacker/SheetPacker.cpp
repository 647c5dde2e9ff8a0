/*
 * Lays out animation frames on one texture page, copies their pixels there and builds the sheet
 * that describes them. Pack first checks the input and turns it into items, then gives each item a
 * place, and only then creates the page, since its height depends on the layout. A last pass over
 * the items copies pixels and writes the matching rectangles, after which the page is encoded.
 * EncodePng and ReadPng convert between an Image and PNG data and report failure by throwing.
 */
#include "SheetPacker.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <stdexcept>

namespace SheetPacker {

namespace {

using Zividuz::Graphics::ArrangedSpritesFile;
using Zividuz::Graphics::SingleSpriteFile;
using Zividuz::Graphics::SpritePoint;
using Zividuz::Graphics::SpritePointInt;
using Zividuz::Graphics::SpriteRect;
using Zividuz::Graphics::SpritesFile;

// The gap between neighbours on a shelf and between shelves. Frames inside a grid strip touch, as
// the strip is cut into equal cells.
constexpr int padding = 1;

// One rectangle to place: a whole grid strip, or one frame of a frame list.
struct Item {
    // Index into the animations given to Pack.
    int animation;
    int frame; // -1 for a grid strip
    int width;
    int height;
    int x = 0;
    int y = 0;
};

// Decides between grid and frame list. Pack asks twice, when it makes the items and when it
// creates the lists, and the answers must agree: a frame item needs the list made for its
// animation. A single frame without attachments counts as uniform.
bool IsUniform(const Animation& animation)
{
    if (!animation.attachments.empty())
        return false;
    return std::all_of(animation.frames.begin(), animation.frames.end(), [&](const Image& f) {
        return f.width == animation.frames[0].width && f.height == animation.frames[0].height;
    });
}

// Replaces the page's pixels, alpha included, without blending or bounds checks, so the caller
// must have placed the frame wholly inside the page.
void Blit(Image& page, const Image& frame, int x, int y)
{
    for (int row = 0; row < frame.height; ++row)
        std::copy_n(frame.At(0, row), static_cast<std::size_t>(frame.width) * 4, page.At(x, y + row));
}

// The write callback for stb_image_write; context is the vector that EncodePng passes in.
void AppendPng(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

PackedSheet Pack(const std::vector<Animation>& animations, int pageWidth)
{
    std::set<std::string> names;
    std::vector<Item> items;
    for (int a = 0; a < static_cast<int>(animations.size()); ++a) {
        const Animation& animation = animations[a];
        if (animation.frames.empty())
            throw std::runtime_error("animation \"" + animation.name + "\" has no frames");
        if (!names.insert(animation.name).second)
            throw std::runtime_error("animation \"" + animation.name + "\" is given twice");
        // Blit trusts width and height when it reads rows, so the buffer must hold exactly that
        // many pixels.
        for (const Image& frame : animation.frames)
            if (frame.width <= 0 || frame.height <= 0 || frame.rgba.size() != std::size_t(frame.width) * frame.height * 4)
                throw std::runtime_error("animation \"" + animation.name + "\" has an empty or malformed frame");
        if (IsUniform(animation)) {
            const Image& first = animation.frames[0];
            // The strip is placed as one piece: four frames of 28 by 16 make an item of 112 by 16.
            items.push_back({a, -1, first.width * static_cast<int>(animation.frames.size()), first.height});
        } else {
            for (int f = 0; f < static_cast<int>(animation.frames.size()); ++f)
                items.push_back({a, f, animation.frames[f].width, animation.frames[f].height});
        }
    }

    // Shelves, tallest first; ties keep the input order, so the layout only depends on the input.
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Only indices are sorted. The items keep their input order, and so do the entries later
    // written to the sheet.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t l, std::size_t r) { return items[l].height > items[r].height; });
    int x = 0, y = 0, shelfHeight = 0;
    for (std::size_t i : order) {
        Item& item = items[i];
        // For a grid this is the width of the whole strip: ten frames of 28 pixels need 280 and
        // fail on a page of 256, though each would fit alone.
        if (item.width > pageWidth)
            throw std::runtime_error("animation \"" + animations[item.animation].name + "\" is wider than the page");
        // On a page of 256, widths 112, 112 and 40 start at 0, 113 and 226; the third would end at
        // 266, so it opens a new shelf. An item ending exactly at the page width still fits.
        if (x + item.width > pageWidth) {
            x = 0;
            y += shelfHeight + padding;
            shelfHeight = 0;
        }
        item.x = x;
        item.y = y;
        x += item.width + padding;
        shelfHeight = std::max(shelfHeight, item.height);
    }
    // Content 27 pixels high gives a page of 32; no animations at all give a height of 1.
    int pageHeight = 1;
    while (pageHeight < y + shelfHeight)
        pageHeight *= 2;

    PackedSheet packed;
    packed.page = Image(pageWidth, pageHeight);
    packed.sheet = std::make_unique<Zividuz::Graphics::SpritesheetFile>();
    // Borrowed pointers, one per animation and null for grids. The sheet owns the lists, which are
    // sized in advance so that each frame can be stored at its own index.
    std::vector<SpritesFile*> lists(animations.size(), nullptr);
    for (int a = 0; a < static_cast<int>(animations.size()); ++a) {
        const Animation& animation = animations[a];
        if (IsUniform(animation))
            continue;
        auto list = std::make_unique<SpritesFile>();
        list->name = animation.name;
        list->duration = animation.duration;
        // The sheet lives on the heap, so this pointer stays valid when packed is returned.
        list->parent = packed.sheet.get();
        list->sprites.resize(animation.frames.size());
        lists[a] = list.get();
        packed.sheet->irregularSprites.push_back(std::move(list));
    }
    for (const Item& item : items) {
        const Animation& animation = animations[item.animation];
        if (item.frame < 0) {
            const Image& first = animation.frames[0];
            for (std::size_t f = 0; f < animation.frames.size(); ++f)
                Blit(packed.page, animation.frames[f], item.x + static_cast<int>(f) * first.width, item.y);
            auto block = std::make_unique<ArrangedSpritesFile>();
            block->name = animation.name;
            block->duration = animation.duration;
            block->material = animation.material;
            block->rect = SpriteRect(float(item.x), float(item.y), float(item.width), float(item.height));
            block->colsRows = SpritePointInt(static_cast<int32_t>(animation.frames.size()), 1);
            block->pivotPixels = SpritePoint(animation.pivotX, animation.pivotY);
            block->isPivotInPixels = true;
            packed.sheet->AddArrangedSprites(std::move(block));
        } else {
            Blit(packed.page, animation.frames[item.frame], item.x, item.y);
            auto frame = std::make_shared<SingleSpriteFile>();
            frame->rect = SpriteRect(float(item.x), float(item.y), float(item.width), float(item.height));
            frame->pivotPixels = SpritePoint(animation.pivotX, animation.pivotY);
            frame->material = animation.material;
            // There may be fewer attachments than frames; the remaining frames are left without
            // one.
            if (static_cast<std::size_t>(item.frame) < animation.attachments.size())
                frame->attachment = animation.attachments[static_cast<std::size_t>(item.frame)];
            lists[item.animation]->sprites[item.frame] = std::move(frame);
        }
    }
    packed.png = EncodePng(packed.page);
    return packed;
}

std::vector<uint8_t> EncodePng(const Image& image)
{
    std::vector<uint8_t> png;
    // The last argument is the row stride in bytes: rows are tightly packed, 4 bytes a pixel.
    if (!stbi_write_png_to_func(AppendPng, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4))
        throw std::runtime_error("PNG encoding failed");
    return png;
}

Image ReadPng(const std::filesystem::path& path)
{
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb_image deliver RGBA whatever channels the file has, which matches the
    // size of the Image filled below.
    uint8_t* pixels = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    if (!pixels)
        throw std::runtime_error("cannot read " + path.string() + ": " + stbi_failure_reason());
    Image image(w, h);
    std::copy_n(pixels, image.rgba.size(), image.rgba.begin());
    stbi_image_free(pixels);
    return image;
}

} // namespace SheetPacker
