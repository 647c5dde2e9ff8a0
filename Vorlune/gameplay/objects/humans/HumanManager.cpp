/*
 * Keeps the level's humans in one pool, active ones first, and takes them through stepping,
 * shooting turns, drawing and saving. Initialize has to come before the first human and the first
 * Update, since it sets the world and creates both shooter selectors. Update then steps the active
 * humans, offers those that want to shoot to a selector, and fills the two lists that the drawing
 * calls read. Each active human's poolIndex must equal its slot, so sorting, reuse and loading all
 * write it again. A human's colour is an alpha byte that picks a column of a shared texture.
 */
#include "gameplay/objects/humans/HumanManager.h"

#include "engine/errors/EngineException.h"
#include "gameplay/objects/humans/GameHumanWorld.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/HumanCorpse.h"
#include "saves/DataInstances.h"
#include "saves/SaveTraits.h"
#include "saves/Utils.h"
#include "engine/content/HotReloadMonoAsset.h"
#include "engine/math/EngineRandom.h"
#include "gameplay/VariantEnemy.h"
#include "gameplay/weapons/Weapon.h"
#include "graphics/BatchManager.h"

#include "NumericCast.h"
#include "Texture2D.h"

#include <algorithm>
#include <cmath>

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects {

HumanManager::HumanManager() : humanPool(initialCapacity)
{
    suspects.reserve(4);
    criminals.reserve(4);
    propUsers.reserve(32);
    regularHumans.reserve(32);
}

HumanManager::~HumanManager() = default;

// Two humans of equal armour compare false both ways, as sorting requires, so their order within
// the group means nothing.
bool HumanManager::HumanComparer::operator()(const Human* a, const Human* b) const
{
    return static_cast<int32_t>(a->armorType) < static_cast<int32_t>(b->armorType);
}

void HumanManager::Initialize(IHumanWorld& w)
{
    world = &w;
    // A second call first lets go of the earlier asset, so that its reload callback, which
    // captures this manager, does not stay registered.
    if (multichannelHumanColors) {
        multichannelHumanColors->UnsubscribeOnHotReload(colorsReloadToken);
        multichannelHumanColors->Dispose();
    }
    multichannelHumanColors = w.LoadHumanColors();
    if (multichannelHumanColors) {
        colorsReloadToken =
            multichannelHumanColors->SubscribeOnHotReload([this](ColorsAsset& asset) { HumanColorsReload(asset); });
        // Takes the column count from the texture just loaded; the subscription serves later
        // reloads.
        HumanColorsReload(*multichannelHumanColors);
    }
    // The selectors read the manager's world and its clock when constructed, so world must be set
    // by now. The regular one takes weapon tiers up to 2, the heavy one tiers 3 and 4.
    regularShooters.emplace(*this, 2, Framework::Color::Yellow());
    heavyShooters.emplace(*this, 4, Framework::Color::Red());
}

void HumanManager::Initialize(std::unique_ptr<IHumanWorld> w)
{
    // Ownership is stored first, because Initialize keeps only a raw pointer to the world.
    ownWorld = std::move(w);
    Initialize(*ownWorld);
}

// The pool must already be filled. Only the active humans are numbered, since the loop ends at
// Count and not at TotalCount.
void HumanManager::InitializeForLoad(IHumanWorld& w)
{
    Initialize(w);
    for (int32_t i = 0; i < humanPool.Count(); ++i)
        humanPool[i]->poolIndex = i;
}

void HumanManager::HumanColorsReload(ColorsAsset& asset) { SetVariantColumns(asset.Asset().Width()); }

void HumanManager::SetVariantColumns(int32_t width)
{
    // Checked before the division below; 32 columns give an inverse of 0.03125.
    if (width <= 0)
        throw Engine::EngineException("The human variants' texture \"Textures/Humans/MultichannelVariants\" has no columns.");
    humanVariants = width;
    invMultichannelWidth = 1.0f / static_cast<float>(width);
}

Framework::Texture2D* HumanManager::MultichannelVariantTexture() const
{
    return multichannelHumanColors ? &multichannelHumanColors->Asset() : nullptr;
}

void HumanManager::DisposeManaged()
{
    if (multichannelHumanColors) {
        // Unsubscribing comes before the asset is disposed, and the reset makes a repeated call do
        // nothing.
        multichannelHumanColors->UnsubscribeOnHotReload(colorsReloadToken);
        multichannelHumanColors->Dispose();
        multichannelHumanColors.reset();
    }
}

Human& HumanManager::NewHuman(Vector2 position, HumanConfig config)
{
    if (!world)
        throw Engine::EngineException("The human manager was not initialized before its first human.");
    auto made = Engine::MakeOwned<Human>();
    made->Initialize(*world, this, position, config);
    // Read before Add, which raises the count. GetNewHuman comes here when no free human is left,
    // so the total is also the next active slot.
    const int32_t slot = humanPool.TotalCount();
    Human* human = humanPool.Add(std::move(made));
    human->poolIndex = slot;
    needsSorting = true;
    return *human;
}

// Reuses a free human when the pool has one and otherwise makes a new one. The reused human has to
// be given everything a new one gets from its configuration, or traits of its earlier life would
// show.
Engine::GameObject* HumanManager::GetNewHuman(Vector2 feetPosition, const HumanConfig& given)
{
    if (!world)
        throw Engine::EngineException("The human manager was not initialized before its first human.");
    HumanConfig config = given;
    // Made before a human is chosen, because the weapon's name can override the armour asked for,
    // whichever path follows.
    std::unique_ptr<Weapons::Weapon> weapon = Weapons::Weapon::CreateWeapon(*world, config.weaponType);
    if (weapon) {
        if (weapon->name == "flamethrower")
            config.armor = ArmorType::FLAMETHROWER;
        else if (weapon->name == "assault_rifle")
            config.armor = ArmorType::SWAT;
        else if (weapon->name == "shotgun")
            config.armor = ArmorType::SWAT_SHOTGUN;
    }
    Human* human = nullptr;
    int32_t slot = -1;
    if (!humanPool.GetFree(human, slot)) {
        // The new human makes its own weapon; this one only chose the armour.
        weapon.reset();
        return &NewHuman(feetPosition, config);
    }
    human->poolIndex = slot;
    human->StartNewLife();
    human->health = 1000;
    // Its room to stand is checked where it will stand, not where it last lay.
    human->SetFeetPosition(feetPosition);
    human->SoftReset();
    // Set again after SoftReset, so that the human ends at the requested position whatever the
    // reset did to it.
    human->SetFeetPosition(feetPosition);
    // The new configuration's armour, as a new human would take it (the health colouring and
    // the save read it).
    human->armorType = config.armor;
    human->get_Corpse().armorType = config.armor;
    human->ConfigureArmorAndVariant(config);
    // Must happen before the move below, after which weapon is empty here.
    if (weapon)
        weapon->SetBaseSpritesheet(human->SpriteSkin().baseSpritesheet);
    // Passed on even when null, so that an unarmed configuration replaces the weapon of the
    // earlier life.
    human->set_Weapon(std::move(weapon));
    human->set_CanDropWeapon(false);
    human->set_IsScientist(config.isScientist);
    human->direction = config.facingDirection;
    human->propAction = config.propAction;
    // The reused human may have another armour than its neighbours, so the next Update has to
    // sort.
    needsSorting = true;
    return human;
}

// Returns a human to the pool; one with a negative index is already there, so a second call does
// nothing. The index must name an active slot that holds this very human, because a stale one
// would send another human back.
void HumanManager::KillHuman(Human& human)
{
    if (human.poolIndex < 0)
        return;
    if (human.poolIndex >= humanPool.Count() || humanPool[human.poolIndex] != &human)
        throw Engine::EngineException("Something desynchronized in the HumanManager.");
    Human* moved = nullptr;
    if (!humanPool.ReturnToPool(human.poolIndex, moved))
        throw Engine::EngineException("Something desynchronized in the HumanManager.");
    // moved is the human that took over the freed slot. Update counts on the returned human's
    // poolIndex being -1 after this.
    human.OnReturnToPool(moved);
}

// Aiming at the middle of a column leaves room for the fraction cut off by the byte. Column 5 of
// 32 gives 5.5 * 255 / 32 = 43.8, stored as 43, and 43 / 255 * 32 = 5.4 still falls in column 5.
uint8_t HumanManager::ColumnAlpha(int32_t column) const
{
    const double alpha = (static_cast<double>(column) + 0.5) * 255.0 * static_cast<double>(invMultichannelWidth);
    return static_cast<uint8_t>(std::clamp(Framework::SaturatingCast<int32_t>(alpha), 0, 255));
}

// An explicit colour wins over the armour: 0.5 becomes alpha 127. Otherwise the armour decides,
// and healthFraction matters only for the three armours whose column shows health.
Framework::Color HumanManager::RandomizeVariant(const HumanConfig& config, float healthFraction)
{
    // NaN asks for a random variant like any negative colour; a colour past 1 stays the last byte.
    if (config.color >= 0.0f) {
        const int32_t alpha = Framework::SaturatingCast<int32_t>(static_cast<double>(config.color * 255.0f));
        return Framework::Color(0, 0, 0, std::clamp(alpha, 0, 255));
    }
    switch (config.armor) {
    case ArmorType::NONE:
    case ArmorType::PARKA: {
        Engine::EngineRandom& random = world->Random();
        const bool scientist = config.isScientist;
        // The upper bound is exclusive, hence the + 1: scientists get columns 0 to 3 and the
        // others 4 to 11, with no overlap.
        const int32_t column = scientist ? random.Next(0, maxScientistVariant + 1)
                                         : random.Next(maxScientistVariant + 1, maxRegularVariant + 1);
        return Framework::Color(0, 0, 0, static_cast<int32_t>(ColumnAlpha(column)));
    }
    case ArmorType::HAZMAT:
        return Framework::Color(0, 0, 0, static_cast<int32_t>(ColumnAlpha(hazmatVariant)));
    case ArmorType::FLAMETHROWER:
    case ArmorType::SWAT:
    case ArmorType::SWAT_SHOTGUN: {
        Framework::Color color(0, 0, 0, 255);
        // The 255 above is replaced here, since each of these three armours has a base column.
        ChangeHealthVariant(color, healthFraction, config.armor);
        return color;
    }
    }
    return Framework::Color(0, 0, 0, 0);
}

// Changes only the alpha, and leaves the colour as it is for armours without health columns. Each
// of the three armours owns four columns from its base, for example 12 to 15 for SWAT.
void HumanManager::ChangeHealthVariant(Framework::Color& color, float healthFraction, ArmorType armor) const
{
    int32_t base = 0;
    switch (armor) {
    case ArmorType::FLAMETHROWER:
        base = flamethrowerVariant;
        break;
    case ArmorType::SWAT:
        base = swatVariant;
        break;
    case ArmorType::SWAT_SHOTGUN:
        base = bionicVariant;
        break;
    default:
        return;
    }
    // Rounding up keeps the lowest column for a human with no health left. Half health on SWAT
    // gives 1.5, rounded to 2, so column 14; a fraction above 1 is held at step 3.
    const double steps = std::ceil(static_cast<double>(healthFraction) * maxHealthVariant);
    const int32_t column = base + std::clamp(Framework::SaturatingCast<int32_t>(steps), 0, maxHealthVariant);
    color.A = ColumnAlpha(column);
}

void HumanManager::Update()
{
    // Both lists are rebuilt on each step and hold plain pointers, so drawing shows the humans as
    // the last Update sorted them.
    propUsers.clear();
    regularHumans.clear();
    if (needsSorting) {
        humanPool.Sort(HumanComparer());
        // Sorting moves humans between slots, and KillHuman throws if an index no longer matches.
        for (int32_t i = 0; i < humanPool.Count(); ++i)
            humanPool[i]->poolIndex = i;
        needsSorting = false;
    }
    // Count is read again on each round, because a human's Update can change the number of active
    // ones.
    for (int32_t i = 0; i < humanPool.Count();) {
        Human* human = humanPool[i];
        human->Update();
        // A human that returned itself to the pool left its slot to another: step that one next.
        if (human->poolIndex == -1)
            continue;
        ++i;
        if (human->aiWantsToShoot) {
            const Weapons::Weapon* weapon = human->get_Weapon();
            // An unarmed human gets a tier above both limits, so neither selector takes it.
            const int32_t tier = weapon ? weapon->tier : 1000;
            if (tier <= regularShooters->maxWeaponTier)
                regularShooters->TryAddShooter(*human);
            else if (tier <= heavyShooters->maxWeaponTier)
                heavyShooters->TryAddShooter(*human);
        }
        if (human->propAction == PropActionType::NONE)
            regularHumans.push_back(human);
        else
            propUsers.push_back(human);
    }
    // Runs after the loop, so that each selector chooses among all the candidates of this step.
    regularShooters->Update();
    heavyShooters->Update();
    NoticeSuspects();
}

void HumanManager::PostPhysicsUpdate()
{
    for (int32_t i = 0; i < humanPool.Count(); ++i)
        humanPool[i]->PostPhysicsUpdate();
}

// False before Initialize, while the selectors do not exist yet.
bool HumanManager::CanHumanShoot(const Human& human) const
{
    return (regularShooters && regularShooters->CanHumanShoot(human)) ||
           (heavyShooters && heavyShooters->CanHumanShoot(human));
}

void HumanManager::ChooseActiveShooter()
{
    regularShooters->Update();
    heavyShooters->Update();
}

// Shooter selection

HumanManager::ShooterSelector::ShooterSelector(HumanManager& parent, int32_t maxWeaponTier, Framework::Color debugColor)
    : maxWeaponTier(maxWeaponTier), game(parent.world), debugColor(debugColor),
      shootingTimeQuota(parent.world->Clock(), 0.2f)
{
    // Started long ago, so the first quota reads finished.
    shootingTimeQuota.Reset();
    readyToShoot.reserve(32);
}

// Offers a human for the next turn. While a turn runs, candidates are refused, unless the current
// shooter has lost sight of its enemy and this one sees one. A candidate that sees no enemy is
// taken only into an empty list: offered blind A, seeing B and blind C, the list holds A and B.
void HumanManager::ShooterSelector::TryAddShooter(Human& human)
{
    const Human* current = selectedShooter.Value();
    const bool candidateSees = human.IsEnemyBeingDetected();
    if (current && !current->IsEnemyBeingDetected() && candidateSees)
        isActive = false;
    if (isActive)
        return;
    if (!candidateSees && !readyToShoot.empty())
        return;
    readyToShoot.push_back(&human);
}

void HumanManager::ShooterSelector::Update()
{
    // Read before a new quota is set below, so the release check at the end runs only if a turn
    // was already under way at the start of this call.
    const bool wasActive = !shootingTimeQuota.IsFinished();
    isActive = wasActive;
    if (!readyToShoot.empty()) {
        const int32_t pick = game->Random().Next(static_cast<int32_t>(readyToShoot.size()));
        Human* chosen = readyToShoot[static_cast<size_t>(pick)];
        selectedShooter = Engine::Handle<Human>(chosen);
        const Weapons::Weapon* weapon = chosen->get_Weapon();
        // The turn lasts as long as the weapon's burst, or 1.0 if the chosen human holds no
        // weapon.
        shootingTimeQuota.Set(weapon ? weapon->TotalDuration() : 1.0f);
        readyToShoot.clear();
    }
    if (wasActive) {
        const Human* shooter = selectedShooter.Value();
        // Ends the turn early when the shooter is gone or no longer wants to shoot, so that the
        // others need not wait for the rest of the quota.
        if (!shooter || !shooter->aiWantsToShoot) {
            selectedShooter = Engine::Handle<Human>();
            shootingTimeQuota.Reset();
        }
    }
}

// The selected human stays selected after its quota runs out, so the time is checked as well as
// the identity.
bool HumanManager::ShooterSelector::CanHumanShoot(const Human& human) const
{
    if (shootingTimeQuota.IsFinished())
        return false;
    return selectedShooter.Value() == &human;
}

void HumanManager::ShooterSelector::DrawDebug(Graphics::BatchManager& batches)
{
    Human* shooter = selectedShooter.Value();
    if (shootingTimeQuota.IsFinished() || !shooter)
        return;
    // The drawn centre stands for the followed position until the human's followable members exist.
    const Vector2 p = shooter->get_DisplayPosition() - Human::legsOffset;
    const Vector2 a(p.X - 12.0f, p.Y - 8.0f), b(a.X + 24.0f, a.Y), c(a.X + 24.0f, a.Y + 48.0f), d(a.X, a.Y + 48.0f);
    batches.PutLine(a, b, debugColor);
    batches.PutLine(b, c, debugColor);
    batches.PutLine(c, d, debugColor);
    batches.PutLine(d, a, debugColor);
}

// Drawing

void HumanManager::Draw(Graphics::BatchManager& batches) { DrawHumanBatch(batches, regularHumans); }

void HumanManager::DrawPropsUsers(Graphics::BatchManager& batches) { DrawHumanBatch(batches, propUsers); }

// The texture is handed to the effect before the batch opens, and all humans of the list are drawn
// inside that one batch.
void HumanManager::DrawHumanBatch(Graphics::BatchManager& batches, const std::vector<Human*>& list)
{
    // Without the world's variant shader (a world of tests) the humans draw in the plain batch.
    Gameplay::VariantEnemy* effect = world ? world->VariantEnemy() : nullptr;
    if (effect) {
        if (Framework::Texture2D* texture = MultichannelVariantTexture())
            effect->SetupEffect(texture);
        batches.BeginFastSpritePixel(&effect->MultichannelEffect(), effect->MultichannelMatrixParameter(),
                                     effect->MultichannelTextureParameter());
    } else {
        batches.BeginFastSpritePixel();
    }
    for (Human* human : list)
        human->Draw(batches);
    batches.EndFastSpritePixel();
}

void HumanManager::DrawAdditive(Graphics::BatchManager& batches)
{
    // Goes through the pool and not the lists, so regular humans and prop users are both covered
    // in one pass.
    for (int32_t i = 0; i < humanPool.Count(); ++i)
        humanPool[i]->DrawAdditive(batches);
    // Initialize creates both selectors together, so testing one is enough.
    if (world && world->DebugActiveShooter() && regularShooters) {
        regularShooters->DrawDebug(batches);
        heavyShooters->DrawDebug(batches);
    }
}

int32_t HumanManager::SaveTo(Saves::DataInstances& instances) { return instances.Save(this); }

void HumanManager::Describe(Reflection::TypeBuilder<HumanManager>& type)
{
    type.Name("Zividuz.Gameplay.Objects.HumanManager", vorluneModule);
}

void HumanManager::HumanManagerData::Describe(Reflection::TypeBuilder<HumanManagerData>& type)
{
    type.Name("Zividuz.Gameplay.Objects.HumanManager+HumanManagerData", vorluneModule).Base<Saves::DataModel<>>();
    type.Field("suspects", &HumanManagerData::suspects);
    type.Field("criminals", &HumanManagerData::criminals);
    type.Field("humanPool", &HumanManagerData::humanPool);
    type.Field("allocated", &HumanManagerData::allocated);
    type.Field("active", &HumanManagerData::active);
}

void HumanManager::HumanManagerData::OnSave(Saves::DataInstances& instances, HumanManager& manager)
{
    // Emptied first, so that saving again into the same data does not append to the earlier
    // references.
    suspects.clear();
    criminals.clear();
    for (const auto& handle : manager.suspects)
        suspects.push_back(instances.SaveRef(handle.Value()));
    for (const auto& handle : manager.criminals)
        criminals.push_back(instances.SaveRef(handle.Value()));
    humanPool.clear();
    // The whole pool is written in slot order, active humans before free ones, so two counts are
    // enough to split it again: with 5 allocated and 3 active, slots 0 to 2 are active.
    allocated = manager.humanPool.TotalCount();
    active = manager.humanPool.Count();
    for (int32_t i = 0; i < allocated; ++i)
        humanPool.push_back(instances.SaveRef(manager.humanPool[i]));
}

// Rebuilds the manager in a fixed order: check the counts, find a world, take over the humans,
// resolve the references to them, then initialize.
void HumanManager::HumanManagerData::OnLoad(Saves::DataInstances& instances, Saves::World* game, HumanManager& manager)
{
    const std::string where = "Zividuz.Gameplay.Objects.HumanManager+HumanManagerData";
    // Checked before the manager is touched, and it also keeps the indexing of humanPool below
    // within bounds.
    if (allocated != static_cast<int32_t>(humanPool.size()) || active < 0 || active > allocated)
        throw Engine::EngineException("Corrupted save: " + where + " holds " + std::to_string(humanPool.size()) +
                                      " humans for " + std::to_string(active) + " active of " +
                                      std::to_string(allocated) + ".");
    IHumanWorld* w = instances.Service<IHumanWorld>();
    if (!w && game) {
        manager.ownWorld = std::make_unique<GameHumanWorld>(*game);
        w = manager.ownWorld.get();
    }
    if (!w)
        throw Engine::EngineException(where + ": no human world to restore into.");
    // Offered to the other loaded objects before the humans are taken, so that they can find the
    // world while being restored.
    instances.Provide<IHumanWorld>(w);
    manager.world = w;
    for (int32_t i = 0; i < allocated; ++i) {
        Reflection::Value owned = instances.TakeOwnership(humanPool[static_cast<size_t>(i)].i, where + ".humanPool");
        if (!owned)
            throw Engine::EngineException("Corrupted save: " + where + ".humanPool names no human at " +
                                          std::to_string(humanPool[static_cast<size_t>(i)].i) + ".");
        // The type is checked while owned still holds the object. Only after that does Release
        // give it up, and the pool becomes its owner.
        auto* human = static_cast<Human*>(
            Saves::DataInstances::CheckedCast(owned, Reflection::TypeOf<Human>(), where + ".humanPool"));
        owned.Release();
        // Slots below active go back as living humans and the rest as free ones, in the order
        // OnSave wrote them.
        if (i < active)
            manager.humanPool.Add(Engine::Owned<Human>(human));
        else
            manager.humanPool.AddDead(Engine::Owned<Human>(human));
        human->parent = &manager;
    }
    for (const Saves::Ref ref : suspects)
        manager.suspects.emplace_back(instances.Load<Human>(ref));
    for (const Saves::Ref ref : criminals)
        manager.criminals.emplace_back(instances.Load<Human>(ref));
    // Comes last, because it numbers the active humans and therefore needs the filled pool.
    manager.InitializeForLoad(*w);
}

namespace {
const Reflection::Registration<HumanManager> registration;
const Reflection::Registration<HumanManager::HumanManagerData> dataRegistration;
} // namespace

} // namespace Zividuz::Gameplay::Objects
