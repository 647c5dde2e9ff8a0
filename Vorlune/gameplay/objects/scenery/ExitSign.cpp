#include "gameplay/objects/scenery/ExitSign.h"

#include "engine/camera/Camera.h"
#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "engine/services/IEngine.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "saves/DataInstances.h"
#include "saves/SaveRegistrations.h"
#include "saves/SavedTypes.h"
#include "scene/Level.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include "VorluneModule.h"

#include <cmath>
#include <limits>

namespace Zividuz::Gameplay::Objects {

namespace {

constexpr const char* signRecord = "Zividuz.Gameplay.Objects.ExitSign+Data";
constexpr const char* systemRecord = "Zividuz.Gameplay.Objects.ExitSignSystem+Data";

class GameExitSignWorld final : public IExitSignWorld {
public:
    explicit GameExitSignWorld(Engine::GameSystem& game) : game(&game), halos(game) {}
    uint32_t GoalsOpened() override
    {
        const Scene::Level* level = game->Level();
        return level ? level->GoalsOpened() : 0;
    }
    bool GoalState(uint32_t goalId) override
    {
        const Scene::Level* level = game->Level();
        return level && level->GetGoalState(goalId);
    }
    Graphics::SpriteCollection& Sprites(const std::string& name) override
    {
        Graphics::SpritesheetContainer* sprites = game->Engine().Sprites();
        if (!sprites)
            throw Engine::EngineException("An exit sign needs the running world's sprites.");
        return (*sprites)[name];
    }
    Scene::Lighting* Lighting() override { return game->Lighting(); }
    Engine::AABB CameraBounds() override
    {
        if (const Engine::Camera* camera = game->Camera()) {
            const Framework::Rectangle& r = camera->BoundsWithinChamber();
            return Engine::AABB(static_cast<float>(r.X), static_cast<float>(r.Y), static_cast<float>(r.X + r.Width),
                                static_cast<float>(r.Y + r.Height));
        }
        const float far = std::numeric_limits<float>::max();
        return Engine::AABB(-far, -far, far, far);
    }
    ILightHaloWorld& Halos() override { return halos; }

private:
    Engine::GameSystem* game;
    GameLightHaloWorld halos;
};

const Framework::Color lightColor{120, 255, 120, 255};
const Framework::Color haloColor{64, 255, 64, 255};

} // namespace

std::unique_ptr<IExitSignWorld> MakeGameExitSignWorld(Engine::GameSystem& game)
{
    return std::make_unique<GameExitSignWorld>(game);
}

ExitSign& ExitSign::Initialize(IExitSignWorld& w, Vector2 at, ExitSignType arrow, uint32_t goal)
{
    position = at;
    type = arrow;
    goalId = goal;
    InitializeForLoad(w);
    return *this;
}

void ExitSign::InitializeForLoad(IExitSignWorld& w)
{
    world = &w;
    backgroundSprites = &w.Sprites("Objects/exit_signs");
    litSprites = &w.Sprites("Objects/exit_signs_lit");
    aabb = Engine::AABB(position.X - 16, position.Y - 16, position.X + 16, position.Y + 16);
    light.reset();
    if (Scene::Lighting* lighting = w.Lighting())
        light.emplace(lighting->CreateLight(position, 48, 32, lightColor, false, 0.5f, 6));
    halo = std::make_unique<LightHalo>(w.Halos());
    state = false;
}

void ExitSign::UpdateState() { state = world->GoalState(goalId); }

void ExitSign::Update()
{
    if (state)
        halo->Update(position, haloIntensity, nullptr);
}

void ExitSign::Draw(Graphics::BatchManager&)
{
    if (!aabb.Overlaps(world->CameraBounds()))
        return;
    const Graphics::SpriteCollection& sprites = state ? *litSprites : *backgroundSprites;
    sprites[static_cast<int32_t>(type)].Draw(position, Framework::Color::White());
}

void ExitSign::DrawAdditive(Graphics::BatchManager&)
{
    if (!state)
        return;
    halo->DrawAdditive(position, haloColor);
    if (light)
        if (Scene::Lighting* lighting = world->Lighting())
            lighting->DrawLight(*light);
}

Scene::ObjectSystem* ExitSign::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new ExitSignSystem(subtype);
}

ExitSignSystem::ExitSignSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<ExitSign>(Scene::ObjectTypeOrder::EXIT_SIGN, subtype)
{
    const auto order = static_cast<int32_t>(Scene::ObjectTypeOrder::EXIT_SIGN);
    SetLayer(Scene::ObjectLayers::UPDATE, order);
    SetLayer(Scene::ObjectLayers::LEVEL_BG, order);
    SetLayer(Scene::ObjectLayers::ADDITIVE, order);
}

void ExitSignSystem::Update()
{
    if (entities.empty())
        return;
    const uint32_t opened = entities.front()->World().GoalsOpened();
    if (opened != totalGoalsActivated) {
        totalGoalsActivated = opened;
        for (ExitSign* sign : entities)
            sign->UpdateState();
    }
    for (ExitSign* sign : entities)
        sign->Update();
}

void ExitSignSystem::DrawLevelBackground(BatchManager& batches)
{
    for (ExitSign* sign : entities)
        sign->Draw(batches);
}

void ExitSignSystem::DrawAdditive(BatchManager& batches)
{
    for (ExitSign* sign : entities)
        sign->DrawAdditive(batches);
}

void ExitSign::Describe(Reflection::TypeBuilder<ExitSign>& type)
{
    type.Name("Zividuz.Gameplay.Objects.ExitSign", vorluneModule).Base<Engine::GameObject>();
}

void ExitSign::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(signRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("type", &Data::type);
    type.Field("position", &Data::position);
    type.Field("goalId", &Data::goalId);
}

void ExitSign::Data::OnSave(Saves::DataInstances&, ExitSign& sign)
{
    type = sign.type;
    position = sign.position;
    goalId = sign.goalId;
}

void ExitSign::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, ExitSign& sign)
{
    const auto kind = static_cast<int32_t>(type);
    if (kind < 0 || kind > static_cast<int32_t>(ExitSignType::LEFT))
        throw Engine::EngineException(std::string("Corrupted save: ") + signRecord + ".type is " +
                                      std::to_string(kind) + ".");
    if (!std::isfinite(position.X) || !std::isfinite(position.Y))
        throw Engine::EngineException(std::string("Corrupted save: ") + signRecord + ".position is not finite.");
    sign.type = type;
    sign.position = position;
    sign.goalId = goalId;
    IExitSignWorld* world = instances.Service<IExitSignWorld>();
    if (!world) {
        if (!game)
            throw Engine::EngineException(std::string(signRecord) + ": no level to restore into.");
        sign.ownedWorld = MakeGameExitSignWorld(*game);
        world = sign.ownedWorld.get();
    }
    sign.InitializeForLoad(*world);
}

void ExitSignSystem::Describe(Reflection::TypeBuilder<ExitSignSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.ExitSignSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void ExitSignSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(systemRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("entities", &Data::entities);
}

void ExitSignSystem::Data::OnSave(Saves::DataInstances& instances, ExitSignSystem& system)
{
    entities = instances.SaveRefs(system.entities);
}

void ExitSignSystem::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, ExitSignSystem& system)
{
    system.entities = instances.LoadRefs<ExitSign>(entities, std::string(systemRecord) + ".entities", "exit sign");
}

namespace {

const Reflection::Registration<ExitSign> registration;
const Reflection::Registration<ExitSign::Data> dataRegistration;
const Reflection::Registration<ExitSignSystem> systemRegistration;
const Reflection::Registration<ExitSignSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::ExitSignArguments> creator(
    [](Engine::GameSystem* game, const Scene::ExitSignArguments& a) {
        if (!game)
            throw Engine::EngineException("An exit sign needs a running game.");
        auto sign = Engine::MakeOwned<ExitSign>();
        sign->ownedWorld = MakeGameExitSignWorld(*game);
        sign->Initialize(*sign->ownedWorld, a.position, a.type, a.goalId);
        return Engine::Owned<Engine::GameObject>(std::move(sign));
    });

} // namespace

void RegisterExitSignSavedTypes()
{
    Saves::SavedTypes::Add("ExitSignSystem", Reflection::TypeOf<ExitSignSystem::Data>());
    Saves::SavedTypes::Add("ExitSign", Reflection::TypeOf<ExitSign::Data>());
}

namespace {
const Saves::SaveRegistration saveRecords(&RegisterExitSignSavedTypes);
}

} // namespace Zividuz::Gameplay::Objects
