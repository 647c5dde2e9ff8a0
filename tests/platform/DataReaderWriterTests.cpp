/*
 * Checks the byte layout that DataWriter produces and how DataReader takes it apart again. The
 * fixture's Write runs a callback against a storage context and returns the raw bytes of the
 * resulting file; Read places given bytes in that same file and passes a reader to a callback.
 * Tests can therefore compare exact bytes, or feed in damaged data that the writer would not
 * produce. Cases cover numbers, length-prefixed strings, unprefixed characters, malformed UTF-8
 * and the end of the file.
 */
#include "DataReader.h"
#include "DataWriter.h"
#include "PlatformExceptions.h"
#include "PlatformTestSupport.h"
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace PlatformAPI;
using PlatformTests::ReadFile;
using PlatformTests::WriteFile;

namespace {

// Each test gets its own platform fixture, and both helpers work on the single file named by
// ItemFile.
class DataReaderWriter : public ::testing::Test {
protected:
    PlatformTests::NoStorePlatform fixture;

    // Must match the category and the item name "data" used by the two contexts below; otherwise
    // the helpers would look at different files.
    std::filesystem::path ItemFile() { return fixture.Root() / "saves" / "data.vln"; }

    // The file is read only after the context has been committed and disposed, so the returned
    // bytes are what was really stored.
    std::string Write(const std::function<void(DataWriter&)>& write)
    {
        auto context = fixture.Storage().CreateWriteContext(StorageCategory::SAVEGAME, {"data"});
        write(context->GetStorageWriter(0));
        context->Commit();
        context->Dispose();
        return ReadFile(ItemFile());
    }

    // Skips the writer entirely, which is what allows corrupt input.
    template <typename Check>
    void Read(const std::string& bytes, Check read)
    {
        WriteFile(ItemFile(), bytes);
        auto context = fixture.Storage().CreateReadContext(StorageCategory::SAVEGAME, {"data"});
        // Starts at -1, a value no file size can have, so a size that was not filled in is noticed
        // even for an empty file.
        std::int32_t size = -1;
        DataReader& reader = context->GetStorageReader(0, size);
        EXPECT_EQ(size, static_cast<std::int32_t>(bytes.size()));
        read(reader, size);
    }
};

} // namespace

TEST_F(DataReaderWriter, NumbersAreLittleEndian)
{
    const std::string bytes = Write([](DataWriter& w) {
        w.WriteByte(0xAB);
        w.WriteBoolean(true);
        w.WriteInt16(-2);
        w.WriteUInt16(0x0102);
        w.WriteInt32(0x01020304);
        w.WriteUInt32(0xFFFFFFFE);
        w.WriteInt64(-1);
        w.WriteUInt64(0x0102030405060708ULL);
        w.WriteSingle(1.0f);
        w.WriteDouble(-2.0);
    });
    // Explicit lengths are given where a literal contains zero bytes, since building a string from
    // a plain literal stops at the first zero. The first piece is 1 + 1 + 2 + 2 + 4 + 4 = 14
    // bytes.
    const std::string expected = std::string("\xAB\x01\xFE\xFF\x02\x01\x04\x03\x02\x01\xFE\xFF\xFF\xFF", 14) +
                                 std::string(8, '\xFF') + "\x08\x07\x06\x05\x04\x03\x02\x01" +
                                 std::string("\x00\x00\x80\x3F", 4) + std::string("\x00\x00\x00\x00\x00\x00\x00\xC0", 8);
    EXPECT_EQ(bytes, expected);

    Read(bytes, [](DataReader& r, std::int32_t) {
        EXPECT_EQ(r.ReadByte(), 0xAB);
        EXPECT_TRUE(r.ReadBoolean());
        EXPECT_EQ(r.ReadInt16(), -2);
        EXPECT_EQ(r.ReadUInt16(), 0x0102);
        EXPECT_EQ(r.ReadInt32(), 0x01020304);
        EXPECT_EQ(r.ReadUInt32(), 0xFFFFFFFEu);
        EXPECT_EQ(r.ReadInt64(), -1);
        EXPECT_EQ(r.ReadUInt64(), 0x0102030405060708ULL);
        EXPECT_EQ(r.ReadSingle(), 1.0f);
        EXPECT_EQ(r.ReadDouble(), -2.0);
        // All 42 bytes are used up by now, so even a single byte more must fail.
        EXPECT_THROW(r.ReadByte(), EndOfStreamException);
    });
}

TEST_F(DataReaderWriter, StringsCarryTheirByteLengthInSevenBitGroups)
{
    struct Case {
        std::string text;
        std::string prefix;
    };
    // Each prefix byte holds seven bits, lowest group first, and its top bit says that another
    // follows. For 300 the low seven bits are 0x2C, which becomes 0xAC with the top bit set, and
    // the remaining bits give 0x02.
    const std::vector<Case> cases = {
        {"", std::string(1, '\0')},
        {"\xC3\xA9", "\x02"},  // one character, two bytes
        {std::string(127, 'a'), "\x7F"},
        {std::string(128, 'b'), "\x80\x01"},
        {std::string(300, 'c'), "\xAC\x02"},
    };
    for (const Case& c : cases) {
        const std::string bytes = Write([&](DataWriter& w) { w.WriteString(c.text); });
        EXPECT_EQ(bytes, c.prefix + c.text) << c.text.size();
        Read(bytes, [&](DataReader& r, std::int32_t) { EXPECT_EQ(r.ReadString(), c.text); });
    }
}

// Four 0xFF bytes supply 28 one bits and the fifth byte supplies the rest: 0x07 gives 0x7FFFFFFF,
// 0x0F gives 0xFFFFFFFF, which is -1 as a signed number, and 0x1F would need 33 bits. A length
// that is valid but too long counts as end of stream, an impossible one as an I/O error. The
// literal is split before "abc" because those letters are hex digits and would join the escape.
TEST_F(DataReaderWriter, CorruptStringLengthsFailBeforeAnythingIsAllocated)
{
    // 0x7FFFFFFF announced, three bytes present.
    Read("\xFF\xFF\xFF\xFF\x07" "abc", [](DataReader& r, std::int32_t) { EXPECT_THROW(r.ReadString(), EndOfStreamException); });
    // A fifth group above four bits does not fit 32 bits.
    Read("\xFF\xFF\xFF\xFF\x1F", [](DataReader& r, std::int32_t) { EXPECT_THROW(r.ReadString(), PlatformIOException); });
    // Negative length.
    Read("\xFF\xFF\xFF\xFF\x0F", [](DataReader& r, std::int32_t) { EXPECT_THROW(r.ReadString(), PlatformIOException); });
}

TEST_F(DataReaderWriter, CharactersAreRawUtf8AndReadBackByCountUpToTheEnd)
{
    // The settings file: its characters written without a length, read back as "as many
    // characters as it has bytes", which must stop cleanly at the end of the file.
    const std::string text = "{\"language\":\"pl\xC5\x82\",\"e\":\"\xE2\x82\xAC\xF0\x9F\x98\x80\"}";
    const std::string bytes = Write([&](DataWriter& w) { w.WriteChars(text); });
    EXPECT_EQ(bytes, text);
    Read(bytes, [&](DataReader& r, std::int32_t size) {
        // Characters of two, three and four bytes make the size 6 larger than the number of
        // characters, so this asks for more than the file holds.
        EXPECT_EQ(r.ReadChars(size), text);
        // At the end of the file the result is empty text, not an exception.
        EXPECT_EQ(r.ReadChars(5), "");
    });
    // A count below the number of characters stops after that many (multi-byte ones whole).
    Read("\xC5\x82" "ab", [](DataReader& r, std::int32_t) {
        // Two characters are three bytes here, and the next read must continue right after them.
        EXPECT_EQ(r.ReadChars(2), "\xC5\x82" "a");
        EXPECT_EQ(r.ReadChars(1), "b");
    });
}

TEST_F(DataReaderWriter, MalformedCharactersReadAsReplacement)
{
    // U+FFFD encoded in UTF-8.
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"a\xFF" "b", "a" + replacement + "b"},     // not a lead byte
        {"\xC5" "a", replacement + "a"},            // a lead byte whose sequence breaks off
        {"\xC0\xAF", replacement + replacement},    // overlong form
        {"\xED\xA0\x80", replacement + replacement + replacement},  // surrogate half: breaks at its second byte
        {"a\xE2\x82", "a" + replacement},           // cut by the end of the file
    };
    for (const Case& c : cases) {
        Read(c.bytes, [&](DataReader& r, std::int32_t size) { EXPECT_EQ(r.ReadChars(size), c.text); });
        // The same bytes as a length-prefixed string. The cases are at most three bytes long, so
        // the length fits in one prefix byte; it counts the raw bytes, not the longer replacement
        // text.
        Read(std::string(1, static_cast<char>(c.bytes.size())) + c.bytes,
             [&](DataReader& r, std::int32_t) { EXPECT_EQ(r.ReadString(), c.text); });
    }
}

TEST_F(DataReaderWriter, BytesStopAtTheEndAndNumbersRefuseToReadPastIt)
{
    const std::vector<std::byte> four = {std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}};
    const std::string bytes = Write([&](DataWriter& w) { w.WriteBytes(four); });
    // Ten bytes are requested and four exist: a byte read returns what is there.
    Read(bytes, [&](DataReader& r, std::int32_t) { EXPECT_EQ(r.ReadBytes(10), four); });
    // A number cannot be given in part, so three of its four bytes lead to an exception.
    Read("\x01\x02\x03", [](DataReader& r, std::int32_t) { EXPECT_THROW(r.ReadInt32(), EndOfStreamException); });
    Read("", [](DataReader& r, std::int32_t size) {
        EXPECT_EQ(size, 0);
        EXPECT_TRUE(r.ReadBytes(3).empty());
        // A negative count is an error of its own, even where a positive one would just return
        // nothing.
        EXPECT_THROW(r.ReadBytes(-1), PlatformException);
    });
}

TEST_F(DataReaderWriter, LongWritesPassTheBufferIntact)
{
    std::string big;
    for (int i = 0; i < 10000; ++i) {
        // The repeating alphabet makes a lost or doubled byte shift everything after it, so the
        // final comparison notices.
        big.push_back(static_cast<char>('a' + i % 26));
    }
    const std::string bytes = Write([&](DataWriter& w) {
        // Places four bytes ahead of the text, so the long write does not start at the beginning
        // of the output.
        w.WriteInt32(7);
        w.WriteChars(big);
    });
    ASSERT_EQ(bytes.size(), 4 + big.size());
    Read(bytes, [&](DataReader& r, std::int32_t size) {
        EXPECT_EQ(r.ReadInt32(), 7);
        // The letters are one byte each, so the bytes left after the number, 10004 - 4, equal the
        // number of characters.
        EXPECT_EQ(r.ReadChars(size - 4), big);
    });
}
