/*
 * Checks the save file format from the header bytes to the decoded root, and the date stamp kept
 * in the header. The fixture runs a desktop platform over a temporary folder: Store and Load move
 * raw bytes, while Write and ReadFailure go through SavedGame. Header builds the expected 40 bytes
 * by hand, so a change in the layout shows even when writing and reading still agree. Reading
 * checks header and checksum, and Decode then unwraps and parses the payload, so some damage
 * appears only at the second step.
 */
#include "saves/SaveExceptions.h"
#include "saves/SaveHeader.h"
#include "saves/SaveSerializer.h"
#include "saves/SavedGame.h"

#include "play/TestSaveRoot.h"

#include "DataReader.h"
#include "DataWriter.h"
#include "DateTime.h"
#include "JsonSerializer.h"
#include "StorageContext.h"
#include "TestSupport.h"
#include "desktop/PlatformDesktop.h"

#include <gtest/gtest.h>
#include <lz4.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace Zividuz;
using namespace Zividuz::Saves;
using PlatformAPI::StorageCategory;
using SaveTesting::TestSaveRoot;
using TestSupport::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Members are built top to bottom and destroyed in reverse: the platform goes before its temporary
// folder, and encoding, which points into serializer, goes before serializer.
struct SaveFile : ::testing::Test {
    SaveFile()
    {
        PlatformAPI::DesktopOptions options;
        options.dataRoot = temp.Path();
        options.storefronts.emplace();
        platform = std::make_unique<PlatformAPI::PlatformDesktop>(std::move(options));
        encoding.serializer = &serializer.Json();
    }

    PlatformAPI::Storage& Storage() { return platform->Storage(); }

    // Plants bytes as they are, with no header or checksum added, which is how the tests put
    // damaged files in place.
    void Store(const std::string& name, const Bytes& bytes)
    {
        auto context = Storage().CreateWriteContext(StorageCategory::SAVEGAME, {name});
        context->GetStorageWriter(0).WriteBytes(std::as_bytes(std::span(bytes)));
        context->Commit();
        context->Dispose();
    }
    Bytes Load(const std::string& name)
    {
        auto context = Storage().CreateReadContext(StorageCategory::SAVEGAME, {name});
        std::int32_t size = 0;
        // GetStorageReader sets size, and C++17 evaluates it before the argument of ReadBytes, so
        // the call asks for the real length and not 0.
        const auto raw = context->GetStorageReader(0, size).ReadBytes(size);
        context->Dispose();
        Bytes bytes(raw.size());
        std::memcpy(bytes.data(), raw.data(), raw.size());
        return bytes;
    }
    void Write(const SavedGame& game, const std::string& name)
    {
        auto context = Storage().CreateWriteContext(StorageCategory::SAVEGAME, {name});
        game.WriteToStorage(*context, 0);
        context->Commit();
        context->Dispose();
    }
    std::string ReadFailure(const std::string& name)
    {
        try {
            SavedGame::Read(Storage(), name);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no failure";
    }

    bool registered = (TestSaveRoot::Register(), true); // before the serializer is made
    TempDir temp;
    std::unique_ptr<PlatformAPI::PlatformDesktop> platform;
    SaveSerializer serializer;
    SaveEncoding encoding;
};

// Lays the fields out little-endian on any host: signature at 0, mode at 3, version at 4, the
// 20-byte SHA-1 at 8, date at 28 and total at 36. Version 81 becomes 51 00 00 00 in hex. Signed
// values are cast to unsigned first, so a total of -5 becomes FB FF FF FF.
Bytes Header(std::uint8_t mode, std::uint32_t version, const SaveChecksum& sum, std::int64_t date, std::int32_t total)
{
    Bytes bytes{'V', 'L', 'N', mode};
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(version >> (8 * i)));
    bytes.insert(bytes.end(), sum.begin(), sum.end());
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(date) >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(total) >> (8 * i)));
    return bytes;
}

Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The result points into root, so root must outlive its use. A null root fails the cast as well
// and throws.
const TestSaveRoot& AsTest(const std::unique_ptr<SaveRoot>& root)
{
    const auto* test = dynamic_cast<const TestSaveRoot*>(root.get());
    if (!test)
        throw std::runtime_error("the decoded root is not the test root");
    return *test;
}

// Sets the time zone of the whole process for one scope and puts the old one back, also when an
// assertion leaves the test early. A TZ that was not set before is removed again, not set to an
// empty string.
class Zone {
public:
    explicit Zone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            previous = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~Zone()
    {
        if (previous)
            setenv("TZ", previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previous;
};

TEST_F(SaveFile, AWrittenFileIsTheHandBuiltHeaderAndThePayload)
{
    // At UTC+0 local ticks equal UTC ticks, so the expected stamp is the date's own count with no
    // offset.
    Zone zone("UTC0");
    const SaveDate date{SaveDate::maxTicks / 2, SaveDate::Kind::LOCAL};
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        encoding.saveCompressed = compressed;
        const SavedGame game(date, encoding, TestSaveRoot::Make(4));
        Write(game, "save_0");
        // Mode 1 is binary and 2 is compressed, so 3 is both. The stamp carries the kind in its
        // top two bits: LOCAL is 2, and 2 shifted by 62 sets the sign bit, which is why Header
        // shifts the date as unsigned.
        const Bytes expected = Cat(Header(compressed ? 3 : 1, 81, SavedGame::Sha1(game.SavedData()),
                                          (SaveDate::maxTicks / 2) | (std::int64_t{2} << 62), game.PhysicalSize()),
                                   game.SavedData());
        EXPECT_EQ(Load("save_0"), expected);
        EXPECT_EQ(AsTest(SavedGame::Read(Storage(), "save_0")->Decode(encoding)).kept, (std::vector<int32_t>{1, 2, 3, 4}));
    }
}

TEST_F(SaveFile, EveryModeDecodesAndUnknownBitsChangeNothing)
{
    for (const int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        encoding.saveInBinary = mode & 1;
        encoding.saveCompressed = mode & 2;
        const SavedGame written(SaveDate{}, encoding, TestSaveRoot::Make(mode, "hall"));
        EXPECT_EQ(static_cast<int>(written.Mode()), mode);
        if (mode == 0) {
            EXPECT_EQ(written.SavedData().front(), '{'); // UTF-8 text without a byte-order mark
        }
        // 0xF4 sets bits 2 and 4 to 7 and leaves the two known bits alone: mode 1 becomes 0xF5 and
        // must decode the same way.
        const SavedGame read(static_cast<SaveFileMode>(mode | 0xF4), SaveDate{}, written.SavedData(), written.Checksum());
        // VORLUNE_SAVE_SEEDS names a folder that receives one file of each mode (the fuzz seeds).
        if (const char* seeds = std::getenv("VORLUNE_SAVE_SEEDS")) {
            Write(written, "seed");
            const Bytes file = Load("seed");
            std::ofstream(std::filesystem::path(seeds) / ("mode" + std::to_string(mode)), std::ios::binary)
                .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        }
        // The written game is decoded twice, to show that decoding leaves the stored payload
        // unchanged.
        for (const SavedGame* game : {&written, &read, &written}) {
            const auto root = game->Decode(encoding);
            const TestSaveRoot& test = AsTest(root);
            EXPECT_EQ(test.levelNumber, mode);
            EXPECT_EQ(test.levelName, "hall");
            EXPECT_EQ(test.spawn, (Framework::Vector2{12.5f, -3}));
            EXPECT_EQ(test.tint, Framework::Color(10, 20, 30, 255));
        }
    }
}

TEST_F(SaveFile, TheWrapStoresWhatDoesNotShrinkAndChecksItsLengths)
{
    // A wrapped block starts with two little-endian 32-bit lengths, N for the plain data and M for
    // the stored data. M below N means compressed data; otherwise the bytes are stored as they
    // are, and no data gives two zeros.
    EXPECT_EQ(SaveWrap::Wrap({}), Bytes(8, 0));
    EXPECT_TRUE(SaveWrap::Unwrap(Bytes(8, 0)).empty());

    const Bytes noise{7, 200, 13, 91, 5};
    const Bytes raw = SaveWrap::Wrap(noise);
    EXPECT_EQ(raw, Cat(Bytes{5, 0, 0, 0, 5, 0, 0, 0}, noise));
    EXPECT_EQ(SaveWrap::Unwrap(raw), noise);
    // An encoder that fails stores the data as it is.
    const auto failing = [](const char*, char*, int, int) { return 0; };
    EXPECT_EQ(SaveWrap::Wrap(Bytes(100, 'a'), failing), Cat(Bytes{100, 0, 0, 0, 100, 0, 0, 0}, Bytes(100, 'a')));

    const Bytes same(4000, 'z');
    const Bytes packed = SaveWrap::Wrap(same);
    ASSERT_LT(packed.size(), 100u);
    EXPECT_EQ(SaveWrap::Unwrap(packed), same);
    // M above N: the M bytes are the data.
    EXPECT_EQ(SaveWrap::Unwrap(Bytes{1, 0, 0, 0, 2, 0, 0, 0, 9, 8}), (Bytes{9, 8}));

    const auto message = [](const Bytes& block) {
        try {
            SaveWrap::Unwrap(block);
        } catch (const SaveWrapException& error) {
            return std::string(error.what());
        }
        return std::string("no failure");
    };
    const std::string corrupted = "inputBuffer size is invalid or has been corrupted";
    // Seven bytes cannot hold both lengths, which has its own shorter message.
    EXPECT_EQ(message(Bytes{1, 0, 0, 0, 0, 0, 0}), "inputBuffer size is invalid");
    EXPECT_EQ(message(Bytes{1, 0, 0, 0, 3, 0, 0, 0, 1, 2}), corrupted);
    Bytes grown = packed;
    // N becomes 0x7FFFFFFF, still positive as a signed number. As packed is under 100 bytes, M is
    // at most 91 and could give at most 255 × 91 + 16 = 23221 bytes.
    grown[0] = 0xFF, grown[1] = 0xFF, grown[2] = 0xFF, grown[3] = 0x7F; // N far past 255 × M + 16
    EXPECT_EQ(message(grown), corrupted);
    Bytes shorter = packed;
    // 4000 is 0x0FA0, so its low byte 160 can go down to 159 or up to 161 without touching the
    // next byte: N reads 3999 here and 4001 below.
    shorter[0] = static_cast<std::uint8_t>(shorter[0] - 1); // decodes to more than N
    EXPECT_EQ(message(shorter), corrupted);
    Bytes longer = packed;
    longer[0] = static_cast<std::uint8_t>(longer[0] + 1); // decodes to fewer than N
    EXPECT_EQ(message(longer), corrupted);
}

TEST_F(SaveFile, BadFilesFailWithTheirMessages)
{
    const SavedGame game(SaveDate{}, encoding, TestSaveRoot::Make(1));
    const Bytes payload = game.SavedData();
    const SaveChecksum sum = game.Checksum();
    const auto file = [&](std::uint8_t mode, std::uint32_t version, std::int32_t total) {
        return Cat(Header(mode, version, sum, 0, total), payload);
    };
    const std::string base = "IO error or the save file is corrupted. ";
    Bytes changed = file(1, 81, game.PhysicalSize());
    // Byte 45 is payload byte 5, after the 40 header bytes. The header stays whole, so it is the
    // checksum that has to notice.
    changed[45] ^= 1;
    Bytes wrongSignature = file(1, 81, game.PhysicalSize());
    wrongSignature[2] = 'X';
    const Bytes whole = file(1, 81, game.PhysicalSize());
    // The table also pins the order of the checks: a single 'X' is reported as a short header, not
    // as a wrong signature, so the length comes first. 78 and 82 lie just outside the accepted
    // versions 79 to 81, and 0x80000051 is 81 with the top bit set, which must not be dropped.
    const struct {
        const char* what;
        Bytes bytes;
        std::string message;
    } cases[] = {
        {"short header", Bytes(whole.begin(), whole.begin() + 39), base + "File header couldn't be read."},
        {"signature", wrongSignature, base + "Invalid file signature."},
        {"empty", Bytes{}, base + "File header couldn't be read."},
        {"cut signature", Bytes{'V', 'L'}, base + "File header couldn't be read."},
        {"cut wrong signature", Bytes{'X'}, base + "File header couldn't be read."},
        {"78", file(1, 78, game.PhysicalSize()), "Unsupported save file version."},
        {"82", file(1, 82, game.PhysicalSize()), "Unsupported save file version."},
        {"high bit", file(1, 0x80000051u, game.PhysicalSize()), "Unsupported save file version."},
        {"total 0", file(1, 81, 0), base + "Total data bytes count is 0."},
        {"negative total", file(1, 81, -5), base + "Save file is corrupted."},
        {"cut payload", Bytes(whole.begin(), whole.end() - 1), base + "Save file is corrupted."},
        {"total past the end", file(1, 81, 0x7FFFFFFF), base + "Save file is corrupted."},
        {"changed byte", changed, base + "Save file is corrupted."},
        {"out-of-range stamp", Cat(Header(1, 81, sum, SaveDate::maxTicks + 1, game.PhysicalSize()), payload),
         base + "File header couldn't be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Store("save_1", c.bytes);
        EXPECT_EQ(ReadFailure("save_1"), c.message);
        // The read context was closed: the item can be replaced.
        Store("save_1", Bytes{1});
    }
    EXPECT_EQ(ReadFailure("save_9"), "Save file not found: save_9");

    for (const std::uint32_t version : {79u, 80u, 81u}) {
        Store("save_1", file(1, version, game.PhysicalSize()));
        EXPECT_EQ(AsTest(SavedGame::Read(Storage(), "save_1")->Decode(encoding)).levelNumber, 1);
    }
    // A payload that passes the checksum but does not parse ends with the library's error.
    const Bytes junk{'n', 'o', 'p', 'e'};
    // The total counts the payload alone, so 4 here. The checksum is right, and decoding fails
    // since 4 bytes cannot hold the two lengths of a compressed payload.
    Store("save_1", Cat(Header(3, 81, SavedGame::Sha1(junk), 0, 4), junk));
    try {
        SavedGame::Read(Storage(), "save_1")->Decode(encoding);
        ADD_FAILURE() << "decoded junk";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), "inputBuffer size is invalid");
    }
}

TEST(SaveFileMessages, CorruptedFileMessageForms)
{
    EXPECT_STREQ(SaveFileCorruptedOrIOErrorException().what(), "IO error or the save file is corrupted.");
    EXPECT_STREQ(SaveFileCorruptedOrIOErrorException("Checksums mismatch.").what(),
                 "IO error or the save file is corrupted. Checksums mismatch.");
    const std::runtime_error inner("disk gone");
    EXPECT_STREQ(SaveFileCorruptedOrIOErrorException("", &inner).what(), "IO error or the save file is corrupted. disk gone");
    EXPECT_THROW(SavedGame(SaveFileMode::BINARY, SaveDate{}, Bytes{1, 2}, SaveChecksum{}), SaveFileCorruptedOrIOErrorException);
}

TEST(SaveDates, AStampReadsBackAsTheSameInstantInAnotherZone)
{
    // 2026-07-04 12:00 in New York (UTC-4 in summer) is 2026-07-05 01:00 in Tokyo (UTC+9).
    const PlatformAPI::DateTime newYork{2026, 7, 4, 12, 0, 0, 250};
    const PlatformAPI::DateTime tokyo{2026, 7, 5, 1, 0, 0, 250};
    std::int64_t stored = 0;
    {
        Zone zone("America/New_York");
        stored = SaveDate::Local(newYork).ToBinary();
    }
    EXPECT_EQ(static_cast<std::uint64_t>(stored) >> 62, 2u);
    const PlatformAPI::DateTime utc{2026, 7, 4, 16, 0, 0, 250};
    // The low 62 bits hold UTC: 12:00 in New York plus 4 hours is 16:00, and reading adds Tokyo's
    // 9 hours to reach 01:00 the next day.
    EXPECT_EQ(stored & 0x3FFFFFFFFFFFFFFF, utc.Ticks());
    Zone zone("Asia/Tokyo");
    const SaveDate expected{tokyo.Ticks(), SaveDate::Kind::LOCAL};
    EXPECT_EQ(SaveDate::FromBinary(stored), expected);
}

TEST(SaveDates, KindsAndTheEdgesOfTheRange)
{
    // POSIX counts hours west of Greenwich, so JST-9 means UTC+9.
    Zone zone("JST-9");
    // A local moment near 0001-01-01 has a negative UTC count: stored with 2^62 added, kept on reading.
    const SaveDate early{3600LL * 10'000'000, SaveDate::Kind::LOCAL};
    // 01:00 local is 8 hours before the first UTC tick: -288,000,000,000 ticks, at 10,000,000 a
    // second.
    const std::int64_t stored = early.ToBinary();
    EXPECT_EQ(stored & 0x3FFFFFFFFFFFFFFF, (std::int64_t{1} << 62) - 8 * 3600LL * 10'000'000);
    EXPECT_EQ(SaveDate::FromBinary(stored), early);
    // Kinds 0 and 1 are taken as they are.
    const SaveDate plain{1234, SaveDate::Kind::UNSPECIFIED};
    EXPECT_EQ(SaveDate::FromBinary(1234), plain);
    const SaveDate utc{1234, SaveDate::Kind::UTC};
    EXPECT_EQ(SaveDate::FromBinary(1234 | (std::int64_t{1} << 62)), utc);
    const SaveDate last{SaveDate::maxTicks, SaveDate::Kind::UNSPECIFIED};
    EXPECT_EQ(SaveDate::FromBinary(SaveDate::maxTicks), last);
    EXPECT_THROW(SaveDate::FromBinary(SaveDate::maxTicks + 1), Engine::EngineException);
    // The largest 62-bit count would be -1 in the wrapped form of a local date. With kind UTC it
    // is not unwrapped and is out of range.
    EXPECT_THROW(SaveDate::FromBinary(((std::int64_t{1} << 62) - 1) | (std::int64_t{1} << 62)), Engine::EngineException);
}

} // namespace
