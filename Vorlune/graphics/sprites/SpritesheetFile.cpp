/*
 * Loads, edits and saves the file form of a sprite sheet, in binary or JSON. The three loading
 * functions build the sheet from their source and finish with Prepare, which gives the grid blocks
 * unique names and builds the name index that the editing methods rely on. AddArrangedSprites and
 * RemoveArrangedSprites then keep the block list, the index and the parent pointers in step. Frame
 * lists have parents too, but take no part in the index or the renaming. Both forms are held to
 * the same limit on the cells of all grids together.
 */
#include "graphics/sprites/SpritesheetFile.h"

#include "Reflection.h"
#include "VorluneModule.h"

#include "ContentLoadException.h"
#include "JsonSerializer.h"
#include "JsonSyntaxError.h"
#include "JsonTypeMismatch.h"
#include "JsonWriter.h"
#include "TextExcerpt.h"
#include "TextSink.h"

#include "engine/content/JsonUtils.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace Zividuz::Graphics {

namespace {

// The smallest records: a one-byte name and the fixed fields.
constexpr std::size_t minArrangedRecord = 1 + ArrangedSpritesFile::binarySize;
// The fixed fields here are the float duration and the int32 frame count, which makes 9 bytes with
// the name.
constexpr std::size_t minListRecord = 1 + 4 + 4;

std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path, const std::string& name)
{
    std::ifstream in(path, std::ios::binary);
    // The message gives the name as the caller wrote it, not the path combined with a directory.
    if (!in)
        throw Framework::ContentLoadException("Couldn't open sprite sheet \"" + name + "\"");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw Framework::ContentLoadException("Couldn't read sprite sheet \"" + name + "\"");
    return bytes;
}

std::string TooManyCells()
{
    return "the grids have more than " + std::to_string(SpritesheetFile::maxTotalCells) + " cells together";
}

// The writer's text straight into the file.
class FileSink final : public VorluneJson::TextSink {
public:
    // Only refers to the stream, which must outlive the sink. Write reports no error itself;
    // SaveToJson checks the stream's state at the end.
    explicit FileSink(std::ofstream& out) : out(out) {}
    void Write(std::string_view text) override { out.write(text.data(), static_cast<std::streamsize>(text.size())); }
    void Flush() override { out.flush(); }

private:
    std::ofstream& out;
};

// Why a sheet read from JSON may not be used, or nothing: the binary form's limits, and no
// empty entries where the rest of the game expects a record.
std::optional<std::string> JsonFault(const SpritesheetFile& sheet)
{
    int64_t cells = 0;
    for (std::size_t i = 0; i < sheet.sprites.size(); ++i) {
        const ArrangedSpritesFile* block = sheet.sprites[i].get();
        // Null must be ruled out before Fault() is called on the block, and the block's own limits
        // are checked before its cells are counted.
        if (!block)
            return "grid " + std::to_string(i) + " of \"sprites\" is null";
        if (std::optional<std::string> fault = block->Fault())
            return fault;
        // The sum is 64 bits wide and tested after each block, so the check ends at the first
        // block that passes the common limit.
        cells += block->CellCount();
        if (cells > SpritesheetFile::maxTotalCells)
            return TooManyCells();
    }
    for (std::size_t i = 0; i < sheet.irregularSprites.size(); ++i) {
        const SpritesFile* list = sheet.irregularSprites[i].get();
        if (!list)
            return "frame list " + std::to_string(i) + " of \"irregularSprites\" is null";
        // Positions in the messages count from 0: "frame 2" is the third entry of the list.
        for (std::size_t k = 0; k < list->sprites.size(); ++k)
            if (!list->sprites[k])
                return "frame " + std::to_string(k) + " of frame list \"" + Framework::TextExcerpt(list->name) + "\" is null";
    }
    return std::nullopt;
}

} // namespace

// Reads the grids and then the frame lists, in the order ToBinary writes them. The name index
// stays empty and repeated names stay repeated until Prepare has run, so a sheet built directly
// needs that step before its names are looked up.
SpritesheetFile::SpritesheetFile(Framework::ContentReader& input, std::string name) : fileName(std::move(name))
{
    const std::size_t blocks = input.ReadCount(minArrangedRecord);
    int64_t cells = 0;
    for (std::size_t i = 0; i < blocks; ++i) {
        auto block = std::make_unique<ArrangedSpritesFile>(input);
        cells += block->CellCount();
        // Tested block by block, so reading stops at the first grid that goes past the limit
        // instead of after all of them.
        if (cells > maxTotalCells)
            input.Fail(TooManyCells());
        // A plain pointer back to this object, so the sheet must keep its address; the loaders
        // create it on the heap for its whole life.
        block->parent = this;
        sprites.push_back(std::move(block));
    }
    const std::size_t lists = input.ReadCount(minListRecord);
    for (std::size_t i = 0; i < lists; ++i) {
        auto list = std::make_unique<SpritesFile>(input);
        list->parent = this;
        irregularSprites.push_back(std::move(list));
    }
}

// The file name, the parents and the index are not written; loading sets them again.
void SpritesheetFile::ToBinary(Framework::ContentWriter& output) const
{
    output.WriteInt32(static_cast<int32_t>(sprites.size()));
    for (const auto& block : sprites)
        block->ToBinary(output);
    output.WriteInt32(static_cast<int32_t>(irregularSprites.size()));
    for (const auto& list : irregularSprites)
        list->ToBinary(output);
}

std::vector<uint8_t> SpritesheetFile::SaveToMemory() const
{
    Framework::ContentWriter output;
    ToBinary(output);
    return output.TakeData();
}

void SpritesheetFile::Save(const std::filesystem::path& path) const
{
    // The bytes are complete before the file is opened, so an error while serialising leaves an
    // existing file as it was.
    const std::vector<uint8_t> bytes = SaveToMemory();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the test has to come after it to notice a write
    // that fails only then.
    out.close();
    if (!out)
        throw Framework::ContentLoadException("Couldn't write sprite sheet \"" + path.string() + "\"");
}

// A rooted file name wins over the directory: "mods" with "a.sprites" gives mods/a.sprites, but
// "/data/a.sprites" stays as it is.
std::filesystem::path SpritesheetFile::Combine(const std::string& directory, const std::string& fileName)
{
    const std::filesystem::path file(fileName);
    if (directory.empty() || file.has_root_path())
        return file;
    return std::filesystem::path(directory) / file;
}

std::unique_ptr<SpritesheetFile> SpritesheetFile::Load(const std::string& fileName)
{
    return Load(std::string(), fileName);
}

std::unique_ptr<SpritesheetFile> SpritesheetFile::Load(const std::string& directory, const std::string& fileName)
{
    const std::vector<uint8_t> bytes = ReadWholeFile(Combine(directory, fileName), fileName);
    Framework::ContentReader input(bytes, fileName);
    auto sheet = std::make_unique<SpritesheetFile>(input, fileName);
    Prepare(*sheet);
    return sheet;
}

std::unique_ptr<SpritesheetFile> SpritesheetFile::LoadFromMemory(std::span<const uint8_t> data)
{
    Framework::ContentReader input(data, "sprite sheet in memory");
    // There is no file behind the data, so the sheet's file name stays empty.
    auto sheet = std::make_unique<SpritesheetFile>(input, std::string());
    Prepare(*sheet);
    return sheet;
}

void SpritesheetFile::SaveToJson(VorluneJson::JsonSerializer& serializer, const std::string& directory,
                                 const std::string& fileName) const
{
    const std::filesystem::path path = Combine(directory, fileName);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw Framework::ContentLoadException("Couldn't write sprite sheet \"" + path.string() + "\"");
    FileSink sink(out);
    VorluneJson::JsonWriter writer(sink);
    serializer.Serialize(Reflection::Slot<SpritesheetFile>::Get(*this), writer);
    // The writer is finished while the stream is still open, so anything it writes at the end can
    // pass through the sink; only then is the stream closed and tested.
    writer.Dispose();
    out.close();
    if (!out)
        throw Framework::ContentLoadException("Couldn't write sprite sheet \"" + path.string() + "\"");
}

std::unique_ptr<SpritesheetFile> SpritesheetFile::LoadFromJson(VorluneJson::JsonSerializer& serializer,
                                                               const std::string& directory, const std::string& fileName)
{
    std::string text;
    try {
        text = Engine::JsonUtils::ReadText(Combine(directory, fileName));
    } catch (const std::filesystem::filesystem_error&) {
        // Gives a JSON file that can't be read the same kind of error as a binary one.
        throw Framework::ContentLoadException("Couldn't open sprite sheet \"" + fileName + "\"");
    }
    const std::string where = "Sprite sheet \"" + fileName + "\": ";
    std::unique_ptr<SpritesheetFile> sheet;
    // Each error is thrown again as the type it was caught as, with the file name in front of its
    // message, so callers can still tell the kinds apart.
    try {
        sheet = serializer.Deserialize<std::unique_ptr<SpritesheetFile>>(text);
    } catch (const VorluneJson::JsonSyntaxError& e) {
        throw VorluneJson::JsonSyntaxError(where + e.Message());
    } catch (const VorluneJson::JsonTypeMismatch& e) {
        throw VorluneJson::JsonTypeMismatch(where + e.Message());
    } catch (const VorluneJson::JsonException& e) {
        throw VorluneJson::JsonException(where + e.Message());
    }
    if (!sheet)
        throw VorluneJson::JsonException(where + "the text holds no sheet (null)");
    // Has to come before the steps below: the parent loop and Prepare use each list and block
    // without testing for null.
    if (const std::optional<std::string> fault = JsonFault(*sheet))
        throw VorluneJson::JsonException(where + *fault);
    sheet->fileName = fileName;
    // Prepare sets the parents of the grid blocks only, so the frame lists get theirs here.
    for (const auto& list : sheet->irregularSprites)
        list->parent = sheet.get();
    Prepare(*sheet);
    return sheet;
}

// The first block with a name keeps it and later ones get a suffix. The names a, a, a_0, a become
// a, a_0, a_0_0, a_1: the third finds its name taken by the renamed second, and the fourth goes on
// at suffix 1.
void SpritesheetFile::Prepare(SpritesheetFile& sheet)
{
    sheet.spriteByNames.clear();
    // Names only join the index here, so a suffix found taken stays taken: each name's search
    // goes on where its last one stopped. Starting at 0 every time made a file of many equal
    // names take time quadratic in their number.
    std::unordered_map<std::string, uint64_t> nextSuffix;
    for (const auto& block : sheet.sprites) {
        if (sheet.spriteByNames.contains(block->name))
            block->name = sheet.SuffixedName(block->name, nextSuffix[block->name]);
        block->parent = &sheet;
        sheet.spriteByNames.emplace(block->name, block.get());
    }
}

std::string SpritesheetFile::EnsureUniqueName(const std::string& name) const
{
    if (!spriteByNames.contains(name))
        return name;
    // Starts again at 0 on each call, since a removed block may have freed a lower suffix.
    uint64_t firstSuffix = 0;
    return SuffixedName(name, firstSuffix);
}

// Looks for the first free name_k from firstSuffix on and leaves firstSuffix just past the one it
// found. It doesn't try the bare name, which the callers have already found taken. The index is
// finite, so the loop ends. The result is not entered into the index; that is up to the caller.
std::string SpritesheetFile::SuffixedName(const std::string& name, uint64_t& firstSuffix) const
{
    for (uint64_t k = firstSuffix;; ++k) {
        std::string candidate = name + "_" + std::to_string(k);
        if (!spriteByNames.contains(candidate)) {
            firstSuffix = k + 1;
            return candidate;
        }
    }
}

// Takes ownership of the block, which must not be null, and may rename it. The name is settled
// before the block enters the index, so that the block isn't counted as its own duplicate and the
// key equals its final name.
ArrangedSpritesFile& SpritesheetFile::AddArrangedSprites(std::unique_ptr<ArrangedSpritesFile> block)
{
    ArrangedSpritesFile& added = *block;
    added.name = EnsureUniqueName(added.name);
    added.parent = this;
    sprites.push_back(std::move(block));
    spriteByNames.emplace(added.name, &added);
    return added;
}

// Gives ownership back to the caller. The block is searched by address, not by name; one that
// isn't in this sheet gives null and changes nothing.
std::unique_ptr<ArrangedSpritesFile> SpritesheetFile::RemoveArrangedSprites(ArrangedSpritesFile& block)
{
    const auto found =
        std::find_if(sprites.begin(), sprites.end(), [&](const auto& owned) { return owned.get() == &block; });
    if (found == sprites.end())
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the block.
    std::unique_ptr<ArrangedSpritesFile> removed = std::move(*found);
    sprites.erase(found);
    removed->parent = nullptr;
    // The entry goes only if it points to this very block; one under the same name for another
    // block stays.
    if (auto indexed = spriteByNames.find(removed->name); indexed != spriteByNames.end() && indexed->second == &block)
        spriteByNames.erase(indexed);
    return removed;
}

// The JSON form holds the two lists only: the name index, the parents and the file name are
// rebuilt or set on reading.
void SpritesheetFile::Describe(Reflection::TypeBuilder<SpritesheetFile>& type)
{
    type.Name("Zividuz.Graphics.SpritesheetFile", vorluneModule);
    type.Field("sprites", &SpritesheetFile::sprites);
    type.Field("irregularSprites", &SpritesheetFile::irregularSprites);
    // Still visible through reflection, but kept out of the JSON text; LoadFromJson sets it from
    // its argument.
    type.Property("FileName", &SpritesheetFile::FileName, &SpritesheetFile::SetFileName).Mark<Reflection::JsonIgnore>();
}

} // namespace Zividuz::Graphics
