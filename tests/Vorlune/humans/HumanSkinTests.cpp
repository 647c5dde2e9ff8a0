// The human's skin: the part configurations, the animation table, Configure's sheet, singles
// and voices, and how a sheet's frames reach the nodes already in a human's tree.
#include <gtest/gtest.h>

#include "HumanWorld.h"

#include "animation/AnimationNode.h"
#include "animation/AnimationStates.h"
#include "gameplay/objects/humans/HumanAnimationClass.h"
#include "gameplay/objects/humans/HumanAnimationFlags.h"
#include "graphics/sprites/Spritesheet.h"
#include "sound/SoundSystem.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace HumanTesting;
using Zividuz::Gameplay::Objects::HumanAnimationClass;
using Zividuz::Gameplay::Objects::HumanAnimationFlags;
using Zividuz::Gameplay::Objects::HumanSpritesheets;
using Zividuz::Gameplay::Objects::PartsConfigMode;
using Zividuz::Gameplay::Objects::SpriteSkinConfig;

namespace {

// Sprites that are looked up by name outside the animation table. SuiteWithout puts them on its
// sheets and the suite test looks for each of them, so a further single that Configure demands has
// to be listed here too; otherwise humans made from such a sheet would fail for lack of it.
const std::vector<std::string> singles{"severed_head",          "human_intestines_pelvis",    "human_intestines_belly",
                                       "human_antenna",         "impersonation_end_back_arm", "impersonation_end_torso",
                                       "impersonation_end_legs", "human_spine_chain"};

// A human world that notes every sound the humans look up.
struct SoundNotingWorld : HumanWorld {
    std::vector<std::string> looked;
    Zividuz::Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        // The path is noted before the lookup, so a sound that is not found is on the list as
        // well.
        looked.push_back(path);
        return HumanWorld::FindSoundDescription(path);
    }
};

// A sheet of every name the table and the singles ask for (but those left out), each two
// frames of the given width; a stand-in suite under a suite's name.
std::unique_ptr<Zividuz::Graphics::Spritesheet> SuiteWithout(const std::set<std::string>& left, int width = 4)
{
    std::vector<TestSprite> sprites;
    // A set, because animations share sprites, as interactionExamine and noting do, and each name
    // should be put on the sheet only once.
    std::set<std::string> names(singles.begin(), singles.end());
    const HumanAnimationClass table;
    for (const auto& [key, animation] : table.mutableAnimations)
        names.insert(animation.spriteNames.begin(), animation.spriteNames.end());
    for (const std::string& name : names)
        if (!left.contains(name))
            sprites.push_back({name, width, 6, 2, {0.5f, 1.0f}, 255});
    return CreatureWorld::TestSheet(sprites);
}

struct HumanSkins : ::testing::Test {
    SoundNotingWorld world;
    void SetUp() override { ASSERT_TRUE(world.Load("creature_room")); }
    // The model picks the sheet and the voice among those of the armour: for NONE, model 3 means
    // RegularFemale with the fem2 voice. A number too high for the armour is not an error; SWAT
    // with model 5 ends up as variant 0.
    Human& Make(ArmorType armor = ArmorType::NONE, int32_t model = 0)
    {
        HumanConfig config;
        config.armor = armor;
        config.model = model;
        return world.Humans().NewHuman(Vector2(200, 100), config);
    }
};

} // namespace

TEST(HumanSkinParts, TheFiveSharedConfigurationsPlaceEachPart)
{
    using C = SpriteSkinConfig;
    // In each pair the first number is the part's place among the animation's sprites and the
    // second that of its reversed twin. A part that has no twin repeats its own index, and -1 in
    // both means the part is absent.
    const C none{-1, -1};
    struct Case {
        const char* name;
        const HumanAnimationClass::PartsConfig& config;
        PartsConfigMode mode;
        C backArm, frontArm, torso, torsoOnly, legs, head;
        int32_t reversedOffset;
    };
    // Reversed sprites follow the plain ones in the same order, so the twin's index is the plain
    // one plus the number of parts: with three parts the torso is 1 and 1 + 3 = 4, with five the
    // front arm is 3 and 3 + 5 = 8. NORMAL has one torso sprite and no separate head or front arm,
    // while ARMED and RAGDOLL use torsoOnly with both.
    const Case cases[] = {
        {"platformerParts", HumanAnimationClass::platformerParts, PartsConfigMode::NORMAL, {0, 0}, none, {1, 1}, none,
         {2, 2}, none, -1},
        {"platformerPartsArmed", HumanAnimationClass::platformerPartsArmed, PartsConfigMode::ARMED, {0, 0}, {3, 3},
         none, {1, 1}, {4, 4}, {2, 2}, -1},
        {"platformerPartsReversed", HumanAnimationClass::platformerPartsReversed, PartsConfigMode::NORMAL, {0, 3},
         none, {1, 4}, none, {2, 5}, none, 6},
        {"platformerPartsArmedReversed", HumanAnimationClass::platformerPartsArmedReversed, PartsConfigMode::ARMED,
         {0, 5}, {3, 8}, none, {1, 6}, {4, 9}, {2, 7}, 10},
        {"ragdollParts", HumanAnimationClass::ragdollParts, PartsConfigMode::RAGDOLL, {1, 1}, {3, 3}, none, {2, 2},
         {4, 4}, {0, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.config.mode, c.mode);
        EXPECT_EQ(c.config.backArm, c.backArm);
        EXPECT_EQ(c.config.frontArm, c.frontArm);
        EXPECT_EQ(c.config.torso, c.torso);
        EXPECT_EQ(c.config.torsoOnly, c.torsoOnly);
        EXPECT_EQ(c.config.legs, c.legs);
        EXPECT_EQ(c.config.head, c.head);
        EXPECT_EQ(c.config.reversedOffset, c.reversedOffset);
    }
    // A reversed part named before its plain one still gives the plain one its own index.
    const HumanAnimationClass::PartsConfig backwards(PartsConfigMode::NORMAL, {"legs_reversed", "legs"});
    // The legs come second in this list and their twin first, so the plain index is 1 and the
    // reversed one 0. Matching on the bare beginning of a name would mix the two up.
    EXPECT_EQ(backwards.legs, (C{1, 0}));
    EXPECT_EQ(backwards.legs.GetSkin(true), 0);
    EXPECT_EQ(backwards.legs.GetSkin(false), 1);
}

TEST(HumanSkinParts, TheTableHoldsEveryAnimationTheTreeAndTheCorpseAskFor)
{
    HumanAnimationClass skin;
    // The list of keys below has 34 entries as well, so the two checks together allow neither a
    // missing animation nor an extra one. A new animation has to change both.
    EXPECT_EQ(skin.mutableAnimations.size(), 34u);
    EXPECT_EQ(skin.GetAnimation("standing").spriteNames,
              (std::vector<std::string>{"idle_back_arm", "idle_torso", "idle_legs"}));
    // The reversed legs come last, which fits index 9 of the ten sprites in
    // platformerPartsArmedReversed.
    EXPECT_EQ(skin.GetAnimation("walkingArmed").spriteNames.back(), "pistol_walking_legs_reversed");
    EXPECT_EQ(skin.GetAnimation("interactionExamine").spriteNames, skin.GetAnimation("noting").spriteNames);
    // The flags are compared whole, so an additional flag fails the test just as a missing one
    // does.
    EXPECT_EQ(skin.GetAnimation("runningArmed").flags,
              HumanAnimationFlags::WEAPON_VISIBLE | HumanAnimationFlags::WALKING_NOD |
                  HumanAnimationFlags::HAS_REVERSED_SKIN | HumanAnimationFlags::RUNNING);
    EXPECT_EQ(skin.GetAnimation("sittingOnToilet").flags,
              HumanAnimationFlags::CALM | HumanAnimationFlags::USING_PROP | HumanAnimationFlags::BOTH_ARMS_FRONT |
                  HumanAnimationFlags::LOCK_MOVEMENT);
    for (const char* key :
         {"standingUp", "layingSitting", "gettingUp", "turningBackArmed", "standingArmed", "walkingArmed",
          "runningArmed", "standingToFalling", "runningToFalling", "runningToStop", "startRunning", "falling",
          "landing", "landingToStanding", "standing", "turningBack", "turningBackRunning", "walking", "running",
          "climbing", "interactionOpen", "interactionPull", "interactionPickUp", "interactionPlace",
          "interactionExamine", "noting", "standingToTerrified", "terrified", "terrifiedToStanding", "deadRagdoll",
          "wigglingRagdoll", "sittingAtComputer", "sittingOnToilet", "impersonation"})
        EXPECT_NO_THROW(skin.GetAnimation(key)) << key;
    // An unknown key has to throw rather than quietly add an empty animation to the table.
    EXPECT_THROW(skin.GetAnimation("dancing"), Zividuz::Engine::KeyNotFoundException);
}

TEST(HumanSkinParts, RegularVoicesAlternateMenAndTwoWomen)
{
    const auto& table = HumanSpritesheets::armorConfigurations();
    const auto& none = table[static_cast<size_t>(ArmorType::NONE)];
    ASSERT_EQ(none.voices.size(), 16u);
    for (size_t i = 0; i < 16; ++i) {
        // Even places are men, numbered by half the index, and odd places switch between the two
        // women: 0 is male0, 1 is fem1, 2 is male1, 3 is fem2, and 14 is male7. The closing slash
        // matters, because the sound's name is appended directly.
        const std::string expected = i % 2 == 0 ? "sounds/humans/male" + std::to_string(i / 2) + "/"
                                                : (i % 4 == 1 ? "sounds/humans/fem1/" : "sounds/humans/fem2/");
        EXPECT_EQ(none.voices[i], expected) << i;
        EXPECT_EQ(none.sprites[i], i % 2 == 0 ? "RegularMale" : "RegularFemale") << i;
    }
    EXPECT_EQ(table[static_cast<size_t>(ArmorType::PARKA)].voices, none.voices);
}

TEST_F(HumanSkins, ConfigureTakesTheModelsSheetSinglesAndVoice)
{
    Human& swat = Make(ArmorType::SWAT, 5);
    const HumanAnimationClass& skin = swat.SpriteSkin();
    EXPECT_EQ(swat.modelVariant, 0);
    EXPECT_EQ(skin.baseSpritesheet, &world.HumanSpritesheet("SWATHuman"));
    EXPECT_TRUE(skin.isArmored);
    EXPECT_FALSE(skin.isRagdollLyingSupported);
    EXPECT_TRUE(swat.get_IsArmored());
    for (const char* sound : {"panic_breath", "scream", "hysterical", "normal_to_corpse_scream", "drowning_death",
                              "fling_scream", "corpse_death_scream", "living_corpse_scream"})
        EXPECT_NE(std::find(world.looked.begin(), world.looked.end(), std::string("sounds/humans/armor_male/") + sound),
                  world.looked.end())
            << sound;
    EXPECT_NE(std::find(world.looked.begin(), world.looked.end(), "sounds/humans/head_helmet_hit"), world.looked.end());
    // The game's bank has every voice, so each sound is found.
    for (auto* sound : {skin.terrifiedSound, skin.screamSound, skin.hystericalSound, skin.deathSound, skin.drownSound,
                        skin.corpseFlingSound, skin.corpseDeathSound, skin.corpseScreamSound, skin.corpseImpact,
                        skin.headImpact})
        EXPECT_NE(sound, nullptr);
    EXPECT_EQ(swat.screamSound, skin.screamSound);
    const Zividuz::Graphics::Spritesheet& sheet = *skin.baseSpritesheet;
    // The skin points into the sheet instead of holding copies, so the sheet has to outlive it.
    // The antenna and the spine take the first frame, the severed head the whole run of frames.
    EXPECT_EQ(skin.antennaSprite, &sheet["human_antenna"][0]);
    EXPECT_EQ(skin.spine, &sheet["human_spine_chain"][0]);
    EXPECT_EQ(skin.severedHead, &sheet["severed_head"]);
    EXPECT_EQ(swat.get_Antenna().Sprite(), skin.antennaSprite);

    // A female worker: the second model's sheet and its voice.
    world.looked.clear();
    Human& worker = Make(ArmorType::NONE, 3);
    EXPECT_EQ(worker.SpriteSkin().baseSpritesheet, &world.HumanSpritesheet("RegularFemale"));
    EXPECT_NE(std::find(world.looked.begin(), world.looked.end(), "sounds/humans/fem2/panic_breath"), world.looked.end());
    EXPECT_FALSE(worker.SpriteSkin().isArmored);
    EXPECT_TRUE(worker.SpriteSkin().isRagdollLyingSupported);
}

TEST_F(HumanSkins, EverySuiteHoldsEveryNameTheTableAndConfigureAskFor)
{
    for (const char* suite : {"RegularMale", "RegularFemale", "SWATHuman", "ParkaHuman"}) {
        SCOPED_TRACE(suite);
        const Zividuz::Graphics::Spritesheet& sheet = world.HumanSpritesheet(suite);
        const HumanAnimationClass table;
        for (const auto& [key, animation] : table.mutableAnimations)
            for (const std::string& name : animation.spriteNames)
                EXPECT_TRUE(sheet.ContainsTexture(name)) << name;
        for (const std::string& name : singles) {
            // Fatal on purpose of the next check, which indexes the sheet by this name and needs
            // it to be there.
            ASSERT_TRUE(sheet.ContainsTexture(name)) << name;
            EXPECT_GE(sheet[name].Count(), 1) << name;
        }
        // The hands hold the weapon and the legs carry the antenna's mount.
        EXPECT_NE(sheet["pistol_idle_back_arm"][0].Attachment().pixelOffset, Vector2());
        // Y grows downwards, so an offset below -20 puts the mount more than 20 px above the legs'
        // origin.
        EXPECT_LT(sheet["idle_legs"][0].Attachment().pixelOffset.Y, -20.0f);
        // Walking backwards plays the walk's frames the other way round.
        const auto& walk = sheet["walking_legs"];
        const auto& back = sheet["walking_legs_reversed"];
        ASSERT_EQ(walk.Count(), back.Count());
        EXPECT_GE(walk.Count(), 6);
        // Frame i of the walk should be frame Count - 1 - i of the reversed one; with six frames,
        // frame 1 pairs with frame 4. Only the sizes are compared, since the two runs are separate
        // entries on the sheet.
        EXPECT_EQ(walk[1].GetNormalizedRect().size, back[walk.Count() - 2].GetNormalizedRect().size);
    }
}

TEST_F(HumanSkins, AMissingSingleStopsTheHumanNamingIt)
{
    // The sheet is taken by name while the human is made, so the replacement has to be registered
    // before NewHuman runs. A default human uses RegularMale.
    world.sprites.AddSpritesheetWithoutAlias("RegularMale", SuiteWithout({"human_spine_chain"}));
    HumanConfig config;
    try {
        world.Humans().NewHuman(Vector2(200, 100), config);
        FAIL() << "a skin without its spine was taken";
    } catch (const Zividuz::Engine::EngineException& e) {
        // The type of the exception alone would not do: the message has to name the sprite that is
        // absent, so that a faulty sheet can be traced.
        EXPECT_NE(std::string(e.what()).find("human_spine_chain"), std::string::npos) << e.what();
    }
}

TEST_F(HumanSkins, ASheetWithoutAnAnimationLeavesItsNodesEmptyAndAnotherArmourRetargetsThem)
{
    world.sprites.AddSpritesheetWithoutAlias("RegularMale", SuiteWithout({"typing_back_arm"}, 3));
    Human& human = Make();
    HumanAnimationClass& skin = human.SpriteSkin();
    const auto& typing = skin.GetAnimation("sittingAtComputer");
    ASSERT_EQ(typing.nodes.size(), 1u) << "the prop's node";
    // The references empty and walk stay in use after the change of armour, so the checks at the
    // end hold only if the nodes are updated in place and not replaced by new ones.
    const Zividuz::Animation::AnimationNode& empty = *typing.nodes.front();
    // Unlike a missing single, a missing animation sprite does not stop the human. The node then
    // lasts 1 s instead of 0 and shows no part at all.
    EXPECT_EQ(empty.Duration(), 1.0);
    EXPECT_GE(empty.timeOffsetSyncQuantization, 1);
    for (const auto& part : empty.Skins())
        EXPECT_EQ(part.sprites, nullptr);

    const auto& walking = skin.GetAnimation("walking");
    ASSERT_FALSE(walking.nodes.empty());
    const Zividuz::Animation::AnimationNode& walk = *walking.nodes.front();
    const Zividuz::Graphics::Spritesheet& sheet = *skin.baseSpritesheet;
    EXPECT_FLOAT_EQ(static_cast<float>(walk.Duration()), sheet["walking_back_arm"].duration);
    // Three plain parts and their three reversed twins, in the order of the animation's sprite
    // names. The node's length comes from the sheet's duration for the first of them, the back
    // arm.
    ASSERT_EQ(walk.Skins().size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(walk.Skins()[i].sprites, &sheet[walking.spriteNames[i]]) << i;

    // The same human configured as a parka wearer: the nodes already in its tree show the new sheet.
    HumanConfig parka;
    parka.armor = ArmorType::PARKA;
    human.ConfigureArmorAndVariant(parka);
    const Zividuz::Graphics::Spritesheet& parkaSheet = world.HumanSpritesheet("ParkaHuman");
    EXPECT_EQ(walk.Skins()[0].sprites, &parkaSheet["walking_back_arm"]);
    // A node that began without sprites has to recover too: its part is filled in, and its length
    // changes from the 1 s default to that of the typing arm.
    EXPECT_NE(empty.Skins()[0].sprites, nullptr) << "the parka suite has the typing arm";
    EXPECT_FLOAT_EQ(static_cast<float>(empty.Duration()), parkaSheet["typing_back_arm"].duration);
}
