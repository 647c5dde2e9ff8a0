#pragma once
// The 40-byte head of a save file and its time stamp.
#include <array>
#include <cstdint>
#include <string>

namespace PlatformAPI {
class DataReader;
class DataWriter;
struct DateTime;
} // namespace PlatformAPI

namespace Zividuz::Saves {

enum class SaveFileMode : std::uint8_t { NONE = 0, BINARY = 1, COMPRESSED = 2 };
constexpr SaveFileMode operator|(SaveFileMode a, SaveFileMode b)
{
    return static_cast<SaveFileMode>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool HasMode(SaveFileMode mode, SaveFileMode flag)
{
    return (static_cast<std::uint8_t>(mode) & static_cast<std::uint8_t>(flag)) != 0;
}

// A moment as 100-ns ticks since 0001-01-01 on its own clock: local for kind LOCAL.
struct SaveDate {
    enum class Kind : std::uint8_t { UNSPECIFIED = 0, UTC = 1, LOCAL = 2 };
    static constexpr std::int64_t maxTicks = 3'155'378'975'999'999'999; // 9999-12-31 23:59:59.9999999

    std::int64_t ticks = 0;
    Kind kind = Kind::UNSPECIFIED;

    static SaveDate Local(const PlatformAPI::DateTime& local);
    // The binary form: ticks in bits 0 to 61, the kind in 62 and 63; a local moment is stored
    // as its UTC count (2^62 added when negative).
    std::int64_t ToBinary() const;
    // Fails on a count outside 0001-01-01 to 9999-12-31.
    static SaveDate FromBinary(std::int64_t data);

    friend bool operator==(const SaveDate&, const SaveDate&) = default;
};

enum class SaveHeaderError : std::int32_t { OK = 0, WRONG_SIGNATURE = 1, UNSUPPORTED_VERSION = 2, CORRUPTED_HEADER = 3 };

using SaveChecksum = std::array<std::uint8_t, 20>;

struct SaveHeader {
    static constexpr const char* vorluneSaveSignature = "VLN";
    static constexpr std::int32_t checksumLength = 20;
    static constexpr std::uint32_t currentSaveVersion = 81;
    static constexpr std::uint32_t backwardCompatibilityLevel = 2;
    static constexpr std::int32_t size = 40;

    std::string signature;
    SaveFileMode mode = SaveFileMode::NONE;
    std::uint32_t version = 0;
    SaveChecksum checksum{};
    SaveDate date;
    std::int32_t totalBytes = 0;
    SaveHeaderError error = SaveHeaderError::OK;

    static void Write(PlatformAPI::DataWriter& writer, const SaveDate& date, SaveFileMode mode, std::int32_t totalBytes,
                      const SaveChecksum& checksum);
    // Never fails: a bad header is told by `error`, with the fields read so far.
    static SaveHeader Read(PlatformAPI::DataReader& reader);
};

} // namespace Zividuz::Saves
