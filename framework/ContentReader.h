#pragma once
// Little-endian reader over one asset's payload. Every count and length it takes is checked
// against the bytes left before anything is allocated, so a damaged or hostile file fails
// with a message naming the asset instead of reading past the end.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace Framework {

class ContentManager;

class ContentReader {
public:
    // `content` and `filePath` are set when the manager reads an asset from disk; a reader
    // over plain memory has neither.
    ContentReader(std::span<const std::uint8_t> data, std::string assetName,
                  ContentManager* content = nullptr, std::filesystem::path filePath = {});

    const std::string& AssetName() const { return assetName; }
    const std::filesystem::path& FilePath() const { return filePath; }
    // The manager that is loading this asset (for readers that load dependent assets).
    ContentManager& Content() const;

    std::size_t Position() const { return position; }
    std::size_t Size() const { return data.size(); }
    std::size_t Remaining() const { return data.size() - position; }

    std::uint8_t ReadByte();
    bool ReadBoolean(); // any non-zero byte is true
    std::int16_t ReadInt16();
    std::uint16_t ReadUInt16();
    std::int32_t ReadInt32();
    std::uint32_t ReadUInt32();
    std::int64_t ReadInt64();
    float ReadSingle();
    double ReadDouble();
    // Unsigned 7-bit groups, lowest first, high bit = more follows; at most 5 bytes.
    std::uint32_t Read7BitEncodedUInt();
    // A 7-bit-encoded UTF-8 byte length, then the bytes.
    std::string ReadString();
    // A view into the payload, valid while the payload lives.
    std::span<const std::uint8_t> ReadBytes(std::size_t count);
    // An int32 element count that must be non-negative and whose elements, at least
    // `minElementSize` bytes each, fit in what is left.
    std::size_t ReadCount(std::size_t minElementSize);
    // Fails unless `count` elements of `elementSize` bytes fit in what is left.
    void RequireBytes(std::size_t count, std::size_t elementSize, std::string_view what) const;

    // Throws a ContentLoadException naming the asset and the current offset.
    [[noreturn]] void Fail(std::string_view message) const;

private:
    const std::uint8_t* Take(std::size_t count, std::string_view what);

    std::span<const std::uint8_t> data;
    std::size_t position = 0;
    std::string assetName;
    ContentManager* content;
    std::filesystem::path filePath;
};

} // namespace Framework
