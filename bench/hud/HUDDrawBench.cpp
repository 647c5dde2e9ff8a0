// The heads-up display's draw of the demo's player on the real host (offscreen driver): the
// class bar, all four skill slots unlocked with their key glyphs, the energy bar and a prompt,
// from the batches' Begin to their End; and the grab's draw with three held bodies and the jaws
// out. Beside each, in the same run, the reference: the same number of quads of the same sheet
// (and the same texts) appended straight to the same batches between the same Begin and End.
#include "../../tests/Vorlune/host/HostDoubles.h"
#include "../../tests/Vorlune/creature/gl/CreatureGame.h"

#include "CLIParser.h"
#include "TestSupport.h"
#include "engine/configuration/HostSettings.h"
#include "engine/localization/Localization.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/player/HUD.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkill.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "vocabulary/SkillUpgradeType.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/BatchManager.h"
#include "graphics/BatchRenderer.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/GlyphedString.h"
#include "graphics/PixelBatch.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/Spritesheet.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "graphics/sprites/TextureAsset.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace TestSupport {
// Takes the folder from VORLUNE_SOURCE_DIR and falls back to the working directory when the
// variable is unset, so without it the result depends on where the bench was started.
std::filesystem::path SourceDir()
{
    const char* dir = std::getenv("VORLUNE_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}
} // namespace TestSupport

#include "../support/BenchHost.h"
#include "../support/CountingAllocator.h"

using BenchSupport::allocations;

namespace {

using namespace HostTest;
namespace Objects = Zividuz::Gameplay::Objects;
using Zividuz::Graphics::FastSpriteBatch;
using U = Objects::SkillUpgradeType;
using CreatureHostTesting::CreatureGame;

// Counts what a batch would draw instead of drawing it. The total only grows, so each count uses a
// new renderer.
struct CountingRenderer : Zividuz::Graphics::BatchRenderer {
    void DrawSheet(const FastSpriteBatch::SpriteSheet& sheet) override
    {
        // The vertices are read while they are still queued in the sheet; callers divide the sum
        // by 4 to get quads.
        vertices += static_cast<int>(sheet.QueuedVertices().size());
    }
    // Lines add nothing, so the count covers sheet quads alone.
    void DrawLines(const Zividuz::Graphics::PixelBatch&) override {}
    int vertices = 0;
};

// Stands in for a sheet's texture while counting. The null Asset is enough because
// CountingRenderer looks only at vertices, never at the texture, and with nothing to reload the
// hot-reload callback is dropped.
struct Page : Zividuz::Graphics::TextureAsset {
    Framework::Texture2D* Asset() override { return nullptr; }
    Framework::Point Size() override { return {1024, 1024}; }
    void SubscribeHotReload(std::function<void(Zividuz::Graphics::TextureAsset&)>) override {}
};

// The demo's player with everything of its display shown, on a loaded host; the bench body runs
// inside, once per argument.
void WithHUD(benchmark::State& state, const std::function<void(EngineSystem&, Objects::Zividuz&, Objects::HUD&)>& body)
{
    BenchSupport::BenchHost bench("hudbench");
    if (!bench.loaded) {
        state.SkipWithError("the host did not load");
        return;
    }
    {
        EngineSystem* host = bench.host.get();
        Calls& calls = bench.calls;
        {
            // The game is built on the host, so it lives in an inner scope and is destroyed before
            // the host that bench owns.
            CreatureGame game(*host, calls);
            if (!game.Load()) {
                state.SkipWithError("the demo level did not load");
                return;
            }
            Objects::Zividuz& player = *(*game.players)[0];
            // Current value and target are set together, so no transition is left to run during
            // the steps below.
            player.squeezing->current = player.squeezing->target = 0;
            for (int i = 0; i < 30; ++i)
                game.Step();
            game.physics.SynchronizeWithMainThread();
            Objects::MonsterSkillState& levels = *player.SkillLevels();
            // The levels are indexed by the enumeration's value and must be set before hud.Update,
            // which reads the player's state.
            for (U u : {U::INFILTRATOR_OFFENSIVE, U::INFILTRATOR_DEFENSIVE, U::IMPERSONATION, U::ECHOLOCATION})
                levels.skillLevels[static_cast<int>(u)] = 1;
            Objects::HUD& hud = *game.players->hud;
            hud.Update(player);
            // Set after the update. No game step or display update follows, so the prompt is in
            // the same state when body starts drawing.
            player.hintToken = "interaction_deposit_biomass";
            player.hintTimeout->Set();
            Zividuz::Graphics::BatchManager& batches = *host->Batches();
            // Interpolation and time are pinned here and nothing below advances them, so repeated
            // frames draw the same moment.
            batches.lerp = 1;
            batches.time = game.Time() + 5.0;
            body(*host, player, hud);
        }
    }
}

// Measured in the HUD's first frame, for the reference.
int quadsPerFrame = 0;

// Times frame by hand and reports through SetIterationTime, which counts only for benchmarks
// registered with UseManualTime. The allocation counter is read outside the two clock readings, so
// the bookkeeping is not part of the time.
void Run(benchmark::State& state, const std::function<void()>& frame)
{
    long allocationsInFrames = 0;
    // Thirty unmeasured frames come first, so one-time work such as growing buffers stays out of
    // both the times and the allocation count.
    for (int i = 0; i < 30; ++i)
        frame();
    for (auto _ : state) {
        const long before = allocations;
        const auto start = std::chrono::steady_clock::now();
        frame();
        const auto end = std::chrono::steady_clock::now();
        allocationsInFrames += allocations - before;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    // This is the display's count. The grab benches also come through here and overwrite the
    // counter with their own after Run returns.
    state.counters["quads"] = static_cast<double>(quadsPerFrame);
    // Averaged over the measured frames only: 20 allocations in 10 iterations give 2 per frame.
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocationsInFrames) / static_cast<double>(state.iterations());
}

void BM_HUDDraw(benchmark::State& state)
{
    WithHUD(state, [&](EngineSystem& host, Objects::Zividuz& player, Objects::HUD& hud) {
        Zividuz::Graphics::BatchManager& batches = *host.Batches();
        // The Menu sheet through a batch that counts one frame's quads.
        Zividuz::Graphics::Spritesheet& menu = (*host.Sprites()).GetSpritesheet("Menu");
        // The sheet's own batch target is kept and put back before Run, so the timed frames go to
        // the host's real batch and only the one counted frame is diverted.
        FastSpriteBatch::SpriteSheet* own = menu.GetSpriteSheet();
        CountingRenderer counting;
        // A separate layer manager keeps the counting frame's Begin and End away from the host's
        // layers.
        Zividuz::Graphics::BatchLayerManager layers;
        FastSpriteBatch countingBatch(counting, layers);
        Page page;
        menu.SetSpriteSheet(&countingBatch.GetSpriteSheet(page, Zividuz::Graphics::BatchSpriteUse::DISPLAYED));
        layers.CleanUp();
        layers.BeginLayer(Zividuz::Graphics::BatchLayer::FOREGROUND_0);
        countingBatch.Begin(Framework::Matrix::Identity());
        hud.Draw(player, batches);
        countingBatch.End();
        layers.EndLayer();
        menu.SetSpriteSheet(own);
        // The count is read after End and EndLayer, when the queued quads have been handed to
        // DrawSheet. Four vertices make one quad, so 48 vertices give 12.
        quadsPerFrame = counting.vertices / 4;
        // No Begin or End surrounds this call, unlike the grab's frame: the display's draw
        // includes its own, which is why the reference opens both batches itself.
        Run(state, [&] { hud.Draw(player, batches); });
    });
}

// The same quads of one Menu sprite and the same texts (the prompt and four one-key texts)
// appended between the same Begin and End.
void BM_HUDDrawReference(benchmark::State& state)
{
    // The count is left behind by BM_HUDDraw in the same process. A filter that selects only this
    // bench leaves it at zero, and the bench is skipped instead of timing an empty frame.
    if (quadsPerFrame == 0) {
        state.SkipWithError("runs after BM_HUDDraw, which counts the quads");
        return;
    }
    WithHUD(state, [&](EngineSystem& host, Objects::Zividuz&, Objects::HUD& hud) {
        Zividuz::Graphics::BatchManager& batches = *host.Batches();
        const Zividuz::Graphics::Sprite& sprite = (*host.Sprites())["Menu/aim_cursor"][0];
        const Framework::SpriteFont* font = host.Localization()->DefaultFont();
        std::string prompt;
        // Joins the text of the prompt's parts, so the reference draws the same words. The fixed
        // text below takes over when there is no prompt or it has no text.
        if (hud.glyphedInteraction)
            for (const auto& part : hud.glyphedInteraction->Parts())
                prompt += part.text;
        if (prompt.empty())
            prompt = "Deposit biomass";
        const Framework::Color white(255, 255, 255, 255);
        Run(state, [&] {
            batches.BeginFastSpritePixel();
            batches.BeginText();
            // Spreads the quads over a grid of 300 by 200 positions: quad 650 lands at x 50, y 2.
            for (int i = 0; i < quadsPerFrame; ++i)
                sprite.Draw(Framework::Vector2(static_cast<float>(i % 300), static_cast<float>((i / 300) % 200)), white);
            // Without a default font the texts are left out and only the quads are measured.
            if (font) {
                batches.DrawText(*font, prompt, Framework::Vector2(200, 300), white);
                // The four key texts stand 50 apart, at x 20, 70, 120 and 170.
                for (int k = 0; k < 4; ++k)
                    batches.DrawText(*font, "E", Framework::Vector2(20.0f + 50 * k, 20), white);
            }
            batches.EndText();
            batches.EndFastSpritePixel();
        });
    });
}

// A body the grab holds.
struct Held : Zividuz::Engine::GameObject {
    // The body keeps a pointer to point, so point is declared first: it is constructed before the
    // body and destroyed after it. The object must also stay at one address, because userData
    // points back to it.
    Held(Zividuz::Physics::PhysicsSystem& physics, Framework::Vector2 at)
        : GameObject(0), point(at, Framework::Vector2(), 1, 1, 0), body(&physics, &point, 6, 1, false, 1)
    {
        // The back pointer and the collision flags are in place before Activate makes the body
        // part of the physics world.
        body.userData = this;
        body.collisionFlags = Zividuz::Physics::CollisionMask::DYNAMIC_OBSTACLE;
        body.Activate();
        // Old and new display position are equal, so interpolation leaves the body where it was
        // put.
        point.displayPosition = point.oldDisplayPosition = at;
    }
    uint32_t get_Affiliation() override { return 0; }
    Framework::Vector2 _Followable_Position(float) override { return point.displayPosition; }
    Zividuz::Physics::PhysicalPoint point;
    Zividuz::Physics::Bodies::SinglePointBody body;
};

// Kept apart from quadsPerFrame, so each reference repeats the count of its own bench.
int grabQuadsPerFrame = 0;

// The grab of the demo's player out toward three held bodies, its jaws open; body runs with it.
void WithGrab(benchmark::State& state,
              const std::function<void(EngineSystem&, Objects::Zividuz&, Objects::GrabSkill&)>& body)
{
    WithHUD(state, [&](EngineSystem& host, Objects::Zividuz& player, Objects::HUD&) {
        Objects::GrabSkill& grab = *player.ClassSkills().GetGrabSkill();
        Objects::MonsterNode& node = *player.allNodes[0];
        const Framework::Vector2 at = node.center->displayPosition;
        // The player's first node does the eating, and the positions below are offsets from its
        // centre.
        grab.eatingNode = Zividuz::Engine::Handle<Objects::MonsterNode>(&node);
        std::vector<std::unique_ptr<Held>> held;
        // The bodies sit 60 to the right of the node, at -16, 0 and 16 vertically. Each is
        // allocated on its own, so its address holds when the vector grows.
        for (int i = 0; i < 3; ++i) {
            held.push_back(std::make_unique<Held>(player.world->PhysicsWorld(), at + Framework::Vector2(60, -16.0f + 16 * i)));
            grab.eatenObjects[i]->Set(&held.back()->body);
        }
        // Must match the number of slots filled in the loop above.
        grab.usedObjectsSlots = 3;
        grab.grabTime.Finish();
        grab.isTendrilVisible = true;
        grab.target = grab.oldTarget = at + Framework::Vector2(60, 0);
        grab.aim.worldPosition = grab.aim.oldWorldPosition = grab.target;
        // Each scale gets its target as well as its current value, so tentacles and jaws are at
        // full size at once and stay there.
        for (auto* s : {&grab.tentacleScale, &grab.tentacleScale2, &grab.tentacleScale3, &grab.jawsScale})
            s->current = s->target = 1;
        grab.closeness.current = grab.closeness.target = 0;
        grab.realHeadPosition = grab.targetHeadPosition = grab.target;
        grab.realJawsPosition1 = grab.realJawsPosition2 = at + Framework::Vector2(40, 0);
        body(host, player, grab);
        // The grab points at bodies owned by held, so it lets go of them before held is destroyed
        // at the end of this lambda.
        grab.ReleaseAllObjects();
        grab.isTendrilVisible = false;
    });
}

// Counts one frame through a swapped Monsters sheet, as BM_HUDDraw does with Menu, then times the
// same frame on the real sheet.
void BM_GrabDraw(benchmark::State& state)
{
    WithGrab(state, [&](EngineSystem& host, Objects::Zividuz& player, Objects::GrabSkill& grab) {
        Zividuz::Graphics::BatchManager& batches = *host.Batches();
        Zividuz::Graphics::Spritesheet& monsters = (*host.Sprites()).GetSpritesheet("Monsters");
        FastSpriteBatch::SpriteSheet* own = monsters.GetSpriteSheet();
        CountingRenderer counting;
        Zividuz::Graphics::BatchLayerManager layers;
        FastSpriteBatch countingBatch(counting, layers);
        Page page;
        // One lambda serves both the counted and the timed frames, so the count describes exactly
        // what is timed.
        const auto frame = [&] {
            batches.BeginFastSpritePixel();
            grab.Draw(player.Controller(), batches);
            batches.EndFastSpritePixel();
        };
        monsters.SetSpriteSheet(&countingBatch.GetSpriteSheet(page, Zividuz::Graphics::BatchSpriteUse::DISPLAYED));
        layers.CleanUp();
        layers.BeginLayer(Zividuz::Graphics::BatchLayer::FOREGROUND_0);
        countingBatch.Begin(Framework::Matrix::Identity());
        frame();
        countingBatch.End();
        layers.EndLayer();
        monsters.SetSpriteSheet(own);
        grabQuadsPerFrame = counting.vertices / 4;
        Run(state, frame);
        // Replaces the display's count that Run stored under the same name.
        state.counters["quads"] = static_cast<double>(grabQuadsPerFrame);
    });
}

void BM_GrabDrawReference(benchmark::State& state)
{
    // Needs the count from BM_GrabDraw, so it is skipped when that bench has not run before it.
    if (grabQuadsPerFrame == 0) {
        state.SkipWithError("runs after BM_GrabDraw, which counts the quads");
        return;
    }
    WithGrab(state, [&](EngineSystem& host, Objects::Zividuz&, Objects::GrabSkill&) {
        Zividuz::Graphics::BatchManager& batches = *host.Batches();
        Zividuz::Graphics::SpriteCollection& strands = (*host.Sprites())["Monsters/monster_eating_tendril"];
        const Framework::Color white(255, 255, 255, 255);
        Run(state, [&] {
            batches.BeginFastSpritePixel();
            // Cycles through the strand sprites, so with 5 of them quad 7 uses number 2.
            // DrawRotated is given a direction, here straight right.
            for (int i = 0; i < grabQuadsPerFrame; ++i)
                strands[i % strands.Count()].DrawRotated(
                    Framework::Vector2(static_cast<float>(i % 300), static_cast<float>((i / 300) % 200)),
                    Framework::Vector2(1, 0), white);
            batches.EndFastSpritePixel();
        });
        state.counters["quads"] = static_cast<double>(grabQuadsPerFrame);
    });
}

} // namespace

// Benchmarks run in the order they are registered by default, so each bench stands before the
// reference that needs its count.
BENCHMARK(BM_GrabDraw)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GrabDrawReference)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HUDDraw)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HUDDrawReference)->UseManualTime()->Unit(benchmark::kMicrosecond);
