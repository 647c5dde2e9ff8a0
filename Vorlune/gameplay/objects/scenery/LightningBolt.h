/*
 * Declares an object that keeps its two end points, charge and discharge settings and colours, and
 * a system that gathers such objects and runs them together. The nested record carries the
 * settings between object and save; charge, flash state and timers are left out of it. On loading,
 * the record fills the private fields first and calls InitializeForLoad last, with the world to
 * use. The object refers to that world by a plain pointer, and owns it only when ownedWorld is
 * filled.
 */
#pragma once
// A stretch of sky from A to B where lightning charges up and then discharges in flashes. Each
// flash tints the sky of the bolt's chamber (and, unless a background bolt, its ambient light and
// a large light at a random point of the line); thunder follows 0.5 to 2 s later, at most once
// every 5 s. No sprite: only light and colour.
#include "engine/objects/GameObject.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/mechanisms/ObjectSystemData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/ObjectSystem.h"

#include "Color.h"
#include "Reflection.h"
#include "Vector2.h"

#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Scene {
class Chamber;
}
namespace Zividuz::Sounds {
class SoundDescription;
}

namespace Zividuz::Gameplay::Objects {

class ISceneryWorld;

class LightningBolt : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    static constexpr float chargingSpeedMultiplier = 0.25f;
    static constexpr float flashSeconds = 0.1f;
    static constexpr float thunderSeconds = 5.0f;
    static constexpr float lightRadius = 500.0f;
    static constexpr float lightBleeding = 32.0f;

    // Holds set-up values only. The current charge, the discharge flags, the timers and the
    // original colours have no field here, so a save made in the middle of a flash does not carry
    // the flash.
    struct Data : Saves::DataModel<LightningBolt> {
        // A saved reference, not a pointer: SaveRef makes it and Load turns it back into a
        // chamber.
        Saves::Ref chamber;
        Vector2 positionA, positionB;
        float chargingSpeedA = 0, chargingSpeedB = 0, singleDischargeA = 0, singleDischargeB = 0;
        Color lightColor{0, 0, 0, 0};
        bool isBackground = false;
        void OnSave(Saves::DataInstances& instances, LightningBolt& bolt) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, LightningBolt& bolt) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    LightningBolt();
    // Defined out of line because ownedWorld points to a class that is only forward declared here,
    // and unique_ptr needs the full type to delete it.
    ~LightningBolt() override;
    static void Describe(Reflection::TypeBuilder<LightningBolt>& type);

    LightningBolt& Initialize(ISceneryWorld& world, Scene::Chamber* chamber, Vector2 positionA, Vector2 positionB,
                              float chargingSpeedA, float chargingSpeedB, float singleDischargeA,
                              float singleDischargeB, Color lightColor, bool isBackground);
    // Last step of loading. It has no parameters for the settings, so they must already be in the
    // fields when it is called.
    void InitializeForLoad(ISceneryWorld& world);
    void BeginLightning();
    void Update();
    void Draw();

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;

    float CurrentCharge() const { return currentCharge; }
    float CurrentChargingSpeed() const { return currentChargingSpeed; }
    float DischargeIntensity() const { return dischargeIntensity; }
    bool IsDischarging() const { return isDischarging; }
    bool IsThunderScheduled() const { return thunderScheduled; }
    Vector2 ThunderPosition() const { return thunderPosition; }
    bool IsBackground() const { return isBackground; }
    Scene::Chamber* Chamber() const { return chamber; }
    const Scene::Lighting::Light& Light() const { return light; }
    Color OriginalSkyColor() const { return originalSkyColor; }
    Color OriginalAmbientColor() const { return originalAmbientColor; }

    // Filled when loading has to make a world of its own. When the world comes from outside this
    // stays empty, and that world must outlive the bolt.
    std::unique_ptr<ISceneryWorld> ownedWorld;

private:
    friend struct Data;
    ISceneryWorld* world = nullptr;
    Scene::Chamber* chamber = nullptr;
    bool isBackground = false;
    float currentCharge = 0, currentChargingSpeed = 0, dischargeIntensity = 0;
    bool isDischarging = false, thunderScheduled = false;
    Vector2 thunderPosition;
    // Empty in a default-built bolt, so test them or set them before use.
    std::optional<Engine::TimeTracker> dischargeCooldown, soundCooldown, thunderDelay;
    Sounds::SoundDescription* thunder = nullptr;
    Vector2 positionA, positionB;
    float chargingSpeedA = 0, chargingSpeedB = 0, singleDischargeA = 0, singleDischargeB = 0;
    Scene::Lighting::Light light;
    Color lightColor{0, 0, 0, 0};
    // Opaque black by default, while lightColor starts fully transparent.
    Color originalSkyColor{0, 0, 0, 255}, originalAmbientColor{0, 0, 0, 255};
};

class LightningBoltSystem final : public Scene::ObjectSystemOf<LightningBolt> {
public:
    struct Data : ObjectSystemData<LightningBoltSystem, LightningBolt> {
        // The same text names the type in this record's Describe; change both together.
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.LightningBoltSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit LightningBoltSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<LightningBoltSystem>& type);

    // Plain pointers: the system does not delete its bolts.
    std::vector<LightningBolt*> entities;

    using Scene::ObjectSystemOf<LightningBolt>::Add;
    // The using line above keeps the base's other Add overloads visible, which this override would
    // otherwise hide.
    void Add(LightningBolt& bolt) override { entities.push_back(&bolt); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawLevelBackground(Graphics::BatchManager& batches) override;
    // Nothing to do here: each bolt is prepared by its own record's OnLoad.
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects
