#pragma once
// The level's humans: a pool that hands them out and takes them back (a returned human's
// handles go stale), sorted by armour so that one armour steps and draws together; the shooter
// selection that lets a crowd of guards fire in turns; the crimes other humans see; the variant
// columns of the shared texture; and the per-step and drawing passes over the active ones.
#include "engine/math/AABB.h"
#include "engine/objects/Handle.h"
#include "engine/objects/ObjectPool.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/humans/Human.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/LevelObjectSeams.h"

#include "Color.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Framework {
class Texture2D;
}
namespace Zividuz::Physics {
class Body;
}
namespace Zividuz::Engine {
template <class T>
class HotReloadMonoAsset;
}

namespace Zividuz::Gameplay::Objects {

class Human;
class IHumanWorld;
enum class EcholocationResponse : int32_t;

class HumanManager : public Scene::LevelHumanManager {
public:
    using Vector2 = Framework::Vector2;
    static constexpr int32_t initialCapacity = 16;
    static constexpr int32_t maxScientistVariant = 3;
    static constexpr int32_t maxRegularVariant = 11;
    static constexpr int32_t swatVariant = 12;
    static constexpr int32_t flamethrowerVariant = 16;
    static constexpr int32_t hazmatVariant = 20;
    static constexpr int32_t bionicVariant = 21;
    static constexpr int32_t maxHealthVariant = 3;
    // Without the texture (no graphics device) the columns of the shipped one are assumed.
    static constexpr int32_t defaultHumanVariants = 32;
    using ColorsAsset = Engine::HotReloadMonoAsset<Framework::Texture2D>;

    struct HumanComparer {
        bool operator()(const Human* a, const Human* b) const;
    };

    // Lets one armed human of a weapon class fire at a time, for the length of its weapon's burst.
    class ShooterSelector {
    public:
        ShooterSelector(HumanManager& parent, int32_t maxWeaponTier, Framework::Color debugColor);
        void TryAddShooter(Human& human);
        void Update();
        bool CanHumanShoot(const Human& human) const;
        bool CanChangeShooter() const { return shootingTimeQuota.IsFinished(); }
        void DrawDebug(Graphics::BatchManager& batches);
        Human* SelectedShooter() const { return selectedShooter.Value(); }

        int32_t maxWeaponTier;
        IHumanWorld* game;
        Framework::Color debugColor;
        Engine::TimeTracker shootingTimeQuota;
        std::vector<Human*> readyToShoot;
        bool isActive = false;
        Engine::Handle<Human> selectedShooter;
    };

    struct HumanManagerData : Saves::DataModel<HumanManager> {
        Saves::RefList suspects;
        Saves::RefList criminals;
        Saves::RefList humanPool;
        int32_t allocated = 0;
        int32_t active = 0;
        void OnSave(Saves::DataInstances& instances, HumanManager& manager) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, HumanManager& manager) override;
        static void Describe(Reflection::TypeBuilder<HumanManagerData>& type);
    };

    HumanManager();
    ~HumanManager() override;
    static void Describe(Reflection::TypeBuilder<HumanManager>& type);

    void Initialize(IHumanWorld& world);
    void HumanColorsReload(ColorsAsset& asset);
    // The manager keeps the world it is given.
    void Initialize(std::unique_ptr<IHumanWorld> world);
    void InitializeForLoad(IHumanWorld& world);
    Human& NewHuman(Vector2 position, HumanConfig config);
    Engine::GameObject* GetNewHuman(Vector2 feetPosition, const HumanConfig& config) override;
    void KillHuman(Human& human);
    Framework::Color RandomizeVariant(const HumanConfig& config, float healthFraction);
    void ChangeHealthVariant(Framework::Color& color, float healthFraction, ArmorType armor) const;
    void SetVariantColumns(int32_t width);

    bool CanHumanShoot(const Human& human) const;
    void ChooseActiveShooter();
    ShooterSelector& RegularShooters() { return *regularShooters; }
    ShooterSelector& HeavyShooters() { return *heavyShooters; }

    bool JustBecomeCriminal(Human& human);
    void CleanCriminalRecords(Human& human);
    void TryNoticeCrime(Engine::GameObject* gameObject);
    void NoticeSuspects();
    void AddCriminalsToSight(const Human* exclude, std::vector<Physics::Body*>& bodies);
    // Stops at the shorter of the two arrays.
    void GetCorpsesInAABB(const Engine::AABB& box, std::span<Vector2> positions,
                          std::span<EcholocationResponse> responses, int32_t& count);

    void Update() override;
    void PostPhysicsUpdate() override;
    void DrawRegularHumans(Graphics::BatchManager& batches) override { Draw(batches); }
    void Draw(Graphics::BatchManager& batches) override;
    void DrawPropsUsers(Graphics::BatchManager& batches) override;
    int32_t PropsUsersCount() const override { return static_cast<int32_t>(propUsers.size()); }
    int32_t RegularHumansCount() const { return static_cast<int32_t>(regularHumans.size()); }
    void DrawHumanBatch(Graphics::BatchManager& batches, const std::vector<Human*>& list);
    void DrawAdditive(Graphics::BatchManager& batches) override;
    const std::vector<Human*>& PropUsers() const { return propUsers; }
    const std::vector<Human*>& RegularHumans() const { return regularHumans; }
    Framework::Texture2D* MultichannelVariantTexture() const;
    int32_t HumanVariants() const { return humanVariants; }
    float InvMultichannelWidth() const { return invMultichannelWidth; }
    int32_t Count() const override { return humanPool.Count(); }
    int32_t Allocated() const override { return humanPool.TotalCount(); }
    int32_t Capacity() const { return humanPool.Capacity(); }
    int32_t SaveTo(Saves::DataInstances& instances) override;
    Human* operator[](int32_t i) const { return humanPool[i]; }
    IHumanWorld* World() const { return world; }
    bool NeedsSorting() const { return needsSorting; }

    std::vector<Engine::Handle<Human>> suspects;
    std::vector<Engine::Handle<Human>> criminals;

protected:
    void DisposeManaged() override;

private:
    // The column's centre as the alpha byte the shader reads.
    uint8_t ColumnAlpha(int32_t column) const;

    float invMultichannelWidth = 1.0f / static_cast<float>(defaultHumanVariants);
    IHumanWorld* world = nullptr;
    // The world a restored manager made for itself when the save gave none.
    std::unique_ptr<IHumanWorld> ownWorld;
    Engine::ObjectPool<Human> humanPool;
    std::unique_ptr<ColorsAsset> multichannelHumanColors;
    uint64_t colorsReloadToken = 0;
    std::vector<Human*> propUsers;
    std::vector<Human*> regularHumans;
    std::optional<ShooterSelector> regularShooters;
    std::optional<ShooterSelector> heavyShooters;
    int32_t humanVariants = defaultHumanVariants;
    bool needsSorting = true;
};

} // namespace Zividuz::Gameplay::Objects
