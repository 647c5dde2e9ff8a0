// The creature in the real host: the demo's player spawn through a game system whose creature
// world takes sprites, sounds, clock and duty counters from the host.
#include "../../host/HostDoubles.h"
#include "CreatureGame.h"

#include "alloc/AllocationCounter.h"

#include "CLIParser.h"
#include "ContentManager.h"
#include "engine/configuration/HostSettings.h"
#include "engine/display/LowResScreen.h"
#include "engine/input/Controller.h"
#include "engine/input/VibrationCurves.h"
#include "engine/localization/Localization.h"
#include "gameplay/PlayerLocalization.h"
#include "gameplay/objects/skills/MonsterSkill.h"
#include "engine/math/EngineRandom.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/Sprite.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/skills/LightBendingSkill.h"
#include "gameplay/objects/skills/KeratosisSkill.h"
#include "gameplay/objects/skills/CobwebShootingSkill.h"
#include "gameplay/objects/skills/DashSkill.h"
#include "gameplay/objects/creature/GameMonsterWorld.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/player/HUD.h"
#include "engine/input/PlayerControls.h"
#include "graphics/GlyphedString.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/skills/SpikeArmorSkill.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "sound/SoundDescription.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Spritesheet.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/IPhysicsHost.h"
#include "physics/PhysicsSystem.h"
#include "postprocessing/BirthEffect.h"
#include "scene/ILevelWorld.h"
#include "scene/Level.h"
#include "scene/reader/TiledLevel.h"
#include "scene/reader/TiledObject.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <span>

using namespace HostTest;
namespace Scene = Zividuz::Scene;
namespace Objects = Zividuz::Gameplay::Objects;
using Creature = Objects::Zividuz;

namespace {

using CreatureHostTesting::CreatureGame;

// An engine over a temporary data directory and a test platform. The constructor only builds it: a
// test calls Initialize and RunUntilLoaded itself before it uses sprites, sounds or batches.
class CreatureHostGL : public testing::Test {
protected:
    CreatureHostGL()
    {
        Zividuz::CLIParser::Parse({});
        EngineOptions o;
        o.dataRoot = dir.Path();
        o.adapterDescription = [] { return std::optional<std::string>("Test Adapter"); };
        o.createPlatform = [this] { return std::make_unique<Platform>(calls, dir.Path(), true); };
        o.createSettings = [](PlatformAPI::Platform& p) -> std::unique_ptr<ISettings> {
            return HostSettings::ForPlatform(p);
        };
        host = std::make_unique<EngineSystem>(std::move(o));
    }
    ~CreatureHostGL() override
    {
        // Content is unloaded while the engine still stands, and only then is the engine
        // destroyed.
        host->UnloadContent();
        host.reset();
    }

    // Declared before host, as calls is, because the platform made for the engine refers to both;
    // members are destroyed in reverse order, so the two outlive it.
    TestSupport::TempDir dir;
    Calls calls;
    std::unique_ptr<EngineSystem> host;
};

} // namespace

TEST_F(CreatureHostGL, TheDemosPlayerTakesItsLookAndSoundsFromTheHost)
{
    host->Initialize();
    ASSERT_TRUE(RunUntilLoaded(*host));
    CreatureGame game(*host, calls);
    ASSERT_TRUE(game.Load());
    ASSERT_NE(game.players, nullptr);
    ASSERT_EQ(game.players->Count(), 3); // the player, the dark creature and the enforcer
    Creature& player = *(*game.players)[0];
    EXPECT_EQ(game.players->Player(), &player);
    EXPECT_EQ(player.NodeCount(), 5);
    EXPECT_EQ(player.Controller(), &game.controller);

    for (int i = 0; i < 30; ++i) {
        game.physics.SynchronizeWithMainThread();
        game.level.UpdateObjects();
        game.physics.Update();
    }
    // Ends the pass begun by the last Update, so the creatures' state can be read from here on.
    game.physics.SynchronizeWithMainThread();
    EXPECT_EQ(game.players->AliveCount(), 2); // the dark creature is not playable
    const Objects::MonsterNode& node = *player.allNodes[0];
    // Addresses are compared, so the node must use the host's own sprite collection and not an
    // equal copy.
    EXPECT_EQ(node.partsSprites, &(*host->Sprites())["Monsters/monster_node"]);
    ASSERT_NE(node.biomassBounceSound, nullptr);
    EXPECT_EQ(node.biomassBounceSound->Path(), "sounds/monster/biomass_bounce");
    ASSERT_NE(player.hurtSound, nullptr);
    EXPECT_NE(player.vocalInstance, nullptr);
    EXPECT_EQ(game.creatures.InitCamPosition(), game.level.initCamPosition);
}

// The first half runs before any level is loaded, so the creature world has to answer from the
// host alone; the level is loaded only for the last check, which needs a player.
TEST_F(CreatureHostGL, TheUpgradeMessageTakesItsTextsFontsAndWidthFromTheHost)
{
    host->Initialize();
    ASSERT_TRUE(RunUntilLoaded(*host));
    CreatureGame game(*host, calls);
    Objects::GameMonsterWorld& world = game.creatures;
    // No overworld here: the world's own normal flavour, set up as the overworld would be.
    EXPECT_EQ(world.LightBiomassSkills().GetSkillLevel(Objects::SkillUpgradeType::GRAB), 1);
    EXPECT_EQ(world.LightBiomassSkills().GetSkillLevel(Objects::SkillUpgradeType::ENERGY_UNITS), 1);
    EXPECT_EQ(world.RegularFont(), host->Localization()->DefaultFont());
    ASSERT_NE(world.HeaderFont(), nullptr);
    EXPECT_EQ(world.Translate(Zividuz::Gameplay::PlayerLocalization::SKILL_UPGRADE_NOTIFICATION()), "New ability");
    EXPECT_EQ(world.InterfaceWidth(), host->PixelWidth());
    EXPECT_FALSE(world.IsControlsDisablingSweep()) << "no camera";
    // Neither this nor the vibration has a result to check: they have to get through while
    // game.players is still null.
    world.NotifyUpgrade();
    world.PlayVibration(Zividuz::Engine::VibrationCurves::upgrade, 1.0f);

    ASSERT_TRUE(game.Load());
    Creature& player = *(*game.players)[0];
    // The locked picture has to be the host's own sprite, so its address is compared.
    EXPECT_EQ(&player.ClassSkills().GetSkillByType(Objects::SkillUpgradeType::GRAB)->LockedSprite(),
              &(*host->Sprites())["Menu/skill_locked"]);
}

namespace {

// The demo's player, unfolded, stepped as the game steps it and drawn after each step while the
// physics pass still holds the bodies; the Monsters sheet's queued quads are read before the
// batch ends.
struct CreatureDrawn : CreatureHostGL {
    std::unique_ptr<CreatureGame> game;
    Creature* player = nullptr;
    Zividuz::Graphics::BatchManager* batches = nullptr;
    std::vector<Zividuz::Graphics::FastSpriteBatch::Vertex> lastQueued;

    void SetUp() override
    {
        host->Initialize();
        ASSERT_TRUE(RunUntilLoaded(*host));
        game = std::make_unique<CreatureGame>(*host, calls);
        ASSERT_TRUE(game->Load());
        player = (*game->players)[0];
        // Both ends of the sweep are set: with current alone at 0, an older target would pull the
        // player back into its folded state during the next steps.
        player->squeezing->current = player->squeezing->target = 0;
        batches = host->Batches();
        ASSERT_NE(batches, nullptr);
        // At 1 the drawing uses the newest display positions, with nothing blended in from the
        // step before.
        batches->lerp = 1;
        // A TimeSpan counts ticks of 100 ns, so 166,667 ticks are 0.0166667 s, one frame at 60
        // frames a second.
        batches->deltaTime = Framework::TimeSpan(166'667);
    }
    // The game holds references to the engine, so it has to go before the base destructor unloads
    // the content and destroys the engine.
    void TearDown() override { game.reset(); }

    // Returns with the last physics pass still open. Drawing may follow at once, but a test that
    // reads or changes bodies calls SynchronizeWithMainThread first.
    void Step(int n)
    {
        for (int i = 0; i < n; ++i) {
            game->physics.SynchronizeWithMainThread();
            game->level.UpdateObjects();
            game->physics.Update();
        }
    }
    // The colours of the quads one Draw of the player queues in the Monsters sheet.
    std::vector<Framework::Color> DrawnColours(Framework::Color colour)
    {
        // The queue is read between Begin and End, while the quads still wait in the sheet.
        batches->BeginFastSpritePixel();
        player->Draw(*batches, colour);
        const auto queued = (*host->Sprites()).GetSpritesheet("Monsters").GetSpriteSheet()->QueuedVertices();
        // Copied because queued only views the sheet's own storage, while tests look at the
        // vertices after the batch has ended.
        lastQueued.assign(queued.begin(), queued.end());
        std::vector<Framework::Color> colours;
        // Four vertices make a quad and the first one's colour stands for it: 8 queued vertices
        // give 2 colours.
        for (size_t i = 0; i < queued.size(); i += 4)
            colours.push_back(queued[i].Color);
        batches->EndFastSpritePixel();
        return colours;
    }
};

} // namespace

TEST_F(CreatureDrawn, DrawingAfterAStepReadsOnlyDisplayPositionsAndMovesTheNodesLook)
{
    // Nothing synchronises between the step and the drawing, so the drawing has to manage with
    // display positions while the physics pass holds the bodies.
    for (int i = 0; i < 20; ++i) {
        Step(1);
        ASSERT_FALSE(DrawnColours(Framework::Color::White()).empty());
        batches->BeginFastSpritePixel();
        ASSERT_NO_THROW(game->players->DrawAdditive(*batches));
        batches->EndFastSpritePixel();
    }
    // The manager's Draw is called outside a batch, while its DrawAdditive and a creature's own
    // Draw are called inside one.
    ASSERT_NO_THROW(game->players->Draw(*batches));
    for (const Objects::MonsterNode* node : player->allNodes) {
        const Framework::Vector2 shown = node->center->displayPosition;
        // The drawn position may differ from the physics display position, but by less than 8 px;
        // the direction a node is drawn along must keep unit length.
        EXPECT_LT(Framework::Vector2::Distance(node->displayPos, shown), 8.0f);
        EXPECT_NEAR(node->currentWormDirection.Length(), 1.0f, 1e-4f);
    }
}

TEST_F(CreatureDrawn, AFullyCamouflagedCreatureIsDrawnDarkAtAlphaSixty)
{
    Step(10);
    // Target is set along with current, so the sweep has nowhere to move and the creature stays
    // fully camouflaged while it is drawn.
    player->invisibility->current = player->invisibility->target = 1;
    const std::vector<Framework::Color> colours = DrawnColours(Framework::Color::White());
    ASSERT_FALSE(colours.empty());
    // Besides the dark body, the light bending's aura: one premultiplied grey quad per node.
    const auto aura = static_cast<uint8_t>(static_cast<int32_t>(255.0f * Objects::LightBendingSkill::AuraAlpha(1)));
    int auras = 0;
    for (Framework::Color c : colours) {
        // AuraAlpha(1) is about 0.35 and 255 × 0.35 is cut to 89, so an aura quad is (89, 89, 89,
        // 89). A quad that is neither that nor the dark body colour fails the test.
        if (c == Framework::Color(aura, aura, aura, aura))
            ++auras;
        else
            EXPECT_EQ(c, Framework::Color(0, 0, 0, 60));
    }
    EXPECT_EQ(auras, player->NodeCount());
}

TEST_F(CreatureDrawn, MouthsOpenOnEveryThirdNodeOnlyWhileTheCreatureIsSeen)
{
    Step(10);
    // Sets the camouflage and draws without a step in between, so the counts differ only by what
    // the camouflage changes.
    const auto quads = [&](float camouflage) {
        player->invisibility->current = player->invisibility->target = camouflage;
        return DrawnColours(Framework::Color::White()).size();
    };
    // The initialisers run from left to right. With 5 nodes, going from hidden to seen loses 5
    // aura quads and gains 3 mouth quads, 2 fewer in all.
    const size_t hidden = quads(0.75f), seen = quads(0), seenAgain = quads(0);
    // One mouth (node 2 of 5): its background and two rows of teeth; the camouflaged creature
    // also wears the light bending's aura, a quad per node.
    EXPECT_EQ(seen, hidden - player->NodeCount() + 3);
    // The second draw in the same state must queue the same number of quads, so nothing is left
    // over from the hidden draw.
    EXPECT_EQ(seenAgain, seen);
}

TEST_F(CreatureDrawn, TheGrabOpensTheMouthsWhileItHoldsAndItsEatingNodeShowsNoneWhileItTastes)
{
    Step(10);
    ASSERT_TRUE(player->hurtCooldown->IsFinished());
    Objects::GrabSkill& grab = *player->ClassSkills().GetGrabSkill();
    struct Case {
        int slots;
        bool shaking;
        float target;
    };
    // No used slot leaves the mouths shut, a used slot opens them, and the head shake shuts them
    // again even though the slot is still used.
    for (const Case& k : {Case{0, false, 0}, Case{1, false, 1}, Case{1, true, 0}}) {
        grab.usedObjectsSlots = k.slots;
        grab.feedingHeadShake = k.shaking;
        // The target is worked out while drawing, so this draw is made for that effect and its
        // colours are dropped.
        DrawnColours(Framework::Color::White());
        EXPECT_EQ(player->mouthsOpeness->target, k.target) << k.slots << k.shaking;
    }
    grab.usedObjectsSlots = 0;
    grab.feedingHeadShake = false;
    // Node 2 draws the one mouth (background and two rows of teeth) unless it is the eating node
    // of an edible body: the jaws take its place.
    grab.IsBodyEdible = true;
    grab.eatingNode = Zividuz::Engine::Handle<Objects::MonsterNode>(player->allNodes[0]);
    // Node 0 has no mouth of its own, so making it the eating node takes nothing away, and this
    // count can serve as the base for the next two checks.
    const size_t elsewhere = DrawnColours(Framework::Color::White()).size();
    grab.eatingNode = Zividuz::Engine::Handle<Objects::MonsterNode>(player->allNodes[2]);
    EXPECT_EQ(DrawnColours(Framework::Color::White()).size(), elsewhere - 3);
    // The eating node is still node 2, but without an edible body its mouth comes back. The mouth
    // is left out only when both conditions hold.
    grab.IsBodyEdible = false;
    EXPECT_EQ(DrawnColours(Framework::Color::White()).size(), elsewhere);
}

TEST_F(CreatureDrawn, SqueezingHidesTheConnectionsFirstAndThenTheBodies)
{
    Step(10);
    const auto quads = [&](float squeeze) {
        // Only current changes; the target stays at the 0 given in SetUp. The drawing has to
        // follow the present value of the sweep, not where it is heading.
        player->squeezing->current = squeeze;
        return DrawnColours(Framework::Color::White()).size();
    };
    // No step runs between the three draws, so the nodes stay where they are. Half a squeeze must
    // already remove quads, and a full one must remove more.
    const size_t free = quads(0), half = quads(0.5f), squeezed = quads(1);
    EXPECT_LT(half, free);
    EXPECT_LT(squeezed, half);
}

TEST_F(CreatureDrawn, TheFollowedVelocityEasesByFiveTimesTheFrameTime)
{
    Step(1);
    player->followVelocity = Framework::Vector2(10, 0);
    // Starts the eased value from zero, so one draw's share can be worked out exactly.
    player->followVelocitySmoothed = Framework::Vector2();
    DrawnColours(Framework::Color::White());
    // One frame covers 5 × 0.0166667 of the distance, about 0.083, which takes the value from 0 to
    // about 0.83.
    EXPECT_NEAR(player->followVelocitySmoothed.X, 10.0f * 5.0f * 0.0166667f, 1e-3f);
    // 3,000,000 ticks are 0.3 s, and 5 × 0.3 = 1.5 is more than the whole distance. The share must
    // stop at 1: the value lands on 10 exactly, where 1.5 would carry it past to about 14.6.
    batches->deltaTime = Framework::TimeSpan(3'000'000);
    DrawnColours(Framework::Color::White());
    EXPECT_FLOAT_EQ(player->followVelocitySmoothed.X, 10.0f);
    EXPECT_EQ(game->players->get__Followable_Velocity(), Framework::Vector2(10, 0));
}

TEST_F(CreatureDrawn, ADeadCreatureIsDrawnAsACocoonOfItsFirstVariant)
{
    Step(10);
    // No step follows, so the very next draw must already show the cocoon.
    player->Die();
    const std::vector<Framework::Color> colours = DrawnColours(Framework::Color::White());
    // Connections, and one cocoon frame of the first variant per node at its full 24 px size.
    int fullSize = 0;
    // Quads may be turned, so two neighbouring sides are measured by their length instead of
    // comparing coordinates. Only a quad of 24 by 24 counts, which leaves out connections of other
    // sizes.
    for (size_t i = 0; i + 3 < lastQueued.size(); i += 4) {
        const auto& a = lastQueued[i].Position;
        const auto& b = lastQueued[i + 1].Position;
        const auto& c = lastQueued[i + 2].Position;
        const float ab = std::hypot(b.X - a.X, b.Y - a.Y), bc = std::hypot(c.X - b.X, c.Y - b.Y);
        fullSize += std::abs(ab - 24.0f) < 0.01f && std::abs(bc - 24.0f) < 0.01f ? 1 : 0;
    }
    EXPECT_EQ(fullSize, player->NodeCount());
    EXPECT_EQ(colours.size(), lastQueued.size() / 4);
    // The frames of one variant lie together, cocoonSpritesStride of them, so an index below the
    // stride belongs to the first variant.
    for (const Objects::MonsterNode* node : player->allNodes)
        EXPECT_LT(node->biomassSprite, node->cocoonSpritesStride);
}

TEST_F(CreatureDrawn, AFrameOfTheCreaturesAllocatesNothingAfterWarmUp)
{
    // The warm-up gives the drawing's buffers time to grow to the size a frame needs, so that
    // growth does not count later.
    for (int i = 0; i < 30; ++i) {
        Step(1);
        game->players->Draw(*batches);
        batches->BeginFastSpritePixel();
        game->players->DrawAdditive(*batches);
        batches->EndFastSpritePixel();
    }
    // This step stays ahead of the counter because only the drawing has to be free of allocations;
    // the update is not measured.
    Step(1);
    TestSupport::AllocationCounter counter;
    game->players->Draw(*batches);
    batches->BeginFastSpritePixel();
    game->players->DrawAdditive(*batches);
    batches->EndFastSpritePixel();
    EXPECT_EQ(counter.Allocations(), 0);
}

// A grown creature with every movement tentacle thrown and drawn at full reach.
TEST_F(CreatureDrawn, AFrameOfATwentyNodeCreatureWithItsTentaclesOutAllocatesNothingAfterWarmUp)
{
    // Placed 400 px to the player's right and not in a jar, as the last argument says.
    Creature& grown = game->players->SpawnMonster(20, player->CurrentPosition() + Framework::Vector2(400, 0), false);
    grown.squeezing->current = grown.squeezing->target = 0;
    Step(60);
    // Step left a physics pass open, and throwing tentacles changes physical state. The Update
    // after the loop opens the pass again, as the next Step expects.
    game->physics.SynchronizeWithMainThread();
    for (Objects::MonsterNode* node : grown.allNodes) {
        int k = 0;
        for (Objects::MovementTentacle& t : node->movementTentacles) {
            // Spreads a node's tentacles evenly round the circle: with four of them the angles are
            // 0, 90, 180 and 270 degrees.
            const float angle = 6.2831853f * static_cast<float>(k++) / static_cast<float>(node->movementTentacles.size());
            t.Shoot(Framework::Vector2(std::cos(angle), std::sin(angle)), 1, 1, true);
        }
    }
    game->physics.Update();
    Step(10);
    game->physics.SynchronizeWithMainThread();
    ASSERT_EQ(grown.NodeCount(), 20);
    int out = 0;
    for (const Objects::MonsterNode* node : grown.allNodes)
        for (const Objects::MovementTentacle& t : node->movementTentacles)
            out += t.IsActive() ? 1 : 0;
    // More than 20 active tentacles on 20 nodes means more than one a node on average. Without
    // this check the count below could pass with hardly any tentacle drawn.
    ASSERT_GT(out, 20);
    // Drawing time is set one second past the game's, so the tentacles thrown earlier are drawn at
    // full reach and not on their way out.
    batches->time = game->Time() + 1.0;
    const auto frame = [&] {
        batches->BeginFastSpritePixel();
        grown.Draw(*batches, Framework::Color(255, 255, 255));
        grown.DrawAdditive(*batches);
        batches->EndFastSpritePixel();
    };
    // The same frame is drawn again and again with no step between, so after the warm-up the
    // measured one asks for nothing new.
    for (int i = 0; i < 30; ++i)
        frame();
    TestSupport::AllocationCounter counter;
    frame();
    EXPECT_EQ(counter.Allocations(), 0);
}

// The flesh between a 20-node creature's nodes, placed by hand between two display positions,
// drawn plain and squashed by the hurt cooldown: the quads handed to the Monsters sheet, bit for
// bit, stay those of this fixed scene.
TEST_F(CreatureDrawn, TheConnectionsOfAFixedCreatureDrawTheSameVerticesBitForBit)
{
    Creature& grown = game->players->SpawnMonster(20, player->CurrentPosition() + Framework::Vector2(400, 0), false);
    ASSERT_EQ(grown.NodeCount(), 20);
    const Framework::Vector2 origin = player->CurrentPosition() + Framework::Vector2(400, 0);
    for (size_t i = 0; i < grown.allNodes.size(); ++i) {
        // Display positions are written straight into the points. No step follows, so no physics
        // update replaces them before they are drawn.
        Zividuz::Physics::PhysicalPoint& c = *grown.allNodes[i]->center;
        const auto f = static_cast<float>(i);
        // Neighbours from a few pixels to over 30 apart, some exactly on whole pixels.
        c.oldDisplayPosition = origin + Framework::Vector2(std::fmod(f * 7.3f, 40.0f), std::fmod(f * 11.1f, 36.0f));
        // Node 3 moves by (0, -0.6) and node 4 by (1.7 × 4 - 9, 3) = (-2.2, 3), so the scene has
        // straight, slanted and opposite motions.
        c.displayPosition = c.oldDisplayPosition + Framework::Vector2(i % 3 == 0 ? 0.0f : 1.7f * f - 9.0f, i % 4 == 0 ? 3.0f : -0.6f);
    }
    // Drawing falls between the two positions: node 4 is shown 0.35 of the way along its motion,
    // (-0.77, 1.05) from its old place.
    batches->lerp = 0.35f;
    batches->time = 12.25;
    Zividuz::Graphics::FastSpriteBatch::SpriteSheet& sheet =
        *(*host->Sprites()).GetSpritesheet("Monsters").GetSpriteSheet();
    // Declared outside the loop, so one digest runs on through the plain and the hurt pass and
    // depends on the order of the vertices as well as their values.
    uint64_t digest = 1469598103934665603ull;
    size_t quads = 0, connections = 0;
    for (const bool hurt : {false, true}) {
        // The cooldown is started only for the second pass, so the first draws the flesh
        // unsquashed.
        if (hurt)
            grown.hurtCooldown->Set();
        batches->BeginFastSpritePixel();
        for (Objects::MonsterNode* node : grown.allNodes) {
            node->DrawConnections(*batches, Framework::Color(200, 150, 100, 230));
            connections += node->connections.size();
        }
        const auto queued = sheet.QueuedVertices();
        quads += queued.size() / 4;
        for (const auto& v : queued)
            for (const uint32_t bits : {std::bit_cast<uint32_t>(v.Position.X), std::bit_cast<uint32_t>(v.Position.Y),
                                        std::bit_cast<uint32_t>(v.Position.Z), std::bit_cast<uint32_t>(v.Color),
                                        std::bit_cast<uint32_t>(v.TextureCoordinate.X),
                                        std::bit_cast<uint32_t>(v.TextureCoordinate.Y)})
                for (int b = 0; b < 4; ++b) {
                    // A word goes in low byte first: 0x11223344 gives 0x44, 0x33, 0x22, 0x11. The
                    // product wraps modulo 2^64, which is well defined for an unsigned type.
                    digest ^= (bits >> (8 * b)) & 0xffu;
                    digest *= 1099511628211ull;
                }
        batches->EndFastSpritePixel();
    }
    // The sum runs over both passes and the connections do not change between them, so the
    // creature has 38.
    EXPECT_EQ(connections, 76u);
    EXPECT_EQ(quads, 140u);
    // One changed bit of a position, colour or texture coordinate, even from a different rounding,
    // gives another digest. The two counts above tell whether the number of quads changed as well.
    EXPECT_EQ(digest, 6128347533321594865ull);
}

TEST_F(CreatureDrawn, ABirthInAJarLightsTheBirthEffectOnThePlayerAndItFollowsTheJarDown)
{
    Zividuz::Postprocessing::BirthEffect* birth = game->players->BirthEffect();
    ASSERT_NE(birth, nullptr);
    Step(1);
    EXPECT_FALSE(birth->IsActive()) << "the demo's player was not born in a jar";

    Creature& jarred = game->players->SpawnMonster(5, player->CurrentPosition(), true);
    // The effect follows the manager's current player, so the creature in the jar has to become
    // that player before the next step.
    game->players->SetPlayer(&jarred);
    Step(1);
    EXPECT_FLOAT_EQ(birth->LevelSweep().target, 1.0f);
    EXPECT_FLOAT_EQ(birth->Level(), 1.0f);
    // A lower jar level is swept down to, not jumped to.
    jarred.isInJar = 4;
    Step(1);
    // isInJar counts in tenths for the effect: 4 gives a target of 0.4.
    EXPECT_FLOAT_EQ(birth->LevelSweep().target, 0.4f);
    // The level is still 1 right after the target has dropped; a jump would show 0.4 here.
    EXPECT_FLOAT_EQ(birth->Level(), 1.0f);

    // Drawn over an opaque black picture, the glow sits where the player is.
    Zividuz::Engine::LowResScreen& screen = *host->LowRes();
    screen.Begin();
    screen.ClearToBlack();
    // Drawing also gives the effect its position, which the checks below use to find the glow.
    game->players->Draw(*batches);
    EXPECT_EQ(birth->position, jarred.CurrentPosition());
    // Wipes the creatures just drawn, so any brightness in the picture afterwards comes from the
    // postprocessing alone.
    screen.ClearToBlack();
    screen.RenderPostprocessing();
    const Framework::RenderTarget2D& picture = *screen.CurrentBuffer();
    std::vector<Framework::Color> pixels(static_cast<size_t>(picture.Width() * picture.Height()));
    picture.GetData(std::span<Framework::Color>(pixels));
    const auto at = [&](int x, int y) {
        // The far point lies 300 px away on both axes and may fall outside the picture; clamping
        // moves it to the nearest edge pixel and keeps the index in range.
        x = std::clamp(x, 0, picture.Width() - 1);
        y = std::clamp(y, 0, picture.Height() - 1);
        return pixels[static_cast<size_t>(y * picture.Width() + x)];
    };
    // No camera here: the world position is the picture position.
    const Framework::Color centre = at(static_cast<int>(birth->position.X), static_cast<int>(birth->position.Y));
    const Framework::Color far = at(static_cast<int>(birth->position.X) + 300, static_cast<int>(birth->position.Y) + 300);
    EXPECT_GT(centre.R, 200) << "at (" << birth->position.X << ", " << birth->position.Y << ")";
    // The glow has to fade with distance: a centre of 240 allows at most 59 at the far point.
    EXPECT_LT(far.R, centre.R / 4);
}

// The demo's enforcer with its armor on: a plate and six spikes for each ring, nothing for a slot
// without one, and one quad for each stuck or shed spike, all from the Monsters sheet.
TEST_F(CreatureDrawn, TheSpikeArmorDrawsEachRingAndEachLooseSpike)
{
    // The enforcer is taken by index 2 below, so the order and number of the demo's creatures are
    // checked first.
    ASSERT_EQ(game->players->Count(), 3);
    Creature& enforcer = *(*game->players)[2];
    Step(2);
    game->physics.SynchronizeWithMainThread();
    auto& armor = *enforcer.ClassSkills().GetSkillByType<Objects::SpikeArmorSkill>(Objects::SkillUpgradeType::SPIKE_ARMOR);
    // Clears the rings the enforcer may already have, so just the three slots grown next are
    // drawn.
    armor.spikesLives.fill(0);
    for (int slot : {1, 4, 6})
        armor.GrowSpikes(slot);
    armor.isBeingUsed = true;
    const auto quads = [&] {
        batches->BeginFastSpritePixel();
        armor.Draw(nullptr, *batches);
        const size_t n = (*host->Sprites()).GetSpritesheet("Monsters").GetSpriteSheet()->QueuedVertices().size() / 4;
        batches->EndFastSpritePixel();
        return n;
    };
    // Each ring is 1 plate and 6 spikes, so three rings give 3 × 7 = 21 quads.
    EXPECT_EQ(quads(), 3u * 7u);
    // Adds 6 loose spikes for each of the three rings and leaves the rings in place: 21 + 18 = 39
    // quads.
    armor.SpawnParticles();
    EXPECT_EQ(quads(), 3u * 7u + 3u * 6u);
    // Turning the armor off takes away the 21 ring quads, while the 18 loose spikes stay.
    armor.isBeingUsed = false;
    EXPECT_EQ(quads(), 3u * 6u) << "shed spikes outlive the armor";
}

// The dash's claws show until its end time, one per dash node; its aim markers only in the wind-up.
TEST_F(CreatureDrawn, TheDashDrawsAClawPerNodeAndMarkersDuringTheWindUp)
{
    Creature& enforcer = *(*game->players)[2];
    Step(2);
    game->physics.SynchronizeWithMainThread();
    auto& dash = *enforcer.ClassSkills().GetSkillByType<Objects::DashSkill>(Objects::SkillUpgradeType::DASH);
    // Nodes and finish positions are filled in step, so the same index means the same claw. The
    // enforcer must have at least 6 nodes for this loop.
    for (int i = 0; i < 6; ++i) {
        dash.dashNodes.emplace_back(enforcer.allNodes[i]);
        dash.finishPositions.push_back(enforcer.allNodes[i]->center->Position());
    }
    // The dash is set up by hand, not started: time 10 lies between its start at 9.5 and its end
    // at 11, so the claws show.
    batches->time = 10;
    dash.dashStartTime = 9.5;
    dash.dashEndTime = 11;
    dash.dashCharge = 12;
    const auto quads = [&](bool ui) {
        batches->BeginFastSpritePixel();
        if (ui)
            dash.DrawUI(nullptr, *batches);
        else
            dash.Draw(nullptr, *batches);
        const size_t n = (*host->Sprites()).GetSpritesheet("Monsters").GetSpriteSheet()->QueuedVertices().size() / 4;
        batches->EndFastSpritePixel();
        return n;
    };
    EXPECT_EQ(quads(false), 6u);
    EXPECT_EQ(quads(true), 6u);
    // The end time is still ahead, so only the charge has changed: at 12 the markers are drawn, at
    // 30 they are gone.
    dash.dashCharge = 30;
    EXPECT_EQ(quads(true), 0u);
    // The end now lies just before the batch's time of 10, which is enough to hide the claws.
    dash.dashEndTime = 9.9;
    EXPECT_EQ(quads(false), 0u);
}

TEST_F(CreatureDrawn, TheAuraAndTheArmourLieOverEveryNode)
{
    Step(10);
    // Generic, so one lambda serves both skills. The vertices are copied out before the batch ends
    // and the sheet's queue stops being readable.
    const auto quads = [&](auto& skill) {
        batches->BeginFastSpritePixel();
        skill.Draw(nullptr, *batches);
        const auto queued = (*host->Sprites()).GetSpritesheet("Monsters").GetSpriteSheet()->QueuedVertices();
        std::vector<Zividuz::Graphics::FastSpriteBatch::Vertex> drawn(queued.begin(), queued.end());
        batches->EndFastSpritePixel();
        return drawn;
    };
    const std::size_t nodes = player->allNodes.size();
    auto& bending = *player->ClassSkills().GetSkillByType<Objects::LightBendingSkill>(Objects::SkillUpgradeType::LIGHT_BENDING);
    player->invisibility->current = 0;
    // Without camouflage the aura queues no quads at all, not transparent ones.
    EXPECT_TRUE(quads(bending).empty());
    // Complete camouflage: a = 1 - (1.8062 - 1)^2, about 0.35, the aura enlarged by 2 - a.
    player->invisibility->current = 1;
    const auto aura = quads(bending);
    ASSERT_EQ(aura.size(), 4 * nodes);
    const float a = Objects::LightBendingSkill::AuraAlpha(1);
    const auto channel = static_cast<uint8_t>(static_cast<int>(255 * a));
    EXPECT_EQ(aura[0].Color, Framework::Color(channel, channel, channel, channel));
    // The first two vertices of a quad are the ends of one edge, whose length is the drawn width
    // even if the quad is turned.
    const float width = Framework::Vector2::Distance(Framework::Vector2(aura[0].Position.X, aura[0].Position.Y),
                                                     Framework::Vector2(aura[1].Position.X, aura[1].Position.Y));
    // With a at about 0.35 the aura is drawn about 1.65 times the width of its sprite.
    EXPECT_NEAR(width, (2 - a) * bending.aura->Width(), 0.01f);

    auto& armour = *player->ClassSkills().GetSkillByType<Objects::KeratosisSkill>(Objects::SkillUpgradeType::KERATOSIS);
    EXPECT_TRUE(quads(armour).empty());
    // Loading the state true puts the plates on; the draw just before it was empty. The player is
    // still fully camouflaged here, yet the plates are drawn plain white.
    armour.Load({true});
    const auto plates = quads(armour);
    ASSERT_EQ(plates.size(), 4 * nodes);
    EXPECT_EQ(plates[0].Color, Framework::Color::White());
}

TEST_F(CreatureDrawn, TheNetIsTwentyFiveThreadsAndARope)
{
    Step(10);
    auto& skill = *player->ClassSkills().GetSkillByType<Objects::CobwebShootingSkill>(
        Objects::SkillUpgradeType::COBWEB_SHOOTING);
    Objects::CobwebShootingSkill::Net& net = *skill.net;
    const auto quads = [&] {
        batches->BeginFastSpritePixel();
        net.Draw(*batches);
        const std::size_t n = (*host->Sprites()).GetSpritesheet("Monsters").GetSpriteSheet()->QueuedVertices().size() / 4;
        batches->EndFastSpritePixel();
        return n;
    };
    const Framework::Vector2 at = player->currentPosition + Framework::Vector2(100, 0);
    // Starting the net and moving its ends touches physical points, so no physics pass may be
    // holding them.
    game->physics.SynchronizeWithMainThread();
    net.Start(at, Framework::Vector2(15, 0));
    const std::size_t rope = 1;
    // Old and new positions are made equal so the ends are at rest: A and B stand 24 px apart,
    // across the net's flight to the right.
    net.a.oldPosition = net.a.position = at + Framework::Vector2(0, -12);
    net.b.oldPosition = net.b.position = at + Framework::Vector2(0, 12);
    // The web's edge starts at A, so its first piece is a point; in order, the first radial
    // thread also runs from A to A: 23 threads and the rope.
    for (int i = 0; i < 12; ++i)
        net.netIndices[static_cast<std::size_t>(i)] = i;
    // Two of the 25 threads have no length here and queue nothing, which leaves 23 and the rope,
    // 24 quads.
    EXPECT_EQ(quads(), 23 + rope);
    // The first radial thread now ends at another point and is drawn. The edge's first piece is
    // still a point, so 24 threads and the rope remain.
    std::swap(net.netIndices[0], net.netIndices[11]);
    EXPECT_EQ(quads(), 24 + rope);
    net.Destroy();
}

namespace {

// Equal means the same parts in the same order, by kind, text and glyph. The sizes are compared
// first, so the loop can index both lists safely.
bool SameParts(const Zividuz::Engine::GlyphedString& a, const Zividuz::Engine::GlyphedString& b)
{
    if (a.Parts().size() != b.Parts().size())
        return false;
    for (size_t i = 0; i < a.Parts().size(); ++i) {
        const auto &p = a.Parts()[i], &q = b.Parts()[i];
        if (p.isText != q.isText || p.text != q.text || p.glyph != q.glyph)
            return false;
    }
    return true;
}

// A prompt's object that adds its own words.
struct Talker : Zividuz::Engine::GameObject {
    // The flag given to the base announces the interface that the override below implements.
    Talker() : GameObject(static_cast<uint32_t>(Zividuz::Engine::Interface::CUSTOM_INTERACTION_UI)) {}
    void _CustomInteractionUI_String(Zividuz::Engine::GlyphedString& text) override { text.Append(" now", false); }
};

} // namespace

TEST_F(CreatureDrawn, EachSkillSlotShowsTheGlyphsOfItsKeyAndAHeldSkillSaysHold)
{
    Objects::HUD& hud = *game->players->hud;
    hud.Update(*player);
    ASSERT_NE(hud.skillButton, nullptr);
    Zividuz::Engine::PlayerControls& controls = *host->Controls();
    // The four slots are copied now because the loop blanks them in the HUD one after another.
    Objects::MonsterSkill* const skills[4] = {hud.skillOffensive, hud.skillDefensive, hud.skillImpersonation,
                                              hud.skillEcholocation};
    // In the same order as skills, so index i pairs a skill with its key.
    const Zividuz::Engine::KeyCombinationEntryVariants* keys[4] = {
        &controls.monster.offensive, &controls.monster.defensive, &controls.monster.impersonation,
        &controls.monster.roar};
    ASSERT_TRUE(skills[1]->IsHeldSkill()) << "the infiltrator's light bending";
    Objects::MonsterSkillState& levels = *player->SkillLevels();
    const Framework::SpriteFont* font = host->Localization()->DefaultFont();
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(skills[i], nullptr) << i;
        // The slots share one skillButton string. Leaving a single slot filled makes sure that the
        // string read after drawing belongs to the skill under test.
        hud.skillOffensive = i == 0 ? skills[0] : nullptr;
        hud.skillDefensive = i == 1 ? skills[1] : nullptr;
        hud.skillImpersonation = i == 2 ? skills[2] : nullptr;
        hud.skillEcholocation = i == 3 ? skills[3] : nullptr;
        for (const int level : {0, 1}) {
            // The level is written straight into the player's skill state: 0 leaves the skill
            // locked, 1 unlocks it.
            levels.skillLevels[static_cast<int>(skills[i]->upgradeType)] = level;
            batches->BeginFastSpritePixel();
            batches->BeginText();
            hud.DrawSkills(*player, *batches);
            batches->EndText();
            batches->EndFastSpritePixel();
            // A locked skill shows no key.
            Zividuz::Engine::GlyphedString expected(*host, 8);
            expected.Begin(font);
            if (level > 0) {
                // The expected glyphs come from the current key binding and the input device in
                // use, so the test does not depend on which key is bound.
                keys[i]->GetCodeToGlyphedString(expected.Sink(), game->creatures.IsGamepadInput()
                                                                     ? Zividuz::Engine::InputType::GAMEPAD
                                                                     : Zividuz::Engine::InputType::KEYBOARD_AND_MOUSE);
                // Guards the comparison: if the binding gave no parts, an empty button would match
                // it and prove nothing.
                ASSERT_FALSE(expected.Parts().empty()) << i;
                if (i == 1)
                    expected.Append(" ", false).Append("(hold)", false);
            }
            EXPECT_TRUE(SameParts(*hud.skillButton, expected)) << "slot " << i << ", level " << level;
        }
    }
}

TEST_F(CreatureDrawn, ThePromptIsTranslatedOnceAndRebuiltWhenTheControlsOrItsObjectChange)
{
    Objects::HUD& hud = *game->players->hud;
    hud.Update(*player);
    player->hintToken = "interaction_deposit_biomass";
    // Starts the hint's timeout, so the prompt counts as current during the draws below.
    player->hintTimeout->Set();
    const auto text = [&] {
        std::string all;
        for (const auto& part : hud.glyphedInteraction->Parts())
            all += part.text;
        return all;
    };
    hud.Draw(*player, *batches);
    hud.Draw(*player, *batches);
    // promptBuilds goes up when the text is put together again; the second draw had to reuse the
    // first one's.
    EXPECT_EQ(hud.promptBuilds, 1);
    EXPECT_EQ(text(), "Deposit biomass");
    Zividuz::Engine::PlayerControls& controls = *host->Controls();
    controls.SwitchToVariant(Zividuz::Engine::ControlsVariant::IMPERSONATION);
    hud.Draw(*player, *batches);
    EXPECT_EQ(hud.promptBuilds, 2);
    // Going back to the earlier controls is a change too and costs another build, since only the
    // latest prompt is kept.
    controls.SwitchToVariant(Zividuz::Engine::ControlsVariant::MONSTER);
    hud.Draw(*player, *batches);
    EXPECT_EQ(hud.promptBuilds, 3);
    // Reloading the controls forces a rebuild even though the variant and the object are the same.
    hud.ReloadControls();
    hud.Draw(*player, *batches);
    EXPECT_EQ(hud.promptBuilds, 4);

    // An object with words of its own adds them; once it is gone (its handle stale, no object
    // asking) the prompt is plain again.
    Talker talker;
    player->hintInteractor = &talker;
    hud.Draw(*player, *batches);
    EXPECT_EQ(hud.promptBuilds, 5);
    EXPECT_EQ(text(), "Deposit biomass now");
    EXPECT_TRUE(hud.containsCustomTooltip);
    // Handles made before this no longer match the object's generation, so they act as if it were
    // destroyed although talker is still alive on the stack.
    talker.IncrementGeneration();
    player->hintInteractor = nullptr;
    hud.Draw(*player, *batches);
    // Losing the object costs one rebuild, which also drops its words and the custom tooltip flag;
    // the draw at the end adds none.
    EXPECT_EQ(hud.promptBuilds, 6);
    EXPECT_EQ(text(), "Deposit biomass");
    EXPECT_FALSE(hud.containsCustomTooltip);
    hud.Draw(*player, *batches);
    EXPECT_EQ(hud.promptBuilds, 6);
}

// The host's drawing flag reaches the creatures through their world: a shaken body hidden while
// the host draws is not flung.
TEST_F(CreatureHostGL, AShakenBodyHiddenWhileTheHostDrawsIsNotFlung)
{
    host->Initialize();
    ASSERT_TRUE(RunUntilLoaded(*host));
    CreatureGame game(*host, calls);
    ASSERT_TRUE(game.Load());
    Creature& player = *(*game.players)[0];
    Objects::GrabSkill& grab = *player.ClassSkills().GetGrabSkill();
    grab.eatingNode = Zividuz::Engine::Handle<Objects::MonsterNode>(player.allNodes[0]);
    struct Loose : Zividuz::Engine::GameObject {
        explicit Loose(Zividuz::Physics::PhysicsSystem& physics)
            : GameObject(0), point(Framework::Vector2(200, 150), Framework::Vector2(), 1, 1, 0),
              body(&physics, &point, 6, 1, false, 1)
        {
            // Lets code that is handed the body find its way back to the object.
            body.userData = this;
            body.SetIsDynamic(true);
            body.Activate();
        }
        uint32_t get_Affiliation() override { return 0; }
        // Declared before body, which takes its address: members are built in this order and
        // destroyed in reverse.
        Zividuz::Physics::PhysicalPoint point;
        Zividuz::Physics::Bodies::SinglePointBody body;
    } loose(game.physics);
    // Both rounds grab the body afresh, because HideTentacles leaves no tentacle in use at the end
    // of a round.
    for (const bool drawing : {true, false}) {
        grab.aim.worldPosition = Framework::Vector2(200, 50);
        grab.GrabNew(Framework::Vector2(0, -1), loose.body);
        grab.feedingHeadShake = true;
        // Clears whatever force the grab may have put on the body, so the force read below comes
        // from HideTentacles alone.
        loose.point.SetForce(Framework::Vector2());
        host->SetDrawing(drawing);
        EXPECT_EQ(game.creatures.IsDrawing(), drawing);
        grab.HideTentacles();
        // While the host draws the force must stay zero. Otherwise the body is flung with 15 along
        // the grab's direction, which is straight up like the way from (200, 150) to the aim at
        // (200, 50).
        EXPECT_EQ(loose.point.Force(), drawing ? Framework::Vector2() : Framework::Vector2(0, -15)) << drawing;
        EXPECT_EQ(grab.GrabbingTentaclesInUse(), 0);
    }
    // loose is destroyed before game, so the body's references have to be dropped while the
    // physics system is still there.
    loose.body.RemoveReferences();
}
