/*
 * Draws boards that report one level's progress, and saves and restores them. A board comes from
 * the creator at the end or from its record; both paths meet in InitializeForLoad, which fetches
 * sprites, lights and bounds and schedules a fresh look at the progress. PostLevelLoad then
 * settles what kind of level is shown, Update fills info, and the draw methods derive colours,
 * rows and verdict from info anew each frame. The system runs these steps over its boards and
 * splits drawing into three passes, so panel, text and frame stack in that order.
 */
#include "gameplay/objects/mechanisms/LevelSummary.h"

#include "BlendState.h"
#include "SpriteFont.h"
#include "engine/errors/EngineException.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizationTokens.h"
#include "engine/services/GameSystem.h"
#include "engine/services/IEngine.h"
#include "gameplay/OverworldState.h"
#include "gameplay/PlayerLocalization.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/hive/GameHivePlaceWorld.h"
#include "gameplay/objects/hive/IHivePlaceWorld.h"
#include "gameplay/objects/mechanisms/MechanismRecords.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "saves/DataInstances.h"
#include "scene/Level.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;

constexpr const char* boardRecord = "Zividuz.Gameplay.Objects.LevelSummary+Data";
// Mirrored about the middle of the board: 114 is half of totalWidth (228), and 20 from the left
// matches 228 - 208 from the right.
constexpr std::array<Vector2, 3> lightOffsets{Vector2(20, 32), Vector2(114, 32), Vector2(208, 32)};

// Rounds towards negative infinity, so -0.5 becomes -1 and not 0.
Vector2 Floor(Vector2 v) { return Vector2(std::floor(v.X), std::floor(v.Y)); }

// The language's font over the batches' text batch.
class BatchText final : public LevelSummary::ITextSink {
public:
    // Keeps bare pointers to both arguments, so it must not outlive the draw pass that made it,
    // and its Draw belongs between BeginText and EndText.
    BatchText(Graphics::BatchManager& batches, const Framework::SpriteFont& font) : batches(&batches), font(&font) {}
    Vector2 Measure(std::string_view text) override { return font->MeasureString(text); }
    void Draw(std::string_view text, Vector2 position, Color color) override
    {
        batches->DrawText(*font, text, position, color);
    }

private:
    Graphics::BatchManager* batches;
    const Framework::SpriteFont* font;
};

} // namespace

LevelSummary::LevelSummary() : GameObject(0) {}

LevelSummary& LevelSummary::Initialize(IHivePlaceWorld& w, Vector2 at, const std::string& area,
                                       const std::string& levelName)
{
    // Has to be set before InitializeForLoad, which places the lights and the bounds from it.
    position = at;
    areaName = Engine::LocToken(Engine::LocalizationTokens::TokenToIndex(area), area);
    name = levelName;
    InitializeForLoad(w);
    return *this;
}

void LevelSummary::InitializeForLoad(IHivePlaceWorld& w)
{
    // Only the address is kept: the world must live as long as the board uses it.
    world = &w;
    bgSpriteL = w.Sprites("Objects/level_summary_bg_l").LastSprite();
    bgSpriteC = w.Sprites("Objects/level_summary_bg_c").LastSprite();
    bgSpriteR = w.Sprites("Objects/level_summary_bg_r").LastSprite();
    spriteL = w.Sprites("Objects/level_summary_l").LastSprite();
    spriteC = w.Sprites("Objects/level_summary_c").LastSprite();
    spriteR = w.Sprites("Objects/level_summary_r").LastSprite();
    spriteU = w.Sprites("Objects/level_summary_u").LastSprite();
    spriteD = w.Sprites("Objects/level_summary_d").LastSprite();
    glitch = w.Sprites("Objects/level_summary_glitch").LastSprite();
    lockSprite = &w.Sprites("Objects/level_summary_lock");
    facilityLogo = w.Sprites("Objects/facility_logo").LastSprite();

    const float bgHeight = bgSpriteC ? bgSpriteC->Height() : 0.0f;
    // The panel with a margin of 24 on each side. At (100, 200) with a panel 64 high the box runs
    // from (76, 176) to (352, 288). A missing centre sprite counts as height 0.
    totalAABB = Engine::AABB(position.X - 24, position.Y - 24, position.X + totalWidth + 24, position.Y + bgHeight + 24);
    Scene::Lighting* lighting = w.Lighting();
    for (std::size_t i = 0; i < lights.size(); ++i) {
        // Emptied first, so a second call leaves no old light behind when the world has no
        // lighting. The later loops skip empty slots.
        lights[i].reset();
        if (!lighting)
            continue;
        lights[i].emplace(lighting->CreateLight(position + lightOffsets[i], 120.0f, 32.0f, Color::White(), false,
                                                0.5f, Scene::Lighting::Light::maxInitialVertices));
        // The glow reaches past the panel, so the box takes in the light's bounds too; otherwise
        // IsInView could drop the board while its light still shows.
        totalAABB.UpdateAdd(lights[i]->aabb);
    }
    scheduledInfoUpdate = true;
}

void LevelSummary::PostLevelLoad()
{
    // Reads the world, so it must follow Initialize or InitializeForLoad. Until it has run, both
    // flags keep their default of false.
    isCurrentLevel = name == world->Level().Name();
    isOverworld = OverworldState::IsLevelOverworld(name);
}

void LevelSummary::Update()
{
    // One lookup per scheduling, put off while the creature is completely squeezed. During that
    // wait the board goes on showing the info it already has, for instance the one from its save.
    if (scheduledInfoUpdate) {
        // A level without a player creature (a sequence, a test map) has nobody to wait for.
        PlayerManager* players = world->Players();
        const Zividuz* creature = players ? players->Player() : nullptr;
        if (!creature || !creature->IsCompletelySqueezed()) {
            info = world->Overworld().GetLevelInfo(name);
            scheduledInfoUpdate = false;
        }
    }
    // The level being played changes under the board, so its info is copied on each update and
    // replaces whatever the scheduled lookup just fetched.
    if (isCurrentLevel)
        info = world->Level().OverworldInfo();
}

bool LevelSummary::IsInView() const { return world->IsVisible(totalAABB); }

bool LevelSummary::IsLocked() const
{
    bool locked = false;
    // The returned token is dropped here; only the flag matters. DrawText makes the same call for
    // both.
    GetProgressToken(info, isOverworld, &locked);
    return locked;
}

Color LevelSummary::StateColor() const
{
    // Comes before the totals, because a locked board stays green whatever they say.
    if (IsLocked())
        return green;
    // Widened to 64 bits before adding, so the sums cannot wrap. With 2 of 3 goals, 1 of 1 jars
    // and no optionals, 3 against 4 gives orange. An unlocked level with nothing to count compares
    // 0 with 0 and is red.
    const uint64_t solved = uint64_t{info.goalsOpened} + info.jarsSolved + info.optionalsSolved;
    const uint64_t total = uint64_t{info.goalsCount} + info.jarsCount + info.optionalsCount;
    return solved == total ? red : orange;
}

std::string LevelSummary::Percent(uint32_t solved, uint32_t count)
{
    if (count < 1)
        return "???%";
    // Whole-number division rounds down: 2 of 3 gives 200 / 3 = 66, and 199 of 200 stays at 99, so
    // 100% appears only when nothing is left. Widening first keeps the product with 100 from
    // overflowing.
    return std::to_string(uint64_t{solved} * 100 / count) + "%";
}

// Shared by the background and the frame. The centre piece is stretched to totalWidth at its own
// height, and the right piece starts where it ends. Each piece may be null and is then left out.
void LevelSummary::DrawSprite(const Graphics::Sprite* left, const Graphics::Sprite* centre,
                              const Graphics::Sprite* right)
{
    const Color white = Color::White();
    if (left)
        left->Draw(position, white);
    if (centre)
        centre->Draw(position, white, Vector2(totalWidth, centre->Height()));
    if (right)
        right->Draw(position + Vector2(totalWidth, 0), white);
}

void LevelSummary::Draw()
{
    if (IsInView())
        DrawSprite(bgSpriteL, bgSpriteC, bgSpriteR);
}

void LevelSummary::SetLightsColor(Color color)
{
    for (auto& light : lights)
        if (light)
            light->color = color;
}

void LevelSummary::DrawCentered(ITextSink& text, std::string_view line, Vector2 at, Color color)
{
    // Position and half size are floored separately, so the text starts on whole pixels. A text of
    // 51 x 13 centred at (214, 106) has half size (25.5, 6.5), floored to (25, 6), and starts at
    // (189, 100).
    text.Draw(line, Floor(at) - Floor(text.Measure(line) * 0.5f), color);
}

// Writes the label at the left and the percentage in a column 192 further on, then moves the
// caller's cursor down one line, ready for the next row.
void LevelSummary::DrawPercents(ITextSink& text, Vector2& cursor, const Engine::LocToken& label, uint32_t solved,
                                uint32_t count)
{
    const Color color = solved == count ? red : orange;
    text.Draw(world->Translate(label), cursor + Vector2(4, 0), color);
    text.Draw(Percent(solved, count), cursor + Vector2(192, 0), color);
    cursor.Y += lineHeight;
}

void LevelSummary::DrawText(ITextSink& text)
{
    if (!IsInView())
        return;
    Vector2 cursor = position;
    bool locked = false;
    // This call also fills the locked flag, so it must stay ahead of the first test of that flag.
    const Engine::LocToken verdict = Engine::LocToken::Create(GetProgressToken(info, isOverworld, &locked));
    const Color color = StateColor();
    // The secure screen has just two texts, so it starts one line lower and leaves a blank line
    // between them: the area is centred 18 below the top, the verdict 42.
    if (locked)
        cursor.Y += lineHeight;
    DrawCentered(text, world->Translate(areaName), cursor + center, color);
    cursor.Y += lineHeight;
    if (locked) {
        SetLightsColor(green);
        cursor.Y += lineHeight;
        DrawCentered(text, world->Translate(verdict), cursor + center, green);
        if (facilityLogo) {
            // Two logos at mirrored places: one 40 wide gives 20 + 3 = 23, so they go to x = 23
            // and x = 228 - 23 = 205.
            const float fx = std::floor(facilityLogo->Width() * 0.5f + 3.0f);
            facilityLogo->Draw(position + Floor(Vector2(fx, 32)), green);
            facilityLogo->Draw(position + Floor(Vector2(totalWidth - fx, 32)), green);
        }
    } else {
        const int32_t missing =
            (info.goalsCount == 0 ? 1 : 0) + (info.jarsCount == 0 ? 1 : 0) + (info.optionalsCount == 0 ? 1 : 0);
        // Half a line for each absent row, added above and below the rows. One absent row gives 6
        // + 24 + 6 and three give 18 + 0 + 18, so the rows' area stays 36 high and the verdict
        // keeps its place.
        const float pad = std::trunc(static_cast<float>(missing) * lineHeight * 0.5f);
        if (missing >= 1)
            cursor.Y += pad;
        if (info.goalsCount > 0)
            DrawPercents(text, cursor, PlayerLocalization::LEVEL_GATES(), info.goalsOpened, info.goalsCount);
        if (info.jarsCount > 0)
            DrawPercents(text, cursor, PlayerLocalization::LEVEL_JARS(), info.jarsSolved, info.jarsCount);
        if (info.optionalsCount > 0) {
            // This row shows a lock picture instead of a percentage, and a single solved optional
            // is enough to turn it red.
            const Color optional = info.optionalsSolved > 0 ? red : green;
            text.Draw(world->Translate(PlayerLocalization::LEVEL_OPTIONAL()), cursor + Vector2(4, 0), optional);
            if (lockSprite && lockSprite->Count() > 0)
                (*lockSprite)[std::min<uint32_t>(info.optionalsSolved, 1)].Draw(cursor + Vector2(192, 0), optional);
            cursor.Y += lineHeight;
        }
        if (missing >= 1)
            cursor.Y += pad;
        // Copied into a string because the percentage may be appended; an overworld level shows
        // the verdict alone.
        std::string line(world->Translate(verdict));
        if (!isOverworld)
            line += " (" + std::to_string(TotalProgress(info)) + "%)";
        DrawCentered(text, line, cursor + center, color);
        SetLightsColor(color);
    }
    // Comes last because both branches above have to set the lights' colour first.
    if (Scene::Lighting* lighting = world->Lighting())
        for (auto& light : lights)
            if (light)
                lighting->DrawLight(*light);
}

void LevelSummary::DrawOverlay(double time)
{
    if (!IsInView())
        return;
    const Color white = Color::White();
    // The stripe slides down 68 pixels in 4 seconds and then jumps back to the top: at time 5 the
    // remainder is 1, so it sits 1 * 0.25 * 68 = 17 down.
    if (glitch)
        glitch->Draw(position + Vector2(0, static_cast<float>(std::fmod(time, 4.0) * 0.25 * 68.0)), white,
                     Vector2(totalWidth, glitch->Height()));
    DrawSprite(spriteL, spriteC, spriteR);
    for (const Graphics::Sprite* edge : {spriteU, spriteD})
        if (edge)
            edge->DrawRotated(position + Vector2(114, 0), Vector2(0, -1), white, -1.0f, 1.0f);
}

Scene::ObjectSystem* LevelSummary::CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype)
{
    return new LevelSummarySystem(game, subtype);
}

// ---------------------------------------------------------------- the record

void LevelSummary::Describe(Reflection::TypeBuilder<LevelSummary>& type)
{
    type.Name("Zividuz.Gameplay.Objects.LevelSummary", vorluneModule).Base<Engine::GameObject>();
    type.Field("info", &LevelSummary::info);
    type.Field("position", &LevelSummary::position);
    type.Field("name", &LevelSummary::name);
}

void LevelSummary::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(boardRecord, vorluneModule).Base<Saves::DataModel<>>();
    Saves::BoundMembers<Data> bound(type);
    bound.Field("info", &Data::info);
    bound.Field("position", &Data::position);
    bound.Field("name", &Data::name);
    // Not bound like the three above: the board holds a LocToken where the record holds plain
    // text, so OnSave and OnLoad carry it over by hand.
    type.Field("areaName", &Data::areaName);
}

void LevelSummary::Data::OnSave(Saves::DataInstances& instances, LevelSummary& board)
{
    areaName = board.areaName.token;
    SaveData(&instances, &board);
}

void LevelSummary::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, LevelSummary& board)
{
    // A NaN or infinite position is refused before it can reach the board, since the bounds and
    // the lights are built from it.
    MechanismRecords::CheckFinite(boardRecord, "position", position.X);
    MechanismRecords::CheckFinite(boardRecord, "position", position.Y);
    // The token table may differ between builds: the text finds its index again.
    board.areaName = Engine::LocToken(Engine::LocalizationTokens::TokenToIndex(areaName), areaName);
    // Goes ahead of InitializeForLoad, which works from the board's position; the POST_INIT pass
    // follows once the board is set up.
    LoadBoundData(&instances, &board, Saves::DataBindMode::PRE_INIT);
    // A world offered as a service wins. Otherwise the board gets its own, built over the game and
    // owned by the board, and with neither the restore fails.
    IHivePlaceWorld* w = instances.Service<IHivePlaceWorld>();
    if (!w) {
        if (!game)
            throw Engine::EngineException(std::string(boardRecord) + ": no level to restore into.");
        board.ownedWorld = std::make_unique<GameHivePlaceWorld>(*game);
        w = board.ownedWorld.get();
    }
    board.InitializeForLoad(*w);
    LoadBoundData(&instances, &board, Saves::DataBindMode::POST_INIT);
}

// ---------------------------------------------------------------- the system

LevelSummarySystem::LevelSummarySystem(Engine::GameSystem* world, uint32_t subtype)
    : Scene::ObjectSystemOf<LevelSummary>(Scene::ObjectTypeOrder::NONE, subtype), game(world)
{
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::CUSTOM_LEVEL_BG);
}

void LevelSummarySystem::DisposeManaged()
{
    // The list holds bare pointers and may still name a board disposed elsewhere, so those are
    // skipped. The list itself is not emptied.
    for (LevelSummary* board : entities)
        if (!board->IsDisposed())
            board->Dispose();
}

void LevelSummarySystem::Update()
{
    for (LevelSummary* board : entities)
        board->Update();
}

void LevelSummarySystem::PostLevelLoad()
{
    for (LevelSummary* board : entities)
        board->PostLevelLoad();
}

void LevelSummarySystem::DrawCustomEffectLevelBackground(Graphics::BatchManager& batches)
{
    if (entities.empty())
        return;
    batches.BeginFastSprite();
    for (LevelSummary* board : entities)
        board->Draw();
    batches.EndFastSprite();

    // Without a game, a localization or a font the middle pass is skipped: panel and frame still
    // appear, but texts, marks and lights do not.
    const Engine::Localization* localization = game ? game->Engine().Localization() : nullptr;
    const Framework::SpriteFont* font = localization ? localization->DefaultFont() : nullptr;
    if (font) {
        BatchText text(batches, *font);
        // Both batches are open together because DrawText mixes kinds: the logos and the lock are
        // sprites, the lines are text.
        batches.BeginFastSprite();
        batches.BeginText(Framework::BlendState::Additive());
        for (LevelSummary* board : entities)
            board->DrawText(text);
        batches.EndText();
        batches.EndFastSprite();
    }

    batches.BeginFastSprite();
    for (LevelSummary* board : entities)
        board->DrawOverlay(batches.time);
    batches.EndFastSprite();
}

void LevelSummarySystem::Describe(Reflection::TypeBuilder<LevelSummarySystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.LevelSummarySystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void LevelSummarySystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.LevelSummarySystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    type.Field("entities", &Data::entities);
}

void LevelSummarySystem::Data::OnSave(Saves::DataInstances& instances, LevelSummarySystem& system)
{
    entities = instances.SaveRefs(system.entities);
}

void LevelSummarySystem::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, LevelSummarySystem& system)
{
    // Replaces the list as a whole, so a restore does not add to boards already in it.
    system.entities =
        instances.LoadRefs<LevelSummary>(entities, "Zividuz.Gameplay.Objects.LevelSummarySystem+Data.entities", "object");
}

namespace {

// Built during static initialization for what their constructors do; nothing refers to them by
// name.
const Reflection::Registration<LevelSummary> boardRegistration;
const Reflection::Registration<LevelSummary::Data> boardDataRegistration;
const Reflection::Registration<LevelSummarySystem> systemRegistration;
const Reflection::Registration<LevelSummarySystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::LevelSummaryArguments> creator(
    [](Engine::GameSystem* game, const Scene::LevelSummaryArguments& a) {
        if (!game)
            throw Engine::EngineException("A level summary board needs a running game.");
        auto board = Engine::MakeOwned<LevelSummary>();
        // The world has to exist before Initialize, which keeps a pointer to it. Storing it in the
        // board gives both the same lifetime.
        board->ownedWorld = std::make_unique<GameHivePlaceWorld>(*game);
        board->Initialize(*board->ownedWorld, a.position, a.areaName, a.name);
        return Engine::Owned<Engine::GameObject>(std::move(board));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
