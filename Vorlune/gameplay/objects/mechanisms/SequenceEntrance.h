/*
 * Declares a level object whose picture is a pose of sixteen sprite offsets and one glow, moved by
 * two key-framed animations, together with the system that lists such objects. A pointer tells
 * which of the two animations is active, if any, while the current pose is held apart from both
 * and handed out read-only. Saving goes through a nested record, where references stand in for the
 * pointers to circuit nodes and the creature's handle. Services from outside arrive through a
 * world interface, which the entrance may own or merely borrow.
 */
#pragma once
// The terminal through which the creature leaves for a sequence level. It squeezes in, the
// armoured shell closes around it over 7.2 s with smoke and shakes, and a second later the cells
// cover the picture and the level is left, not beaten. Brought back from a save after that,
// the entrance plays its destruction, saves a checkpoint of its own and lets the creature out.
#include "vocabulary/SequenceEntranceScreen.h"
#include "gameplay/objects/mechanisms/ObjectSystemData.h"

#include "engine/objects/GameObject.h"
#include "engine/objects/Handle.h"
#include "engine/time/TimeTracker.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/ObjectSystem.h"

#include "Vector2.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Physics {
class PhysicalPoint;
struct BodyCollision;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSource;
} // namespace Zividuz::Sounds
namespace Zividuz::Gameplay::Logic::Nodes {
class State;
}

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld;
// Inside this namespace the plain name Zividuz now finds this class before the outermost
// namespace. A qualified name must therefore start lower, as in Physics::, or at the root, as in
// ::Zividuz::Physics.
class Zividuz;

// The state is also a field of the saved record, so a change to these values touches saves as well
// as live entrances.
enum class SequenceEntranceAnimationState : int32_t { OPENED = 0, CLOSED = 1, DESTROYED = 2 };
void DescribeType(Reflection::TypeBuilder<SequenceEntranceAnimationState>& type);

class SequenceEntrance : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    static constexpr uint32_t capabilities = 0x400; // CIRCUIT_OBJECT
    static constexpr float bodyRadius = 64.0f;
    static constexpr float squeezeSeconds = 1.0f;

    // A pose: offsets of the sixteen shell parts from the entrance's position, and the glow.
    struct AnimationState {
        std::array<Vector2, 5> leftWing{};
        std::array<Vector2, 5> rightWing{};
        std::array<Vector2, 3> up{};
        std::array<Vector2, 3> down{};
        float illumination = 0.0f;
        // Every offset rounded half to even; the glow is not rounded.
        static void Lerp(AnimationState& output, const AnimationState& from, const AnimationState& to, float t,
                         bool smoothing);
        // Compares floats exactly, the glow included, so two poses that differ by a rounding error
        // are unequal.
        bool operator==(const AnimationState&) const = default;
    };

    // Key-frames advanced by drawn time: entry i blends to entry i + 1 over its duration.
    struct Animation {
        // The four lists run in parallel: one index means the same key-frame in each, so they must
        // grow together.
        std::vector<AnimationState> states;
        std::vector<float> durations;
        std::vector<bool> smoothing;
        // An empty std::function throws when called, so an entry without a callback has to be
        // tested first.
        std::vector<std::function<void()>> callbacks;
        int32_t totalStates = 0;
        int32_t currentState = 0;
        int64_t ticks = 0;
        bool freshRun = false;

        Animation& Add(const AnimationState& state, float seconds, bool smooth, std::function<void()> callback);
        void Start();
        void Compute(int64_t elapsedTicks, AnimationState& output);
        // With totalStates at 3, indices 0 to 2 are running and 3 is finished. A new animation has
        // 0 of 0 and so counts as finished before anything is added.
        bool IsFinished() const { return currentState >= totalStates; }
    };

    // Shared by all entrances and constant; the pose that changes for one entrance is its own
    // tmpState.
    static const AnimationState closed, opened, destroyed, closing1, closing2, closing3, closing4, closing5, closing6;

    // There is no field here for the smoke flag, the two pending-action flags or the progress of
    // an animation, so a restore has to settle those from the fields that are kept.
    struct Data : Saves::DataModel<SequenceEntrance> {
        Vector2 position;
        std::string nextLevel;
        SequenceEntranceAnimationState animationState = SequenceEntranceAnimationState::OPENED;
        SequenceEntranceScreen screen = SequenceEntranceScreen::SEQUENCE0;
        bool returnDestroyed = false;
        Saves::Ref state;
        Saves::Ref destroyedState;
        Saves::Ref monsterSqueezingIn;
        void OnSave(Saves::DataInstances& instances, SequenceEntrance& entrance) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, SequenceEntrance& entrance) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    SequenceEntrance();
    // Defined out of line because several unique_ptr members hold types that are only declared in
    // this header, and deleting them needs the complete types.
    ~SequenceEntrance() override;
    static void Describe(Reflection::TypeBuilder<SequenceEntrance>& type);

    SequenceEntrance& Initialize(IMechanismWorld& world, Vector2 position, SequenceEntranceScreen screen,
                                 std::string nextLevel, bool initState);
    void InitializeForLoad(IMechanismWorld& world);
    void Update();
    void Draw(double batchesTime);

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;
    Logic::Nodes::State* DestroyedState() const { return destroyedState; }
    Logic::Nodes::State* State() const { return state; }

    void OnDetectBiomass(const Physics::BodyCollision& collision);
    // Only raises the flag, so calling it again while smoke is on changes nothing.
    void StartSmokeEmission() { smokeEmission = true; }
    void DoorClose();
    void ClosingEnded();
    // Damage takes the same path as an ordinary closing; a change to DoorClose affects both.
    void DoorDamaged() { DoorClose(); }

    SequenceEntranceAnimationState GetAnimationState() const { return animationState; }
    SequenceEntranceScreen Screen() const { return screen; }
    const std::string& NextLevel() const { return nextLevel; }
    Vector2 Position() const { return position; }
    bool ReturnDestroyed() const { return returnDestroyed; }
    bool IsLoadingLevelOnAnimationEnd() const { return loadLevelOnAnimationEnd; }
    bool IsSavingAdhocCheckpoint() const { return saveAdhocCheckpoint; }
    bool IsSmokeEmitting() const { return smokeEmission; }
    // A reference to the live pose, which later updates may overwrite; copy it to compare two
    // moments.
    const AnimationState& Pose() const { return tmpState; }
    const Animation* ActiveAnimation() const { return activeAnimation; }
    const Animation& Closing() const { return closing; }
    const Animation& Destroying() const { return destroying; }
    const Physics::Bodies::SinglePointBody* Body() const { return interactionBody.get(); }
    Zividuz* SqueezingCreature() const;
    const Graphics::SpriteCollection* ScreenSprite() const { return screenSprite; }
    const Sounds::SoundSource* IdleSource() const { return source.get(); }
    // Null while there is no light. Otherwise it points into the optional itself, so it must not
    // be kept past a reset of that member.
    const Scene::Lighting::Light* IlluminationLight() const { return illuminationLight ? &*illuminationLight : nullptr; }
    const Scene::Lighting::Light* ScreenLight(int i) const
    {
        // Index 0 gives the first light and any other number the second; there is no range check.
        const auto& light = i == 0 ? screenLight1 : screenLight2;
        return light ? &*light : nullptr;
    }

    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    friend struct Data;
    void ReleaseBody();
    void StartAnimation(Animation& animation);
    void Publish(Logic::Nodes::State* node, bool on);

    SequenceEntranceAnimationState animationState = SequenceEntranceAnimationState::OPENED;
    SequenceEntranceScreen screen = SequenceEntranceScreen::SEQUENCE0;
    // Not owned through this pointer. ownedWorld is declared before all private fields and so is
    // destroyed after them, which lets the body and sound source go while an owned world still
    // exists.
    IMechanismWorld* world = nullptr;
    Vector2 position;
    std::string nextLevel;
    Engine::Handle<> monsterSqueezingIn;
    std::optional<Scene::Lighting::Light> illuminationLight, screenLight1, screenLight2;
    bool returnDestroyed = false;
    bool loadLevelOnAnimationEnd = false;
    bool saveAdhocCheckpoint = false;
    bool smokeEmission = false;
    Graphics::SpriteCollection* terminalSprite = nullptr;
    Graphics::SpriteCollection* seqLoadingSprite = nullptr;
    Graphics::SpriteCollection* screenSprite = nullptr;
    // leftWing0..4, rightWing0..4, upLeft, up, upRight, downLeft, down, downRight; then their glows.
    std::array<const Graphics::Sprite*, 16> shell{};
    // Uses the same order as shell. The groups hold 5 + 5 + 3 + 3 = 16 parts and start at 0, 5, 10
    // and 13, so upRight is index 12 and down is index 14.
    std::array<const Graphics::Sprite*, 16> shellIllum{};
    const Graphics::Sprite* bg = nullptr;
    const Graphics::Sprite* bgIllumination = nullptr;
    std::unique_ptr<Physics::PhysicalPoint> bodyCenter;
    // Must stay declared after bodyCenter: members are destroyed in reverse order, so the body
    // goes before its point.
    std::unique_ptr<Physics::Bodies::SinglePointBody> interactionBody;
    int32_t collisionToken = -1;
    std::optional<Engine::TimeTracker> squeezeDelay;
    AnimationState tmpState;
    Sounds::SoundDescription* idleSound = nullptr;
    Sounds::SoundDescription* closingSound = nullptr;
    Sounds::SoundDescription* destructionSound = nullptr;
    std::unique_ptr<Sounds::SoundSource> source;
    Animation closing, destroying;
    // Null when no animation is active. It owns nothing, and a pointer to closing or destroying
    // lasts as long as the entrance.
    Animation* activeAnimation = nullptr;
    Logic::Nodes::State* state = nullptr;
    Logic::Nodes::State* destroyedState = nullptr;
};

class SequenceEntranceSystem final : public Scene::ObjectSystemOf<SequenceEntrance> {
public:
    struct Data : ObjectSystemData<SequenceEntranceSystem, SequenceEntrance> {
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.SequenceEntranceSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit SequenceEntranceSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<SequenceEntranceSystem>& type);

    // Raw pointers without ownership; an entrance must leave this list before it is destroyed.
    std::vector<SequenceEntrance*> entities;

    using Scene::ObjectSystemOf<SequenceEntrance>::Add;
    // Declaring this overload alone would hide the base's other Add versions, hence the using line
    // above. Duplicates are not filtered: an entrance added twice is counted twice.
    void Add(SequenceEntrance& entrance) override { entities.push_back(&entrance); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawLevelBackground(Graphics::BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects
