/*
 * Supplies the serializer tests with records that range from an empty struct to one holding nearly
 * every supported kind. Each type passes its name, its module and its fields to a TypeBuilder, and
 * a derived type also names its base. The Shape family is held through base pointers, so a test
 * can check that the concrete type survives. Everything refers to itself through child, which
 * allows graphs of any chosen depth.
 */
#pragma once
// Small record types shared by the serializer tests.
#include "FrameworkTypes.h"
#include "Reflection.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace SerializerTestTypes {

inline constexpr Reflection::Module testModule{"SerializerTests", "1.0.0.0"};

// Has a negative value and a narrow underlying type, so sign and width both matter when it is
// stored as a number.
enum class Mood : int16_t { CALM = 0, ANGRY = 3, FURIOUS = -2 };
// An enum cannot have a static Describe member, so a free function does the job. It is inline
// because several test files may include this header.
inline void DescribeType(Reflection::TypeBuilder<Mood>& type)
{
    type.Name("SerializerTestTypes.Mood", testModule);
    type.Enumerator("CALM", Mood::CALM);
    type.Enumerator("ANGRY", Mood::ANGRY);
    type.Enumerator("FURIOUS", Mood::FURIOUS);
}

// Has a name but no fields, the smallest record there can be.
struct Empty {
    static void Describe(Reflection::TypeBuilder<Empty>& type) { type.Name("SerializerTestTypes.Empty", testModule); }
};

// Defines no equality operator, so tests compare x directly.
struct Point {
    int32_t x = 0;
    static void Describe(Reflection::TypeBuilder<Point>& type)
    {
        type.Name("SerializerTestTypes.Point", testModule);
        type.Field("x", &Point::x);
    }
};

// The record of the worked example: b, c (a list) and d (a record).
struct Example {
    int32_t b = 1;
    std::vector<int32_t> c{1, 2};
    Point d{2};
    static void Describe(Reflection::TypeBuilder<Example>& type)
    {
        type.Name("SerializerTestTypes.Example", testModule);
        // Described in the order d, c, b, the reverse of the declaration, so the order of the
        // output shows whether keys were sorted or left as described.
        type.Field("d", &Example::d);
        type.Field("c", &Example::c);
        type.Field("b", &Example::b);
    }
};

class Shape {
public:
    // Needed because derived shapes are deleted through Shape pointers; it also makes the type
    // polymorphic, which dynamic_cast requires.
    virtual ~Shape() = default;
    int32_t id = 0;
    static void Describe(Reflection::TypeBuilder<Shape>& type)
    {
        type.Name("SerializerTestTypes.Shape", testModule);
        type.Field("id", &Shape::id);
    }
};

class Circle : public Shape {
public:
    float radius = 1;
    static void Describe(Reflection::TypeBuilder<Circle>& type)
    {
        // The id field comes in through the base and is not described again, since two members of
        // one name are refused by the reflection cache.
        type.Name("SerializerTestTypes.Circle", testModule).Base<Shape>();
        type.Field("radius", &Circle::radius);
    }
};

// Adds no field of its own, so only the type name separates it from another shape with the same
// id.
class Square : public Shape {
public:
    static void Describe(Reflection::TypeBuilder<Square>& type)
    {
        type.Name("SerializerTestTypes.Square", testModule).Base<Shape>();
    }
};

// Holds shapes both inside a list and as a direct member, two places where a concrete type can
// differ from the declared one. Either pointer may be null.
struct Drawing {
    std::vector<std::unique_ptr<Shape>> shapes;
    std::unique_ptr<Shape> main;
    static void Describe(Reflection::TypeBuilder<Drawing>& type)
    {
        type.Name("SerializerTestTypes.Drawing", testModule);
        type.Field("shapes", &Drawing::shapes);
        type.Field("main", &Drawing::main);
    }
};

// Every kind the forms carry.
struct Everything {
    bool flag = false;
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float single = 0;
    double dbl = 0;
    std::string text;
    Mood mood = Mood::CALM;
    std::optional<int32_t> maybe;
    // Meant to stay empty, so that an absent value is covered next to a present one.
    std::optional<int32_t> never;
    Reflection::Array<uint8_t> bytes;
    Reflection::Array<uint32_t> words;
    // Same element type as bytes but in a vector, so arrays and lists of bytes are both covered.
    std::vector<uint8_t> byteList;
    std::vector<std::vector<int32_t>> nested;
    Reflection::Array<Mood> moods;
    std::unordered_map<std::string, Point> byName;
    std::map<int32_t, std::string> byNumber;
    std::map<Mood, int32_t> byMood;
    // Owning pointers here and in child make the record movable but not copyable.
    std::unique_ptr<Shape> shape;
    // Can hold a value of any described type, so its real type is known only at run time.
    Reflection::Value anything;
    Framework::Vector2 position;
    std::vector<Framework::Vector2> path;
    Reflection::Array<Framework::Vector2> corners;
    // Null by default, which ends the chain.
    std::unique_ptr<Everything> child;

    static void Describe(Reflection::TypeBuilder<Everything>& type)
    {
        // Serialization sees only what is listed below. A new field needs an entry here as well as
        // a check in the round-trip comparison.
        type.Name("SerializerTestTypes.Everything", testModule);
        type.Field("flag", &Everything::flag);
        type.Field("i8", &Everything::i8);
        type.Field("u8", &Everything::u8);
        type.Field("i16", &Everything::i16);
        type.Field("u16", &Everything::u16);
        type.Field("i32", &Everything::i32);
        type.Field("u32", &Everything::u32);
        type.Field("i64", &Everything::i64);
        type.Field("u64", &Everything::u64);
        type.Field("single", &Everything::single);
        type.Field("dbl", &Everything::dbl);
        type.Field("text", &Everything::text);
        type.Field("mood", &Everything::mood);
        type.Field("maybe", &Everything::maybe);
        type.Field("never", &Everything::never);
        type.Field("bytes", &Everything::bytes);
        type.Field("words", &Everything::words);
        type.Field("byteList", &Everything::byteList);
        type.Field("nested", &Everything::nested);
        type.Field("moods", &Everything::moods);
        type.Field("byName", &Everything::byName);
        type.Field("byNumber", &Everything::byNumber);
        type.Field("byMood", &Everything::byMood);
        type.Field("shape", &Everything::shape);
        type.Field("anything", &Everything::anything);
        type.Field("position", &Everything::position);
        type.Field("path", &Everything::path);
        type.Field("corners", &Everything::corners);
        type.Field("child", &Everything::child);
    }
};

} // namespace SerializerTestTypes
