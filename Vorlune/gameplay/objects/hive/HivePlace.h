#pragma once
// The creature's save point: a nest in a chamber that the creature squeezes into to save, regrow
// and (for the overworld variants) leave the level. Kept by its chamber, not by an object system.
#include "engine/camera/CameraSweep.h"
#include "engine/camera/CameraSweepEvent.h"
#include "engine/localization/LocToken.h"
#include "engine/math/AABB.h"
#include "engine/math/EngineRandom.h"
#include "engine/objects/Handle.h"
#include "engine/time/SweepFloat.h"
#include "engine/time/SweepVector2.h"
#include "engine/time/TimeTracker.h"
#include "vocabulary/HiveCheckpointActivationState.h"
#include "gameplay/objects/hive/IHivePlaceWorld.h"
#include "gameplay/objects/skills/MonsterTauntSystem.h"
#include "gameplay/objects/verlets/VerletObject.h"
#include "gameplay/objects/hive/WormHive.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/baseobjects/Checkpoint.h"
#include "scene/ILevelWorld.h"
#include "scene/objects/LevelObjectSeams.h"
#include "scene/lighting/Lighting.h"
#include "physics/RaycastResult.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"

#include "Color.h"
#include "Reflection.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Physics {
class PhysicalPoint;
struct BodyCollision;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Scene {
class Chamber;
class Layer;
} // namespace Zividuz::Scene
namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
}
namespace Zividuz::Engine {
class IGlyphedText;
template <class T>
class HotReloadMonoAsset;
}
namespace Framework {
class Effect;
class EffectParameter;
class Texture2D;
}
namespace Zividuz::Sounds {
class SoundDescription;
}
namespace Zividuz::Gameplay::Logic::Nodes {
class Switch;
}

namespace Zividuz::Gameplay::Objects {

class PlayerManager;

class HivePlace final : public BaseObjects::Checkpoint,
                        public Scene::LevelHivePlace,
                        public WormHive,
                        public HiveRoarListener {
public:
    using State = HiveCheckpointActivationState;
    static constexpr uint32_t capabilities = 0x80500;
    static constexpr int32_t wormsPerNode = 4;
    static constexpr double coverPunchTimeStart = 2.0;
    static constexpr double coverBreachTimeEnd = 6.0;
    static constexpr double invCoverBreachDuration = 0.25;
    static constexpr int32_t maxWrithingWorms = 8;
    static constexpr const char* coverName = "Objects/overworld_hive_entry";
    static constexpr double totalSpreadSeconds = 6;
    static constexpr int32_t maxSpreadNodes = 250;
    static constexpr int32_t spreadPasses = 40;
    static constexpr float lightRadius = 300.0f;
    static constexpr int32_t maxVerlets = 15;
    static constexpr const char* glowEffectPath = "Effects/Objects/HivePlaceGlow";
    using GlowEffectAsset = Engine::HotReloadMonoAsset<Framework::Effect>;

    // One corruption walker: it wanders from the nest and paints blots where its probe meets a
    // wall of its layer.
    struct SpreadNode {
        static constexpr float dyingRate = 0.0001f;
        Engine::AABB limit;
        Vector2 origin;
        Scene::Layer* layer = nullptr;
        float spreadIndex = 0;
        Vector2 bias;
        Vector2 position;
        float life = 0;
        Framework::Color color;
        // One step; true asks for a child walker.
        bool Spread(Engine::EngineRandom& random, const Graphics::SpriteCollection& sprites, int32_t index,
                    int32_t iteration);
    };

    HivePlace();
    ~HivePlace() override;

    // `coverFrames`: the frame count of the overworld entry's cover (its last frame broken).
    HivePlace& Initialize(uint32_t id, IHivePlaceWorld& world, bool isEntry, Framework::Vector2 position,
                          Scene::Chamber* chamber, const std::string& nextLevel, bool isOverworldGoal,
                          bool isOverworldEntry, int32_t targetLevelGoals, uint32_t entrancePreference,
                          uint32_t unlockedGoalID);
    void InitializeForLoad(IHivePlaceWorld& world);

    // LevelHivePlace
    void OnLevelLoad() override;
    void Update() override;
    void Draw(Graphics::BatchManager& batches) override;
    // The frame's culling, heart target and sweeps; false when culled.
    bool AdvanceDrawnState();
    // The culling box overlaps the camera's view.
    bool IsInView();
    // The extension of tendril i, s seconds after the corruption's start plus 2 s.
    static float GetTime(double s, int32_t i);
    // The beat of the hearts at a time: (a, b), and the hearts' target size.
    void ComputeVerletBeat(double time, bool beating, float& a, float& b);
    // Neither an overworld variant nor an entry hive: such a nest glows.
    bool IsPlain() const { return !isOverworldGoal && !isOverworldEntry && !isEntry; }
    // The light of a frame whose wave is w = sin(1.8 × batch time); it joins the frame's
    // lights only for a plain or corrupted nest.
    struct LightState {
        float intensity;
        Framework::Color color;
        float sine;
        bool joins;
    };
    LightState ComputeLight(float wave) const;
    static constexpr Framework::Color normalColor{255, 25, 0, 255};
    static constexpr Framework::Color assimilatingColor{0, 25, 255, 255};
    void DrawPendingCorruption() override;
    void OnChamberActivate() override;
    void OnChamberDeactivate() override;

    // GameObject
    void DisposeManaged() override;
    Logic::CircuitNode* get_CircuitNode() override;
    void _CustomInteractionUI_String(Engine::GlyphedString& str) override;
    // The overworld entry's text behind the prompt; nothing for other nests.
    void AppendCustomText(Engine::IGlyphedText& text);
    void _Interactive_OnStartInteraction(MonsterNode* node, Body* own) override;
    Body* _Interactive_OnContinueInteraction(MonsterNode* node, Body* own, Vector2 force, bool& finished) override;
    void _Interactive_OnStopInteraction(MonsterNode* node, Body* own) override;
    bool get__Interactive_DisablesCloak() override { return false; }
    bool get__Interactive_CanInteract() override { return true; }
    bool get__Interactive_CanInteractWithCobweb() override { return false; }

    // Checkpoint
    Vector2 SpawnPosition() override { return position; }
    void ContinueFromMe() override;
    void StartFromMe() override;

    EcholocationResponse Roar(Sounds::SoundDescription* muffled, Sounds::SoundDescription* clear) override;
    Vector2 RoarPosition() const override { return position; }
    // Unbounded for a nest outside any chamber.
    Engine::AABB RoarChamberBox() const override;

    // WormHive
    Vector2 WormTarget() const override { return position; }
    bool IsCorrupted() const override { return isCorrupted; }
    void AddWorm() override;

    Vector2 Position() const { return position; }
    Scene::Chamber* Chamber() const { return chamber; }
    bool IsActivated() const { return activationState != State::BEFORE_ACTIVATION && activationState != State::BEFORE_ACTIVATION_SWEEP; }
    uint32_t UnlockedGoalID() const { return unlockedGoalID; }
    bool IsMidGameCheckpoint() const { return !isEntry && !isOverworldEntry; }
    bool CanTeleportToLevel() const;
    // The prompt token of this step.
    const char* PromptToken() const;
    int32_t CoverFrames() const { return coverFrames; }

    // The corruption (its painting belongs to drawing).
    void StartCorruption();
    void AssimilateImmediately();
    void SpreadCorruption();
    // One step of every live walker; answers how many lived.
    int32_t IterateCorruptionSpread();

    void HiveReactionBody_OnCollision(const Physics::BodyCollision& collision);
    void NotifyActivation();

    IHivePlaceWorld* world = nullptr;
    // The world the game's creator made for this nest (none in tests).
    std::unique_ptr<IHivePlaceWorld> ownedWorld;
    int32_t wormsStored = 0;
    Vector2 position;
    Sounds::SoundDescription* hiveEnter = nullptr;
    Sounds::SoundDescription* hiveExit = nullptr;
    Sounds::SoundDescription* goalHiveEnter = nullptr;
    Sounds::SoundDescription* goalHiveExit = nullptr;
    Sounds::SoundDescription* pounding = nullptr;
    Sounds::SoundDescription* poundingSuccessful = nullptr;
    std::unique_ptr<Physics::PhysicalPoint> squishyCenter, interactionCenter;
    std::unique_ptr<Physics::Bodies::SinglePointBody> squishySquishyBody, hiveInteractionBody;
    Logic::Nodes::Switch* switchNode = nullptr;
    int32_t overworldProgress = 0;
    int32_t targetLevelGoals = 0;
    int32_t targetLevelBeatenGoals = 0;
    bool isOverworldGoal = false;
    bool isBeingAssimilated = false;
    bool isCorrupted = false;
    bool spreadAllAtOnce = false;
    std::optional<Engine::TimeTracker> chamberTime, assimilationTime, respawnTime, resaveTime, closestMonsterResetTime,
        roarAnimation;
    std::optional<Engine::SweepFloat> heartGrowth, interaction;
    std::optional<Engine::SweepVector2> squishyOffset;
    bool canRespawnImmediately = false;
    float closestDistance = std::numeric_limits<float>::infinity();
    Engine::Handle<Zividuz> closestMonster, squeezingMonster;
    Scene::Chamber* chamber = nullptr;
    Vector2 mouthDirection;
    int32_t seed = 0;
    Engine::EngineRandom random{0};
    // The veins' flicker only: drawing never draws from a generator the game's steps use.
    Engine::EngineRandom drawRandom{0};
    Engine::CameraSweep activationSweep;
    Engine::CameraSweepEvent activationSweepEvent;
    std::string levelCompletion;
    bool isLevelOverworld = false;
    Scene::OverworldLevelInfo levelInfo;
    // The overworld entry's cover frames (the last one broken); 0 for other nests.
    int32_t coverFrames = 0;
    Graphics::SpriteCollection* monsterSpread = nullptr;
    // The 2 × 2 atlas of vein pictures; null without a graphics device.
    Framework::Texture2D* hiveVeins = nullptr;
    std::vector<SpreadNode> nodes;
    int32_t currentSpread = 0;
    int32_t growthIteration = 0;

    // The tendrils: rooted near the nest, thrown toward a wall.
    std::array<VerletObject, maxVerlets> verletObjects;
    std::array<Vector2, maxVerlets> verletPositions{}, verletTargets{};
    std::array<bool, maxVerlets> verletPlayed{};
    std::vector<Physics::RaycastResult> raycastResults;

    // The pictures (the cover and goal background only for an overworld entry).
    Graphics::Sprite* hivePlaceSprite = nullptr;
    Graphics::Sprite* overworldEntryBackground = nullptr;
    Graphics::SpriteCollection* overworldEntryCover = nullptr;
    Graphics::Sprite* hivePlaceGlow = nullptr;
    Graphics::Sprite* heartMouth = nullptr;
    Graphics::Sprite* heartTeeth = nullptr;
    Graphics::Sprite* heartVeins = nullptr;
    Graphics::SpriteCollection* hearts = nullptr;
    Graphics::SpriteCollection* writhingWorms = nullptr;
    std::array<Graphics::Sprite*, 2> tendrilSprites{};
    Sounds::SoundDescription* heartBeatA = nullptr;
    Sounds::SoundDescription* heartBeatB = nullptr;
    Sounds::SoundDescription* tendrilThrow = nullptr;
    bool isGrowthPlaying = false;
    std::unique_ptr<GlowEffectAsset> glowEffect;
    Framework::EffectParameter* textureParameter = nullptr;
    Framework::EffectParameter* matrixParameter = nullptr;
    Framework::EffectParameter* sineParameter = nullptr;
    std::optional<Scene::Lighting::Light> light;
    std::unique_ptr<IGoalCommon> goalCommon;
    void GlowEffect_OnHotReload(GlowEffectAsset& asset);

    // The save record: the variant, place, state, creature inside, seed, switch and heart size.
    // The heart size is copied by the record's own steps, after the rebuild that resets it.
    struct Data : Saves::DataModel<HivePlace> {
        Saves::Ref chamber;
        uint32_t id = 0;
        uint32_t entrancePreference = 0;
        uint32_t unlockedGoalID = 0;
        int32_t targetLevelGoals = 0;
        std::string nextLevel;
        bool isEntry = false;
        bool isOverworldGoal = false;
        bool isOverworldEntry = false;
        Vector2 position;
        HiveCheckpointActivationState activationState = HiveCheckpointActivationState::BEFORE_ACTIVATION;
        Saves::Ref squeezingMonster;
        int32_t seed = 0;
        Saves::Ref switchNode;
        Saves::CopiedData::SweepFloat heartGrowth;

        void OnSave(Saves::DataInstances& instances, HivePlace& place) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, HivePlace& place) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    static void Describe(Reflection::TypeBuilder<HivePlace>& type);

private:
    void InitializeCore();
    void UpdateWorms();
    void ProcessCoverDestruction();
    void ProcessFirstActivation();
    void ProcessInteraction(const char* prompt, State nextState);
    void ProcessSqueezingMonster(State returnState);
    void UnsqueezeMonster(double delay);
    void RegrowBiomass();
    void EnterCreature(Zividuz& creature);
    void Play(Sounds::SoundDescription* sound);
    void CreateVerlets();
    void PlayGrowth();
    void StopGrowth();
    void SpreadTendrilsAndSounds();
    void AdvanceSweeps(double time);
    void DrawPictures(Graphics::BatchManager& batches);
    void DrawHeart(Graphics::BatchManager& batches, double s, bool last);
    Engine::AABB CullBox();
    bool IsLastActivated() const;
    void MakeLastActivated();
    bool CanSaveGame() const;

    Engine::LocToken progressLocToken;
    uint64_t collisionToken = 0;
    uint64_t glowToken = 0;
};

void DescribeType(Reflection::TypeBuilder<EcholocationResponse>& type);

} // namespace Zividuz::Gameplay::Objects
