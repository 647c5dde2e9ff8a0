/*
 * Cuts power-of-two sprites out of a raw texture, groups them into sheets for one look and keeps
 * the finished looks under a key of fill keyword and texture name. AddTexture builds the sprite
 * names for a look, IterateCollection looks them up in a spritesheet, and SampleTexture copies
 * their pixels. The binary form carries no tags, so a writer and its reader must list the same
 * parts in the same order. The key list and the cache map are filled together in Add: the list
 * gives the order of output, the map gives the lookup.
 */
#include "scene/look/GeneratorTextureFile.h"

#include "graphics/sprites/ArrangedSingleSpriteInfoEnumerator.h"
#include "graphics/sprites/SpritesheetFile.h"
#include "scene/LevelException.h"

#include "ContentReader.h"
#include "ContentReaderRegistry.h"
#include "ContentWriter.h"

#include <cctype>
#include <cmath>
#include <sstream>

namespace Zividuz::Scene {

namespace {

// Width, height, material and at least one pixel.
constexpr std::size_t minSpriteBytes = 4 + 4 + 1 + 4;
// Five empty lists.
constexpr std::size_t minSheetBytes = 5 * 4;
// Smallest size of one stored look, handed to ReadCount in GeneratorTextureFile::FromBinary: 1
// byte for the key, 13 sheets of 20 bytes, four pipe direction counts of 4 bytes and 20 bytes for
// each tile type. This is a lower bound, since a direction with fewer than nine sheets is rejected
// later.
constexpr std::size_t minEntryBytes =
    1 + LookGeneratorCacheEntry::sheetFields * minSheetBytes + 4 * 4 + LookGeneratorCacheEntry::platformCount * minSheetBytes;

// Pairs a sheet member with the middle part of its sprite names. With the keyword "fg" and the
// suffix "_fence_", the names searched are "fg_fence_0", "fg_fence_1" and so on.
struct SheetSuffix {
    GenSpriteSheet LookGeneratorCacheEntry::*field;
    const char* suffix;
};

// In the order AddTexture collects them.
constexpr SheetSuffix collectionOrder[] = {
    {&LookGeneratorCacheEntry::textureSprites, "_textures_"},
    {&LookGeneratorCacheEntry::ladderTopsSprites, "_ladder_top_"},
    {&LookGeneratorCacheEntry::fenceSprites, "_fence_"},
    {&LookGeneratorCacheEntry::fence45lSprites, "_fence_45_l_"},
    {&LookGeneratorCacheEntry::fence45rSprites, "_fence_45_r_"},
    {&LookGeneratorCacheEntry::stairsSub45lSprites, "_stairs_sub_45_l_"},
    {&LookGeneratorCacheEntry::stairsSub45rSprites, "_stairs_sub_45_r_"},
    {&LookGeneratorCacheEntry::fence27laSprites, "_fence_27_l_a_"},
    {&LookGeneratorCacheEntry::fence27lbSprites, "_fence_27_l_b_"},
    {&LookGeneratorCacheEntry::fence27raSprites, "_fence_27_r_a_"},
    {&LookGeneratorCacheEntry::fence27rbSprites, "_fence_27_r_b_"},
    {&LookGeneratorCacheEntry::stairsSub27lSprites, "_stairs_sub_27_l_"},
    {&LookGeneratorCacheEntry::stairsSub27rSprites, "_stairs_sub_27_r_"},
};

// Stream formatting keeps whole numbers short in error messages: 16 prints as "16", where
// std::to_string would give "16.000000".
std::string Number(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

// Rounds down for values that are not powers of two, and IsValid relies on that: 48 halves to 24,
// 12, 6, 3, 1 and gives 5, but 1 << 5 is 32, so the side is refused. A side of 0 gives 0 bits and
// fails as well, because 1 << 0 is 1.
int32_t GenSprite::IntLog2(int32_t value)
{
    if (value < 0)
        return -1;
    int32_t bits = 0;
    while (value > 1) {
        value >>= 1;
        ++bits;
    }
    return bits;
}

// No pixel count is stored, as FromBinary derives it from the two sides. The loop therefore has to
// write exactly width times height values, whatever the length of data; a different number would
// shift everything that follows in the stream. Negative sides count as 0 pixels.
void GenSprite::ToBinary(Framework::ContentWriter& output) const
{
    output.WriteInt32(width);
    output.WriteInt32(height);
    output.WriteByte(material);
    const int64_t count = static_cast<int64_t>(std::max(width, 0)) * std::max(height, 0);
    for (int64_t i = 0; i < count; ++i)
        output.WriteUInt32(static_cast<std::size_t>(i) < data.size() ? data[static_cast<std::size_t>(i)] : 0u);
}

GenSprite GenSprite::FromBinary(Framework::ContentReader& input)
{
    GenSprite sprite;
    sprite.width = input.ReadInt32();
    sprite.height = input.ReadInt32();
    sprite.material = input.ReadByte();
    // The bit counts are not part of the stream. They must be set before IsValid, which compares
    // them with the sides.
    sprite.ComputeSizeBits();
    // The generator wraps with width − 1 and height − 1 as masks.
    if (sprite.width <= 0 || sprite.height <= 0 || !sprite.IsValid())
        input.Fail("a generator sprite of " + std::to_string(sprite.width) + " x " + std::to_string(sprite.height) +
                   " pixels; sides must be positive powers of two");
    // The product is formed in 64 bits because two valid sides can exceed 32 bits together, for
    // example 65536 x 65536. The byte check comes before the resize so that a damaged size fails
    // before memory is allocated for it.
    const auto count = static_cast<std::size_t>(static_cast<int64_t>(sprite.width) * sprite.height);
    input.RequireBytes(count, 4, "generator sprite pixels");
    sprite.data.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        sprite.data[i] = input.ReadUInt32();
    return sprite;
}

// The sprite is copied into the general list and, for four exact sizes, into a second list as
// well. A 64 x 64 sprite is found in the general list alone. CanGenerate draws plates from the
// size lists, while noise picks index the general list.
void GenSpriteSheet::Add(const GenSprite& sprite)
{
    sprites.push_back(sprite);
    if (sprite.width == 16 && sprite.height == 16)
        sprites1x1.push_back(sprite);
    else if (sprite.width == 16 && sprite.height == 32)
        sprites1x2.push_back(sprite);
    else if (sprite.width == 32 && sprite.height == 16)
        sprites2x1.push_back(sprite);
    else if (sprite.width == 32 && sprite.height == 32)
        sprites2x2.push_back(sprite);
}

void GenSpriteSheet::WriteSprites(Framework::ContentWriter& output, const std::vector<GenSprite>& list)
{
    output.WriteInt32(static_cast<int32_t>(list.size()));
    for (const GenSprite& sprite : list)
        sprite.ToBinary(output);
}

// Replaces the contents of the list. The count is read against the 13 bytes a sprite takes at
// least, before memory is reserved for it.
void GenSpriteSheet::ReadSprites(Framework::ContentReader& input, std::vector<GenSprite>& list)
{
    list.clear();
    const std::size_t count = input.ReadCount(minSpriteBytes);
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        list.push_back(GenSprite::FromBinary(input));
}

// The size lists are written out in full although they repeat sprites from the first list. The
// order of the five lists is part of the format and must match FromBinary.
void GenSpriteSheet::ToBinary(Framework::ContentWriter& output) const
{
    WriteSprites(output, sprites);
    WriteSprites(output, sprites1x1);
    WriteSprites(output, sprites1x2);
    WriteSprites(output, sprites2x1);
    WriteSprites(output, sprites2x2);
}

// Fills the lists straight from the stream. Passing the sprites through Add here would enter them
// into the size lists a second time.
GenSpriteSheet GenSpriteSheet::FromBinary(Framework::ContentReader& input)
{
    GenSpriteSheet sheet;
    ReadSprites(input, sheet.sprites);
    ReadSprites(input, sheet.sprites1x1);
    ReadSprites(input, sheet.sprites1x2);
    ReadSprites(input, sheet.sprites2x1);
    ReadSprites(input, sheet.sprites2x2);
    return sheet;
}

// Adds 8 per size list to the sizes of the sprites in it. A sheet holding one 16 x 16 sprite gives
// 4 * 8 + 16 + 4 * 256 = 1072, and an empty sheet gives 32.
int64_t GenSpriteSheet::EstimateSize() const
{
    int64_t size = 0;
    for (const auto* list : {&sprites1x1, &sprites1x2, &sprites2x1, &sprites2x2}) {
        size += 8;
        for (const GenSprite& sprite : *list)
            size += sprite.EstimateSize();
    }
    return size;
}

// This order defines the file layout, as both ToBinary and FromBinary walk it. It differs from
// collectionOrder, where the fence27 sheets come before the stairsSub27 sheets; reordering here
// would make existing files load into the wrong fields. The pointers lead into this entry and are
// valid no longer than it.
std::array<GenSpriteSheet*, 13> LookGeneratorCacheEntry::Sheets()
{
    return {&textureSprites,      &ladderTopsSprites,   &fenceSprites,        &fence45lSprites,  &fence45rSprites,
            &stairsSub45lSprites, &stairsSub45rSprites, &stairsSub27lSprites, &stairsSub27rSprites, &fence27laSprites,
            &fence27lbSprites,    &fence27raSprites,    &fence27rbSprites};
}

std::array<const GenSpriteSheet*, 13> LookGeneratorCacheEntry::Sheets() const
{
    // The cast lets both overloads share one list, so the order cannot drift apart. Nothing is
    // modified through it; the addresses are just copied into const pointers.
    auto sheets = const_cast<LookGeneratorCacheEntry*>(this)->Sheets();
    std::array<const GenSpriteSheet*, 13> result{};
    for (std::size_t i = 0; i < sheets.size(); ++i)
        result[i] = sheets[i];
    return result;
}

// Writes the 13 fixed sheets, then four pipe directions with a count in front of each, then one
// sheet per tile type without a count. Since the last part has the length TileType::MAX, adding or
// removing a tile type changes the layout.
void LookGeneratorCacheEntry::ToBinary(Framework::ContentWriter& output) const
{
    for (const GenSpriteSheet* sheet : Sheets())
        sheet->ToBinary(output);
    for (const auto& direction : pipeBlockSprites) {
        output.WriteInt32(static_cast<int32_t>(direction.size()));
        for (const GenSpriteSheet& sheet : direction)
            sheet.ToBinary(output);
    }
    for (const GenSpriteSheet& sheet : platformTypes)
        sheet.ToBinary(output);
}

std::unique_ptr<LookGeneratorCacheEntry> LookGeneratorCacheEntry::FromBinary(Framework::ContentReader& input)
{
    auto entry = std::make_unique<LookGeneratorCacheEntry>();
    for (GenSpriteSheet* sheet : entry->Sheets())
        *sheet = GenSpriteSheet::FromBinary(input);
    for (auto& direction : entry->pipeBlockSprites) {
        // More than nine sheets are accepted and kept. The count is tested before the sheets are
        // read, so a short direction fails with its own message.
        const std::size_t count = input.ReadCount(minSheetBytes);
        // The generator picks any of the nine sheets of a direction.
        if (count < static_cast<std::size_t>(pipeSheets))
            input.Fail("a pipe-block direction with " + std::to_string(count) + " sheets; at least 9 are needed");
        direction.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            direction.push_back(GenSpriteSheet::FromBinary(input));
    }
    for (GenSpriteSheet& sheet : entry->platformTypes)
        sheet = GenSpriteSheet::FromBinary(input);
    return entry;
}

// The 13 fixed sheets add 8 each and nothing more when empty, whereas an empty platform or pipe
// sheet still adds the 32 of its four size lists.
int64_t LookGeneratorCacheEntry::EstimateSize() const
{
    int64_t size = 0;
    for (const GenSpriteSheet* sheet : Sheets())
        size += (sheet->Empty() ? 0 : sheet->EstimateSize()) + 8;
    for (const GenSpriteSheet& sheet : platformTypes)
        size += sheet.EstimateSize();
    for (const auto& direction : pipeBlockSprites)
        for (const GenSpriteSheet& sheet : direction)
            size += sheet.EstimateSize();
    return size;
}

// The sums are widened to 64 bits so that a large X plus Width cannot overflow. Touching the far
// edge is allowed: X 48 with Width 16 fits a texture 64 wide. Negative sizes are not tested here,
// so SampleTexture rules them out before calling.
bool RawGeneratorTexture::IsWithinBounds(Framework::Rectangle rect) const
{
    return rect.X >= 0 && static_cast<int64_t>(rect.X) + rect.Width <= w && rect.Y >= 0 &&
           static_cast<int64_t>(rect.Y) + rect.Height <= h;
}

// The arguments run texture first, keyword second, but the key is put together the other way
// round: "grass" and "fg" look up "fg_grass".
std::shared_ptr<const LookGeneratorCacheEntry> GeneratorTextureFile::Get(std::string_view texture,
                                                                         std::string_view fillKeyword) const
{
    const std::string key = std::string(fillKeyword) + "_" + std::string(texture);
    const auto found = cache.find(key);
    if (found == cache.end())
        throw LevelException("The look generator's texture '" + key + "' is not in the generator texture file.");
    return found->second;
}

// Returns null for an unknown key. The pointer does not own the entry, so replacing that key
// through Add may end its life.
const LookGeneratorCacheEntry* GeneratorTextureFile::Find(const std::string& key) const
{
    const auto found = cache.find(key);
    return found == cache.end() ? nullptr : found->second.get();
}

// Replacing an entry keeps its old place in the order. A key enters the order together with its
// map entry, which the cache.at calls in ToBinary and EstimateSize depend on. The entry must not
// be null, as both of them dereference it.
void GeneratorTextureFile::Add(const std::string& key, std::shared_ptr<const LookGeneratorCacheEntry> entry)
{
    auto [at, added] = cache.insert_or_assign(key, std::move(entry));
    if (added)
        order.push_back(key);
}

// Splits the sheet index into type (index % 3) and sub type (index / 3). Keyword "fg", direction 0
// and sheet 5 give "fg_pipe_block_entry_l_", and sheet 1 gives "fg_pipe_block_l_a_".
// GeneratePipeBlocks computes its index for the same split. Direction must be 0 to 3 and sheet 0
// to 8; neither is checked.
std::string GeneratorTextureFile::PipeBlockName(const std::string& fillKeyword, int32_t direction, int32_t sheet)
{
    return fillKeyword + "_pipe_block" + pipeTypeNames[sheet % 3] + pipeDirectionNames[direction] +
           pipeSubTypeNames[sheet / 3];
}

std::string GeneratorTextureFile::PlatformName(const std::string& fillKeyword, int32_t type)
{
    std::string name(TileTypes::Name(static_cast<TileType>(type)));
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return fillKeyword + "_platforms_" + name + "_";
}

void GeneratorTextureFile::AddTexture(const RawGeneratorTexture& texture, const Graphics::SpritesheetFile& spritesheet,
                                      const std::string& fillKeyword)
{
    const std::string key = fillKeyword + "_" + texture.Name();
    // The entry is filled outside the cache and handed over at the end, so an exception on the way
    // leaves an earlier entry of the same key in place.
    auto entry = std::make_shared<LookGeneratorCacheEntry>();
    for (const SheetSuffix& field : collectionOrder)
        IterateCollection(texture, (*entry).*field.field, spritesheet, fillKeyword + field.suffix);
    for (int32_t d = 0; d < LookGeneratorCacheEntry::pipeDirections; ++d) {
        auto& direction = entry->pipeBlockSprites[static_cast<std::size_t>(d)];
        // All nine sheets exist even when no sprite is found for them, because reading the file
        // back demands nine per direction.
        direction.resize(LookGeneratorCacheEntry::pipeSheets);
        for (int32_t s = 0; s < 3; ++s)
            for (int32_t t = 0; t < 3; ++t)
                IterateCollection(texture, direction[static_cast<std::size_t>(3 * s + t)], spritesheet,
                                  PipeBlockName(fillKeyword, d, 3 * s + t));
    }
    for (int32_t i = 0; i < LookGeneratorCacheEntry::platformCount; ++i)
        IterateCollection(texture, entry->platformTypes[static_cast<std::size_t>(i)], spritesheet, PlatformName(fillKeyword, i));
    Add(key, std::move(entry));
}

std::vector<uint32_t> GeneratorTextureFile::SampleTexture(const RawGeneratorTexture& texture, const Graphics::SpriteRect& rect)
{
    // Converting a float outside the int32 range, or NaN, to an integer is undefined, so the four
    // values are tested before the casts. Fractions are cut off: 16.9 becomes 16.
    const auto fits = [](float v) { return std::isfinite(v) && std::fabs(v) < 2147483648.0f; };
    const bool finite = fits(rect.x) && fits(rect.y) && fits(rect.w) && fits(rect.h);
    const Framework::Rectangle r = finite ? Framework::Rectangle(static_cast<int32_t>(rect.x), static_cast<int32_t>(rect.y),
                                                                 static_cast<int32_t>(rect.w), static_cast<int32_t>(rect.h))
                                          : Framework::Rectangle();
    if (!finite || r.Width < 0 || r.Height < 0 || !texture.IsWithinBounds(r))
        throw LevelException("The sprite (" + Number(rect.x) + "x" + Number(rect.y) + ", " + Number(rect.w) + "x" +
                             Number(rect.h) + ") is not contained within the texture '" + texture.Name() + "'.");
    std::vector<uint32_t> pixels(static_cast<std::size_t>(r.Width) * static_cast<std::size_t>(r.Height));
    // Copies row by row into a tightly packed block. For a rectangle at (16, 32) in a texture 64
    // wide, row 1 and column 2 read index 33 * 64 + 18 = 2130.
    for (int32_t row = 0; row < r.Height; ++row)
        for (int32_t column = 0; column < r.Width; ++column)
            pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(r.Width) + static_cast<std::size_t>(column)] =
                texture.Data()[static_cast<std::size_t>(r.Y + row) * static_cast<std::size_t>(texture.W()) +
                               static_cast<std::size_t>(r.X + column)];
    return pixels;
}

// Appends to the sheet the frames of the sprites named pattern0, pattern1 and onwards, and stops
// at the first missing number. With 0, 1 and 3 present, 3 is not reached. The order of adding
// matters, as the generator later picks sprites by index.
void GeneratorTextureFile::IterateCollection(const RawGeneratorTexture& texture, GenSpriteSheet& sprites,
                                             const Graphics::SpritesheetFile& tileSprites, const std::string& pattern)
{
    const auto findByName = [&](const std::string& name) -> const Graphics::ArrangedSpritesFile* {
        // A filled name index is used alone; the linear search is for sheets whose index is empty.
        if (!tileSprites.spriteByNames.empty()) {
            const auto found = tileSprites.spriteByNames.find(name);
            return found == tileSprites.spriteByNames.end() ? nullptr : found->second;
        }
        for (const auto& block : tileSprites.sprites)
            if (block->name == name)
                return block.get();
        return nullptr;
    };
    for (int32_t n = 0;; ++n) {
        const std::string name = pattern + std::to_string(n);
        const Graphics::ArrangedSpritesFile* block = findByName(name);
        if (!block)
            return;
        // Guards the casts and divisions below, which need positive column and row counts and
        // sizes within int32.
        if (block->colsRows.x <= 0 || block->colsRows.y <= 0 || !std::isfinite(block->rect.w) ||
            !std::isfinite(block->rect.h) || std::fabs(block->rect.w) >= 2147483648.0f ||
            std::fabs(block->rect.h) >= 2147483648.0f)
            throw LevelException("Sprite '" + name + "' in texture '" + texture.Name() + "' has non-power-of-two dimensions.");
        // The frame size comes from the whole block: 64 x 32 with 4 columns and 2 rows gives
        // frames of 16 x 16. The division can also yield 0, which is rejected inside the loop.
        const int32_t frameWidth = static_cast<int32_t>(block->rect.w) / block->colsRows.x;
        const int32_t frameHeight = static_cast<int32_t>(block->rect.h) / block->colsRows.y;
        auto frames = block->GetEnumerator();
        while (frames.MoveNext()) {
            const Graphics::SingleSpriteFile& frame = frames.Current();
            GenSprite sprite;
            sprite.width = frameWidth;
            sprite.height = frameHeight;
            sprite.ComputeSizeBits();
            if (frameWidth <= 0 || frameHeight <= 0 || !sprite.IsValid())
                throw LevelException("Sprite '" + name + "' in texture '" + texture.Name() +
                                     "' has non-power-of-two dimensions.");
            sprite.data = SampleTexture(texture, Graphics::SpriteRect(frame.rect.x, frame.rect.y,
                                                                      static_cast<float>(frameWidth),
                                                                      static_cast<float>(frameHeight)));
            sprite.material = frame.material;
            sprites.Add(sprite);
        }
    }
}

void GeneratorTextureFile::ToBinary(Framework::ContentWriter& output) const
{
    output.WriteInt32(static_cast<int32_t>(order.size()));
    // Walks the key order instead of the map, whose iteration order is unspecified, so that equal
    // contents added in the same order give equal bytes.
    for (const std::string& key : order) {
        output.WriteString(key);
        cache.at(key)->ToBinary(output);
    }
}

std::vector<uint8_t> GeneratorTextureFile::ToBinary() const
{
    Framework::ContentWriter output;
    ToBinary(output);
    return output.TakeData();
}

std::unique_ptr<GeneratorTextureFile> GeneratorTextureFile::FromBinary(Framework::ContentReader& input)
{
    auto file = std::make_unique<GeneratorTextureFile>();
    const std::size_t count = input.ReadCount(minEntryBytes);
    for (std::size_t i = 0; i < count; ++i) {
        std::string key = input.ReadString();
        // Add would silently replace the earlier entry, so a repeated key has to be caught before
        // it.
        if (file->cache.count(key))
            input.Fail("the generator texture '" + key + "' occurs twice");
        std::shared_ptr<const LookGeneratorCacheEntry> entry = LookGeneratorCacheEntry::FromBinary(input);
        file->Add(key, std::move(entry));
    }
    return file;
}

// Starts at 8 and adds to each entry 8 plus two per key character, so a key of 10 characters costs
// 28 on top of its entry.
int64_t GeneratorTextureFile::EstimateSize() const
{
    int64_t size = 8;
    for (const std::string& key : order)
        size += cache.at(key)->EstimateSize() + 2 * static_cast<int64_t>(key.size()) + 8;
    return size;
}

std::unique_ptr<GeneratorTextureFile> GeneratorTextureFileReader::Read(Framework::ContentReader& input)
{
    return GeneratorTextureFile::FromBinary(input);
}

// Ties the "lvltex" extension and the result type to Read, so the registry can load these files
// without knowing their layout.
void GeneratorTextureFileReader::Register(Framework::ContentReaderRegistry& registry)
{
    registry.Register<GeneratorTextureFile>(extension, &GeneratorTextureFileReader::Read);
}

} // namespace Zividuz::Scene
