#pragma once
// A springy whip antenna: a chain of points whose base the carrier fixes each step and whose
// other points are pulled towards a rest shape hanging in a given direction. No bodies: it only
// moves points and draws stretched link sprites. Its tip is what jammers follow.
#include "Vector2.h"

#include <cstdint>
#include <vector>

namespace Zividuz::Graphics {
class BatchManager;
class Sprite;
} // namespace Zividuz::Graphics

namespace Zividuz::Gameplay::Objects::Components {

class Antenna {
public:
    using Vector2 = Framework::Vector2;
    static constexpr float spring = 0.1f;
    static constexpr float droop = 0.004f;
    static constexpr float damping = 0.81f;

    Antenna(Vector2 position, int32_t count);

    // Straight to the right, at rest: a teleported carrier's antenna does not whip.
    void SetPosition(Vector2 position);
    void SetSprite(const Graphics::Sprite* sprite) { antennaSprite = sprite; }
    const Graphics::Sprite* Sprite() const { return antennaSprite; }
    Vector2 get_Tip() const { return tip; }
    void set_Tip(Vector2 value) { tip = value; }
    // One step: `base` is the mount point, `direction` the unit direction of the rest shape.
    void Update(Vector2 base, Vector2 direction);
    // The links between the last two steps at the batches' blend; a zero-length link is skipped.
    void Draw(Graphics::BatchManager& batches, bool useMultichannelColor);

    int32_t Count() const { return static_cast<int32_t>(positions.size()); }
    const std::vector<Vector2>& Positions() const { return positions; }
    const std::vector<Vector2>& OldPositions() const { return oldPositions; }
    const std::vector<Vector2>& Velocities() const { return velocities; }

    Vector2 segment{8.0f, 0.0f};

private:
    std::vector<Vector2> oldPositions;
    std::vector<Vector2> positions;
    std::vector<Vector2> velocities;
    const Graphics::Sprite* antennaSprite = nullptr;
    Vector2 tip;
};

} // namespace Zividuz::Gameplay::Objects::Components
