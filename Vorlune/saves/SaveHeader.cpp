/*
 * Turns a save's time stamp into one 64-bit number and back, and writes and reads the head of the
 * file. Write and Read handle the same fields in the same order, so a change to one needs the same
 * change in the other. A local moment is stored as UTC and read back in the zone of the reading
 * machine, so its clock reading may differ there.
 */
#include "saves/SaveHeader.h"

#include "engine/errors/EngineException.h"

#include "DataReader.h"
#include "DataWriter.h"
#include "DateTime.h"

#include <ctime>
#include <string>

namespace Zividuz::Saves {

namespace {

constexpr std::int64_t ticksPerSecond = 10'000'000;
constexpr std::int64_t unixEpochTicks = 621'355'968'000'000'000; // 1970-01-01 in ticks since 0001-01-01
constexpr std::int64_t ticksMask = 0x3FFF'FFFF'FFFF'FFFF;
constexpr std::int64_t ticksCeiling = 0x4000'0000'0000'0000;
constexpr int kindShift = 62;

// The offset of the current zone from UTC, in ticks, at a UTC moment.
std::int64_t ZoneOffsetAtUtc(std::int64_t utcTicks)
{
    const std::time_t seconds = static_cast<std::time_t>((utcTicks - unixEpochTicks) / ticksPerSecond);
    std::tm parts{};
    if (!localtime_r(&seconds, &parts))
        return 0;
    // tm_gmtoff counts seconds east of UTC: at UTC+2 it is 7200, which gives 72'000'000'000 ticks.
    return static_cast<std::int64_t>(parts.tm_gmtoff) * ticksPerSecond;
}

// The offset of the current zone from UTC, in ticks, at a moment of the local clock.
std::int64_t ZoneOffsetAtLocal(std::int64_t localTicks)
{
    // Two rounds: the first guess uses the offset of the local reading taken as UTC.
    const std::int64_t guess = ZoneOffsetAtUtc(localTicks);
    // At UTC+2, local 12:00 gives a guess of two hours, so the second lookup is made at 10:00 UTC,
    // the true moment. This matters near a clock change.
    return ZoneOffsetAtUtc(localTicks - guess);
}

} // namespace

SaveDate SaveDate::Local(const PlatformAPI::DateTime& local)
{
    return SaveDate{local.Ticks(), Kind::LOCAL};
}

std::int64_t SaveDate::ToBinary() const
{
    std::int64_t stored = ticks;
    if (kind == Kind::LOCAL) {
        stored = ticks - ZoneOffsetAtLocal(ticks);
        // Local tick 0 at UTC+2 gives −72'000'000'000. Adding 2^62 keeps the count inside its 62
        // bits and puts it above maxTicks, which is how FromBinary recognises it.
        if (stored < 0)
            stored += ticksCeiling;
    }
    const auto bits = static_cast<std::uint64_t>(stored & ticksMask) |
                      (static_cast<std::uint64_t>(kind) << kindShift);
    return static_cast<std::int64_t>(bits);
}

SaveDate SaveDate::FromBinary(std::int64_t data)
{
    // Shifted as unsigned, since a LOCAL stamp has bit 63 set and is negative as a signed number.
    const auto kindBits = static_cast<Kind>(static_cast<std::uint64_t>(data) >> kindShift);
    std::int64_t count = data & ticksMask;
    if (kindBits == Kind::LOCAL) {
        if (count > maxTicks)
            count -= ticksCeiling;
        count += ZoneOffsetAtUtc(count);
    }
    // Checked after the zone is applied, so the limits hold for the local reading.
    if (count < 0 || count > maxTicks)
        throw Engine::EngineException("The save's time stamp is out of range: " + std::to_string(count));
    return SaveDate{count, kindBits};
}

void SaveHeader::Write(PlatformAPI::DataWriter& writer, const SaveDate& date, SaveFileMode mode, std::int32_t totalBytes,
                       const SaveChecksum& checksum)
{
    // The widths add up to `size`: 3 + 1 + 4 + 20 + 8 + 4 = 40 bytes.
    writer.WriteChars(vorluneSaveSignature);
    writer.WriteByte(static_cast<std::uint8_t>(mode) & 3u);
    writer.WriteUInt32(currentSaveVersion);
    writer.WriteBytes(std::as_bytes(std::span(checksum)));
    writer.WriteInt64(date.ToBinary());
    writer.WriteInt32(totalBytes);
}

SaveHeader SaveHeader::Read(PlatformAPI::DataReader& reader)
{
    SaveHeader header;
    try {
        // ReadChars stops quietly at the end of the data: a file too short for its signature is a cut header.
        for (std::size_t i = 0; i < std::char_traits<char>::length(vorluneSaveSignature); ++i) {
            const std::string character = reader.ReadChars(1);
            if (character.empty())
                throw Engine::EngineException("The save's signature is cut short.");
            header.signature += character;
        }
        if (header.signature != vorluneSaveSignature) {
            header.error = SaveHeaderError::WRONG_SIGNATURE;
            return header;
        }
        header.mode = static_cast<SaveFileMode>(reader.ReadByte());
        header.version = reader.ReadUInt32();
        // With version 81 and a level of 2, versions 79 to 81 pass. Others return before the
        // remaining fields are read, so they are not reported as corrupted.
        if (header.version < currentSaveVersion - backwardCompatibilityLevel || header.version > currentSaveVersion) {
            header.error = SaveHeaderError::UNSUPPORTED_VERSION;
            return header;
        }
        const auto checksum = reader.ReadBytes(checksumLength);
        if (checksum.size() != header.checksum.size())
            throw Engine::EngineException("The save's checksum is cut short.");
        for (std::size_t i = 0; i < checksum.size(); ++i)
            header.checksum[i] = static_cast<std::uint8_t>(checksum[i]);
        header.date = SaveDate::FromBinary(reader.ReadInt64());
        header.totalBytes = reader.ReadInt32();
        header.error = SaveHeaderError::OK;
    } catch (const std::exception&) {
        header.error = SaveHeaderError::CORRUPTED_HEADER;
    }
    return header;
}

} // namespace Zividuz::Saves
