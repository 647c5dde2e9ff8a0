// The humans' level and the demo played as a player would: "-level humans" and "-level demo"
// in the real host. The placed humans stand on their floor, sorted by armour and coloured by
// their variant columns; the prop users animate and sound while the camera shows their chamber.
#include "PlayRun.h"

#include "animation/AnimationSystem.h"
#include "engine/services/GameSystem.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/HumanAnimationFlags.h"
#include "gameplay/objects/humans/HumanManager.h"
#include "gameplay/weapons/Weapon.h"
#include "physics/bodies/PlatformerBody.h"
#include "scene/Level.h"
#include "sound/SoundSource.h"

#include "Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
namespace Objects = Zividuz::Gameplay::Objects;
using Objects::ArmorType;
using Objects::PropActionType;

// World height of the floor's surface. Y grows downward, so a smaller value is higher up.
constexpr float floorTop = 224;

// Gives null when there is no running system, no level, or when the level's humans are of another
// class, so callers check the result first.
Objects::HumanManager* Humans(EngineSystem& host)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    return level ? dynamic_cast<Objects::HumanManager*>(level->Humans()) : nullptr;
}

// Turns the alpha of the variant colour back into a column of the variant texture. Dividing by
// 255.0 keeps the fraction: with 32 columns, alphas 160 to 167 give column 20 (160 / 255 * 32 =
// 20.08) and 120 to 127 give column 15.
int32_t Column(const Objects::HumanManager& humans, const Objects::Human& human)
{
    return static_cast<int32_t>(std::floor(human.variant.A / 255.0 * humans.HumanVariants()));
}

// Plain copies of one human's state at one captured step, so the checks can run after the play has
// ended. The -1 defaults mark values that were not read.
struct Seen {
    std::string name;
    float x = 0, feetY = 0;
    bool walking = false;
    ArmorType armor = ArmorType::NONE;
    PropActionType prop = PropActionType::NONE;
    int32_t column = -1, poolIndex = -1, direction = 0;
    bool scientist = false, weaponVisible = false, armed = false;
    bool propSound = false;
    float instance = -1;
    int64_t propTicks = 0;
};

// Searches the level's name table backwards, by address. Humans without a name would all come back
// as "?" and share one key in Look, which lowers the count the test checks.
std::string NameOf(const Zividuz::Scene::Level& level, const Zividuz::Engine::GameObject* object)
{
    for (const auto& [name, named] : level.namedObjects)
        if (named == object)
            return name;
    return "?";
}

// Keys the humans by name because their index in the manager depends on the sort by armour and
// cannot identify them from step to step.
std::map<std::string, Seen> Look(const Objects::HumanManager& humans, const Zividuz::Scene::Level& level)
{
    std::map<std::string, Seen> seen;
    for (int32_t i = 0; i < humans.Count(); ++i) {
        Objects::Human& h = *humans[i];
        Seen s;
        s.name = NameOf(level, &h);
        // The drawn place: the collision pass may own the body while the frame is read.
        const Vector2 feet = h.get_DisplayPosition() - Objects::Human::legsOffset + Objects::Human::feetOffset;
        // The displayed position includes legsOffset, so that is taken off to reach the body's
        // centre before feetOffset leads down to the soles.
        s.x = feet.X;
        s.feetY = feet.Y;
        s.walking = h.get_IsPlatformerPhysics();
        s.armor = h.armorType;
        s.prop = h.propAction;
        s.column = Column(humans, h);
        s.poolIndex = h.poolIndex;
        s.direction = h.direction;
        s.scientist = h.get_IsScientist();
        s.weaponVisible = (h.currentAnimationFlags & Objects::HumanAnimationFlags::WEAPON_VISIBLE) != 0;
        s.armed = h.get_Weapon() != nullptr;
        // The prop's sound is looked up on the same source as the screams. Without a source
        // propSound stays false.
        if (const Zividuz::Sounds::SoundSource* source = h.Screams()) {
            s.propSound = h.get_PropAnimations() && h.get_PropAnimations()->PropSound &&
                          source->IsPlaying(h.get_PropAnimations()->PropSound);
            // The parameter is read just while the sound plays. Otherwise instance stays -1, which
            // no result of poolIndex % 4 can match for a valid index.
            if (s.propSound)
                s.instance = source->GetParameter(Objects::Human::instancePath());
        }
        s.propTicks = h.get_Animation()->CurrentState().ticks;
        seen[s.name] = s;
    }
    return seen;
}

} // namespace

TEST(PlayHumans, TheHumansLevelStandsSortedColouredAndItsPropUsersAnimateAndSound)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "humans"};
    run.worldModes = true;
    run.capture = {60, 90, 120, 300, 600};
    // Filled by reference during the play and read after it, one map of humans per captured step.
    std::map<uint64_t, std::map<std::string, Seen>> seen;
    std::vector<ArmorType> order;
    int32_t variantColumns = 0, textureWidth = 0;
    bool variantEffect = false;
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        Objects::HumanManager* humans = Humans(host);
        // A failed assertion here leaves the lambda and not the test: the failure is recorded and
        // the play goes on.
        ASSERT_NE(humans, nullptr);
        // A manager that was found proves that the system and its level exist, so neither is
        // checked again.
        seen[step] = Look(*humans, *host.CurrentSystem()->Level());
        if (step == 120) {
            order.clear();
            // Keeps the manager's own order, which the maps keyed by name lose.
            for (int32_t i = 0; i < humans->Count(); ++i)
                order.push_back((*humans)[i]->armorType);
            variantColumns = humans->HumanVariants();
            // A missing texture gives width 0 and fails the check below instead of being
            // dereferenced.
            textureWidth = humans->MultichannelVariantTexture() ? humans->MultichannelVariantTexture()->Width() : 0;
            variantEffect = host.CurrentSystem()->VariantEnemy() != nullptr;
        }
    };
    // Ten seconds of play with no error in the log.
    const TestSupport::PlayResult played = run.Play(600);
    EXPECT_EQ(played.log.find("ERROR"), std::string::npos) << played.log;
    // A step that was not captured yields an empty map here. Stopping now also protects
    // order.front() and order.back() from an empty list.
    ASSERT_EQ(seen[120].size(), 9u);
    EXPECT_EQ(textureWidth, 32);
    EXPECT_EQ(variantColumns, 32);
    EXPECT_TRUE(variantEffect) << "the humans draw through the variant shader";
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_LE(static_cast<int>(order[i - 1]), static_cast<int>(order[i])) << "sorted by armour at " << i;
    // Fixing both ends shows that the list really spans the armours; humans all dressed alike
    // would pass the pairwise check too.
    EXPECT_EQ(order.front(), ArmorType::NONE);
    EXPECT_EQ(order.back(), ArmorType::SWAT);

    const auto& at = seen[120];
    for (const auto& [name, s] : at) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(s.walking);
        EXPECT_NEAR(s.feetY, floorTop, 1.0f) << "feet on the floor";
        // The armour is tested before the profession, so a scientist in a hazmat suit would be
        // held to column 20 and not to 0 to 3.
        if (s.armor == ArmorType::HAZMAT)
            EXPECT_EQ(s.column, 20);
        else if (s.armor == ArmorType::SWAT)
            EXPECT_EQ(s.column, 15) << "full health";
        else if (s.scientist)
            EXPECT_TRUE(s.column >= 0 && s.column <= 3) << s.column;
        else
            EXPECT_TRUE(s.column >= 4 && s.column <= 11) << s.column;
    }
    // The lookups with at() throw on a missing name, so the guard's presence is settled first.
    ASSERT_EQ(at.count("swat"), 1u);
    EXPECT_TRUE(at.at("swat").armed);
    EXPECT_TRUE(at.at("swat").weaponVisible) << "drawn armed";
    // An armed mind's aim starts east and the weapon's holder faces its aim.
    EXPECT_EQ(at.at("swat").direction, 1);
    EXPECT_EQ(at.at("scientist").direction, -1);
    EXPECT_EQ(at.at("worker").direction, -1);

    for (const char* name : {"at_computer", "on_toilet", "gamer"}) {
        SCOPED_TRACE(name);
        const Seen& s = at.at(name);
        EXPECT_TRUE(s.propSound) << "its prop sounds while the camera shows its chamber";
        // The sound's parameter follows the human's place in the pool: index 6 must give 2. Such
        // small whole numbers are exact as floats.
        EXPECT_EQ(s.instance, static_cast<float>(s.poolIndex % 4));
        EXPECT_NE(seen[60].at(name).propTicks, seen[90].at(name).propTicks) << "the prop animation moves";
    }
    EXPECT_FALSE(at.at("visavis").propSound) << "sitting vis-a-vis has no sound";
    // Silence must not come from a stopped animation, so its ticks have to move as well.
    EXPECT_NE(seen[60].at("visavis").propTicks, seen[90].at("visavis").propTicks);
    EXPECT_FALSE(at.at("east_computer").propSound) << "the other chamber is not shown";
    // Looked at again three seconds later, in case the sound starts late.
    EXPECT_FALSE(seen[300].at("east_computer").propSound);
    // Compares the last step with step 120, eight seconds earlier, for each human by name. Two
    // pixels of drift are allowed.
    for (const auto& [name, s] : seen[600]) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(s.walking);
        EXPECT_NEAR(s.x, at.at(name).x, 2.0f) << "still at its place";
    }
}
