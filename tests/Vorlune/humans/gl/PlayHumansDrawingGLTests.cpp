// The humans' drawing level played as a player would: "-level humans_drawing" in the real host.
// Seven humans of every look stand side by side on the floor, each in its suite's look.
#include "PlayRun.h"

#include "engine/services/GameSystem.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/HumanManager.h"
#include "graphics/sprites/Spritesheet.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <string>
#include <algorithm>
#include <vector>

namespace {

using Zividuz::Engine::EngineSystem;
namespace Objects = Zividuz::Gameplay::Objects;

struct Seen {
    std::string suite;
    int32_t direction = 0;
    bool antenna = false;
    bool standing = false;
    float x = 0;
};

// Pixels of the picture brighter than the dark room.
int Lit(const TestSupport::Image& image)
{
    int lit = 0;
    for (int y = 40; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Framework::Color c = image.At(x, y);
            lit += c.R + c.G + c.B > 15 && c.R + c.G + c.B < 60;
        }
    return lit;
}

TEST(PlayHumansDrawing, EveryHumanStandsInItsSuitesLookAndIsDrawn)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "humans_drawing"};
    run.worldModes = true;
    run.capture = {60, 61};
    std::vector<Seen> seen;
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        auto* humans = dynamic_cast<Objects::HumanManager*>(host.CurrentSystem()->Level()->Humans());
        ASSERT_NE(humans, nullptr);
        if (step != 60)
            return;
        for (int32_t i = 0; i < humans->Count(); ++i) {
            Objects::Human& h = *(*humans)[i];
            const Zividuz::Graphics::Spritesheet* sheet = h.SpriteSkin().baseSpritesheet;
            std::string suite;
            for (const char* name : {"RegularMale", "RegularFemale", "SWATHuman", "ParkaHuman"})
                if (sheet == &host.Sprites()->GetSpritesheet(name))
                    suite = name;
            seen.push_back({suite, h.direction,
                            h.hasAntenna && h.get_Antenna().Sprite() != nullptr, h.get_IsPlatformerPhysics(),
                            h.get_DisplayPosition().X});
            // The next frame shows the room without its humans.
            h.isEnabled = false;
        }
    };
    const TestSupport::PlayResult played = run.Play(600);
    EXPECT_EQ(played.log.find("ERROR"), std::string::npos) << played.log;
    const std::vector<std::string> suites{"RegularMale", "RegularFemale", "SWATHuman", "ParkaHuman",
                                          "RegularMale", "RegularMale", "RegularMale"};
    ASSERT_EQ(seen.size(), suites.size());
    // The manager steps them sorted by armour; the map lays them out west to east.
    std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.x < b.x; });
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("human " + std::to_string(i));
        EXPECT_EQ(seen[i].suite, suites[i]);
        EXPECT_TRUE(seen[i].standing);
        EXPECT_EQ(seen[i].antenna, i == 3);
    }
    EXPECT_EQ(seen[0].direction, 1);
    EXPECT_EQ(seen[6].direction, -1) << "the worker placed facing west";
    // Until the humans draw through the variant shader they are faint, but they are there.
    EXPECT_GT(Lit(played.Frame(60).lowRes), Lit(played.Frame(61).lowRes) + 20);
}

} // namespace
