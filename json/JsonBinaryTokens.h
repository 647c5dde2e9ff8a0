/*
 * Constants of the binary form, where the high four bits of a token give its group and the low
 * four bits the member of that group. Several groups name their lowest value twice, once for the
 * group and once for its first member. The values are part of the stored format, so changing one
 * makes existing data unreadable.
 */
#pragma once
#include <cstdint>

namespace VorluneJson {

// One-byte tokens of the binary form; tokenMask selects a token's group. Stored in save files.
struct JsonBinaryTokens {
    // Masking 0x21 gives 0x20, which equals stringToken.
    static constexpr uint8_t tokenMask = 0xF0;
    static constexpr uint8_t nullToken = 0x00;
    static constexpr uint8_t i8Token = 0x01;
    static constexpr uint8_t i16Token = 0x02;
    static constexpr uint8_t i32Token = 0x03;
    static constexpr uint8_t i64Token = 0x04;
    static constexpr uint8_t d128Token = 0x05;
    static constexpr uint8_t f32Token = 0x06;
    static constexpr uint8_t f64Token = 0x07;
    static constexpr uint8_t ui8Token = 0x08;
    static constexpr uint8_t ui16Token = 0x09;
    static constexpr uint8_t ui32Token = 0x0A;
    static constexpr uint8_t ui64Token = 0x0B;
    static constexpr uint8_t typeToken = 0x0C;
    static constexpr uint8_t customToken = 0x0D;
    static constexpr uint8_t byteDataToken = 0x10;
    static constexpr uint8_t dataToken = 0x10;
    static constexpr uint8_t uintDataToken = 0x11;
    static constexpr uint8_t stringToken8b = 0x20;
    static constexpr uint8_t stringToken = 0x20;
    static constexpr uint8_t stringToken16b = 0x21;
    static constexpr uint8_t stringToken32b = 0x22;
    static constexpr uint8_t boolFalseToken = 0x30;
    static constexpr uint8_t boolToken = 0x30;
    static constexpr uint8_t boolTrueToken = 0x31;
    static constexpr uint8_t binaryArrayBegin8 = 0x40;
    static constexpr uint8_t binaryArrayBegin = 0x40;
    static constexpr uint8_t binaryArrayBegin16 = 0x41;
    static constexpr uint8_t binaryArrayBegin32 = 0x42;
    // Shares the high bits of the array tokens: 0x44 masked gives 0x40, so only the full byte
    // tells them apart.
    static constexpr uint8_t binaryObjectBegin = 0x44;
    static constexpr uint8_t binaryObjectEnd = 0x45;
    static constexpr uint8_t cachedString = 0x46;
};

} // namespace VorluneJson
