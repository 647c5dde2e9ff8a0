// The frozen picture of the demo as a player sees it: a chamber change fades the picture taken
// when the camera left, and the pause menu tints the picture taken when it opened.
#include "PlayRun.h"

#include "engine/camera/Camera.h"
#include "engine/services/IFadeOutEffect.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/world/GameWorld.h"
#include "scene/Layer.h"
#include "scene/Level.h"

#include "engine/ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using Framework::Color;

struct Seen {
    uint64_t step = 0;
    bool frozen = false;
    bool menu = false;
    float fade = 0;
    double red = 0, green = 0, blue = 0;
};

// What the game world shows at a step.
Seen Look(Zividuz::Engine::EngineSystem& host, uint64_t step)
{
    Seen s;
    s.step = step;
    auto* world = dynamic_cast<Zividuz::Gameplay::GameWorld*>(host.CurrentSystem());
    s.frozen = world && !world->CanDrawAndSimulate();
    s.menu = world && world->InGameMenu()->IsActive();
    s.fade = world && world->Camera() ? world->Camera()->FadeOut().Level() : 0;
    return s;
}

// The picture's mean colour.
void Measure(Seen& s, const TestSupport::Image& picture)
{
    for (Color c : picture.pixels) {
        s.red += c.R;
        s.green += c.G;
        s.blue += c.B;
    }
    const double n = picture.pixels.empty() ? 1 : static_cast<double>(picture.pixels.size());
    s.red /= n;
    s.green /= n;
    s.blue /= n;
}

std::string Describe(const std::vector<Seen>& seen)
{
    std::ostringstream out;
    for (const Seen& s : seen)
        out << "step " << s.step << (s.frozen ? " frozen" : "") << (s.menu ? " menu" : "") << " fade " << s.fade
            << " (" << s.red << ", " << s.green << ", " << s.blue << ")\n";
    return out.str();
}

// The demo with the creature steered east from a given step, each step from `from` on looked at.
// With `bareFrame`, the pause menu's screens are taken off the interface once it is open, so the
// picture shows the frozen frame alone while the world keeps its menu open.
std::vector<Seen> Play(const std::string& script, uint64_t from, uint64_t steps, bool bareFrame = false)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "demo"};
    run.worldModes = true;
    run.script = script;
    for (uint64_t step = from; step <= steps; ++step)
        run.capture.push_back(step);
    std::vector<Seen> seen;
    run.inspect = [&seen](Zividuz::Engine::EngineSystem& host, uint64_t step) { seen.push_back(Look(host, step)); };
    if (bareFrame)
        run.eachStep = [](Zividuz::Engine::EngineSystem& host, uint64_t) {
            auto* world = dynamic_cast<Zividuz::Gameplay::GameWorld*>(host.CurrentSystem());
            if (world && world->InGameMenu()->IsActive() && host.Interface())
                host.Interface()->SetStates(nullptr);
        };
    const TestSupport::PlayResult played = run.Play(steps);
    for (Seen& s : seen)
        Measure(s, played.Frame(s.step).lowRes);
    return seen;
}

double Brightness(const Seen& s) { return s.red + s.green + s.blue; }

} // namespace

// Past the level's own fade-in (four seconds) the creature reaches the passage east: the camera
// freezes the picture and fades it out over twelve steps, each step darker by a twelfth of the
// frozen picture, not by a twelfth of the step before.
TEST(FrozenPicturePlayGL, AChamberChangeFadesTheFrozenPictureOverTwelveSteps)
{
    const std::vector<Seen> seen = Play("wait 150\nmouse move 600 220\nmouse down Left\n", 200, 290);
    const auto first = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.frozen && !s.menu; });
    ASSERT_NE(first, seen.end()) << Describe(seen);
    ASSERT_NE(first, seen.begin()) << Describe(seen);
    const double frozen = Brightness(*first) / (1.0 - first->fade);
    ASSERT_GT(frozen, 10.0) << Describe(seen);
    int visible = 0;
    for (auto s = first; s != seen.end() && s->frozen; ++s) {
        EXPECT_NEAR(Brightness(*s) / frozen, 1.0 - s->fade, 0.1) << "step " << s->step << "\n" << Describe(seen);
        visible += Brightness(*s) > 0.02 * frozen ? 1 : 0;
    }
    EXPECT_GE(visible, 11) << Describe(seen);
}

// The pause menu tints the picture taken when it opened from white to dark red over half a
// second: the frozen frame times (0.2, 0, 0) at the end, the same frame whatever was shown since.
TEST(FrozenPicturePlayGL, ThePauseMenuTintsTheFrozenFrameDarkRed)
{
    const std::vector<Seen> seen = Play("wait 225\nkey down Escape\nwait 1\nkey up Escape\n", 215, 275, true);
    const auto first = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.menu; });
    ASSERT_NE(first, seen.end()) << Describe(seen);
    ASSERT_NE(first, seen.begin()) << Describe(seen);
    const Seen& live = *(first - 1);
    ASSERT_GT(live.red, 5.0) << Describe(seen);
    ASSERT_GE(seen.end() - first, 40) << Describe(seen);
    for (auto s = first + 32; s != seen.end(); ++s) {
        EXPECT_NEAR(s->red, 0.2 * live.red, 0.05 * live.red) << "step " << s->step << "\n" << Describe(seen);
        EXPECT_LT(s->green + s->blue, 0.5) << "step " << s->step;
    }
    // Halfway the tint is (0.6, 0.2, 0.2) of the same frame.
    const Seen& halfway = *(first + 15);
    EXPECT_NEAR(halfway.red, 0.6 * live.red, 0.1 * live.red) << Describe(seen);
}
