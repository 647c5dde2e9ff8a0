/*
 * Drives a creature's tendril grab skill through a simulated creature world and checks what it
 * takes, holds, drops and reports. The Grab fixture spawns one creature and hands the tests its
 * GrabSkill; Thing objects are the grabbable bodies, while Kinds, Recorder and Lines answer or
 * record the calls made outward. Tests either go through Use, which steps the world and then runs
 * Update, or set state by hand and call an inner stage such as GrabNew, KeepGrabbingObject or
 * BendTentacle. GrabDemo instead lets a player's own control run the skill against a second
 * creature. The static GrabSkill::kinds pointer and the affiliation table outlive a single test,
 * so both are put back in TearDown.
 */
#include "CreatureWorld.h"

#include "alloc/AllocationCounter.h"

#include "engine/errors/KeyNotFoundException.h"
#include "engine/input/VibrationCurves.h"
#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace CreatureTesting;
using Objects::GrabObjectHandle;
using Objects::GrabSkill;
using Physics::CollisionMask;
using Physics::GrabPriority;
using Engine::Interface;

namespace {


// Keeps the step names in call order, so a test can ask afterwards whether an effect such as
// "ShieldHurt" or "NotifyHurt" was requested.
struct Recorder : Objects::ICreatureParts {
    std::vector<std::string> steps;
    void Step(const char* m) override { steps.emplace_back(m); }
    bool Has(const std::string& s) const { return std::find(steps.begin(), steps.end(), s) != steps.end(); }
};

// A gameplay object with one circular body that records what the grab asks of it.
struct Thing : Engine::GameObject {
    // The interface flags passed to GameObject decide how the grab treats the object: as
    // interactive, hurtable, holdable, a character, or none of these. The body starts out not
    // dynamic, so a test that wants it moved by the pull has to call SetIsDynamic(true).
    Thing(CreatureWorld& w, uint32_t flags, Vector2 at, GrabPriority priority = GrabPriority::BACKGROUND)
        : GameObject(flags), point(at, Vector2(), 1, 1, 0), body(&w.physics, &point, 6, 1, false, 1)
    {
        // The grab finds an object through its body's userData. A body without an owner makes
        // GrabObjectHandle::Set release instead of hold, so this has to be set before any grab.
        body.userData = this;
        body.grabImportance = priority;
        body.collisionFlags = CollisionMask::DYNAMIC_OBSTACLE;
        body.Activate();
    }
    uint32_t get_Affiliation() override { return affiliation; }
    void _Hurtable_Hurt(Engine::HurtType type, GameObject* aggressor, float amount, Vector2, Vector2 position,
                        Body* hit) override
    {
        hurts.push_back({type, aggressor, amount, position, hit});
        // The stun takes effect inside the hurt call, which lets a test watch a character become
        // stunned by the very grab that takes it.
        if (stunOnHurt)
            stunned = true;
    }
    bool get__Hurtable_IsStunned() override { return stunned; }
    bool get__Hurtable_IsDead() override { return false; }
    void _Interactive_OnStartInteraction(Objects::MonsterNode*, Body*) override { calls.push_back("start"); }
    Body* _Interactive_OnContinueInteraction(Objects::MonsterNode*, Body* own, Vector2 force, bool&) override
    {
        calls.push_back("continue");
        forces.push_back(force);
        // Handing back its own body tells the skill to go on with the same one.
        return own;
    }
    void _Interactive_OnStopInteraction(Objects::MonsterNode*, Body*) override { calls.push_back("stop"); }
    bool get__Interactive_CanInteract() override { return canInteract; }
    bool get__Interactive_DisablesCloak() override { return disablesCloak; }
    Body* _Holdable_Hold(Body* b, GameObject*, Vector2 position, Vector2, Engine::HoldType type, float strength) override
    {
        holds.push_back({position, strength, type});
        return b;
    }
    bool get__Holdable_DisablesCloak() override { return disablesCloak; }

    struct Hurt {
        Engine::HurtType type;
        GameObject* aggressor;
        float amount;
        Vector2 position;
        Body* hit;
    };
    struct Hold {
        Vector2 position;
        float strength;
        Engine::HoldType type;
    };
    uint32_t affiliation = 0;
    bool canInteract = true, stunned = false, stunOnHurt = false, disablesCloak = false;
    std::vector<Hurt> hurts;
    std::vector<Hold> holds;
    std::vector<std::string> calls;
    std::vector<Vector2> forces;
    // The point is declared before the body that takes its address, so it is built first and
    // destroyed last.
    Physics::PhysicalPoint point;
    Physics::Bodies::SinglePointBody body;
};

// Answers the skill's questions about object kinds from plain fields: one chosen object is the
// portal, and one chosen body is the corpse part. Each corpse query point is kept, so a test can
// check where the skill measured from.
struct Kinds : GrabSkill::IGrabbedKinds {
    const Engine::GameObject* portal = nullptr;
    bool automatic = false;
    Vector2 direction{0, 1};
    Physics::Body* corpsePart = nullptr;
    std::vector<Vector2> queries;
    bool IsPortal(const Engine::GameObject& o, bool& isAutomatic, Vector2& automaticDirection) override
    {
        isAutomatic = automatic;
        automaticDirection = direction;
        // Both out values are written even when the answer is no, so a caller must look at the
        // result before using them.
        return &o == portal;
    }
    bool PullObstacle(Engine::GameObject&, Creature&, Physics::Body&, Vector2) override { return false; }
    Physics::Body* CorpseClosestPart(Engine::GameObject&, Vector2 point) override
    {
        queries.push_back(point);
        return corpsePart;
    }
};

// Collects console output line by line; a test attaches it for the one call whose message it wants
// to see.
struct Lines : Engine::IConsoleDisplay {
    std::vector<std::string> lines;
    void Parse(std::string_view text, bool) override { lines.emplace_back(text); }
};

constexpr CollisionMask grabMask = CollisionMask(0x310c3c0);

// Common ground for the tests: one creature with the grab at skill level 1 and its spawn squeeze
// cancelled. The skill's aim is written directly by the tests rather than taken from the creature.
struct Grab : ::testing::Test {
    CreatureWorld world;
    Creature* c = nullptr;
    GrabSkill* grab = nullptr;
    Recorder recorder;
    Kinds kinds;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        world.light.skillLevels[static_cast<int>(Objects::SkillUpgradeType::GRAB)] = 1;
        c = &world.Players().SpawnMonster(3, Vector2(100, 200), false);
        // A squeeze in progress keeps the tendril hidden whatever the controls say. Current and
        // target are both cleared, so it neither holds now nor builds up again during the steps
        // below.
        c->squeezing->current = c->squeezing->target = 0;
        c->parts = &recorder;
        // The skill belongs to the creature; the fixture only borrows the pointer, which is valid
        // as long as the world and its creature are.
        grab = c->ClassSkills().GetGrabSkill();
        ASSERT_NE(grab, nullptr);
        grab->aimFromCreature = false;
        GrabSkill::kinds = &kinds;
        // The nodes take their class look and the spawn's reset cooldown runs out.
        world.Step(20);
        world.Settle();
    }
    // The pointer is static while the Kinds it refers to is a member of this fixture, so it must
    // be cleared before the fixture is destroyed.
    void TearDown() override { GrabSkill::kinds = nullptr; }

    Vector2 Node() const { return c->tmpRoot->center->Position(); }
    // The tendril out toward a world point, the node chosen, as the control leaves it.
    void Aim(Vector2 worldPoint, bool attached = false)
    {
        // The previous point is kept because the skill works with the aim's movement, the
        // difference between the two. Calling Aim twice with the same point therefore means no
        // movement.
        grab->aim.oldWorldPosition = grab->aim.worldPosition;
        grab->aim.worldPosition = worldPoint;
        const Vector2 rel = (worldPoint - Node()) / 135.0f;
        // The stick-style aim is the offset divided by 135 and cut to length 1. For a point 60
        // pixels to the right it is (0.44, 0); for one 200 pixels away it would be 1.48, so it
        // becomes 1.
        grab->aim.position = rel.Length() > 1 ? rel / rel.Length() : rel;
        world.controller.aimMode = attached ? Engine::ControllerAimMode::ATTACHED_AIM : Engine::ControllerAimMode::NONE;
    }
    // Runs one skill update per world step, in that order, so cooldowns advance and bodies move
    // before the controls are read. The interaction flag is the tentacle control that brings the
    // tendril out, and trigger is the one that grabs.
    void Use(int steps, bool interaction, bool trigger)
    {
        for (int i = 0; i < steps; ++i) {
            world.Step();
            world.Settle();
            grab->Update(&world.controller, interaction, trigger);
        }
    }
    // Aims at the point and grabs straight away (no step between).
    void Point(Vector2 at)
    {
        // Sets by hand what a normal update works out first: the node the tendril grows from and
        // the spot it probes. The grab stages can then be called alone, without showing the
        // tendril.
        grab->eatingNode = Engine::Handle<MonsterNode>(c->tmpRoot);
        grab->target = grab->probeTarget = at;
    }
};

} // namespace

// Checks the state of a fresh skill, then runs the same skill through the listed classes in turn.
// Since one object is reused, each row also proves that the previous class's sprites, sounds and
// mask were replaced.
TEST_F(Grab, ANewSkillAndItsClassTable)
{
    EXPECT_EQ(grab->UpgradeType(), Objects::SkillUpgradeType::GRAB);
    EXPECT_TRUE(grab->IsLikePassive());
    EXPECT_FALSE(grab->IsHeldSkill());
    EXPECT_EQ(grab->LastTimeGrabbed, -922337203685.4775);
    EXPECT_EQ(grab->oldTarget, Vector2());
    EXPECT_EQ(grab->grabCooldown.Period(), 0.25f);
    EXPECT_EQ(grab->eatingCooldown.Period(), 0.5f);
    EXPECT_EQ(grab->pukingTimeout.Period(), 1.0f);
    EXPECT_TRUE(grab->hurtFeedback.IsFinished());
    EXPECT_EQ(grab->tentacleScale.sweepSpeed, 20.0f);
    EXPECT_EQ(grab->closeness.current, 1.0f);
    EXPECT_EQ(grab->eatingJawsScale.current, 1.0f);
    EXPECT_EQ(grab->tentacleBody->radius, 4.0f);
    EXPECT_EQ(grab->tentacleBody->collideWith, CollisionMask::NONE);
    EXPECT_FALSE(grab->tentacleBody->IsActive());
    // The head carries its own set of interfaces, so other objects can address the tendril as a
    // target in its own right.
    EXPECT_EQ(grab->tentacleBody->userData->interfaces, 0x6022u);
    EXPECT_EQ(grab->bowelSprites, &world.Sprites("Monsters/corpse_bowel"));

    const struct {
        MonsterClass c;
        std::string suffix;
    } table[] = {{MonsterClass::INFILTRATOR, ""},
                 {MonsterClass::ENFORCER, "_enforcer"},
                 {MonsterClass::EXTERMINATOR, "_exterminator"},
                 {MonsterClass::BEHEMOTH, ""},
                 {MonsterClass::DARK_ENFORCER, "_dark"},
                 {MonsterClass::DARK_INFILTRATOR, "_dark"}};
    for (const auto& row : table) {
        SCOPED_TRACE(Objects::ToInt(row.c));
        grab->ChangeClass(row.c);
        const bool dark = IsDark(row.c);
        auto& lower = world.Sprites("Monsters/monster_lower_jaw" + row.suffix);
        // The jaws use the last sprite of their collection, not the first, so adding a frame at
        // the end of a collection changes what is shown.
        EXPECT_EQ(grab->monsterJawLower, &lower[lower.Count() - 1]);
        auto& upper = world.Sprites("Monsters/monster_upper_jaw" + row.suffix);
        EXPECT_EQ(grab->monsterJawUpper, &upper[upper.Count() - 1]);
        // The bite sprites differ only between light and dark, unlike the jaws and the tendril,
        // which follow the class suffix. An enforcer therefore has "_enforcer" jaws but the
        // ordinary bite.
        EXPECT_EQ(grab->monsterJawBite, &world.Sprites(dark ? "Monsters/monster_jaw_bite_dark" : "Monsters/monster_jaw_bite"));
        EXPECT_EQ(grab->tentacleSprites, &world.Sprites("Monsters/monster_eating_tendril" + row.suffix));
        EXPECT_EQ(grab->tentacleNoTipSprites, &world.Sprites("Monsters/monster_eating_tendril" + row.suffix + "_no_tip"));
        // Sounds have the same two-way split: a dark class plays
        // "sounds/dark_biomass/db_mouth_show" where the others play "sounds/monster/mouth_show".
        const std::string prefix = dark ? "sounds/dark_biomass/db_" : "sounds/monster/";
        const std::pair<Zividuz::Sounds::SoundDescription*, const char*> sounds[] = {
            {grab->eatingHumanSound, "eating_human"}, {grab->mouthShow, "mouth_show"}, {grab->mouthHide, "mouth_hide"},
            {grab->tendrilShow, "tendril_show"}, {grab->tendrilHide, "tendril_hide"}};
        for (const auto& [sound, name] : sounds) {
            ASSERT_NE(sound, nullptr) << name;
            EXPECT_EQ(sound->Path(), prefix + name);
        }
        EXPECT_EQ(grab->baitColor, MonsterClassSkills::GetMonsterLightColor(row.c));
        EXPECT_EQ(grab->tentacleBody->collisionFlags, dark ? CollisionMask::DARK_BIOMASS : CollisionMask::LIGHT_BIOMASS);
    }
}

// A sprite lookup that throws must reach the caller of ChangeClass instead of being swallowed, and
// a later change to a class whose sprites exist must still work on the same skill.
TEST_F(Grab, AMissingSpriteFailsTheClassChange)
{
    // Only the dark bite is withheld, so the world loads and the creature spawns as usual; the
    // failure appears first when a dark class is asked for.
    struct MissingWorld : CreatureWorld {
        Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override
        {
            if (name == "Monsters/monster_jaw_bite_dark")
                throw Engine::KeyNotFoundException(name);
            return CreatureWorld::Sprites(name);
        }
    } missing;
    ASSERT_TRUE(missing.Load("creature_room"));
    Creature& other = missing.Players().SpawnMonster(3, Vector2(100, 200), false);
    GrabSkill& g = *other.ClassSkills().GetGrabSkill();
    EXPECT_THROW(g.ChangeClass(MonsterClass::DARK_INFILTRATOR), Engine::KeyNotFoundException);
    EXPECT_NO_THROW(g.ChangeClass(MonsterClass::ENFORCER));
}

// The game object on the tendril's body speaks for its creature: affiliation, bomb target,
// invisibility, stun and death all come from there. Only the followed position is its own, since
// it tracks the tendril body.
TEST_F(Grab, TheTendrilHeadAnswersForTheCreature)
{
    Engine::GameObject& head = *grab->tentacleBody->userData;
    EXPECT_EQ(head.get_Affiliation(), c->get_Affiliation());
    EXPECT_EQ(head.get__BombTarget_TargetObject(), c);
    EXPECT_FALSE(head.get__BombTarget_IsTeleporting());
    // The head counts as teleporting while its creature is squeezing. The fixture left this at 0,
    // which is why the check above expected false.
    c->squeezing->current = 0.5f;
    EXPECT_TRUE(head.get__BombTarget_IsTeleporting());
    c->invisibility->current = 0.8f;
    EXPECT_TRUE(head.get__Camouflage_IsInvisible());
    EXPECT_FALSE(head._Hurtable_AbsorbsDamage(Engine::HurtType::DEFAULT, nullptr));
    EXPECT_FALSE(head.get__Hurtable_IsDead());
    c->isDead = true;
    EXPECT_TRUE(head.get__Hurtable_IsStunned());
    EXPECT_TRUE(head.get__Hurtable_IsDead());
    // The creature defines no response to a forced vulnerability; without an eating node a hurt
    // reaches nothing.
    EXPECT_NO_THROW(head._Hurtable_ForceVulnerability());
    grab->eatingNode = Engine::Handle<MonsterNode>();
    EXPECT_NO_THROW(head._Hurtable_Hurt(Engine::HurtType::DEFAULT, nullptr, 1, Vector2(), Vector2(), nullptr));
    grab->tentacleBody->TeleportTo(Vector2(150, 120));
    EXPECT_EQ(head.get__Followable_ChamberPosition(), Vector2(150, 120));
}

// A handle copies nothing lasting about the object's life: once the owner's generation moves on,
// the object and the body both read as null. Code holding a handle must therefore ask again each
// time rather than keep the pointer.
TEST_F(Grab, AHandleTakesTheOwnersCapabilitiesAndFollowsItsGeneration)
{
    Thing thing(world, Interface::INTERACTIVE | Interface::HURTABLE | Interface::UNGRABBABLE_THROUGH_WALL,
                Vector2(200, 200));
    GrabObjectHandle h(world.clock);
    h.Set(&thing.body);
    EXPECT_TRUE(h.IsValid());
    EXPECT_EQ(h.Object(), &thing);
    EXPECT_EQ(h.GetBody(), &thing.body);
    EXPECT_TRUE(h.IsInteractive() && h.IsHurtable());
    EXPECT_FALSE(h.IsHoldable() || h.IsCharacter() || h.CanBeGrabbedThroughWall());
    EXPECT_EQ(h.GetMonsterNode(), nullptr);
    EXPECT_FALSE(h.overstretchTimeout.IsFinished());

    h.Set(&c->tmpRoot->Body());
    EXPECT_EQ(h.GetMonsterNode(), c->tmpRoot);
    EXPECT_TRUE(h.CanBeGrabbedThroughWall());

    // The handle pointed at a node by now, so it is set back to the thing first; the generation
    // that counts is the one at the moment of Set.
    h.Set(&thing.body);
    thing.IncrementGeneration();
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(h.Object(), nullptr);
    EXPECT_EQ(h.GetBody(), nullptr);

    // No owner releases.
    Physics::PhysicalPoint p(Vector2(50, 50), Vector2(), 1, 1, 0);
    Physics::Bodies::SinglePointBody bare(&world.physics, &p, 4, 1, false, 1);
    h.Set(&bare);
    // An empty handle answers false for every capability asked here but true for being grabbable
    // through a wall, because that is refused only by an owner that carries the flag.
    EXPECT_EQ(h.body, nullptr);
    EXPECT_TRUE(h.CanBeGrabbedThroughWall());
    EXPECT_FALSE(h.IsInteractive() || h.IsHurtable());
}

// Used slots are kept at the front of the array. Freeing one moves the last used slot into the
// gap, so a, b, d becomes d, b, empty. An index is thus no lasting name for a held object.
TEST_F(Grab, SlotsStayPackedAndADesyncIsReported)
{
    Thing a(world, Interface::INTERACTIVE, Vector2(140, 200)), b(world, 0, Vector2(150, 200)),
        d(world, 0, Vector2(160, 200));
    Point(Vector2(150, 200));
    // GrabNew does not look at the skill level's limit: three bodies go in here although the level
    // is 1. Callers have to check for a free slot themselves.
    for (Thing* t : {&a, &b, &d})
        grab->GrabNew(Vector2(1, 0), t->body);
    EXPECT_EQ(grab->usedObjectsSlots, 3);
    EXPECT_EQ(a.calls, std::vector<std::string>{"start"});
    grab->FreeSlot(0);
    EXPECT_EQ(grab->usedObjectsSlots, 2);
    EXPECT_EQ(grab->eatenObjects[0]->Object(), &d);
    EXPECT_EQ(grab->eatenObjects[1]->Object(), &b);
    EXPECT_EQ(grab->eatenObjects[2]->Object(), nullptr);
    EXPECT_TRUE(grab->IsHeld(&b));
    EXPECT_FALSE(grab->IsHeld(&a));

    // A release in place keeps the slot until the clean-up.
    grab->eatenObjects[1]->Release();
    EXPECT_EQ(grab->usedObjectsSlots, 2);

    grab->ReleaseAllObjects();
    EXPECT_EQ(grab->usedObjectsSlots, 0);
    EXPECT_EQ(grab->eatenObjects[0]->Object(), nullptr);

    Lines lines;
    Engine::Out::AttachConsoleDisplay(&lines);
    // With nothing held there is no slot to free. The count stays at 0 instead of going negative,
    // and exactly one line is reported.
    grab->FreeSlot(0);
    Engine::Out::DetachConsoleDisplay(&lines);
    EXPECT_EQ(grab->usedObjectsSlots, 0);
    ASSERT_EQ(lines.lines.size(), 1u);
    EXPECT_NE(lines.lines[0].find("ERROR: Grab slots desync!"), std::string::npos);

    // Stopping: only the interactive object that is still held hears it.
    grab->GrabNew(Vector2(1, 0), a.body);
    // The earlier grab and release left entries behind; clearing them leaves only what the coming
    // release causes.
    a.calls.clear();
    grab->ReleaseAllObjects();
    EXPECT_EQ(a.calls, std::vector<std::string>{"stop"});
}

// Three things may be taken: near at 4 pixels, far at 12 and important at 15. The other four
// outrank them all and three of those sit right on the target, so each would win if its own reason
// for exclusion failed.
TEST_F(Grab, TheChoiceTakesTheMostImportantThenTheNearest)
{
    const Vector2 tip(160, 200);
    Point(tip);
    Thing near(world, 0, tip + Vector2(4, 0)), far(world, 0, tip + Vector2(-12, 0));
    Thing important(world, 0, tip + Vector2(0, 15), GrabPriority::DANGEROUS);
    Thing friendly(world, 0, tip, GrabPriority::VERY_DANGEROUS);
    friendly.affiliation = static_cast<uint32_t>(Zividuz::Gameplay::AffiliationType::MONSTERS);
    Thing busy(world, Interface::INTERACTIVE, tip, GrabPriority::VERY_DANGEROUS);
    busy.canInteract = false;
    Thing portal(world, 0, tip, GrabPriority::VERY_DANGEROUS);
    kinds.portal = &portal;
    Thing outside(world, 0, tip + Vector2(0, -40), GrabPriority::VERY_DANGEROUS);

    // The tendril's base lies 14 pixels behind the node, against the grab direction, just as
    // BendTentacle computes it.
    const Vector2 base = Node() - Vector2(14, 0);
    // Without both controls nothing is taken.
    grab->TryGrabbingObject(base, Vector2(1, 0), true, false, grabMask);
    grab->TryGrabbingObject(base, Vector2(1, 0), false, true, grabMask);
    EXPECT_EQ(grab->usedObjectsSlots, 0);
    // Candidates are gathered even when one control is missing, so the list is filled although no
    // slot is used. It holds near, far and important.
    EXPECT_EQ(grab->tmpBodies.size(), 3u);

    grab->TryGrabbingObject(base, Vector2(1, 0), true, true, grabMask);
    ASSERT_EQ(grab->usedObjectsSlots, 1);
    // Importance is compared before distance: this one is the farthest of the three and still goes
    // first.
    EXPECT_EQ(grab->eatenObjects[0]->Object(), &important);
    // Next: equal priorities, nearest to the target; one grab a step, never the same twice.
    grab->target = tip;
    grab->TryGrabbingObject(base, Vector2(1, 0), true, true, grabMask);
    ASSERT_EQ(grab->usedObjectsSlots, 2);
    EXPECT_EQ(grab->eatenObjects[1]->Object(), &near);
    grab->target = tip;
    grab->TryGrabbingObject(base, Vector2(1, 0), true, true, grabMask);
    ASSERT_EQ(grab->usedObjectsSlots, 3);
    EXPECT_EQ(grab->eatenObjects[2]->Object(), &far);
}

// PickObjectToGrab leaves its candidates in tmpBodies, which is inspected here directly. A
// candidate must be in sight of the tendril base, and while something is held some bodies are
// refused as too heavy or exclusive.
TEST_F(Grab, HiddenAndHeavyCandidatesAreLeftOut)
{
    // Below the platform (y 128..144), the tendril base above it.
    Thing below(world, 0, Vector2(320, 160));
    Point(Vector2(320, 150));
    grab->PickObjectToGrab(Vector2(320, 110), Vector2(0, 1), grabMask);
    EXPECT_TRUE(grab->tmpBodies.empty());
    // A body that blocks rays itself is not hidden by itself.
    Thing wall(world, 0, Vector2(320, 100));
    wall.body.collisionFlags = CollisionMask::STATIC_OBSTACLE;
    Point(Vector2(320, 100));
    grab->PickObjectToGrab(Vector2(320, 60), Vector2(0, 1), grabMask);
    ASSERT_EQ(grab->tmpBodies.size(), 1u);

    // With a slot used, background-static and exclusive bodies are not taken.
    Thing held(world, 0, Vector2(200, 60));
    grab->GrabNew(Vector2(1, 0), held.body);
    wall.body.grabImportance = GrabPriority::BACKGROUND_STATIC;
    grab->PickObjectToGrab(Vector2(320, 60), Vector2(0, 1), grabMask);
    EXPECT_TRUE(grab->tmpBodies.empty());
    // The value 256 is added on top of the priority as a flag. With plain USEFUL below, the same
    // body is accepted again, so the flag alone causes the refusal. Code comparing priorities must
    // expect it.
    wall.body.grabImportance = GrabPriority(static_cast<int>(GrabPriority::USEFUL) | 256);
    grab->PickObjectToGrab(Vector2(320, 60), Vector2(0, 1), grabMask);
    EXPECT_TRUE(grab->tmpBodies.empty());
    wall.body.grabImportance = GrabPriority::USEFUL;
    grab->PickObjectToGrab(Vector2(320, 60), Vector2(0, 1), grabMask);
    EXPECT_EQ(grab->tmpBodies.size(), 1u);
}

// Bodies that cannot be grabbed still cause an effect when touched: a shield makes the tendril
// recoil, and a sharp body also jolts the creature and is hurt in return. Neither takes up a slot.
TEST_F(Grab, AShieldRecoilsAndSomethingSharpHurtsBack)
{
    const Vector2 tip(160, 200);
    Point(tip);
    const Vector2 base = Node() - Vector2(14, 0);
    Thing shield(world, Interface::FOLLOWABLE, tip, GrabPriority::CANT_GRAB_SHIELDED);
    grab->TryGrabbingObject(base, Vector2(1, 0), true, true, grabMask);
    EXPECT_EQ(grab->usedObjectsSlots, 0);
    EXPECT_FALSE(grab->hurtFeedback.IsFinished());
    EXPECT_EQ(grab->hurtingObject.BaseValue(), &shield);
    EXPECT_EQ(grab->hurtingPosition, tip);
    EXPECT_TRUE(recorder.Has("ShieldHurt"));

    // A grabbable body beside the shield is taken instead.
    Thing body(world, 0, tip + Vector2(5, 0));
    grab->TryGrabbingObject(base, Vector2(1, 0), true, true, grabMask);
    ASSERT_EQ(grab->usedObjectsSlots, 1);
    EXPECT_EQ(grab->eatenObjects[0]->Object(), &body);
    grab->ReleaseAllObjects();
    body.body.Deactivate();
    shield.body.Deactivate();

    Thing spikes(world, Interface::HURTABLE, tip, GrabPriority::CANT_GRAB_HURT);
    // The tendril is set to be out, so its retreat to 0 after the touch can be seen.
    grab->tentacleScale.target = 1;
    world.clock.time += 1; // past the shield's hurt cooldown
    std::vector<Vector2> forces;
    // Forces add up on the nodes, so the values before the touch are kept and subtracted
    // afterwards; what remains is the jerk alone.
    for (const MonsterNode* n : c->allNodes)
        forces.push_back(n->center->Force());
    ASSERT_NE(grab->eatingNode.Value(), nullptr);
    const Vector2 away = Vector2::Normalize(grab->eatingNode.Value()->center->Position() - tip);
    grab->TryGrabbingObject(base, Vector2(1, 0), true, true, grabMask);
    EXPECT_EQ(grab->usedObjectsSlots, 0);
    // Every node jerks away from the spikes with strength 7.
    for (size_t i = 0; i < forces.size(); ++i) {
        const MonsterNode& n = *c->allNodes[i];
        // Dividing by the mass shows that the jerk is scaled by it: heavy and light nodes get the
        // same push of 7 per unit of mass, and the creature moves as a whole.
        const Vector2 push = (n.center->Force() - forces[i]) * (1.0f / n.center->mass);
        EXPECT_NEAR(push.X, away.X * 7.0f, 1e-3f);
        EXPECT_NEAR(push.Y, away.Y * 7.0f, 1e-3f);
    }
    ASSERT_EQ(spikes.hurts.size(), 1u);
    EXPECT_EQ(spikes.hurts[0].type, Engine::HurtType::GRAB_HURT);
    EXPECT_EQ(spikes.hurts[0].amount, 2.0f);
    EXPECT_EQ(spikes.hurts[0].aggressor, c->tmpRoot);
    EXPECT_EQ(spikes.hurts[0].hit, nullptr);
    EXPECT_TRUE(recorder.Has("NotifyHurt"));
    EXPECT_EQ(grab->tentacleScale.target, 0.0f);
    EXPECT_FALSE(grab->grabCooldown.IsFinished());
}

// GrabNew does more than fill a slot. It sets off a blood burst at the body and one at the eating
// node, starts a vibration, records the time and hurts what is held.
TEST_F(Grab, ANewGrabBleedsRumblesAndHurtsEverythingHeld)
{
    Point(Vector2(160, 200));
    Thing first(world, Interface::HURTABLE, Vector2(150, 200)), second(world, Interface::HURTABLE, Vector2(170, 200));
    world.clock.time = 7.5;
    grab->GrabNew(Vector2(0, 1), first.body);
    ASSERT_EQ(world.bursts.size(), 2u);
    EXPECT_EQ(world.bursts[0].position, Vector2(150, 200));
    EXPECT_EQ(world.bursts[1].position, Node());
    for (const BloodBurstRecord& b : world.bursts) {
        EXPECT_EQ(b.count, 10);
        EXPECT_EQ(b.spread, 2.0f);
        // The burst velocity is the grab direction times 3, so (0, 1) gives (0, 3).
        EXPECT_EQ(b.velocity, Vector2(0, 3));
    }
    ASSERT_EQ(world.vibrations.size(), 1u);
    EXPECT_EQ(world.vibrations[0].first, &Engine::VibrationCurves::grab);
    EXPECT_EQ(grab->LastTimeGrabbed, 7.5);
    EXPECT_EQ(grab->tentacleScale.current, 1.0f);
    ASSERT_EQ(first.hurts.size(), 1u);
    EXPECT_EQ(first.hurts[0].type, Engine::HurtType::GRAB);
    EXPECT_EQ(first.hurts[0].amount, 2.0f);
    grab->GrabNew(Vector2(0, 1), second.body);
    // The second grab hurts the first body again, so with two grabs the first has been hurt twice
    // and the second once. An object held early pays for every later grab.
    EXPECT_EQ(first.hurts.size(), 2u);
    EXPECT_EQ(second.hurts.size(), 1u);
    EXPECT_EQ(grab->target, Vector2(160, 200));
    EXPECT_FALSE(grab->grabTime.IsFinished());
}

// The character is not stunned when it is taken; the grab's own hurt stuns it. Within the same
// GrabNew call the skill then asks for the corpse part closest to (165, 200), where the character
// was held, and swaps it into the slot, so the count stays at 1.
TEST_F(Grab, AStunnedCharacterIsHeldByTheCorpsePartNearestWhereItWasHeld)
{
    Point(Vector2(160, 200));
    Thing human(world, Interface::HURTABLE | Interface::CHARACTER, Vector2(165, 200));
    human.stunOnHurt = true;
    Thing part(world, 0, Vector2(168, 204));
    kinds.corpsePart = &part.body;
    grab->GrabNew(Vector2(1, 0), human.body);
    ASSERT_EQ(kinds.queries.size(), 1u);
    EXPECT_EQ(kinds.queries[0], Vector2(165, 200));
    EXPECT_EQ(grab->eatenObjects[0]->Object(), &part);
    EXPECT_EQ(grab->usedObjectsSlots, 1);
}

// Follows the tendril's visibility through the controls, the skill level and the cooldowns. One
// world is used throughout, so each block starts from the state the previous one left and their
// order matters.
TEST_F(Grab, ShowingHidingAndTheGrabLevel)
{
    const Vector2 at = Node() + Vector2(60, 0);
    Aim(at);
    // Level 0: steps 1 to 7 only.
    world.light.skillLevels[static_cast<int>(Objects::SkillUpgradeType::GRAB)] = 0;
    Use(2, true, true);
    EXPECT_FALSE(grab->IsTendrilVisible());
    EXPECT_EQ(grab->MaxGrabbingTentacles(), 0);
    world.light.skillLevels[static_cast<int>(Objects::SkillUpgradeType::GRAB)] = 5;
    Use(1, true, true);
    // Level 5 gives 3 tentacles, not 5, since there are three slots to fill.
    EXPECT_EQ(grab->MaxGrabbingTentacles(), 3);
    EXPECT_TRUE(grab->IsTendrilVisible());
    EXPECT_EQ(grab->EatingNode(), c->tmpRoot);
    EXPECT_EQ(grab->tentacleScale.target, 1.0f);
    EXPECT_EQ(grab->tentacleScale3.target, 1.0f);
    EXPECT_TRUE(grab->tentacleBody->IsActive());
    EXPECT_EQ(grab->realJawsPosition1, at);

    // Mouse and keyboard: letting go hides and drops in the same step.
    Thing thing(world, 0, grab->probeTarget);
    Use(1, true, true);
    ASSERT_EQ(grab->GrabbingTentaclesInUse(), 1);
    // The tendril's own body is active only while the tendril is out and empty; holding something
    // switches it off.
    EXPECT_FALSE(grab->tentacleBody->IsActive());
    Use(1, false, false);
    EXPECT_FALSE(grab->IsTendrilVisible());
    EXPECT_EQ(grab->GrabbingTentaclesInUse(), 0);
    EXPECT_FALSE(grab->grabCooldown.IsFinished());
    EXPECT_FALSE(grab->tentacleBody->IsActive());
    // The cooldown keeps it in for 0.25 s.
    Use(1, true, true);
    EXPECT_FALSE(grab->IsTendrilVisible());
    // At about sixty steps a second, 0.25 s is 15 steps. One step after the hide is too early, and
    // 17 are enough.
    Use(16, true, true);
    EXPECT_TRUE(grab->IsTendrilVisible());

    // Pad: "grab" let go, "tentacle" held: drops, stays out.
    world.controller.aimMode = Engine::ControllerAimMode::ATTACHED_AIM;
    // The thing still lies where the tendril probes, so it was taken again during the steps above.
    // Without that, the drop checked next would prove nothing.
    ASSERT_GE(grab->GrabbingTentaclesInUse(), 1);
    Use(1, true, false);
    EXPECT_TRUE(grab->IsTendrilVisible());
    EXPECT_EQ(grab->GrabbingTentaclesInUse(), 0);

    // A shield touch hides it for the creature's shield cooldown, the control held; every hide
    // restarts the grab's own cooldown, so it shows 0.25 s after the shield's has run out.
    c->shieldCooldown->Set();
    Use(1, true, true);
    EXPECT_FALSE(grab->IsTendrilVisible());
    // By now 44 steps have passed, about 0.73 s, and after the next three 47, about 0.78 s. The
    // two checks close in on 0.75 s, a shield cooldown of about half a second followed by the
    // grab's own 0.25 s.
    Use(43, true, true);
    EXPECT_FALSE(grab->IsTendrilVisible());
    Use(3, true, true);
    EXPECT_TRUE(grab->IsTendrilVisible());

    // No controller hides it.
    grab->Update(nullptr, true, true);
    EXPECT_FALSE(grab->IsTendrilVisible());
}

// Bodies can become unfit while they are held, so each update goes over the slots again. Here one
// was switched off and one is too heavy to share the tendril with others; only the light one
// stays.
TEST_F(Grab, TheCleanUpAndTheHeavyBodyRule)
{
    world.light.skillLevels[static_cast<int>(Objects::SkillUpgradeType::GRAB)] = 3;
    Aim(Node() + Vector2(60, 0));
    Use(1, true, true);
    ASSERT_TRUE(grab->IsTendrilVisible());
    Thing light(world, 0, Vector2(60, 100)), heavy(world, 0, Vector2(60, 120), GrabPriority::BACKGROUND_STATIC),
        gone(world, 0, Vector2(60, 140));
    // Calling GrabNew directly gets the heavy body in beside another, which the normal choice
    // would refuse.
    for (Thing* t : {&light, &heavy, &gone})
        grab->GrabNew(Vector2(1, 0), t->body);
    gone.body.Deactivate();
    Aim(Vector2(60, 120));
    // A single update has to remove both. Freeing the heavy body's slot 1 first would move the
    // last one, also unfit, into that slot, so the pass must not skip a slot it has just refilled.
    grab->Update(&world.controller, true, true);
    EXPECT_EQ(grab->GrabbingTentaclesInUse(), 1);
    EXPECT_TRUE(grab->IsHeld(&light));
    EXPECT_FALSE(grab->IsHeld(&heavy));
    EXPECT_FALSE(grab->IsHeld(&gone));
}

// Held bodies are strung out behind one pull point: slot 0 at the point itself, and each later
// slot 16 pixels farther back against the aim direction.
TEST_F(Grab, HeldBodiesHangAlongTheAimAndInteractOncePerSlot)
{
    world.light.skillLevels[static_cast<int>(Objects::SkillUpgradeType::GRAB)] = 3;
    Aim(Node() + Vector2(60, 0));
    Use(1, true, true);
    Thing a(world, Interface::HOLDABLE, Vector2(130, 150)), b(world, Interface::HOLDABLE, Vector2(150, 150)),
        d(world, Interface::INTERACTIVE | Interface::HOLDABLE, Vector2(170, 150));
    for (Thing* t : {&a, &b, &d})
        grab->GrabNew(Vector2(1, 0), t->body);
    // With progress at 0 and an aim that did not move, the pull point is simply the mean of (130,
    // 150), (150, 150) and (170, 150).
    grab->grabProgress = 0;
    grab->aim.oldWorldPosition = grab->aim.worldPosition;
    grab->KeepGrabbingObject(true, true);
    ASSERT_EQ(a.holds.size(), 1u);
    const Vector2 v = Vector2::Normalize(grab->aim.worldPosition - Node());
    // At progress 0 the pull point is the mean of the held centres.
    const Vector2 pull(150, 150);
    EXPECT_NEAR(Vector2::Distance(a.holds[0].position, pull), 0, 1e-3);
    // Slot 1 lies 16 pixels behind the pull point and slot 2 lies 32 behind, so held bodies do not
    // fight for one spot.
    EXPECT_NEAR(Vector2::Distance(b.holds[0].position, pull - v * 16), 0, 1e-3);
    EXPECT_NEAR(Vector2::Distance(d.holds[0].position, pull - v * 32), 0, 1e-3);
    EXPECT_EQ(a.holds[0].strength, -1.0f);
    EXPECT_EQ(a.holds[0].type, Engine::HoldType::GRAB);
    EXPECT_EQ(grab->probeTarget, pull);
    // The interactive object hears once per held slot, with the aim's movement.
    EXPECT_EQ(std::count(d.calls.begin(), d.calls.end(), "continue"), 3);
    EXPECT_TRUE(grab->IsBodyManipulatedBySkill(a.body));
}

// Covers both sides of the pull: a body within reach follows the aim, and one kept too far from
// the node is let go after a timeout while the tendril itself remains out.
TEST_F(Grab, AnOverstretchedBodyIsDroppedAfterHalfASecondTheTendrilStaysOut)
{
    Aim(Node() + Vector2(60, 0));
    Use(1, true, true);
    Thing thing(world, 0, Node() + Vector2(60, 0));
    thing.body.SetIsDynamic(true);
    grab->GrabNew(Vector2(1, 0), thing.body);
    Use(3, true, true);
    ASSERT_EQ(grab->GrabbingTentaclesInUse(), 1);
    // The pull moves it toward the aim point as the aim moves (above the node here).
    const float startY = thing.point.Position().Y;
    for (int i = 0; i < 30; ++i) {
        // The aim jumps between 70 and 64 pixels above the node, so it moves 6 pixels in nearly
        // every step. Up is negative y, which is why the body's y has to fall.
        Aim(Node() + Vector2(40, -70 + (i % 2) * 6.0f));
        Use(1, true, true);
    }
    EXPECT_GT(grab->grabProgress, 0.0f);
    EXPECT_LT(thing.point.Position().Y, startY - 8.0f);
    ASSERT_EQ(grab->GrabbingTentaclesInUse(), 1);
    thing.body.TeleportTo(Node() + Vector2(200, -60));
    int steps = 0;
    // The limit of 60 steps ends the loop should the drop never come; the range checks afterwards
    // then fail.
    while (grab->eatenObjects[0]->IsValid() && steps < 60) {
        // Repeated each step, since the pull would otherwise draw the body back within reach and
        // the timeout would not run through. The spot is about 209 pixels from the node.
        thing.body.TeleportTo(Node() + Vector2(200, -60));
        Use(1, true, true);
        ++steps;
    }
    // Half a second is 30 steps; the range leaves room for rounding at either end.
    EXPECT_GE(steps, 29);
    EXPECT_LE(steps, 32);
    EXPECT_TRUE(grab->IsTendrilVisible());
    // The overstretch only empties the handle; the slot is given back by the clean-up of the next
    // update.
    Use(1, true, true);
    EXPECT_EQ(grab->GrabbingTentaclesInUse(), 0);
}

// With the aim point on the node itself, the direction from node to aim has zero length. Dividing
// by that length would give NaN, which would spread into the position of the held body, so this
// case must be handled before normalising.
TEST_F(Grab, ARestingPadStickKeepsHeldBodiesFinite)
{
    Aim(Node() + Vector2(60, 0), true);
    Use(1, true, true);
    Thing thing(world, 0, Node() + Vector2(40, 0));
    thing.body.SetIsDynamic(true);
    grab->GrabNew(Vector2(1, 0), thing.body);
    for (int i = 0; i < 30; ++i) {
        // The stick rests: the aim's world point is the node's centre.
        grab->aim.position = Vector2();
        grab->aim.oldWorldPosition = grab->aim.worldPosition;
        grab->aim.worldPosition = Node();
        Use(1, true, true);
        const Vector2 p = thing.point.Position();
        ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << i;
    }
    EXPECT_EQ(grab->GrabbingTentaclesInUse(), 1);
}

// Hiding the tendril while it shakes its prey throws the prey toward the aim. During drawing the
// hide still drops the body and starts its timers but adds no force, so the simulation does not
// depend on the draw pass.
TEST_F(Grab, AShakenBodyIsFlungOnlyOutsideTheDrawPass)
{
    Point(Vector2(160, 200));
    grab->aim.worldPosition = Vector2(160, 100);
    Thing thing(world, 0, Vector2(160, 200));
    thing.body.SetIsDynamic(true);
    grab->GrabNew(Vector2(1, 0), thing.body);
    grab->feedingHeadShake = true;
    world.drawing = true;
    grab->HideTentacles();
    EXPECT_EQ(thing.point.Force(), Vector2());
    EXPECT_FALSE(grab->pukingTimeout.IsFinished());
    EXPECT_EQ(grab->jawsScale.sweepSpeed, 0.5f);
    EXPECT_EQ(grab->GrabbingTentaclesInUse(), 0);

    // The first hide emptied the slot, so the body is grabbed and the shake set once more before
    // the same call is tried outside drawing.
    grab->GrabNew(Vector2(1, 0), thing.body);
    grab->feedingHeadShake = true;
    world.drawing = false;
    grab->HideTentacles();
    // From (160, 200) to the aim at (160, 100) the direction is (0, -1), and the throw is 15 along
    // it. No force was left from the first hide, so this is the whole sum.
    EXPECT_EQ(thing.point.Force(), Vector2(0, -15));
    EXPECT_FALSE(grab->IsShaking());
}

// The object carries the flag that forbids grabbing through walls and the platform lies between,
// yet 16 pixels of wall are too few to count. With no body or no eating node there is no line to
// test, and the answer is false.
TEST_F(Grab, AThinWallIsNoReasonToDrop)
{
    Thing below(world, Interface::UNGRABBABLE_THROUGH_WALL, Vector2(320, 160));
    grab->eatingNode = Engine::Handle<MonsterNode>(c->tmpRoot);
    c->tmpRoot->SetPosition(Vector2(320, 110));
    // The node was moved by hand and no physics step follows, so its bounds have to be brought up
    // to date here.
    c->tmpRoot->Body().UpdateAABB();
    EXPECT_FALSE(grab->IsGrabbedThroughWall(&below.body));
    EXPECT_FALSE(grab->IsGrabbedThroughWall(nullptr));
    grab->eatingNode = Engine::Handle<MonsterNode>();
    EXPECT_FALSE(grab->IsGrabbedThroughWall(&below.body));
}

// Runs one node and one corner through a series of aims. BendTentacle keeps its bend from call to
// call, so each aim checks either that the bend holds or that it is given up, and the order of the
// blocks matters.
TEST_F(Grab, TheTendrilBendsAroundOneCorner)
{
    // The node above the platform's left end (x 288..400, y 128..144), the aim below it.
    grab->eatingNode = Engine::Handle<MonsterNode>(c->tmpRoot);
    c->tmpRoot->SetPosition(Vector2(270, 110));
    c->tmpRoot->Body().UpdateAABB();
    const auto near = [](Vector2 a, Vector2 b) { return Vector2::Distance(a, b) < 1e-3f; };
    Vector2 dir, base;
    // The straight line from (270, 110) to this point reaches the platform's underside at about x
    // 288.5, just inside its left end at 288, so it clips the corner.
    Aim(Vector2(300, 165));
    grab->BendTentacle(dir, base);
    ASSERT_TRUE(grab->isBendingAroundCorner);
    // The bend sits one pixel out from the corner (288, 144) on both axes, and its normal points
    // diagonally away, down and to the left. Keeping it off the wall means later tests from that
    // point do not start inside it.
    EXPECT_TRUE(near(grab->bendPoint, Vector2(287, 145))) << grab->bendPoint.X << " " << grab->bendPoint.Y;
    EXPECT_TRUE(near(grab->bendNormal, Vector2(-0.70710678f, 0.70710678f)));
    EXPECT_EQ(std::abs(grab->bendClockwiseness), 1.0f);
    EXPECT_EQ(grab->target, Vector2(300, 165));
    EXPECT_EQ(grab->probeTarget, grab->target);
    EXPECT_TRUE(near(dir, Vector2::Normalize(Vector2(300, 165) - grab->bendPoint)));
    // After the corner the tendril's base is no longer behind the node: it is 16 pixels out along
    // the normal, then 14 back against the new direction.
    EXPECT_TRUE(near(base, grab->bendPoint + grab->bendNormal * 16 - dir * 14));

    // Past the corner at most 48 pixels.
    Aim(Vector2(330, 180));
    grab->BendTentacle(dir, base);
    ASSERT_TRUE(grab->isBendingAroundCorner);
    EXPECT_NEAR(Vector2::Distance(grab->target, grab->bendPoint), 48.0f, 1e-3f);

    // Swinging to the other side of the corner drops the bend; the way is free there.
    Aim(Vector2(260, 160));
    grab->BendTentacle(dir, base);
    EXPECT_FALSE(grab->isBendingAroundCorner);
    EXPECT_EQ(grab->target, Vector2(260, 160));

    // Holding something: no bend; the tendril stops at the wall.
    Aim(Vector2(300, 165));
    // The bend is set up again first, which shows that holding something removes an existing bend
    // and does not merely prevent a new one.
    grab->BendTentacle(dir, base);
    ASSERT_TRUE(grab->isBendingAroundCorner);
    Thing held(world, 0, Vector2(200, 60));
    grab->GrabNew(Vector2(1, 0), held.body);
    grab->BendTentacle(dir, base);
    EXPECT_FALSE(grab->isBendingAroundCorner);
    EXPECT_LT(grab->target.Y, 145.0f);
}

// The reach depends on the control: a mouse aims at a point and is cut at 100 pixels, a stick
// gives a fraction of 100. The result is then kept 20 pixels inside the chamber's sides.
TEST_F(Grab, ReachIsCappedAndKeptInsideTheChamber)
{
    grab->eatingNode = Engine::Handle<MonsterNode>(c->tmpRoot);
    c->tmpRoot->SetPosition(Vector2(100, 60));
    Vector2 dir, base;
    // Mouse: 150 pixels away, capped at 100.
    Aim(Vector2(100, 210));
    grab->BendTentacle(dir, base);
    EXPECT_EQ(dir, Vector2(0, 1));
    EXPECT_EQ(grab->probeTarget, Vector2(100, 160));
    EXPECT_EQ(base, Vector2(100, 46));
    // Stick: |aim| x 100 along the aim.
    grab->aim.position = Vector2(-0.6f, 0);
    world.controller.aimMode = Engine::ControllerAimMode::ATTACHED_AIM;
    // BendTentacle is not handed the controller but Update is, so an update runs between changing
    // the mode and bending.
    grab->Update(&world.controller, false, false);
    grab->BendTentacle(dir, base);
    EXPECT_EQ(dir, Vector2(-1, 0));
    // 60 pixels left would be x 40; 20 pixels inside the chamber side is x 50.
    world.chamberBounds = Engine::AABB(30, 0, 512, 256);
    // The stick asks for 0.6 x 100 = 60 pixels to the left, from x 100 to x 40. The side at 30
    // plus 20 gives 50, so x becomes 50 and y stays as it was.
    grab->BendTentacle(dir, base);
    EXPECT_EQ(grab->probeTarget, Vector2(50, 60));
}

// The cursor feedback is worked out on updates with neither control held, and only for the
// creature that is the player. One thing is turned from grabbable to friendly to portal, each
// state built on the one before.
TEST_F(Grab, PointingFeedbackForThePlayer)
{
    world.Players().SetPlayer(c);
    const Vector2 spot = Node() + Vector2(60, -40);
    Thing thing(world, 0, spot);
    Aim(spot);
    world.mouse = spot;
    const auto point = [&] {
        grab->Update(&world.controller, false, false);
        return grab->IsPointingAtGrabbable;
    };
    EXPECT_TRUE(point());
    EXPECT_EQ(grab->unobscuredTarget.target, spot);
    thing.body.grabImportance = GrabPriority::CANT_GRAB;
    EXPECT_FALSE(point());
    thing.body.grabImportance = GrabPriority::BACKGROUND;
    thing.affiliation = static_cast<uint32_t>(Zividuz::Gameplay::AffiliationType::MONSTERS);
    EXPECT_FALSE(point());
    thing.affiliation = 0;
    // With the mouse an automatic portal answers both, and the cursor points against its way.
    kinds.portal = &thing;
    kinds.automatic = true;
    kinds.direction = Vector2(0, 1);
    EXPECT_TRUE(point());
    EXPECT_TRUE(grab->IsPointingAtPortal);
    // The cursor direction is the reverse of the portal's own direction, so (0, 1) is reported as
    // (0, -1).
    EXPECT_EQ(grab->PortalDirection, Vector2(0, -1));
    // A portal that is not automatic counts neither as a portal to point at nor as something to
    // grab.
    kinds.automatic = false;
    EXPECT_FALSE(point());
    EXPECT_FALSE(grab->IsPointingAtPortal);
    // With the stick, only while the tendril control is held; a portal is never grabbable.
    world.controller.aimMode = Engine::ControllerAimMode::ATTACHED_AIM;
    kinds.automatic = true;
    EXPECT_FALSE(point());
    EXPECT_FALSE(grab->IsPointingAtPortal);
    kinds.portal = nullptr;
    EXPECT_FALSE(point());
    // Not the player: no feedback.
    world.controller.aimMode = Engine::ControllerAimMode::NONE;
    world.Players().SetPlayer(nullptr);
    EXPECT_FALSE(point());
}

// Several states overrule held controls: the recoil after being hurt, a squeeze, and the lock
// after swallowing. The tendril comes back once the state ends, but the lock also needs the
// control to be released.
TEST_F(Grab, HurtFeedbackAndSqueezingIgnoreTheControls)
{
    Aim(Node() + Vector2(60, 0));
    grab->hurtFeedback.Set();
    Use(1, true, true);
    EXPECT_FALSE(grab->IsTendrilVisible());
    Use(15, true, true);
    EXPECT_TRUE(grab->IsTendrilVisible());
    Use(1, false, false);
    // The 16 steps let the 0.25 s cooldown from the release run out, so the squeeze alone explains
    // why the tendril stays in below.
    Use(16, false, false);
    c->squeezing->current = 0.5f;
    // Update is called without a world step, so the skill sees exactly the 0.5 just set.
    grab->Update(&world.controller, true, true);
    EXPECT_FALSE(grab->IsTendrilVisible());
    c->squeezing->current = 0;

    // After a swallowed item the control must be let go before the tendril shows again.
    grab->lockGrabbing = true;
    Use(2, true, true);
    EXPECT_FALSE(grab->IsTendrilVisible());
    Use(1, false, false);
    EXPECT_FALSE(grab->lockGrabbing);
    Use(1, true, true);
    EXPECT_TRUE(grab->IsTendrilVisible());
}

// Holding runs every step, so it must not touch the heap. The counted stretch covers steady
// holding and also the taking of the second body.
TEST_F(Grab, GrabbingAndHoldingAllocateNothing)
{
    world.light.skillLevels[static_cast<int>(Objects::SkillUpgradeType::GRAB)] = 3;
    Aim(Node() + Vector2(60, 0));
    Use(2, true, true);
    Thing a(world, Interface::INTERACTIVE, grab->probeTarget), b(world, 0, grab->probeTarget + Vector2(4, 4));
    // The test's own recorders must not allocate while counting. Twenty updates with at most two
    // used slots add no more than 40 "continue" entries, far below 256.
    a.calls.reserve(256);
    a.forces.reserve(256);
    world.bursts.reserve(16);
    world.vibrations.reserve(16);
    // The first grab happens before the counter starts; one grab a step leaves the second body for
    // the counted updates.
    Use(1, true, true);
    ASSERT_EQ(grab->GrabbingTentaclesInUse(), 1);
    TestSupport::AllocationCounter counter;
    for (int i = 0; i < 20; ++i)
        grab->Update(&world.controller, true, true);
    EXPECT_EQ(grab->GrabbingTentaclesInUse(), 2);
    EXPECT_EQ(counter.Allocations(), 0);
}

// The two flavours as the affiliation table leaves them (neither may damage the other), and as
// hostile; the table is restored afterwards.
struct GrabDemo : ::testing::TestWithParam<bool> {
    using A = Zividuz::Gameplay::AffiliationType;
    using Affiliations = Zividuz::Gameplay::Affiliations;
    void SetUp() override
    {
        // The table is reached through static functions and shared by every test in the process,
        // so the present entry is read before the change is made.
        saved = Affiliations::Entry(A::MONSTERS, A::DARK_MONSTERS);
        if (GetParam())
            Affiliations::SetMutualRelationship(A::MONSTERS, A::DARK_MONSTERS,
                                                Affiliations::aggressive | Affiliations::canInflictDamage);
    }
    void TearDown() override { Affiliations::SetMutualRelationship(A::MONSTERS, A::DARK_MONSTERS, saved); }
    uint8_t saved = 0;
};

// Plays a whole fight in the demo room through the player's own control instead of direct updates:
// take a node, pull it, let go, then take one that can be hurt. The run with the default
// relationship ends early, after showing that the tendril comes out but takes nothing.
TEST_P(GrabDemo, TheTendrilTakesANodeOfAHostileDarkCreaturePullsItAndOnceVulnerableKillsIt)
{
    CreatureWorld world(1234, true);
    world.light.skillLevels[static_cast<int>(Objects::SkillUpgradeType::GRAB)] = 1;
    ASSERT_TRUE(world.Load("demo"));
    PlayerManager& players = world.Players();
    ASSERT_EQ(players.Count(), 3);
    Creature& player = *players[0];
    Creature& dark = *players[1];
    // Spawned creatures unfold from a squeeze, which keeps the controls away meanwhile.
    player.squeezing->current = player.squeezing->target = 0;
    world.Step(60);
    world.Settle();
    GrabSkill& grab = *player.ClassSkills().GetGrabSkill();
    grab.aimFromCreature = false;
    const int darkNodes = dark.NodeCount();
    // The mouse on the dark creature's nearest node; the tentacle control held.
    MonsterNode* aimed = dark.allNodes[0];
    // Picks the node with the smallest x.
    for (MonsterNode* n : dark.allNodes)
        if (n->Position().X < aimed->Position().X)
            aimed = n;
    const auto aimAt = [&](Vector2 p) {
        grab.aim.oldWorldPosition = grab.aim.worldPosition;
        grab.aim.worldPosition = p;
        const Vector2 rel = (p - player.tmpRoot->Position()) / 135.0f;
        grab.aim.position = rel.Length() > 1 ? rel / rel.Length() : rel;
    };
    // The player's own control runs the grab each step with the tentacle control held.
    world.controller.interaction = world.controller.interactionTrigger = true;
    bool taken = false;
    // The node keeps moving, so the aim is renewed before each step; 30 steps bound the wait.
    for (int i = 0; i < 30 && !taken; ++i) {
        aimAt(aimed->Position());
        world.Step();
        world.Settle();
        taken = grab.GrabbingTentaclesInUse() > 0;
    }
    EXPECT_TRUE(grab.IsTendrilVisible());
    if (!GetParam()) {
        EXPECT_FALSE(taken);
        return;
    }
    ASSERT_TRUE(taken);
    MonsterNode* held = grab.eatenObjects[0]->GetMonsterNode();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->parent, &dark);
    // One grab makes two bursts, one at each end of the tendril, so this also shows that only a
    // single grab took place.
    EXPECT_EQ(world.bursts.size(), 2u);
    // Pulling: the aim swings above the creature; the held node follows toward the pull point.
    const Vector2 before = held->Position();
    for (int i = 0; i < 60; ++i) {
        // The aim alternates between 60 and 56 pixels above the player, which keeps it moving; the
        // pull advances with the aim's movement.
        aimAt(player.tmpRoot->Position() + Vector2(40, -60 + (i % 2) * 4.0f));
        world.Step();
        world.Settle();
    }
    EXPECT_GT(grab.grabProgress, 0.0f);
    EXPECT_LT(held->Position().Y, before.Y - 4.0f);
    // Taken while it still unfolded from its spawn: invulnerable, so the grab's hurt did nothing.
    EXPECT_EQ(dark.NodeCount(), darkNodes);

    // Let go; taken again once vulnerable, the grab's hurt (concussion 10 > 5) kills the node: the
    // dark creature loses it and, with no corrupted nest to run to, the stored worms rise by 1.
    world.controller.interaction = world.controller.interactionTrigger = false;
    // Thirty steps, about half a second, outlast the grab's cooldown and give the other creature
    // time to finish unfolding, which the check on IsVulnerable confirms.
    world.Step(30);
    world.Settle();
    ASSERT_EQ(grab.GrabbingTentaclesInUse(), 0);
    ASSERT_TRUE(dark.IsVulnerable());
    const int worms = world.worms;
    world.controller.interaction = world.controller.interactionTrigger = true;
    MonsterNode* victim = nullptr;
    for (int i = 0; i < 60 && !victim; ++i) {
        // The target is chosen afresh each step, this time by distance from the player's root,
        // because both creatures move and the set of nodes can change.
        aimed = dark.allNodes[0];
        for (MonsterNode* n : dark.allNodes)
            if (Vector2::DistanceSquared(n->Position(), player.tmpRoot->Position()) <
                Vector2::DistanceSquared(aimed->Position(), player.tmpRoot->Position()))
                aimed = n;
        aimAt(aimed->Position());
        world.Step();
        world.Settle();
        if (grab.GrabbingTentaclesInUse() > 0)
            victim = grab.eatenObjects[0]->GetMonsterNode();
    }
    // From here on the victim is compared with null and no longer followed, since the node dies in
    // the steps below.
    ASSERT_NE(victim, nullptr);
    world.Step(2);
    world.Settle();
    EXPECT_EQ(dark.NodeCount(), darkNodes - 1);
    EXPECT_EQ(world.worms, worms + 1);
    // The dead node's slot was freed: whatever is held now is a living node of the creature.
    for (int i = 0; i < grab.GrabbingTentaclesInUse(); ++i) {
        if (const MonsterNode* n = grab.eatenObjects[i]->GetMonsterNode()) {
            EXPECT_NE(std::find(dark.allNodes.begin(), dark.allNodes.end(), n), dark.allNodes.end()) << i;
        }
    }
}

// Runs the test twice: false keeps the table's own relationship, true makes the two flavours
// hostile.
INSTANTIATE_TEST_SUITE_P(Flavours, GrabDemo, ::testing::Bool());

// Checks which node the tendril starts from, and that the creature passes that node on as its
// eating part and aiming position. Before a node is chosen the eating part falls back to the root,
// while TryGetAimingPosition returns false and leaves its argument untouched.
TEST_F(Grab, TheTendrilGrowsFromTheNodeNearestTheGrabAimAndTheCreatureReportsIt)
{
    // No eating node yet: the creature's eating part is its root, and it has no aiming position.
    grab->eatingNode = Engine::Handle<MonsterNode>();
    Vector2 aiming(-1, -1);
    EXPECT_EQ(c->EatingPartPosition(), c->tmpRoot->Position());
    EXPECT_FALSE(c->TryGetAimingPosition(aiming));
    EXPECT_EQ(aiming, Vector2(-1, -1));

    // The node farthest from the root is used so that the two possible answers cannot be confused.
    MonsterNode* far = c->allNodes[0];
    for (MonsterNode* n : c->allNodes)
        if (Vector2::DistanceSquared(n->Position(), Node()) > Vector2::DistanceSquared(far->Position(), Node()))
            far = n;
    ASSERT_NE(far, c->tmpRoot);
    struct Case {
        Engine::ControllerAimMode mode;
        bool interaction;
        MonsterNode* expected;
    };
    // The mouse, or the stick while the tentacle control is held, aims from the node nearest the
    // grab aim; the resting stick aims from the root.
    for (const Case& k : {Case{Engine::ControllerAimMode::NONE, false, far},
                          Case{Engine::ControllerAimMode::ATTACHED_AIM, true, far},
                          Case{Engine::ControllerAimMode::ATTACHED_AIM, false, c->tmpRoot}}) {
        // The choice is cleared for each row; otherwise the node from the previous row could be
        // kept instead of chosen anew.
        grab->eatingNode = Engine::Handle<MonsterNode>();
        world.controller.aimMode = k.mode;
        world.controller.interaction = k.interaction;
        c->grabAim->worldPosition = far->Position();
        // Both control arguments are false here, so the node choice depends on the controller's
        // own interaction state and not on these flags.
        grab->Update(&world.controller, false, false);
        EXPECT_EQ(grab->EatingNode(), k.expected) << static_cast<int>(k.mode) << k.interaction;
        EXPECT_EQ(c->EatingPartPosition(), k.expected->Position());
        EXPECT_TRUE(c->TryGetAimingPosition(aiming));
        EXPECT_EQ(aiming, k.expected->Position());
    }
}

// A pad's right stick aims from the grab's eating node once the grab has one, from the root
// before: the grab aim lies the stick's reach from that node.
TEST_F(Grab, ThePadsAimStartsFromTheEatingNode)
{
    MonsterNode* far = c->allNodes[0];
    for (MonsterNode* n : c->allNodes)
        if (Vector2::DistanceSquared(n->Position(), Node()) > Vector2::DistanceSquared(far->Position(), Node()))
            far = n;
    ASSERT_NE(far, c->tmpRoot);
    // Here the creature reads the controller itself during the world step; the skill's aim is not
    // set by the test.
    c->SetController(&world.controller);
    world.controller.aimMode = Engine::ControllerAimMode::ATTACHED_AIM;
    world.controller.aimX = 0.5f;
    world.controller.aimY = -0.25f;
    // A full push reaches half the screen height. This one gives a quarter of the height to the
    // right and an eighth upward.
    const Vector2 reach = Vector2(0.5f, -0.25f) * static_cast<float>(world.PixelHeight() / 2);
    for (MonsterNode* origin : {c->tmpRoot, far}) {
        grab->eatingNode = origin == c->tmpRoot ? Engine::Handle<MonsterNode>() : Engine::Handle<MonsterNode>(origin);
        // The position is taken before the step, because the node moves during it while the aim
        // was laid out from where it stood.
        const Vector2 before = origin->Position();
        world.Step(1);
        world.Settle();
        EXPECT_LT(Vector2::Distance(c->grabAim->worldPosition, before + reach), 0.01f)
            << (origin == far ? "eating node" : "root");
    }
}

// SqueezeTo must drop the prey and retract the tendril at once, before any update runs. The skill
// reset is an optional part of a squeeze, so the result must not depend on it.
TEST_F(Grab, ASqueezeHidesTheTendrilAndDropsWhatItHoldsWithOrWithoutTheProfilesReset)
{
    for (const bool resetSkills : {true, false}) {
        Aim(Node() + Vector2(60, 0));
        // Twenty steps outlast the 0.25 s cooldown that the previous round's hide left running.
        Use(20, true, true);
        ASSERT_TRUE(grab->IsTendrilVisible()) << resetSkills;
        Thing thing(world, Interface::INTERACTIVE, grab->probeTarget);
        grab->GrabNew(Vector2(1, 0), thing.body);
        ASSERT_EQ(grab->GrabbingTentaclesInUse(), 1);
        c->SqueezeTo(Node(), -1, 1.4f, resetSkills);
        EXPECT_FALSE(grab->IsTendrilVisible()) << resetSkills;
        EXPECT_EQ(grab->GrabbingTentaclesInUse(), 0) << resetSkills;
        EXPECT_EQ(thing.calls.back(), "stop") << resetSkills;
        EXPECT_FALSE(grab->grabCooldown.IsFinished()) << resetSkills;
        // Ends the squeeze by hand, or it would keep the tendril hidden in the next round.
        c->squeezing->current = c->squeezing->target = 0;
    }
}

// Changing the node is limited by a timer, and holding something blocks it altogether. The block
// lasts only while the node still exists: once the handle is empty, a new node is chosen even with
// prey in a slot.
TEST_F(Grab, TheEatingNodeIsChosenAgainAtMostEveryTenthOfASecondAndNotWhileHolding)
{
    MonsterNode *p = c->allNodes[0], *q = c->allNodes[1];
    // Finds the two nodes farthest apart, so that an aim at one is clearly not nearest to the
    // other.
    for (MonsterNode* a : c->allNodes)
        for (MonsterNode* b : c->allNodes)
            if (Vector2::DistanceSquared(a->Position(), b->Position()) > Vector2::DistanceSquared(p->Position(), q->Position())) {
                p = a;
                q = b;
            }
    ASSERT_NE(p, q);
    // The nodes stand still; only the clock and the grab aim move.
    const auto tick = [&](MonsterNode* aimed) {
        // The clock is advanced directly because a world step would move the nodes and could
        // change which is nearest.
        world.clock.time += Engine::IEngineTime::fixedStepSeconds;
        c->grabAim->worldPosition = aimed->Position();
        Aim(aimed->Position());
        grab->Update(&world.controller, true, true);
    };
    tick(p);
    ASSERT_TRUE(grab->IsTendrilVisible());
    ASSERT_EQ(grab->EatingNode(), p);
    int steps = 0;
    while (grab->EatingNode() == p && steps < 20) {
        tick(q);
        ++steps;
    }
    EXPECT_EQ(grab->EatingNode(), q);
    // A tenth of a second is 6 steps at a sixtieth each; one more is allowed for rounding.
    EXPECT_GE(steps, 6);
    EXPECT_LE(steps, 7);

    // Holding something, the node stays for as long as it resolves.
    Thing thing(world, 0, q->Position() + Vector2(10, 0));
    grab->GrabNew(Vector2(1, 0), thing.body);
    // Fifteen ticks are 0.25 s, more than twice the interval, so the timer alone would have let
    // the node change.
    for (int i = 0; i < 15; ++i)
        tick(p);
    ASSERT_EQ(grab->GrabbingTentaclesInUse(), 1);
    EXPECT_EQ(grab->EatingNode(), q);
    // An empty handle is what the skill finds when the eating node has died.
    grab->eatingNode = Engine::Handle<MonsterNode>();
    tick(p);
    EXPECT_EQ(grab->EatingNode(), p);
}

// A weak extra pull of 0.1 draws held bodies toward the eating node if they are close and slow.
// The rows close in on the limits: between 50 and 70 pixels for ordinary bodies, between 70 and
// 130 for alien biomass, and between 3.9 and 5 for speed.
TEST_F(Grab, SlowBodiesNearTheNodeAreDrawnTowardIt)
{
    grab->eatingNode = Engine::Handle<MonsterNode>(c->tmpRoot);
    const struct {
        float distance;
        bool alien;
        float speed;
        bool pulled;
    } rows[] = {{50, false, 0, true},  {70, false, 0, false}, {70, true, 0, true},
                {130, true, 0, false}, {50, false, 5, false}, {50, false, 3.9f, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.distance << (row.alien ? " alien " : " ") << row.speed);
        // As a holdable, the thing only records the ordinary hold and gets no force from it, so
        // any force seen below is the extra pull.
        Thing thing(world, Interface::HOLDABLE, Node() + Vector2(row.distance, 0));
        thing.body.SetIsDynamic(true);
        if (row.alien)
            thing.body.collisionFlags = c->AlienBiomass();
        grab->GrabNew(Vector2(1, 0), thing.body);
        grab->canCloseJaws = false;
        // The speed is at right angles to the line to the node, which keeps it apart from the pull
        // along x. Forces left by the grab are cleared next for the same reason.
        thing.point.SetVelocity(Vector2(0, row.speed));
        thing.point.SetForce(Vector2());
        Aim(Node() + Vector2(60, 0));
        grab->KeepGrabbingObject(true, true);
        const Vector2 force = thing.point.Force();
        EXPECT_NEAR(force.X, row.pulled ? -0.1f : 0.0f, 1e-5f);
        EXPECT_EQ(force.Y, 0.0f);
        grab->ReleaseAllObjects();
        thing.body.Deactivate();
    }
}

// Each row puts one object in a slot and asks whether an invisible creature is revealed. The
// object's wish to disable the cloak counts only through the interactive or holdable interface, so
// the first row, with neither, changes nothing. A character or a creature's node always reveals.
TEST_F(Grab, HoldingWhatGivesTheCreatureAwayDropsItsCamouflage)
{
    const struct {
        uint32_t flags;
        bool disablesCloak;
        bool node;
        bool dropped;
    } rows[] = {{0, true, false, false},
                {Interface::INTERACTIVE, false, false, false},
                {Interface::INTERACTIVE, true, false, true},
                {Interface::HOLDABLE, true, false, true},
                {Interface::CHARACTER, false, false, true},
                {0, false, true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.flags << " " << row.disablesCloak << " " << row.node);
        Thing thing(world, row.flags, Node() + Vector2(40, 0));
        thing.disablesCloak = row.disablesCloak;
        // The slot and its count are filled by hand, which avoids the hurts, bursts and cooldowns
        // of a real grab. Both must be set together, as the count tells how many slots are in use.
        grab->eatenObjects[0]->Set(row.node ? &c->allNodes[1]->Body() : &thing.body);
        grab->usedObjectsSlots = 1;
        c->invisibility->target = 1;
        // The bypass is started so that cutting it short can be seen; a drop ends it along with
        // the invisibility.
        c->invisibilityBypass->Set();
        grab->UpdateCloakVisibility();
        EXPECT_EQ(c->invisibility->target, row.dropped ? 0.0f : 1.0f);
        EXPECT_EQ(c->invisibilityBypass->IsFinished(), row.dropped);
        grab->eatenObjects[0]->Release();
        grab->usedObjectsSlots = 0;
        thing.body.Deactivate();
    }
}

// The counterpart of the thin wall: 112 pixels lie between node and object, so the flag that
// forbids grabbing through walls takes effect. An object without the flag stays held in the same
// place.
TEST_F(Grab, AWallOverAboutThirtyFourPixelsThickIsGrabbedThroughAndTheCleanUpDropsWhatMayNotBe)
{
    // Level with the platform (x 288..400, y 128..144), beyond its far end: 112 pixels of wall.
    grab->eatingNode = Engine::Handle<MonsterNode>(c->tmpRoot);
    c->tmpRoot->SetPosition(Vector2(270, 136));
    c->tmpRoot->Body().UpdateAABB();
    Thing beyond(world, Interface::UNGRABBABLE_THROUGH_WALL, Vector2(420, 136));
    Thing anyway(world, 0, Vector2(420, 138));
    EXPECT_TRUE(grab->IsGrabbedThroughWall(&beyond.body));
    // GrabNew does not test for walls, so both go in; the refusal comes from the clean-up in the
    // update below.
    grab->GrabNew(Vector2(1, 0), beyond.body);
    grab->GrabNew(Vector2(1, 0), anyway.body);
    Aim(Vector2(420, 136));
    grab->Update(&world.controller, true, true);
    EXPECT_FALSE(grab->IsHeld(&beyond));
    EXPECT_TRUE(grab->IsHeld(&anyway));
    EXPECT_EQ(grab->GrabbingTentaclesInUse(), 1);
}
