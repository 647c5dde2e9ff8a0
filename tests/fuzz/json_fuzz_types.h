/*
 * Gives the JSON fuzz targets a reflected object tree to read and write, and the serializers to do
 * it with. A target turns an input byte into options with OptionsOf, passes them to Serializer and
 * then works on a tree of Node, whose fields mix scalars, text, arrays, maps with several key
 * kinds and owned children. Serializers are built on first use and kept for the life of the
 * process, so inputs with the same options share one instance.
 */
#pragma once
// A small graph type for the JSON fuzz targets: every kind the forms carry.
#include "FrameworkTypes.h"
#include "JsonSerializer.h"
#include "Vector2Formatter.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace JsonFuzz {

inline constexpr Reflection::Module module{"JsonFuzz", "1.0.0.0"};

// B and C are two names for the value 1, so once read they cannot be told apart. D is 200, which
// fits the unsigned 8-bit base but would not fit a signed one.
enum class Kind : uint8_t { A = 0, B = 1, C = 1, D = 200 };
inline void DescribeType(Reflection::TypeBuilder<Kind>& type)
{
    type.Name("JsonFuzz.Kind", module);
    type.Enumerator("A", Kind::A);
    type.Enumerator("B", Kind::B);
    type.Enumerator("C", Kind::C);
    type.Enumerator("D", Kind::D);
}

// The virtual destructor lets children own a Leaf through a Node pointer, and makes typeid on a
// node report its dynamic type.
struct Node {
    virtual ~Node() = default;
    bool flag = false;
    int8_t i8 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float single = 0;
    double dbl = 0;
    std::string text;
    Kind kind = Kind::A;
    std::optional<int16_t> maybe;
    Reflection::Array<uint8_t> bytes;
    Reflection::Array<uint32_t> words;
    std::vector<uint8_t> byteList;
    std::vector<std::vector<int32_t>> nested;
    std::map<std::string, int32_t> byName;
    std::map<int32_t, std::string> byNumber;
    std::map<Kind, int32_t> byKind;
    std::map<char16_t, int32_t> byLetter;
    std::vector<std::unique_ptr<Node>> children;
    Reflection::Value anything;
    Framework::Vector2 position;
    std::vector<Framework::Vector2> path;
    static void Describe(Reflection::TypeBuilder<Node>& type)
    {
        type.Name("JsonFuzz.Node", module);
        type.Field("flag", &Node::flag);
        type.Field("i8", &Node::i8);
        type.Field("u16", &Node::u16);
        type.Field("i32", &Node::i32);
        type.Field("u32", &Node::u32);
        type.Field("i64", &Node::i64);
        type.Field("u64", &Node::u64);
        type.Field("single", &Node::single);
        type.Field("dbl", &Node::dbl);
        type.Field("text", &Node::text);
        type.Field("kind", &Node::kind);
        type.Field("maybe", &Node::maybe);
        type.Field("bytes", &Node::bytes);
        type.Field("words", &Node::words);
        type.Field("byteList", &Node::byteList);
        type.Field("nested", &Node::nested);
        type.Field("byName", &Node::byName);
        type.Field("byNumber", &Node::byNumber);
        type.Field("byKind", &Node::byKind);
        type.Field("byLetter", &Node::byLetter);
        type.Field("children", &Node::children);
        type.Field("anything", &Node::anything);
        type.Field("position", &Node::position);
        type.Field("path", &Node::path);
    }
};

struct Leaf : Node {
    std::string note;
    static void Describe(Reflection::TypeBuilder<Leaf>& type)
    {
        type.Name("JsonFuzz.Leaf", module).Base<Node>();
        type.Field("note", &Leaf::note);
    }
};

// A serializer of the given options with the Vector2 formatter and the derived type known.
inline VorluneJson::JsonSerializer& Serializer(VorluneJson::JsonOptions options)
{
    static std::map<int32_t, std::unique_ptr<VorluneJson::JsonSerializer>> serializers;
    // The option bits are the key; a first request creates an empty slot, which the block below
    // fills.
    auto& slot = serializers[static_cast<int32_t>(options)];
    if (!slot) {
        // Node's description never mentions Leaf, so the derived type is registered by hand before
        // the serializer can meet it.
        Reflection::Register<Leaf>();
        slot = std::make_unique<VorluneJson::JsonSerializer>(options);
        slot->AddFormatter<Framework::Vector2>(std::make_unique<VorluneJson::Vector2Formatter>());
    }
    return *slot;
}

inline VorluneJson::JsonOptions OptionsOf(uint8_t selector)
{
    // Keeps the low three bits, so 0x85 gives 5 and the top bit stays free for a caller to use as
    // its own switch.
    return static_cast<VorluneJson::JsonOptions>(selector & 7);
}

} // namespace JsonFuzz
