/*
 * Fixes the byte layout and the error messages of the serializer's binary form by comparing them
 * with literal bytes and texts. A document starts with the four-byte little-endian offset of its
 * string table, or FF FF FF FF when it has none; one value follows, then the table as a count and
 * its texts. Member names and short texts sit in the table, and the value refers to them by index.
 * Tests go through JsonSerializer, or drive VsonWriter and VsonReader directly where a single
 * header or the order of calls is the point.
 */
#include "JsonException.h"
#include "JsonSerializer.h"
#include "JsonSyntaxError.h"
#include "JsonUtils.h"
#include "SerializerTestTypes.h"
#include "Vector2Formatter.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VorluneJson;
using namespace SerializerTestTypes;
using Bytes = std::vector<uint8_t>;

namespace BinaryTestTypes {
inline constexpr Reflection::Module module{"BinaryTests", "1.0.0.0"};

// The member name takes table entry 0 when this is written, so a short value lands in entry 1.
struct Named {
    std::string name;
    static void Describe(Reflection::TypeBuilder<Named>& type)
    {
        type.Name("BinaryTestTypes.Named", module);
        type.Field("name", &Named::name);
    }
};

// Holds the same kind of bytes in two containers, since the container's type decides the form
// written: Reflection::Array gives one block, std::vector a list with a token before each byte.
struct Blocks {
    Reflection::Array<uint8_t> block;
    std::vector<uint8_t> list;
    static void Describe(Reflection::TypeBuilder<Blocks>& type)
    {
        type.Name("BinaryTestTypes.Blocks", module);
        // Described first, so block gets member index 0 and list index 1 in the expected bytes.
        type.Field("block", &Blocks::block);
        type.Field("list", &Blocks::list);
    }
};

struct Wide {
    int64_t a = 0;
    static void Describe(Reflection::TypeBuilder<Wide>& type)
    {
        type.Name("BinaryTestTypes.Wide", module);
        type.Field("a", &Wide::a);
    }
};

// With its one member set this makes a document of 20 bytes, a size the cut-short case in
// ReaderErrors counts on.
struct Narrow {
    int32_t a = 0;
    static void Describe(Reflection::TypeBuilder<Narrow>& type)
    {
        type.Name("BinaryTestTypes.Narrow", module);
        type.Field("a", &Narrow::a);
    }
};
} // namespace BinaryTestTypes

using namespace BinaryTestTypes;

namespace {

// Runs one call on a fresh writer and returns the raw bytes, which start at the header itself with
// no table offset in front. The parameter is a plain function pointer, so the lambdas passed in
// cannot capture.
Bytes Written(void (*write)(VsonWriter&))
{
    VsonWriter writer;
    write(writer);
    return writer.GetData();
}

// The clamp keeps a too short output from being read past its end; it then fails the comparison by
// its length.
Bytes Head(const Bytes& bytes, std::size_t n)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(n, bytes.size())));
}

} // namespace

TEST(BinaryForm, EmptyObjectAndOneMember)
{
    JsonSerializer serializer;
    // Without names or texts there is no table, so the offset is -1 and the body is just the
    // object's start and end.
    EXPECT_EQ(serializer.SerializeToBinary(Empty{}), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x44, 0x45}));
    Narrow five;
    five.a = 5;
    // The offset 0D is 13: 4 bytes for itself, 1 for the object's start, 2 for the member key, 5
    // for the int32 and 1 for the end. The table there holds one text, the name a.
    EXPECT_EQ(serializer.SerializeToBinary(five),
              (Bytes{0x0D, 0, 0, 0, 0x44, 0x01, 0x00, 0x03, 5, 0, 0, 0, 0x45, 0x01, 0, 0, 0, 0x20, 0x01, 'a'}));
    EXPECT_EQ(serializer.DeserializeFromBinary<Narrow>(serializer.SerializeToBinary(five)).a, 5);
}

TEST(BinaryForm, HeadersByMagnitude)
{
    // Member keys are sized as signed numbers: 127 is the last to fit one byte, 128 takes two and
    // 32768 takes four.
    EXPECT_EQ(Written([](VsonWriter& w) { w.WriteMemberKey(127, false); }), (Bytes{0x01, 0x7F}));
    EXPECT_EQ(Written([](VsonWriter& w) { w.WriteMemberKey(128, false); }), (Bytes{0x02, 0x80, 0x00}));
    EXPECT_EQ(Written([](VsonWriter& w) { w.WriteMemberKey(32768, false); }), (Bytes{0x03, 0x00, 0x80, 0x00, 0x00}));
    // Counts are sized as unsigned numbers, so one byte reaches 255 and two bytes reach 65535.
    EXPECT_EQ(Written([](VsonWriter& w) { w.BeginArray(255, false, false); }), (Bytes{0x40, 0xFF}));
    EXPECT_EQ(Written([](VsonWriter& w) { w.BeginArray(256, false, false); }), (Bytes{0x41, 0x00, 0x01}));
    EXPECT_EQ(Written([](VsonWriter& w) { w.BeginArray(65536, false, false); }), (Bytes{0x42, 0x00, 0x00, 0x01, 0x00}));
    EXPECT_EQ(Head(Written([](VsonWriter& w) { w.WriteKey(std::string(255, 'k'), false); }), 3), (Bytes{0x20, 0xFF, 'k'}));
    EXPECT_EQ(Head(Written([](VsonWriter& w) { w.WriteKey(std::string(256, 'k'), false); }), 4),
              (Bytes{0x21, 0x00, 0x01, 'k'}));
    // One token, two length bytes and 256 letters make 259.
    EXPECT_EQ(Written([](VsonWriter& w) { w.WriteKey(std::string(256, 'k'), false); }).size(), 259u);
    EXPECT_EQ(Head(Written([](VsonWriter& w) { w.WriteKey(std::string(65536, 'k'), false); }), 5),
              (Bytes{0x22, 0x00, 0x00, 0x01, 0x00}));
}

TEST(BinaryForm, ShortTextsGoToTheTable)
{
    JsonSerializer serializer;
    struct Case {
        std::string text;
        bool cached;
    };
    std::string accented;
    for (int i = 0; i < 64; ++i)
        accented += "\xC3\xA9"; // 64 units in 128 bytes
    // The limit of 64 counts UTF-16 units and not bytes: accented has 128 bytes and still goes to
    // the table, while one more letter makes 65 units and keeps it out.
    const Case cases[] = {{std::string(64, 'x'), true}, {std::string(65, 'x'), false}, {"", true},
                          {accented, true}, {accented + "e", false}};
    for (const Case& c : cases) {
        Named named{c.text};
        const Bytes data = serializer.SerializeToBinary(named);
        // offset, 44, key 01 00, then the value
        ASSERT_GT(data.size(), 8u);
        // Byte 7 is the value's token, after 4 + 1 + 2 bytes. 46 refers to the table; 20 and 21
        // carry the text in place behind a one-byte or two-byte length.
        EXPECT_EQ(data[7], c.cached ? 0x46 : (c.text.size() <= 255 ? 0x20 : 0x21)) << c.text;
        if (c.cached) {
            EXPECT_EQ(Bytes(data.begin() + 8, data.begin() + 12), (Bytes{1, 0, 0, 0})); // after the name "name"
        }
        EXPECT_EQ(serializer.DeserializeFromBinary<Named>(data).name, c.text);
    }
    // The same text twice is stored once.
    JsonSerializer twice;
    // Map keys are written as text in place and take no table entry, so the shared value is entry
    // 0 both times. The offset 16 is 22: 4 + 1, two pairs of 3 + 5, and 1 for the end.
    const Bytes data = twice.SerializeToBinary(std::map<int32_t, std::string>{{1, "same"}, {2, "same"}});
    EXPECT_EQ(data, (Bytes{0x16, 0, 0, 0, 0x44, 0x20, 1, '1', 0x46, 0, 0, 0, 0, 0x20, 1, '2', 0x46, 0, 0, 0, 0, 0x45,
                           1, 0, 0, 0, 0x20, 4, 's', 'a', 'm', 'e'}));
}

TEST(BinaryForm, TableEntriesNamingEntriesReadAsTheTextNamed)
{
    JsonSerializer serializer;
    // A list of three references to the table; the table's second entry names the first, its
    // third names itself (not read yet) and a fourth entry names one beyond the table.
    Bytes data{0, 0, 0, 0, 0x40, 4};
    for (uint8_t i = 0; i < 4; ++i)
        data.insert(data.end(), {0x46, i, 0, 0, 0});
    // Must be set before the table is appended, while the size still equals the table's start: 6 +
    // 4 * 5 = 26, which fits the offset's lowest byte.
    data[0] = static_cast<uint8_t>(data.size());
    // Entry 1 takes its text from entry 0; the entries that cannot be resolved come out empty and
    // raise no error.
    data.insert(data.end(), {4, 0, 0, 0, 0x20, 2, 'a', 'b', 0x46, 0, 0, 0, 0, 0x46, 2, 0, 0, 0, 0x46, 9, 0, 0, 0});
    auto copy = std::make_unique<Bytes>(data);
    const auto read = serializer.DeserializeFromBinary<std::vector<std::string>>(*copy);
    copy.reset(); // what was read owns its texts
    EXPECT_EQ(read, (std::vector<std::string>{"ab", "ab", "", ""}));
    // The next document's table replaces this one's.
    Bytes next = data;
    // Seventeen from the end is the letter a of entry 0: the b and three references of 5 bytes
    // follow it.
    next[data.size() - 17] = 'x';
    EXPECT_EQ(serializer.DeserializeFromBinary<std::vector<std::string>>(next),
              (std::vector<std::string>{"xb", "xb", "", ""}));
}

TEST(BinaryForm, ByteArrayIsOneBlockAndAByteListIsNot)
{
    JsonSerializer serializer;
    Blocks blocks;
    blocks.block = {1, 2, 3};
    blocks.list = {1, 2, 3};
    const Bytes data = serializer.SerializeToBinary(blocks);
    // The block is a token, a four-byte length and the bare bytes; the list is a token, a count
    // and two bytes for each element. The offset 1A is 26: 4 + 1, then 2 + 8 for each member, and
    // 1.
    const Bytes expected{0x1A, 0, 0, 0, 0x44, 0x01, 0x00, 0x10, 3, 0, 0, 0, 1, 2, 3, 0x01, 0x01,
                         0x40, 3, 0x08, 1, 0x08, 2, 0x08, 3, 0x45, 2, 0, 0, 0, 0x20, 5, 'b', 'l', 'o', 'c', 'k',
                         0x20, 4, 'l', 'i', 's', 't'};
    EXPECT_EQ(data, expected);
    const Blocks back = serializer.DeserializeFromBinary<Blocks>(data);
    EXPECT_EQ(back.block, blocks.block);
    EXPECT_EQ(back.list, blocks.list);
}

TEST(BinaryForm, NumbersWidenOnReadAndNarrowOnlyInRange)
{
    JsonSerializer serializer;
    Narrow narrow;
    narrow.a = -7;
    EXPECT_EQ(serializer.DeserializeFromBinary<Wide>(serializer.SerializeToBinary(narrow)).a, -7);
    // Wide and Narrow share their member name, so the data of one reads as the other.
    Wide wide;
    // 2^40 is past the int32 maximum of 2147483647, so the read must throw and not cut the value.
    // Position 7 is the number's token, after the offset, the object's start and the key.
    wide.a = int64_t{1} << 40;
    try {
        serializer.DeserializeFromBinary<Narrow>(serializer.SerializeToBinary(wide));
        FAIL();
    } catch (const JsonException& error) {
        EXPECT_EQ(error.Message(), "Cannot convert Int64 to Int32, code: (binary at position 7)");
    }
    // The data still carries an Int64, but now the value fits: the value decides, not the width it
    // was written in.
    wide.a = -3;
    EXPECT_EQ(serializer.DeserializeFromBinary<Narrow>(serializer.SerializeToBinary(wide)).a, -3);
}

TEST(BinaryForm, ReaderErrors)
{
    const Bytes empty{0xFF, 0xFF, 0xFF, 0xFF, 0x44, 0x45};
    VsonReader reader(empty);
    StringCache cache;
    reader.SetStringCache(cache);
    // Moves the reader on before the member cache is read, which is the wrong order and must be
    // reported.
    reader.Proceed();
    try {
        reader.ReadMemberCache();
        FAIL();
    } catch (const JsonException& error) {
        EXPECT_EQ(error.Message(), "Call ReadMemberCache before reading the rest of the file.");
    }

    JsonSerializer serializer;
    // Positions count from the document's first byte. Offset 2 would lie inside the offset field
    // itself, and offset 20, which is 32, lies past the six bytes given. A bad table count is
    // reported at 10, just after the count's four bytes at 6.
    const std::pair<Bytes, std::string> cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x47}, "Syntax error: Unexpected token: 71, code: (binary at position 4)"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x44, 0x01}, "Syntax error: Unexpected end of stream, code: (binary at position 6)"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x44, 0x01, 0x00, 0x20, 0xFF, 'a'},
         "Syntax error: Unexpected end of stream, code: (binary at position 9)"},
        {{0x02, 0, 0, 0, 0x44, 0x45}, "Syntax error: Invalid string table offset: 2, code: (binary at position 4)"},
        {{0x20, 0, 0, 0, 0x44, 0x45}, "Syntax error: Unexpected end of stream, code: (binary at position 4)"},
        {{0x06, 0, 0, 0, 0x44, 0x45, 0xFF, 0xFF, 0xFF, 0xFF},
         "Syntax error: Invalid string table size: -1, code: (binary at position 10)"},
        {{0x06, 0, 0, 0, 0x44, 0x45, 0xFF, 0xFF, 0xFF, 0x7F},
         "Syntax error: Unexpected end of stream, code: (binary at position 10)"},
        {{0xFF, 0xFF}, "Syntax error: Unexpected end of stream, code: (binary at position 0)"},
    };
    for (const auto& [data, message] : cases) {
        try {
            serializer.DeserializeFromBinary<Narrow>(data);
            // Records the failure and goes on to the next case, where FAIL would end the test.
            ADD_FAILURE() << message;
        } catch (const JsonException& error) {
            EXPECT_EQ(error.Message(), message);
        }
    }
    // A length shorter than the data cuts it there: the string table lies beyond the cut.
    Narrow five;
    five.a = 5;
    // The table starts at 13, so a cut at 10 leaves the offset pointing outside the data, and the
    // read stops before the body.
    const Bytes document = serializer.SerializeToBinary(five);
    ASSERT_EQ(document.size(), 20u);
    try {
        serializer.DeserializeFromBinary<Narrow>(document, 10);
        ADD_FAILURE();
    } catch (const JsonException& error) {
        EXPECT_EQ(error.Message(), "Syntax error: Unexpected end of stream, code: (binary at position 4)");
    }
    EXPECT_EQ(serializer.DeserializeFromBinary<Narrow>(document, 20).a, 5);
    // A stated element count beyond the data is refused before anything is made.
    const Bytes huge{0xFF, 0xFF, 0xFF, 0xFF, 0x42, 0xFF, 0xFF, 0xFF, 0x7F, 0x03};
    EXPECT_THROW(serializer.DeserializeFromBinary<std::vector<int32_t>>(huge), JsonSyntaxError);
    // An array is sized before its elements are read, so its count is refused at the header.
    const Bytes sized{0xFF, 0xFF, 0xFF, 0xFF, 0x42, 0x00, 0x00, 0x00, 0x01, 0x03};
    try {
        serializer.DeserializeFromBinary<Reflection::Array<int32_t>>(sized);
        ADD_FAILURE();
    } catch (const JsonException& error) {
        EXPECT_EQ(error.Message(), "Syntax error: Unexpected end of stream, code: (binary at position 9)");
    }
    // A table reference names only a short text: a long one named over and over would
    // multiply the data in memory.
    for (const auto& [length, refused] : {std::pair{192, false}, std::pair{193, true}}) {
        Bytes references{0, 0, 0, 0, 0x40, 3};
        for (int i = 0; i < 3; ++i)
            references.insert(references.end(), {0x46, 0, 0, 0, 0});
        references[0] = static_cast<uint8_t>(references.size());
        references.insert(references.end(), {1, 0, 0, 0, 0x20, static_cast<uint8_t>(length)});
        references.insert(references.end(), static_cast<std::size_t>(length), 'r');
        if (!refused) {
            EXPECT_EQ(serializer.DeserializeFromBinary<std::vector<std::string>>(references),
                      std::vector<std::string>(3, std::string(192, 'r')));
            continue;
        }
        try {
            serializer.DeserializeFromBinary<std::vector<std::string>>(references);
            ADD_FAILURE();
        } catch (const JsonException& error) {
            EXPECT_EQ(error.Message(), "Syntax error: Cached string 0 is too long, code: (binary at position 6)");
        }
    }
    // A block's stated length is held against the data too: 2147483647 bytes stated, one left.
    const Bytes block{0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0xFF, 0xFF, 0xFF, 0x7F, 0x03};
    EXPECT_THROW(serializer.DeserializeFromBinary<Reflection::Array<uint8_t>>(block), JsonSyntaxError);
    // The block form fits only an array of its own element type.
    const Bytes words{0xFF, 0xFF, 0xFF, 0xFF, 0x11, 1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(serializer.DeserializeFromBinary<Reflection::Array<uint32_t>>(words)[0], 1u);
    EXPECT_THROW(serializer.DeserializeFromBinary<Reflection::Array<int32_t>>(words), JsonSyntaxError);
}

TEST(BinaryForm, BufferGrowthAndCopyOut)
{
    // Growth doubles when that is enough, 4096 to 8192 for 5000, and otherwise goes straight to
    // the size asked for, as with 9000. A smaller request never shrinks the buffer.
    std::vector<uint8_t> buffer(4096);
    JsonUtils::EnsureSize(buffer, 5000);
    EXPECT_EQ(buffer.size(), 8192u);
    std::vector<uint8_t> other(4096);
    JsonUtils::EnsureSize(other, 9000);
    EXPECT_EQ(other.size(), 9000u);
    JsonUtils::EnsureSize(other, 100);
    EXPECT_EQ(other.size(), 9000u);

    JsonSerializer serializer;
    Named named{std::string(6000, 'n')};
    std::array<uint8_t, 16> small{};
    // The document is formed in the writer's own buffer, which grows to 8192 for it, and a target
    // too small is refused before a byte of it is touched.
    EXPECT_THROW(serializer.SerializeToBinary(named, small), JsonException);
    EXPECT_EQ(small, (std::array<uint8_t, 16>{}));
    EXPECT_EQ(serializer.BinaryWriter()->Capacity(), 8192u);
    std::vector<uint8_t> large(7000);
    // Returns the number of bytes used, since the target may be larger; what lies behind them is
    // not part of the document.
    const int32_t written = serializer.SerializeToBinary(named, large);
    EXPECT_EQ(Bytes(large.begin(), large.begin() + written), serializer.SerializeToBinary(named));
}
