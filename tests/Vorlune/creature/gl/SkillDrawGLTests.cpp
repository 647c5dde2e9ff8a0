/*
 * Checks what the skills' drawing passes do on a graphics device: the order in which a creature's
 * profile calls its skills, the end of a running vortex, and the lines a roar queues. No pixels
 * are read back; a shared log, the skills' state and the queued vertices are the evidence. Each
 * test builds the device, the batch host, the batches and the world before it spawns a creature,
 * and then calls the skills' updates and draws by hand, so no time passes unless the test moves
 * the clock.
 */
#include "../../graphics/gl/BatchGLSupport.h"
#include "../CreatureWorld.h"

#include "gameplay/objects/skills/AtomicBreathSkill.h"
#include "gameplay/objects/skills/EcholocationSkill.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/skills/ImpersonationSkill.h"
#include "gameplay/objects/skills/MonsterSkill.h"
#include "gameplay/objects/skills/TentacleVortexSkill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace CreatureTesting;
using Objects::MonsterSkill;
using U = Objects::SkillUpgradeType;

namespace {

// Writes its draw passes into a shared log.
template <class Base>
class Drawing : public Base {
public:
    // The log and the name are the wrapper's own; whatever follows goes on to Base, so one
    // template wraps skills whose constructors differ, such as GrabSkill with two arguments and
    // MonsterSkill with four.
    template <class... A>
    Drawing(std::vector<std::string>& log, std::string name, A&&... args)
        : Base(std::forward<A>(args)...), log(&log), name(std::move(name))
    {
    }
    void Update(Engine::Controller*, bool, bool) override {}
    void Draw(Engine::Controller* c, Zividuz::Graphics::BatchManager&) override
    {
        // The suffix records whether a controller arrived: "grab.Draw c" with one, "grab.Draw"
        // with null.
        log->push_back(name + ".Draw" + (c ? " c" : ""));
    }
    void DrawUI(Engine::Controller* c, Zividuz::Graphics::BatchManager&) override
    {
        log->push_back(name + ".DrawUI" + (c ? " c" : ""));
    }

private:
    std::vector<std::string>* log;
    std::string name;
};

} // namespace

TEST(SkillDrawGL, TheProfileDrawsItsSkillsInSlotOrderAndOnlyWhileCurrent)
{
    using namespace Zividuz::Graphics::GLTesting;
    DeviceGame game;
    TestBatchHost host{*game.graphics.GraphicsDevice()};
    Zividuz::Graphics::BatchManager batches{host};
    CreatureWorld world;
    ASSERT_TRUE(world.Load("creature_room"));
    Creature& creature = world.Players().SpawnMonster(3, Vector2(200, 100), false);

    std::vector<std::string> log;
    Drawing<Objects::GrabSkill> grab(log, "grab", world, creature);
    Drawing<MonsterSkill> offensive(log, "off", world, creature, U::COBWEB_SHOOTING, false);
    Drawing<MonsterSkill> defensive(log, "def", world, creature, U::LIGHT_BENDING, true);
    Drawing<Objects::ImpersonationSkill> impersonation(log, "imp", world, creature);
    Drawing<Objects::EcholocationSkill> echolocation(log, "echo", world, creature);
    MonsterClassSkills& skills = creature.ClassSkills();
    skills.Infiltrator().SetGrab(grab).SetOffensive(offensive).SetDefensive(defensive).SetImpersonation(impersonation)
        .SetEcholocation(echolocation);

    ScriptedController controller;
    // Draw gets a controller and DrawUI gets null, so the log also proves that each pass hands on
    // its own argument.
    skills.Draw(&controller, batches);
    skills.DrawUI(nullptr, batches);
    const std::vector<std::string> expected{"grab.Draw c",  "off.Draw c",  "def.Draw c",  "imp.Draw c",
                                            "echo.Draw c",  "grab.DrawUI", "off.DrawUI",  "def.DrawUI",
                                            "imp.DrawUI",   "echo.DrawUI"};
    EXPECT_EQ(log, expected);

    log.clear();
    skills.SetCurrentSkillProfile(nullptr);
    skills.Draw(&controller, batches);
    skills.DrawUI(&controller, batches);
    skills.DrawBowels(batches);
    EXPECT_TRUE(log.empty());

    // The placeholders and the skeletons draw nothing.
    Objects::AtomicBreathSkill breath(world, creature);
    breath.Draw(&controller, batches);
    breath.DrawUI(&controller, batches);
    skills.SetCurrentSkillProfile(&skills.Enforcer());
    skills.Draw(&controller, batches);
    // The wrappers never call Base and so queue nothing themselves. The count therefore covers the
    // whole test: a single vertex queued by the null profile, the placeholder or the skeletons
    // would show here.
    EXPECT_EQ(batches.Pixels().QueuedVertices().size(), 0u);
}

// The squeeze into a point is first seen by the drawing pass, which ends a running vortex.
TEST(SkillDrawGL, ASqueezeSeenWhileDrawingEndsTheVortex)
{
    using namespace Zividuz::Graphics::GLTesting;
    DeviceGame game;
    TestBatchHost host{*game.graphics.GraphicsDevice()};
    Zividuz::Graphics::BatchManager batches{host};
    CreatureWorld world;
    ASSERT_TRUE(world.Load("creature_room"));
    Creature& creature = world.Players().SpawnMonster(MonsterClass::EXTERMINATOR, Vector2(150, 200), false);
    creature.squeezing->current = creature.squeezing->target = 0;
    creature.skillLevels->skillLevels[static_cast<int>(U::TENTACLE_VORTEX)] = 1;
    auto& vortex = *creature.ClassSkills().GetSkillByType<Objects::TentacleVortexSkill>(U::TENTACLE_VORTEX);
    ScriptedController controller;
    // One update with the button up comes first, so that the held updates after it begin with a
    // fresh press.
    vortex.Update(&controller, false, false);
    for (int i = 0; i < 5; ++i)
        vortex.Update(&controller, true, false);
    ASSERT_TRUE(vortex.IsBeingUsed());
    // Only the target changes and no update runs before Draw, so the drawing pass has to notice
    // the squeeze from the target alone, with current still 0.
    creature.squeezing->target = 1;
    vortex.Draw(&controller, batches);
    EXPECT_FALSE(vortex.IsBeingUsed());
    vortex.Update(&controller, true, false);
    EXPECT_FALSE(vortex.IsBeingUsed()) << "the held button starts nothing";
}

namespace {

struct Answer : Objects::HiveRoarListener {
    Answer(Vector2 at, Objects::EcholocationResponse type) : at(at), type(type) {}
    Objects::EcholocationResponse Roar(Zividuz::Sounds::SoundDescription*, Zividuz::Sounds::SoundDescription*) override
    {
        return type;
    }
    Vector2 RoarPosition() const override { return at; }
    Engine::AABB RoarChamberBox() const override { return {0, 0, 512, 256}; }
    Vector2 at;
    Objects::EcholocationResponse type;
};

} // namespace

TEST(SkillDrawGL, TheRoarDrawsARingOfSixtyFourLinesThenSixteenPerAnswer)
{
    using namespace Zividuz::Graphics::GLTesting;
    DeviceGame game;
    TestBatchHost host{*game.graphics.GraphicsDevice()};
    Zividuz::Graphics::BatchManager batches{host};
    CreatureWorld world;
    ASSERT_TRUE(world.Load("creature_room"));
    Creature& creature = world.Players().SpawnMonster(3, Vector2(200, 100), false);
    world.light.skillLevels[static_cast<int>(U::ECHOLOCATION)] = 2;
    Answer hive(Vector2(400, 100), Objects::EcholocationResponse::HIVE_PLACE);
    world.hivePlaces.push_back(&hive);
    world.corpses.push_back(Vector2(300, 200));
    Objects::EcholocationSkill& skill = *creature.ClassSkills().GetEcholocationSkill();
    // The clock moves before the update, so each tick shows the skill 1/60 s of new time; 30 ticks
    // make half a second.
    const auto tick = [&](bool pressed) {
        world.clock.time += 1.0 / 60;
        skill.Update(nullptr, pressed, false);
    };
    const auto lines = [&] {
        // Counts only what this call adds to the queue, at two vertices a line.
        const std::size_t before = batches.Pixels().QueuedVertices().size();
        skill.DrawUI(nullptr, batches);
        return (batches.Pixels().QueuedVertices().size() - before) / 2;
    };
    EXPECT_EQ(lines(), 0u);
    tick(false);
    tick(true);
    for (int i = 0; i < 30; ++i)
        tick(false);
    batches.Pixels().Begin(Framework::Matrix::Identity());
    const uint32_t seed = skill.seed;
    EXPECT_EQ(lines(), 64u);
    // The jitter advances only while drawing: one value per point.
    EXPECT_NE(skill.seed, seed);
    for (int i = 0; i < 32; ++i)
        tick(false);
    ASSERT_EQ(skill.responsesCount, 2);
    // Two answers, one for the hive and one for the corpse, make 2 × 16 = 32 lines; the ring's 64
    // are no longer among them.
    EXPECT_EQ(lines(), 32u);
    const auto vertices = batches.Pixels().QueuedVertices();
    const float q = skill.responseProgress.Progress();
    // The opacity holds at 0.6 and fades once q passes 0.4: q = 0.25 gives alpha 153, q = 0.7
    // gives 76. The second answer scales from 127.5 and so has about half of that. The last 64
    // vertices are the 32 lines just drawn, so the first of them opens the first answer.
    const float a = std::min(0.6f, 1.0f - q);
    EXPECT_EQ(vertices[vertices.size() - 64].Color, Framework::Color(153, 63, 127, static_cast<uint8_t>(static_cast<int>(255 * a))));
    EXPECT_EQ(vertices.back().Color, Framework::Color(255, 51, 51, static_cast<uint8_t>(static_cast<int>(127.5f * a))));
    batches.Pixels().End();
}
