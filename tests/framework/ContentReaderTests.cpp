/*
 * Checks the binary content format from both ends: hand-written bytes are decoded and compared
 * with known values, and values written by ContentWriter are read back. A ContentReader moves
 * forward through its bytes with each read, so the calls must follow the order in which the fields
 * were laid down. It is also given an asset name, which appears in the ContentLoadException thrown
 * when a value is malformed or runs past the end. The tests check the messages as well as the
 * values.
 */
#include "ContentLoadException.h"
#include "ContentReader.h"
#include "ContentWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

using namespace Framework;
using testing::HasSubstr;

namespace {

// Takes ints so that hex literals and characters can be mixed in one list. Each value keeps its
// low 8 bits.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// Runs `read` and returns the message of the ContentLoadException it must throw.
template <typename F>
std::string FailureOf(F read)
{
    // Only ContentLoadException counts as the expected failure; any other exception leaves this
    // function and fails the test.
    try {
        read();
    } catch (const ContentLoadException& e) {
        return e.what();
    }
    ADD_FAILURE() << "no ContentLoadException";
    // The empty text makes the caller's substring check fail too.
    return {};
}

} // namespace

TEST(ContentReader, ReadsLittleEndianValues)
{
    const auto data = Bytes({0xFE, 0xFF,                                     // Int16 -2
                             0x78, 0x56, 0x34, 0x12,                         // Int32 0x12345678
                             0xFF, 0xFF, 0xFF, 0xFF,                         // UInt32 max
                             0x00, 0x00, 0x80, 0x3F,                         // Single 1.0
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xBF, // Double -1.0
                             0xAB,                                           // Byte
                             0x00, 0x02});                                   // Boolean false, true
    // Nothing in the bytes marks a field's type, so the reads below must keep to the layout above.
    // The low byte comes first: 0xFE, 0xFF is 0xFFFE, which is -2 as a signed 16-bit number.
    ContentReader r(data, "Values");
    EXPECT_EQ(r.ReadInt16(), -2);
    EXPECT_EQ(r.ReadInt32(), 0x12345678);
    EXPECT_EQ(r.ReadUInt32(), 0xFFFFFFFFu);
    EXPECT_EQ(r.ReadSingle(), 1.0f);
    EXPECT_EQ(r.ReadDouble(), -1.0);
    EXPECT_EQ(r.ReadByte(), 0xAB);
    EXPECT_FALSE(r.ReadBoolean());
    EXPECT_TRUE(r.ReadBoolean()); // any non-zero byte
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ContentReader, Reads7BitEncodedIntegers)
{
    // Each byte carries 7 bits, lowest group first, and a set high bit means that another byte
    // follows. For 0xAC 0x02 that gives 44 + 2 × 128 = 300.
    struct Case { std::vector<std::uint8_t> bytes; std::uint32_t value; };
    const Case cases[] = {
        {Bytes({0x00}), 0},
        {Bytes({0x7F}), 127},
        {Bytes({0x80, 0x01}), 128},
        {Bytes({0xAC, 0x02}), 300},
        {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        ContentReader r(c.bytes, "Ints");
        EXPECT_EQ(r.Read7BitEncodedUInt(), c.value) << c.value;
        // Nothing left over shows that decoding stopped at the byte without the high bit, neither
        // earlier nor later.
        EXPECT_EQ(r.Remaining(), 0u);
    }
    // A fifth byte with more than 4 bits, or a sixth byte, does not fit in 32 bits; a last byte
    // 0 after others is a second spelling of a shorter value.
    for (const auto& bytes : {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x10}), Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x00}),
                              Bytes({0x80, 0x00}), Bytes({0x81, 0x80, 0x00})}) {
        // In the fifth place 0x10 stands for 16 × 2^28 = 2^32, one past the largest value. The
        // bytes 0x81 0x80 0x00 spell 1, which 0x01 alone already does.
        ContentReader r(bytes, "Ints");
        EXPECT_THAT(FailureOf([&] { r.Read7BitEncodedUInt(); }), HasSubstr("\"Ints\""));
    }
}

TEST(ContentReader, ReadsUtf8StringsWithTheirByteLength)
{
    // The length counts bytes and not characters: the accented letter takes two, so two characters
    // have length 3. The final 0x00 is a whole empty string, a length with nothing behind it.
    const auto data = Bytes({0x03, 'h', 0xC3, 0xA9, 0x00});
    ContentReader r(data, "Strings");
    EXPECT_EQ(r.ReadString(), "h\xC3\xA9");
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ContentReader, LengthsAndCountsBeyondTheBytesLeftFailNamingTheAsset)
{
    // String length 5 with 3 bytes behind it.
    const auto shortString = Bytes({0x05, 'a', 'b', 'c'});
    ContentReader s(shortString, "Levels/Broken");
    EXPECT_THAT(FailureOf([&] { s.ReadString(); }),
                testing::AllOf(HasSubstr("\"Levels/Broken\""), HasSubstr("string length 5"), HasSubstr("3 bytes left")));

    // A huge length must fail before anything is allocated.
    const auto hugeString = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'x'});
    // The five length bytes decode to 4294967295, with a single byte behind them.
    ContentReader h(hugeString, "Huge");
    EXPECT_THAT(FailureOf([&] { h.ReadString(); }), HasSubstr("\"Huge\""));

    const auto truncatedInt = Bytes({0x01, 0x02, 0x03});
    ContentReader t(truncatedInt, "Short");
    EXPECT_THAT(FailureOf([&] { t.ReadInt32(); }), testing::AllOf(HasSubstr("\"Short\""), HasSubstr("truncated")));

    // A new reader over the same three bytes, so that the position left by the failed ReadInt32
    // plays no part.
    ContentReader b(truncatedInt, "Block");
    EXPECT_THAT(FailureOf([&] { b.ReadBytes(4); }), HasSubstr("\"Block\""));
    // The refused request for 4 bytes consumed nothing, so all three can still be read.
    EXPECT_EQ(b.ReadBytes(3).size(), 3u);
}

TEST(ContentReader, CountsAreNonNegativeAndFitTheirElements)
{
    // Count 2 of 4-byte elements with 8 bytes behind: fine. Count 3: too many. Count -1: bad.
    const auto two = Bytes({0x02, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    ContentReader ok(two, "Counts");
    // The argument is the size of one element in bytes. Here 2 × 4 = 8 just fits the 8 bytes after
    // the count, while 3 × 4 = 12 in the next case does not.
    EXPECT_EQ(ok.ReadCount(4), 2u);

    const auto three = Bytes({0x03, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    ContentReader tooMany(three, "Counts");
    EXPECT_THAT(FailureOf([&] { tooMany.ReadCount(4); }), HasSubstr("count 3"));

    const auto negative = Bytes({0xFF, 0xFF, 0xFF, 0xFF});
    ContentReader neg(negative, "Counts");
    // The count is a signed 32-bit number, so four 0xFF bytes are reported as -1 and not as
    // 4294967295.
    EXPECT_THAT(FailureOf([&] { neg.ReadCount(1); }), HasSubstr("negative count -1"));

    // The largest count is refused without multiplying past the type's range.
    const auto max = Bytes({0xFF, 0xFF, 0xFF, 0x7F});
    ContentReader big(max, "Counts");
    // The count 2147483647 times this element size does not fit in size_t, and a wrapped product
    // would say nothing about the bytes needed.
    EXPECT_THAT(FailureOf([&] { big.ReadCount(std::numeric_limits<std::size_t>::max() / 2); }), HasSubstr("Counts"));
}

TEST(ContentWriter, WritesWhatTheReaderReads)
{
    // Several values fit only their own type: 65000 is above the Int16 range, 4000000000 above
    // Int32, and -5000000000 below Int32. A wrong width or sign on either side would therefore
    // change the result.
    ContentWriter w;
    w.WriteInt16(-300);
    w.WriteUInt16(65000);
    w.WriteInt32(-7);
    w.WriteUInt32(4000000000u);
    w.WriteInt64(-5000000000LL);
    w.WriteSingle(0.25f);
    w.WriteDouble(1e300);
    w.WriteByte(9);
    w.WriteBoolean(true);
    const std::string long128(128, 'x'); // needs a two-byte length
    w.WriteString(long128);
    w.WriteString("");

    // The 128-byte string's length is 0x80 0x01.
    const auto& d = w.Data();
    // The sizes of the nine fixed-width values before the string, in the order written, 34 bytes
    // in all. Adding or moving a write above must be matched here.
    const std::size_t lengthAt = 2 + 2 + 4 + 4 + 8 + 4 + 8 + 1 + 1;
    // Stops the test before the indexing below could run past the end.
    ASSERT_GT(d.size(), lengthAt + 1);
    EXPECT_EQ(d[lengthAt], 0x80);
    EXPECT_EQ(d[lengthAt + 1], 0x01);

    ContentReader r(d, "RoundTrip");
    EXPECT_EQ(r.ReadInt16(), -300);
    EXPECT_EQ(r.ReadUInt16(), 65000);
    EXPECT_EQ(r.ReadInt32(), -7);
    EXPECT_EQ(r.ReadUInt32(), 4000000000u);
    EXPECT_EQ(r.ReadInt64(), -5000000000LL);
    EXPECT_EQ(r.ReadSingle(), 0.25f);
    // Exact equality is right even for 1e300, because the same 64 bits should come back without
    // any conversion.
    EXPECT_EQ(r.ReadDouble(), 1e300);
    EXPECT_EQ(r.ReadByte(), 9);
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_EQ(r.ReadString(), long128);
    EXPECT_EQ(r.ReadString(), "");
    // Zero bytes left shows that both sides agree on every width and that the writer added nothing
    // at the end.
    EXPECT_EQ(r.Remaining(), 0u);
}
