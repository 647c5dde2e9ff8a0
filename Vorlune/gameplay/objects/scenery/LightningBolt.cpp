/*
 * Charges a strike step by step and then spends the charge in a series of flashes that light the
 * bolt's chamber. Update runs the charge, the size and place of each flash and the delayed
 * thunder; Draw turns the latest flash into sky, ambient and light colour that fades with the
 * discharge cooldown. Because Draw adds to the chamber's own colours, the ones noted at set-up are
 * put back when the charge is spent.
 */
#include "gameplay/objects/scenery/LightningBolt.h"

#include "engine/errors/EngineException.h"
#include "engine/math/EngineRandom.h"
#include "engine/services/GameSystem.h"
#include "gameplay/objects/scenery/ISceneryWorld.h"
#include "scene/Chamber.h"
#include "scene/Level.h"
#include "scene/LevelException.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "saves/SaveTraits.h"
#include "scene/objects/ObjectCreators.h"
#include "sound/SoundSystem.h"
#include "VorluneModule.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zividuz::Gameplay::Objects {

LightningBolt::LightningBolt() = default;
LightningBolt::~LightningBolt() = default;

LightningBolt& LightningBolt::Initialize(ISceneryWorld& w, Scene::Chamber* boltChamber, Vector2 a, Vector2 b,
                                         float speedA, float speedB, float dischargeA, float dischargeB, Color color,
                                         bool background)
{
    chamber = boltChamber;
    positionA = a;
    positionB = b;
    chargingSpeedA = speedA;
    chargingSpeedB = speedB;
    singleDischargeA = dischargeA;
    singleDischargeB = dischargeB;
    lightColor = color;
    isBackground = background;
    // Comes last because it reads the fields set above: the charging speeds, the colour, the
    // chamber and the background flag.
    InitializeForLoad(w);
    return *this;
}

void LightningBolt::InitializeForLoad(ISceneryWorld& w)
{
    // Must be set before BeginLightning, which draws its speed from the world's random numbers.
    world = &w;
    isDischarging = false;
    BeginLightning();
    light.Initialize(w.Game(), w.Lighting(), Vector2(0, 0), lightRadius, lightBleeding, lightColor, false, 1.0f, 4,
                     Scene::LightCreateMode::DONT_UPDATE_MESH_ON_INIT);
    const Engine::IEngineTime& clock = w.Clock();
    dischargeCooldown.emplace(clock, flashSeconds);
    soundCooldown.emplace(clock, thunderSeconds);
    thunderDelay.emplace(clock, 1.0f);
    dischargeCooldown->Reset();
    soundCooldown->Reset();
    thunderDelay->Reset();
    thunder = w.FindSoundDescription("sounds/weather/thunder");
    // Noted here as the colours to return to, so the chamber must have its normal colours when
    // this runs. A background bolt leaves the ambient colour alone throughout.
    if (chamber) {
        originalSkyColor = chamber->skyColor;
        if (!isBackground)
            originalAmbientColor = chamber->ambientColor;
    }
}

void LightningBolt::BeginLightning()
{
    currentCharge = 0;
    const auto u = static_cast<float>(world->Random().NextDouble());
    // Picks a speed between the two limits: 0.2 and 0.6 with u at 0.25 give 0.3.
    currentChargingSpeed = chargingSpeedA + (chargingSpeedB - chargingSpeedA) * u;
}

// Does one step of charging or, once the cooldown has run out, one flash. Thunder is looked at in
// either state, so it can sound after the strike has ended.
void LightningBolt::Update()
{
    if (!isDischarging) {
        currentCharge += currentChargingSpeed * chargingSpeedMultiplier;
        if (currentCharge >= 1.0f)
            isDischarging = true;
    } else if (dischargeCooldown->IsFinished()) {
        // The step goes on after this block with a charge of 0, so with discharges above 0 the
        // flash it makes has strength 0 and adds no light.
        if (currentCharge <= 0.0f) {
            // The bolt's own chamber gets its colours back, wherever the camera is.
            if (chamber) {
                chamber->skyColor = originalSkyColor;
                if (!isBackground)
                    chamber->ambientColor = originalAmbientColor;
            }
            BeginLightning();
            isDischarging = false;
        }
        Engine::EngineRandom& random = world->Random();
        const auto u1 = static_cast<float>(random.NextDouble());
        // The limit to currentCharge makes the last flash take exactly what is left, so the charge
        // ends at 0. With both discharge limits at 0.4, a charge of 1 is spent as 0.4, 0.4 and
        // 0.2. The limits must lie above 0 for the charge to run out.
        const float m = std::min(currentCharge, singleDischargeA + (singleDischargeB - singleDischargeA) * u1);
        const auto u2 = static_cast<float>(random.NextDouble());
        const Vector2 w = positionA + (positionB - positionA) * u2;
        if (!isBackground)
            light.SetPosition(w);
        // The sound cooldown starts when the thunder plays, not when it is planned. Without the
        // flag, later flashes would move the waiting thunder and restart its delay, which is 0.5
        // to 2 seconds.
        if (soundCooldown->IsFinished() && !thunderScheduled) {
            thunderScheduled = true;
            thunderPosition = w;
            thunderDelay->Set(0.5f + 1.5f * static_cast<float>(random.NextDouble()));
        }
        dischargeIntensity = m;
        currentCharge -= m;
        dischargeCooldown->Set();
    }
    if (thunderScheduled && thunderDelay->IsFinished()) {
        // Without a sound system or a thunder sound nothing plays, but the cooldown and the flag
        // are still handled.
        if (Sounds::SoundSystem* sounds = world->SoundSystem(); sounds && thunder)
            sounds->PlayOneShot(thunderPosition, 1.0f, thunder);
        soundCooldown->Set();
        thunderScheduled = false;
    }
}

void LightningBolt::Draw()
{
    if (dischargeCooldown->IsFinished())
        return;
    // Only the camera's chamber is lit, and only when it is the bolt's own.
    Scene::Chamber* current = world->CurrentChamber();
    if (!current || current != chamber)
        return;
    // Fades from the flash's full strength to 0 over the cooldown. A flash of 0.4 at a quarter of
    // the way gives 0.3, and the light below gets 1.4 times that, 0.42.
    const float b = (1.0f - dischargeCooldown->Progress()) * dischargeIntensity;
    current->AddSkyColor(lightColor, b);
    if (isBackground)
        return;
    current->AddAmbientColor(lightColor, b);
    light.intensity = 1.4f * b;
    if (Scene::Lighting* lighting = world->Lighting())
        lighting->DrawLight(light);
}

Scene::ObjectSystem* LightningBolt::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new LightningBoltSystem(subtype);
}

void LightningBolt::Describe(Reflection::TypeBuilder<LightningBolt>& type)
{
    type.Name("Zividuz.Gameplay.Objects.LightningBolt", vorluneModule).Base<Engine::GameObject>();
}

LightningBoltSystem::LightningBoltSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<LightningBolt>(Scene::ObjectTypeOrder::LIGHTNING_BOLT, subtype)
{
    // The bolts draw nothing into the batches; the background layer is used to add their light
    // during that pass.
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::LEVEL_BG);
}

void LightningBoltSystem::Update()
{
    for (LightningBolt* bolt : entities)
        bolt->Update();
}

void LightningBoltSystem::DrawLevelBackground(Graphics::BatchManager&)
{
    for (LightningBolt* bolt : entities)
        bolt->Draw();
}

void LightningBoltSystem::Describe(Reflection::TypeBuilder<LightningBoltSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.LightningBoltSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

namespace {

const Reflection::Registration<LightningBolt> boltRegistration;
const Reflection::Registration<LightningBoltSystem> systemRegistration;

const Scene::ObjectCreatorRegistration<Scene::LightningBoltArguments> creator(
    [](Engine::GameSystem* game, const Scene::LightningBoltArguments& a) {
        if (!game)
            throw Engine::EngineException("A lightning bolt needs a running game.");
        auto bolt = Engine::MakeOwned<LightningBolt>();
        // The bolt keeps the world it is initialized over, so the reference passed next stays
        // valid.
        bolt->ownedWorld = MakeGameSceneryWorld(*game);
        bolt->Initialize(*bolt->ownedWorld, a.chamber, a.positionA, a.positionB, a.chargingSpeedA, a.chargingSpeedB,
                         a.singleDischargeA, a.singleDischargeB, a.lightColor, a.isBackground);
        return Engine::Owned<Engine::GameObject>(std::move(bolt));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
