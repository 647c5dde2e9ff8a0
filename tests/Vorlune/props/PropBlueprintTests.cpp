// The 35 kinds' blueprints, one table: look, body, layer, position rule, stack height, sound,
// destruction reaction and obstacle recipe; then the named cases of sizes, variants and looks.
#include "PropWorld.h"

#include "animation/AnimationNode.h"
#include "engine/errors/KeyNotFoundException.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace PropTesting;
using L = DestructiblePropLayer;
using Objects::ObstacleConfig;
using Objects::ObstacleDestructionParticle;

// What the prop is expected to do when destroyed, decided by the switch at the end of the table
// test. RUBBLE wants a burst of the row's count drifting with the blow, BURST_25 one burst of 25
// with no drift, and the ELECTRONICS pair exactly one discharge, with or without a burst of 30. A
// new enumerator needs its own case there, or its rows go unchecked on this point.
enum class Reaction { NONE, RUBBLE, BURST_25, ELECTRONICS, ELECTRONICS_RUBBLE_30 };
constexpr const char* restroom = "sounds/demolition/destructibles/restroom_hardware";
constexpr const char* tv = "sounds/demolition/destructibles/tv";

// Expected settings of the obstacle a prop leaves behind, compared one by one with its
// ObstacleConfig and size. Every recipe is filled by position, so inserting or reordering a field
// shifts the numbers of all the initialisers below, often without a compile error.
struct Recipe {
    const char* sprite;
    int32_t width, height, life;
    float mass, restitution, minDeformation, maxDeformation, unitRadius, unitRealRadius;
    int32_t spacing;
    float speedHurt;
    // A recipe that ends at speedHurt takes these three defaults: one sprite for the whole
    // obstacle, no side margin, rubble particles.
    bool single = true;
    int32_t margin = 0;
    ObstacleDestructionParticle particle = ObstacleDestructionParticle::RUBBLE;
};

// One row of expectations for a kind made with Make's defaults: variant 0, destroyed variant 0,
// switched on. Other variants are left to the named tests further down.
struct Kind {
    Type type;
    const char* look;   // the sprite collection the intact look shows (empty: none)
    int32_t rootLinks;  // connections out of the intact node
    // Also the expected radius, and what lifts a floor prop off the bottom of its box.
    float body;         // 0: none
    L layer;
    // True when the prop rests on the bottom edge of its box, with its centre one body radius
    // above it; false when it sits at the box's centre.
    bool floor;
    float up;
    // Null means both that the prop has no destruction sound and that the AI must hear nothing
    // when it breaks.
    const char* sound;
    Reaction reaction;
    // Compared in the RUBBLE case; the reactions with a number in their name are checked against
    // that number itself.
    int32_t rubble;
    // An empty optional is an expectation too: the prop must then have no obstacle and must not
    // claim to spawn one.
    std::optional<Recipe> obstacle;
};

const Recipe smallComputer{"Objects/computer_destroyed", 14, 28, 5, 1, 0.2f, 1, 1, 6, 8, 1, 1};
const Recipe chair{"Objects/office_chair", 14, 28, 5, 1, 0.2f, 1, 1, 6, 8, 1, 1};
const Recipe monitor{"Objects/computer_monitor_destroyed", 14, 28, 3, 1, 0.3f, 1, 1, 6, 8, 1, 1};
const Recipe desk{"Objects/computer_desk_destroyed", 48, 28, 5, 1, 0.4f, 1, 1, 1, 1, 2, 1};
// Wrecks and other big metal: 50 life, mass 3, spacing 0, and the recipes here that are not drawn
// as a single sprite. The margin comes last because it is the only trailing default these rows
// change.
Recipe Heavy(const char* sprite, int32_t w, int32_t h, float unit, float real, int32_t margin)
{
    return {sprite, w, h, 50, 3, 0.2f, 0.9f, 1.1f, unit, real, 0, 5, false, margin};
}
// Tall or wide furniture: 20 life, mass 5 and units of 12 with a real radius of 14. Only the
// sprite, the size and the spacing vary, and the trailing defaults stay as they are.
Recipe Furniture(const char* sprite, int32_t w, int32_t h, int32_t spacing)
{
    return {sprite, w, h, 20, 5, 0.2f, 0.9f, 1.1f, 12, 14, spacing, 5};
}
// Fragile pieces with 3 life and mass 0.5. The particle is the last field, so single and margin
// have to be spelled out at their default values just to reach it.
Recipe Glass(const char* sprite, int32_t w, int32_t h, int32_t spacing)
{
    return {sprite, w, h, 3, 0.5f, 0.2f, 0.9f, 1.1f, 6, 8, spacing, 5, true, 0, ObstacleDestructionParticle::GLASS};
}

// The table is a function-local static, built on the first call. Called from a test body, it
// copies the shared recipes above after they have been initialised.
const std::vector<Kind>& Kinds()
{
    using R = Reaction;
    static const std::vector<Kind> kinds{
        {Type::TOILET, "Objects/toilet", 1, 7, L::CHARACTER_LAYER_BACK, true, 0, restroom, R::RUBBLE, 12, {}},
        {Type::SINK, "Objects/sink", 1, 7, L::CHARACTER_LAYER_BACK, true, 0, restroom, R::RUBBLE, 6, {}},
        {Type::TV_STOCK, "Objects/tv", 2, 16, L::LEVEL_BACKGROUND, false, 0, tv, R::ELECTRONICS_RUBBLE_30, 30, {}},
        {Type::TV_INFO, "Objects/tv", 2, 16, L::LEVEL_BACKGROUND, false, 0, tv, R::ELECTRONICS_RUBBLE_30, 30, {}},
        {Type::TV_CODE, "Objects/tv", 2, 16, L::LEVEL_BACKGROUND, false, 0, tv, R::ELECTRONICS_RUBBLE_30, 30, {}},
        {Type::TV, "Objects/tv", 2, 16, L::LEVEL_BACKGROUND, false, 0, tv, R::ELECTRONICS_RUBBLE_30, 30, {}},
        {Type::TV_NOISE, "Objects/tv", 2, 16, L::LEVEL_BACKGROUND, false, 0, tv, R::ELECTRONICS_RUBBLE_30, 30, {}},
        {Type::FAN, "Objects/fan_duct", 0, 0, L::LEVEL_BACKGROUND, false, 0, nullptr, R::RUBBLE, 30, {}},
        {Type::COMPUTER, "Objects/computer", 2, 8, L::CHARACTER_LAYER_BACK, true, 0, tv, R::ELECTRONICS, 0, smallComputer},
        {Type::OFFICE_DESK, "Objects/computer_desk", 1, 8, L::CHARACTER_LAYER_BACK, true, 5, restroom, R::NONE, 0, desk},
        {Type::OFFICE_CHAIR, "Objects/office_chair", 1, 8, L::CHARACTER_LAYER_FRONT, true, 0, restroom, R::NONE, 0, chair},
        {Type::COMPUTER_MONITOR_DESKTOP, "Objects/computer_monitor", 1, 8, L::CHARACTER_LAYER_BACK, true, 4, tv,
         R::ELECTRONICS, 0, monitor},
        {Type::COMPUTER_MONITOR_SHEET, "Objects/computer_monitor", 1, 8, L::CHARACTER_LAYER_BACK, true, 4, tv,
         R::ELECTRONICS, 0, monitor},
        {Type::COMPUTER_MONITOR_GAME, "Objects/computer_monitor", 1, 8, L::CHARACTER_LAYER_BACK, true, 4, tv,
         R::ELECTRONICS, 0, monitor},
        {Type::URINAL, "Objects/urinal", 1, 7, L::CHARACTER_LAYER_BACK, true, 0, restroom, R::RUBBLE, 6, {}},
        {Type::FORKLIFT_WRECK, "Objects/forklift_wreck", 1, 0, L::CHARACTER_LAYER_FRONT, false, 10, nullptr, R::NONE, 0,
         Heavy("Objects/forklift_wreck", 72, 48, 12, 14, 5)},
        {Type::MECH_WRECK, "Objects/mech_wreck", 1, 0, L::CHARACTER_LAYER_FRONT, false, 10, nullptr, R::NONE, 0,
         Heavy("Objects/mech_wreck", 40, 40, 10, 12, 3)},
        {Type::MINECART_WRECK, "Objects/minecart_wreck", 1, 0, L::CHARACTER_LAYER_FRONT, false, 10, nullptr, R::NONE, 0,
         Heavy("Objects/minecart_wreck", 64, 32, 8, 10, 2)},
        {Type::JUNKYARD_CRANE_CLAMP, "Objects/junkyard_crane_clamp", 1, 0, L::CHARACTER_LAYER_FRONT, false, 10, nullptr,
         R::NONE, 0, Heavy("Objects/junkyard_crane_clamp", 48, 48, 12, 14, 0)},
        {Type::JUNKYARD_CRANE, "Objects/junkyard_crane", 1, 0, L::CHARACTER_LAYER_FRONT, false, 0, nullptr, R::NONE, 0, {}},
        {Type::MINECART, "Objects/minecart", 1, 0, L::CHARACTER_LAYER_FRONT, false, 10, nullptr, R::NONE, 0,
         Heavy("Objects/minecart", 64, 32, 8, 10, 2)},
        {Type::BUFFER_STOP, "Objects/minecart_buffer_stop", 1, 8, L::CHARACTER_LAYER_BACK, true, 0, nullptr, R::NONE, 0,
         Recipe{"Objects/minecart_buffer_stop", 10, 20, 25, 1, 0.4f, 1, 1, 5, 7, 0, 2.5f}},
        {Type::AD, "", 1, 0, L::LEVEL_BACKGROUND, false, 0, nullptr, R::RUBBLE, 30, {}},
        {Type::SHIP_WINDOW, "Objects/ship_window", 0, 0, L::LEVEL_BACKGROUND, false, 0, nullptr, R::NONE, 0, {}},
        {Type::CABINET, "Objects/cabinet", 1, 0, L::CHARACTER_LAYER_FRONT, false, 10, nullptr, R::BURST_25, 25,
         Furniture("Objects/cabinet_damaged", 28, 56, 2)},
        {Type::VENDING_MACHINE, "Objects/vending_machine", 1, 0, L::CHARACTER_LAYER_FRONT, false, 10, tv, R::ELECTRONICS,
         0, Furniture("Objects/vending_machine", 24, 48, 0)},
        {Type::DRAWER, "Objects/drawer", 1, 0, L::CHARACTER_LAYER_FRONT, false, 10, nullptr, R::BURST_25, 25,
         Furniture("Objects/drawer_damaged", 48, 24, 0)},
        {Type::LAB_GLASSWARE, "Objects/lab_equipment_1", 1, 0, L::CHARACTER_LAYER_FRONT, false, 10, nullptr, R::NONE, 0,
         Glass("Objects/lab_equipment_1", 24, 48, 6)},
        {Type::LAB_MICROSCOPE, "Objects/lab_equipment_5", 1, 0, L::CHARACTER_LAYER_FRONT, false, 10, nullptr, R::NONE, 0,
         Glass("Objects/lab_equipment_5", 12, 24, 0)},
        {Type::LAB_TUBE_RACK, "Objects/lab_equipment_6", 1, 0, L::CHARACTER_LAYER_FRONT, false, 10, nullptr, R::NONE, 0,
         Glass("Objects/lab_equipment_6", 24, 48, 6)},
        {Type::LAB_BURNER, "Objects/lab_equipment_4", 2, 0, L::CHARACTER_LAYER_FRONT, false, 10, nullptr, R::NONE, 0,
         Glass("Objects/lab_equipment_4_off", 12, 24, 0)},
        {Type::MAINFRAME, "Objects/mainframe", 1, 0, L::CHARACTER_LAYER_FRONT, false, 10, tv, R::ELECTRONICS, 0,
         Furniture("Objects/mainframe_damaged", 24, 48, 0)},
        {Type::EMPTY_JAR, "Objects/empty_jar", 0, 0, L::CHARACTER_LAYER_BACK, false, 0, nullptr, R::NONE, 0, {}},
        {Type::LOCKER, "Objects/locker_bg", 1, 0, L::LEVEL_BACKGROUND, false, 10, nullptr, R::NONE, 0,
         Recipe{"Objects/locker_door", 32, 64, 10, 1.5f, 0.2f, 0.9f, 1.1f, 8, 10, 8, 5}},
        {Type::RADIO, "Objects/radio", 2, 8, L::CHARACTER_LAYER_BACK, true, 0, tv, R::ELECTRONICS, 0,
         Recipe{"Objects/radio_off", 28, 14, 5, 1, 0.2f, 1, 1, 6, 8, 1, 1}},
    };
    return kinds;
}

struct PropBlueprints : ::testing::Test, PropRoom {
    // A constructor cannot stop a test, so PropRoom only records whether the room loaded. A fatal
    // failure here keeps the test body from running on a world without its content.
    void SetUp() override { ASSERT_TRUE(loaded); }
};

// Makes one prop per row, checks its look, body, place and obstacle while it is intact, then
// destroys it and checks the reaction. The obstacle checks have to come before Destroy, since
// breaking a prop may tear its obstacle off.
TEST_F(PropBlueprints, EveryKindDressesItsPropAsItsRowSays)
{
    // Catches a row dropped or added by accident; it does not notice a kind listed twice.
    ASSERT_EQ(Kinds().size(), 35u);
    // The box runs from 100 to 132 on both axes, so its centre is (116, 116) and its floor is at
    // 132. It is the same for every row, so a recipe width such as the forklift's 72 cannot simply
    // be the box's.
    const Vector2 corner(100, 100), size(32, 32);
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(static_cast<int>(k.type));
        // The world is shared by all the rows, so the records are emptied here; otherwise the
        // counts checked after Destroy would include the previous kinds' effects.
        world.discharges.clear();
        props.bursts.clear();
        props.ai.heard.clear();
        DestructibleProp& p = Make(k.type, corner, size);
        ASSERT_NE(p.animation, nullptr);
        auto* root = p.animation->RootState().AsSpriteNode();
        ASSERT_NE(root, nullptr);
        // Connections are the ways the animation can leave the intact look. A kind with none, such
        // as the ship window, has nowhere to go from its root.
        EXPECT_EQ(static_cast<int32_t>(root->connections.size()), k.rootLinks);
        if (*k.look) {
            ASSERT_EQ(root->Skins().size(), 1u);
            const auto& skin = root->Skins()[0];
            // A skin holds either one sprite or a whole collection; for a collection its first
            // sprite stands in.
            const Zividuz::Graphics::Sprite* shown = skin.singleSprite ? skin.singleSprite : &(*skin.sprites)[0];
            // Sprites are compared by address, not by picture. That works because the props look
            // theirs up in this same world while no other catalogue is set. Any sprite of the
            // collection passes, as the exact variant is not the table's concern.
            Zividuz::Graphics::SpriteCollection& look = world.Sprites(k.look);
            bool inLook = false;
            for (int32_t i = 0; i < look.Count(); ++i)
                inLook = inLook || &look[i] == shown;
            EXPECT_TRUE(inLook) << k.look;
        } else {
            EXPECT_TRUE(root->Skins().empty());
        }
        EXPECT_EQ(p.hasBody, k.body > 0);
        EXPECT_EQ(p.Body() != nullptr, k.body > 0);
        if (k.body > 0) {
            EXPECT_EQ(p.radius, k.body);
        }
        EXPECT_EQ(p.layer, k.layer);
        // For a toilet, with body 7, the expected centre is (116, 132 - 7) = (116, 125); a TV,
        // with body 16 but no floor rule, stays at (116, 116).
        EXPECT_EQ(p.position, k.floor ? Vector2(116, 132 - k.body) : Vector2(116, 116));
        EXPECT_EQ(p.upwardDestructionPropagation, k.up);
        EXPECT_EQ(p.destructionSound ? p.destructionSound->Path() : std::string(), k.sound ? k.sound : "");
        if (k.obstacle) {
            const Recipe& r = *k.obstacle;
            Objects::Obstacle* o = p.GetObstacle();
            ASSERT_NE(o, nullptr);
            EXPECT_TRUE(p.spawnsObstacle);
            const ObstacleConfig& c = *o->config;
            // The normal, damaged and demolished looks are all expected to be the same sprite, so
            // wear does not change the obstacle's picture.
            EXPECT_EQ(c.spriteNormal, r.sprite);
            EXPECT_EQ(c.spriteDamaged, r.sprite);
            EXPECT_EQ(c.spriteDemolished, r.sprite);
            EXPECT_EQ(o->width, r.width);
            EXPECT_EQ(o->height, r.height);
            EXPECT_EQ(c.maxHealth, r.life);
            EXPECT_EQ(c.mass, r.mass);
            EXPECT_EQ(c.restitution, r.restitution);
            EXPECT_EQ(c.minDeformation, r.minDeformation);
            EXPECT_EQ(c.maxDeformation, r.maxDeformation);
            EXPECT_EQ(c.unitRadius, r.unitRadius);
            EXPECT_EQ(c.unitRealRadius, r.unitRealRadius);
            EXPECT_EQ(c.spacing, r.spacing);
            EXPECT_EQ(c.speedHurtModifier, r.speedHurt);
            EXPECT_EQ(c.drawSingleSprite, r.single);
            EXPECT_EQ(c.marginSizeX, r.margin);
            EXPECT_EQ(c.marginSizeY, 0) << "only the sides' margin is the table's";
            EXPECT_EQ(c.destructionParticle, r.particle);
            EXPECT_FALSE(c.marginIsInward);
            EXPECT_FALSE(c.startWithEnabledPhysics);
            EXPECT_EQ(c.spriteVariant, 0);
            // Moved to the prop, static and active, in no chamber until the prop breaks.
            EXPECT_NEAR(o->GetMiddlePosition().X, p.position.X, 1e-3f);
            EXPECT_NEAR(o->GetMiddlePosition().Y, p.position.Y, 1e-3f);
            EXPECT_FALSE(o->IsTornOff());
            for (auto& body : o->bodies)
                EXPECT_FALSE(body->isDynamic);
        } else {
            EXPECT_EQ(p.GetObstacle(), nullptr);
            EXPECT_FALSE(p.spawnsObstacle);
        }
        // The blow (1, 0) gives the bursts below a known direction. No step follows, so the sound,
        // bursts and discharges must all be recorded during Destroy itself.
        p.Destroy(Vector2(1, 0), p.position);
        const int32_t burst = props.bursts.empty() ? 0 : props.bursts[0].count;
        switch (k.reaction) {
        case Reaction::NONE:
            EXPECT_TRUE(props.bursts.empty());
            EXPECT_TRUE(world.discharges.empty());
            break;
        case Reaction::RUBBLE:
            EXPECT_EQ(burst, k.rubble);
            // Rubble takes an eighth of the blow's velocity: 1 * 0.125 along X.
            EXPECT_EQ(props.bursts[0].velocity, Vector2(0.125f, 0));
            EXPECT_TRUE(world.discharges.empty());
            break;
        case Reaction::BURST_25:
            EXPECT_EQ(burst, 25);
            // Unlike RUBBLE, this burst ignores the blow, which was (1, 0).
            EXPECT_EQ(props.bursts[0].velocity, Vector2(0, 0));
            EXPECT_EQ(props.bursts.size(), 1u);
            break;
        case Reaction::ELECTRONICS:
            EXPECT_TRUE(props.bursts.empty());
            EXPECT_EQ(world.discharges.size(), 1u);
            break;
        case Reaction::ELECTRONICS_RUBBLE_30:
            EXPECT_EQ(burst, 30);
            EXPECT_EQ(world.discharges.size(), 1u);
            break;
        }
        EXPECT_EQ(props.ai.heard.size(), k.sound ? 1u : 0u);
    }
}

TEST_F(PropBlueprints, TheDeskIsSizedFromItsRuinAndGlassFromItsVariant)
{
    // The content's desk ruin is 48 x 20: h = 10, g = 4.
    ASSERT_EQ(world.Sprites("Objects/computer_desk_destroyed")[0].Width(), 48.0f);
    ASSERT_EQ(world.Sprites("Objects/computer_desk_destroyed")[0].Height(), 20.0f);
    // The expected 28 is neither the box's height of 24 nor the ruin's 20 but the ruin's plus 8.
    // The ruin's size is asserted first, so a changed sheet fails there and not as a puzzling
    // obstacle height.
    Objects::Obstacle* d = Make(Type::OFFICE_DESK, Vector2(0, 100), Vector2(48, 24)).GetObstacle();
    EXPECT_EQ(d->width, 48);
    EXPECT_EQ(d->height, 28);
    EXPECT_EQ(d->config->spacing, 2);
    // Sprite and size are picked separately. Variant 3 gets the first name but the small 12 x 24
    // size without spacing, which variant 0 does not have. Variant -1 also lands on the first
    // name, not on the third as counting backwards would give.
    const struct {
        int32_t variant;
        const char* sprite;
        int32_t w, h, spacing;
    } glass[] = {{0, "Objects/lab_equipment_1", 24, 48, 6},
                 {1, "Objects/lab_equipment_2", 24, 48, 6},
                 {2, "Objects/lab_equipment_3", 12, 24, 0},
                 // Outside the three names: the name wraps, the size follows the variant.
                 {3, "Objects/lab_equipment_1", 12, 24, 0},
                 {-1, "Objects/lab_equipment_1", 12, 24, 0}};
    for (const auto& g : glass) {
        SCOPED_TRACE(g.variant);
        DestructibleProp& p = Make(Type::LAB_GLASSWARE, Vector2(200, 100), Vector2(24, 48), g.variant);
        EXPECT_EQ(p.GetObstacle()->config->spriteNormal, g.sprite);
        EXPECT_EQ(p.GetObstacle()->width, g.w);
        EXPECT_EQ(p.GetObstacle()->height, g.h);
        EXPECT_EQ(p.GetObstacle()->config->spacing, g.spacing);
        const auto& skin = p.animation->RootState().AsSpriteNode()->Skins()[0];
        // The intact look must be the very sprite object that ends the collection named for the
        // obstacle, so prop and obstacle agree on the wrapped name.
        EXPECT_EQ(skin.singleSprite, world.Sprites(g.sprite).LastSprite());
    }
}

TEST_F(PropBlueprints, RuinsAndVariantsShowWhatTheRowSays)
{
    // A toilet broken shows its ruin at its destroyed variant.
    DestructibleProp& toilet = Make(Type::TOILET, Vector2(100, 200), Vector2(16, 22), 0, true, 2);
    // The blow points left at twice the table test's speed, so the drift checked below shows that
    // both sign and size carry over: -2 * 0.125 = -0.25.
    toilet.Destroy(Vector2(-2, 0), toilet.position);
    Step(8);
    auto* ruin = toilet.animation->currentState->AsSpriteNode();
    ASSERT_NE(ruin, nullptr);
    ASSERT_EQ(ruin->Skins().size(), 1u);
    // The 2 is the destroyed variant, Make's last argument; the intact variant was 0, so the two
    // cannot be confused.
    EXPECT_EQ(ruin->Skins()[0].singleSprite, &world.Sprites("Objects/toilet_destroyed")[2]);
    ASSERT_EQ(props.bursts.size(), 1u);
    EXPECT_EQ(props.bursts[0].count, 12);
    EXPECT_EQ(props.bursts[0].velocity, Vector2(-2, 0) * 0.125f);
    EXPECT_EQ(props.ai.heard.at(0).path, restroom);

    // A locker keeps its ruined back wall while its door leaves as the obstacle.
    DestructibleProp& locker = Make(Type::LOCKER, Vector2(200, 100), Vector2(32, 64), 1);
    locker.Destroy(Vector2(1, 0), locker.position);
    Step(8);
    // Here only the ordinary variant was set to 1 and the destroyed variant left at 0, so the
    // locker's ruin follows its intact variant, unlike the toilet's.
    EXPECT_EQ(locker.animation->currentState->AsSpriteNode()->Skins()[0].singleSprite,
              &world.Sprites("Objects/locker_destroyed")[1]);
    EXPECT_TRUE(locker.GetObstacle()->IsTornOff());
    EXPECT_EQ(locker.GetObstacle()->config->spriteNormal, "Objects/locker_door");

    // A cabinet whose variant equals its collection's length wraps to variant 0.
    Zividuz::Graphics::SpriteCollection& cabinets = world.Sprites("Objects/cabinet");
    // Count() is one past the last valid index, and asking the collection for it keeps the case on
    // that edge if the sheet gains sprites.
    DestructibleProp& cabinet = Make(Type::CABINET, Vector2(300, 100), Vector2(28, 56), cabinets.Count());
    EXPECT_EQ(cabinet.animation->RootState().AsSpriteNode()->Skins()[0].singleSprite, &cabinets[0]);

    // The advertisement draws nothing on or off; the ship window never changes, even destroyed.
    DestructibleProp& ad = Make(Type::AD, Vector2(0, 0), Vector2(64, 32));
    // Sets the prop's circuit node to 0; the steps that follow let the animation react before it
    // is read.
    Power(ad, false);
    Step(8);
    EXPECT_TRUE(ad.animation->currentState->AsSpriteNode()->Skins().empty());
    // Both nodes draw nothing, so empty skins alone would not show that the power cut had any
    // effect; comparing the nodes does.
    EXPECT_NE(ad.animation->currentState, &ad.animation->RootState()) << "the black node";
    DestructibleProp& window = Make(Type::SHIP_WINDOW, Vector2(0, 100), Vector2(64, 48));
    window.Destroy(Vector2(1, 0), window.position);
    Step(8);
    EXPECT_EQ(window.animation->currentState, &window.animation->RootState());
}

// Making a prop must throw as soon as a sprite is missing, and the message must contain the
// missing name. The two kinds cover the two lookup paths, the prop's own and its obstacle's.
TEST_F(PropBlueprints, AMissingSpriteFailsWithTheCatalogueNamingIt)
{
    // A catalogue with the looks but not the ruins: the computer's recipe fetches its ruin
    // itself, the locker's door is first looked up by its obstacle.
    Zividuz::Graphics::SpritesheetContainer bare;
    // The intact looks are supplied so that setting up the prop gets past them and fails on the
    // name under test.
    bare.AddSpritesheet("Objects", CreatureWorld::TestSheet({{"computer", 14, 26},
                                                             {"computer_off", 14, 26},
                                                             {"locker_bg", 32, 64},
                                                             {"locker_destroyed", 32, 64}}));
    // Props and obstacles look sprites up through separate pointers, so both must be switched, or
    // one path would still find the full content.
    props.catalogue = props.obstacles.catalogue = &bare;
    for (const auto& [type, name] : {std::pair{Type::COMPUTER, std::string("computer_destroyed")},
                                     std::pair{Type::LOCKER, std::string("locker_door")}}) {
        try {
            // Make stores the prop before initialising it and adds it to the system afterwards, so
            // the throw leaves it in `made` but never in the system.
            Make(type, Vector2(0, 0), Vector2(32, 32));
            ADD_FAILURE() << name << " was not missed";
        } catch (const Zividuz::Engine::KeyNotFoundException& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
    // The container is local to this test while the fixture outlives it, so the pointers are
    // cleared before it goes.
    props.catalogue = props.obstacles.catalogue = nullptr;
}

} // namespace
