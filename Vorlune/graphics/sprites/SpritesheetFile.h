#pragma once
#include "graphics/sprites/ArrangedSpritesFile.h"
#include "graphics/sprites/SpritesFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Reflection {
template <class T>
class TypeBuilder;
}

namespace VorluneJson {
class JsonSerializer;
}

namespace Zividuz::Graphics {

// The description of one sprite sheet: grids and frame lists cut from one texture page. The
// binary form is what the game ships (".sprites" content); it has no header and ends after
// its last record.
class SpritesheetFile {
public:
    // Cells all grids of one sheet may have together.
    static constexpr int64_t maxTotalCells = int64_t{1} << 20;

    std::vector<std::unique_ptr<ArrangedSpritesFile>> sprites;
    std::vector<std::unique_ptr<SpritesFile>> irregularSprites;
    // The grids by their names; rebuilt by Prepare.
    std::unordered_map<std::string, ArrangedSpritesFile*> spriteByNames;

    SpritesheetFile() = default;
    // Reads the binary form; does not call Prepare.
    SpritesheetFile(Framework::ContentReader& input, std::string fileName);
    SpritesheetFile(const SpritesheetFile&) = delete;
    SpritesheetFile& operator=(const SpritesheetFile&) = delete;

    // The file or asset the sheet was read from; empty when read from memory.
    const std::string& FileName() const { return fileName; }
    void SetFileName(std::string value) { fileName = std::move(value); }

    void ToBinary(Framework::ContentWriter& output) const;
    void Save(const std::filesystem::path& path) const;
    std::vector<uint8_t> SaveToMemory() const;

    static std::unique_ptr<SpritesheetFile> Load(const std::string& fileName);
    // An empty directory or a rooted file name leaves the file name as it is.
    static std::unique_ptr<SpritesheetFile> Load(const std::string& directory, const std::string& fileName);
    static std::unique_ptr<SpritesheetFile> LoadFromMemory(std::span<const uint8_t> data);

    // The JSON form, for authoring and exchange: the two lists by their members, one object per
    // frame (repeats are not shared once read back). UTF-8 without byte-order mark.
    void SaveToJson(VorluneJson::JsonSerializer& serializer, const std::string& directory,
                    const std::string& fileName) const;
    // A byte-order mark is honoured. Faults of the data, grids beyond the binary form's limits
    // and empty entries among them, fail with the JSON library's errors naming the file.
    static std::unique_ptr<SpritesheetFile> LoadFromJson(VorluneJson::JsonSerializer& serializer,
                                                         const std::string& directory, const std::string& fileName);

    // Makes the grids' names distinct (later duplicates get "_0", "_1", ...) and indexes them.
    static void Prepare(SpritesheetFile& sheet);
    // The name, or the first of name + "_0", name + "_1", ... that no grid has.
    std::string EnsureUniqueName(const std::string& name) const;
    ArrangedSpritesFile& AddArrangedSprites(std::unique_ptr<ArrangedSpritesFile> block);
    // Hands the grid back to the caller; null when it is not in this sheet.
    std::unique_ptr<ArrangedSpritesFile> RemoveArrangedSprites(ArrangedSpritesFile& block);

    // Joins the directory and the file name as Load does.
    static std::filesystem::path Combine(const std::string& directory, const std::string& fileName);
    static void Describe(Reflection::TypeBuilder<SpritesheetFile>& type);

private:
    // The first of name + "_" + k for k = firstSuffix, firstSuffix + 1, ... that no grid has;
    // firstSuffix moves past it.
    std::string SuffixedName(const std::string& name, uint64_t& firstSuffix) const;

    std::string fileName;
};

} // namespace Zividuz::Graphics
