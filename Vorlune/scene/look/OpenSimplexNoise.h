#pragma once
#include <cstdint>
#include <array>

namespace Zividuz::Scene {

// Smooth gradient noise in two, three and four dimensions, evaluated in single precision.
// An instance only reads its tables once made, so several workers may evaluate it at once.
class OpenSimplexNoise {
public:
    static constexpr float STRETCH_2D = -0.21132487f;
    static constexpr float SQUISH_2D = 0.36602542f;
    static constexpr float NORM_2D = 1.0f / 47.0f;
    static constexpr float STRETCH_3D = -1.0f / 6.0f;
    static constexpr float SQUISH_3D = 1.0f / 3.0f;
    static constexpr float NORM_3D = 1.0f / 103.0f;
    static constexpr float STRETCH_4D = -0.1381966f;
    static constexpr float SQUISH_4D = 0.309017f;
    static constexpr float NORM_4D = 1.0f / 30.0f;

    // One lattice vertex of a cell: its offset from the cell's base and its distance vector.
    struct Contribution2 {
        float dx = 0, dy = 0;
        int32_t xsb = 0, ysb = 0;
        const Contribution2* Next = nullptr;
    };
    struct Contribution3 {
        float dx = 0, dy = 0, dz = 0;
        int32_t xsb = 0, ysb = 0, zsb = 0;
        const Contribution3* Next = nullptr;
    };
    struct Contribution4 {
        float dx = 0, dy = 0, dz = 0, dw = 0;
        int32_t xsb = 0, ysb = 0, zsb = 0, wsb = 0;
        const Contribution4* Next = nullptr;
    };

    // Seeded from the clock (100-ns ticks, low 62 bits).
    OpenSimplexNoise();
    explicit OpenSimplexNoise(int64_t seed);

    float Evaluate(float x, float y) const;
    float Evaluate(float x, float y, float z) const;
    float Evaluate(float x, float y, float z, float w) const;

    static int32_t FastFloor(float x)
    {
        const auto xi = static_cast<int32_t>(x);
        return x < static_cast<float>(xi) ? xi - 1 : xi;
    }

    // The head of the 2-D contribution list for a cell hash (0..63); null where the hash
    // cannot occur.
    static const Contribution2* Lookup2D(int32_t hash);

    const std::array<uint8_t, 256>& Perm() const { return perm; }
    const std::array<uint8_t, 256>& Perm2D() const { return perm2D; }

private:
    std::array<uint8_t, 256> perm{};
    std::array<uint8_t, 256> perm2D{};
    std::array<uint8_t, 256> perm3D{};
    std::array<uint8_t, 256> perm4D{};
};

} // namespace Zividuz::Scene
