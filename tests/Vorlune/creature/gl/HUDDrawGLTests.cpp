// The heads-up display's drawing over the headless creature world: the quads it queues in the
// Menu sheet, read back before the batch ends.
#include "../../graphics/gl/BatchGLSupport.h"
#include "../CreatureWorld.h"

#include "alloc/AllocationCounter.h"

#include "Texture2D.h"
#include "gameplay/ai/Brain.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/player/HUD.h"
#include "gameplay/objects/skills/MonsterSkill.h"
#include "gameplay/objects/player/PlayerImpersonation.h"
#include "vocabulary/SkillUpgradeType.h"
#include "graphics/sprites/Spritesheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace CreatureTesting;
using Framework::Color;
using Objects::HUD;
using U = Objects::SkillUpgradeType;
namespace Graphics = Zividuz::Graphics;

namespace {

// The axis-aligned bounds of one queued sprite, taken over its four vertices, so a rotated sprite
// reports its bounding box and not its own size.
struct Quad {
    Vector2 min, max;
    Color color;
    float Width() const { return max.X - min.X; }
    float Height() const { return max.Y - min.Y; }
};

// Members are built top to bottom and destroyed in reverse: the device comes first because the
// host and both texture pages are made from it, and the batch manager follows the host it is
// given.
struct HUDDrawing : ::testing::Test {
    Graphics::GLTesting::DeviceGame game;
    Graphics::GLTesting::TestBatchHost host{*game.graphics.GraphicsDevice()};
    Graphics::BatchManager batches{host};
    Framework::Texture2D menuPage{*game.graphics.GraphicsDevice(), 256, 256};
    Framework::Texture2D monstersPage{*game.graphics.GraphicsDevice(), 256, 128};
    CreatureWorld world;
    // These pointers own nothing. SetUp fills them in, and they stay null if the room fails to
    // load.
    Creature* creature = nullptr;
    HUD* hud = nullptr;
    Graphics::FastSpriteBatch::SpriteSheet* menu = nullptr;
    float w = 0, h = 0;

    void SetUp() override
    {
        // A fatal failure here leaves SetUp at once, and gtest then skips the test body, so no
        // test runs with the null pointers.
        ASSERT_TRUE(world.Load("creature_room"));
        // The sheet is kept in a member because Drawn reads its vertices. The Monsters sprites get
        // a page of their own, and Drawn does not look at that sheet.
        menu = &batches.FastSprites()->GetSpriteSheet(menuPage, Graphics::BatchSpriteUse::DISPLAYED);
        world.sprites.GetSpritesheet("Menu").SetSpriteSheet(menu);
        world.sprites.GetSpritesheet("Monsters")
            .SetSpriteSheet(&batches.FastSprites()->GetSpriteSheet(monstersPage, Graphics::BatchSpriteUse::DISPLAYED));
        creature = &world.Players().SpawnMonster(MonsterClass::INFILTRATOR, Vector2(200, 100), false);
        creature->SetController(&world.controller);
        world.Players().SetPlayer(creature);
        hud = world.Players().hud.get();
        hud->Update(*creature);
        // The animations are zeroed after the update, so whatever it leaves in them cannot add
        // flashes or offsets to the measured quads. Tests that want an animation set its value
        // themselves.
        hud->classChangeAnimation.current = 0;
        hud->offensiveSkillUpgradeAnimation.current = hud->defensiveSkillUpgradeAnimation.current = 0;
        hud->chargeNotificationAnimation.current = 0;
        w = static_cast<float>(world.InterfaceWidth());
        h = static_cast<float>(world.pixelHeight);
        // A fixed time keeps time-driven drawing repeatable. A test that needs a certain phase of
        // a movement overwrites it.
        batches.time = 0.5;
    }

    // The quads one drawing queues in the Menu sheet.
    template <class F>
    std::vector<Quad> Drawn(F&& draw)
    {
        batches.BeginFastSpritePixel();
        draw();
        std::vector<Quad> quads;
        const auto queued = menu->QueuedVertices();
        // Four consecutive vertices make one quad. The bound i + 3 < size drops an incomplete
        // group at the end and also copes with an empty queue, where size - 3 would wrap around.
        for (size_t i = 0; i + 3 < queued.size(); i += 4) {
            // The bounds start inverted, so the first vertex replaces both of them. The colour is
            // that of the first vertex alone, which assumes one colour for the whole quad.
            Quad q{Vector2(1e9f, 1e9f), Vector2(-1e9f, -1e9f), queued[i].Color};
            for (size_t k = 0; k < 4; ++k) {
                const Vector2 p(queued[i + k].Position.X, queued[i + k].Position.Y);
                q.min = Vector2(std::min(q.min.X, p.X), std::min(q.min.Y, p.Y));
                q.max = Vector2(std::max(q.max.X, p.X), std::max(q.max.Y, p.Y));
            }
            // The queue's order is kept, and the health cell test relies on it when it picks
            // sockets and fills by index.
            quads.push_back(q);
        }
        batches.EndFastSpritePixel();
        return quads;
    }
    std::vector<Quad> ClassBar()
    {
        return Drawn([&] { hud->DrawClassBar(*creature); });
    }
    // Writes the charge straight into the HUD before drawing, without going through Update. The
    // bar starts at x = 100, so expected positions are 100 plus a quarter of the units.
    std::vector<Quad> EnergyBar(int32_t max, int32_t charge)
    {
        hud->maxCharge = max;
        hud->charge = charge;
        return Drawn([&] { hud->DrawEnergyBar(*creature, Vector2(100, 200), 1); });
    }
};

bool IsOrange(Color c) { return c.R == 255 && c.G == 165 && c.B == 0; }

} // namespace

TEST_F(HUDDrawing, TheClassBarIsCentredWithFireCellsAtBothEndsForEveryMaximumClass)
{
    MonsterSkillState& levels = *creature->SkillLevels();
    // A level of fire resistance is what gives the bar its fire cells. The reference stays valid
    // for the loop, where the maximum class is changed through it.
    levels.skillLevels[static_cast<int>(U::FIRE_RESISTANCE)] = 1;
    // One class takes two separators, two fire cells and five health cells: 8 + 10 + 30 = 48. Each
    // further class adds 30 for its cells and 8 for two more separators, giving 86 and 124.
    // BEHEMOTH stays at the width of EXTERMINATOR, and NONE draws as one class.
    struct Row {
        MonsterClass max;
        float width;
    };
    // Separators 4, fire cells 5, health cells 6 (five a class).
    const Row rows[] = {{MonsterClass::INFILTRATOR, 48},
                        {MonsterClass::ENFORCER, 86},
                        {MonsterClass::EXTERMINATOR, 124},
                        {MonsterClass::BEHEMOTH, 124},
                        {MonsterClass::NONE, 48}};
    for (const Row& row : rows) {
        levels.maxClass = row.max;
        const std::vector<Quad> quads = ClassBar();
        ASSERT_FALSE(quads.empty());
        float lo = 1e9f, hi = -1e9f;
        for (const Quad& q : quads) {
            lo = std::min(lo, q.min.X);
            hi = std::max(hi, q.max.X);
        }
        EXPECT_FLOAT_EQ(hi - lo, row.width) << static_cast<int>(row.max);
        // The left edge is rounded down to a whole pixel: a 48 px bar in a width of 101 would
        // start at 26, not 26.5.
        EXPECT_FLOAT_EQ(lo, std::floor((w - row.width) / 2)) << static_cast<int>(row.max);
        // The fire cells sit right inside the two outer separators.
        const auto orangeAt = [&](float x0, float x1) {
            // A quad counts only if it lies wholly inside the range, give or take 0.01 for float
            // error, so a wider orange quad would not pass as a fire cell.
            return std::count_if(quads.begin(), quads.end(), [&](const Quad& q) {
                return IsOrange(q.color) && q.min.X >= x0 - 0.01f && q.max.X <= x1 + 0.01f;
            });
        };
        // The outer separator covers lo to lo + 4, so the 5 px fire cell must span lo + 4 to lo +
        // 9. The next check mirrors this at the right end.
        EXPECT_EQ(orangeAt(lo + 4, lo + 9), 1) << static_cast<int>(row.max);
        EXPECT_EQ(orangeAt(hi - 9, hi - 4), 1) << static_cast<int>(row.max);
    }
}

TEST_F(HUDDrawing, HealthCellsFillFromTheClassMinimumAndTheFlashOverlaysThem)
{
    creature->SkillLevels()->maxClass = MonsterClass::INFILTRATOR;
    // With current equal to target and no sweep speed, the drawn health holds at exactly 3.
    hud->healthAnimation.current = hud->healthAnimation.target = 3;
    hud->healthAnimation.sweepSpeed = 0;
    const std::vector<Quad> quads = ClassBar();
    // Separators, then five pairs: socket in the class colour, fill scaled by clamp01(3 - 1 - i + 1).
    const Color c = MonsterClassSkills::GetMonsterClassColor(MonsterClass::INFILTRATOR);
    // Two separators plus five cells of two quads each make 12. No fire resistance is set in this
    // test, so no fire cells shift the indexes.
    ASSERT_EQ(quads.size(), 12u);
    std::vector<Color> fills;
    for (size_t j = 0; j < 5; ++j) {
        // Quad 0 is the left separator, so cell j has its socket at 1 + 2j and its fill at 2 + 2j;
        // the last fill is quad 10 and the right separator quad 11.
        EXPECT_EQ(quads[1 + 2 * j].color, c);
        fills.push_back(quads[2 + 2 * j].color);
    }
    // At health 3, cell 2 gives 3 - 1 - 2 + 1 = 1 and is full, cell 3 gives 0, and cell 4 gives
    // -1, clamped to 0. Empty fills are still queued, fully transparent, which keeps the indexes
    // fixed.
    EXPECT_EQ(fills[0], c);
    EXPECT_EQ(fills[2], c);
    EXPECT_EQ(fills[3].A, 0);
    EXPECT_EQ(fills[4].A, 0);

    hud->classChangeAnimation.current = 0.75f;
    const std::vector<Quad> flashed = ClassBar();
    // The cells twice, the second time in white at alpha trunc(0.5 × 255): five sockets and the
    // three full fills in exactly that colour.
    EXPECT_EQ(flashed.size(), quads.size() + 10);
    // The two empty fills are drawn again as well but do not have this colour, so 8 of the 10
    // added quads match.
    EXPECT_EQ(std::count_if(flashed.begin(), flashed.end(), [](const Quad& q) { return q.color == Color(255, 255, 255, 127); }), 8);
}

TEST_F(HUDDrawing, TheEnergyBarIsAPixelPerFourUnitsWithMarksAbove240AndFullWhenOvercharged)
{
    // Collects the left edges of the marks, recognised by being exactly 1 px wide, 6 px high and
    // white.
    const auto marks = [](const std::vector<Quad>& quads) {
        std::vector<float> xs;
        for (const Quad& q : quads)
            if (q.Width() == 1 && q.color == Color::White() && q.Height() == 6)
                xs.push_back(q.min.X);
        return xs;
    };
    const auto widest = [](const std::vector<Quad>& quads) {
        float m = 0;
        for (const Quad& q : quads)
            m = std::max(m, q.Width());
        return m;
    };
    std::vector<Quad> q = EnergyBar(180, 100);
    // 180 units at four to the pixel give 45 px.
    EXPECT_EQ(widest(q), 45.0f);
    EXPECT_TRUE(marks(q).empty());
    q = EnergyBar(240, 100);
    // The limit is exclusive: a maximum of exactly 240 has no mark yet.
    EXPECT_TRUE(marks(q).empty());
    q = EnergyBar(300, 100);
    ASSERT_EQ(marks(q).size(), 1u);
    // The mark stands where 240 units end: 100 + 240 / 4 = 160.
    EXPECT_EQ(marks(q)[0], 160.0f);
    // Empty and charged strips each end in their right piece: over-full shows a full bar.
    q = EnergyBar(240, 300);
    // A charge of 300 against a maximum of 240 is cut to the maximum, so the charged strip is as
    // long as the empty one, 240 / 4 = 60 px, and each has its own 2 px end piece.
    EXPECT_EQ(std::count_if(q.begin(), q.end(), [](const Quad& x) { return x.Width() == 60; }), 2);
    EXPECT_EQ(std::count_if(q.begin(), q.end(), [](const Quad& x) { return x.Width() == 2; }), 2);
    // The no-charge alarm: red by 0.5 cos(20 a) + 0.5.
    creature->lastSkillHadNoAmmo = true;
    hud->skillUsedUnsuccessfullyAnimation.current = 0.5f;
    q = EnergyBar(240, 0);
    // With a = 0.5 the angle is 10 radians: the cosine is about -0.839, k about 0.08, and 255 k
    // truncates to 20. Alpha is scaled along with red.
    const float k = 0.5f * std::cos(10.0f) + 0.5f;
    EXPECT_EQ(std::count_if(q.begin(), q.end(),
                            [&](const Quad& x) { return x.color == Color(static_cast<int>(255 * k), 0, 0, static_cast<int>(255 * k)); }),
              2);
}

TEST_F(HUDDrawing, AFailedUsePushesTheSlotOutAndTheClassFlashCoversTheScreen)
{
    Objects::MonsterSkill& defensive = *creature->ClassSkills().Infiltrator().Defensive();
    // Redraws the skills and returns the slot's top edge, or -1 if no quad matches. A match lies
    // below the middle of the screen, so -1 cannot be mistaken for a real position.
    const auto slotTop = [&] {
        const std::vector<Quad> quads = Drawn([&] { hud->DrawSkills(*creature, batches); });
        // The defensive slot's background: the 28-px quad at the left edge, low.
        for (const Quad& q : quads)
            if (q.min.X == 0 && q.Width() == 28 && q.min.Y > h / 2)
                return q.min.Y;
        return -1.0f;
    };
    const float rest = slotTop();
    EXPECT_EQ(rest, h - 28);
    // Stamping the use with the current world time makes it a use that has only just happened,
    // which the push depends on together with the failure flag.
    defensive.lastUsed = world.clock.time;
    defensive.SetWasSuccessfullyUsed(false);
    // At rest the 28 px slot touches the bottom edge; the push moves it 4 px down, partly off the
    // screen.
    EXPECT_EQ(slotTop(), rest + 4);
    defensive.SetWasSuccessfullyUsed(true);
    // The time of use is unchanged, so it is the failure and not the use itself that moves the
    // slot.
    EXPECT_EQ(slotTop(), rest);

    hud->classChangeAnimation.current = 0.9f;
    const std::vector<Quad> quads = Drawn([&] { hud->DrawSprites(*creature, world.controller, batches); });
    // The flash is recognised by its size alone, as the quad as large as the whole interface.
    const auto flash = std::find_if(quads.begin(), quads.end(), [&](const Quad& q) { return q.Width() == w && q.Height() == h; });
    ASSERT_NE(flash, quads.end());
    EXPECT_EQ(flash->color, Color(127, 127, 127, 63));
}

TEST_F(HUDDrawing, AFrameOfTheHUDAllocatesNothingAfterWarmUp)
{
    creature->SkillLevels()->skillLevels[static_cast<int>(U::INFILTRATOR_DEFENSIVE)] = 1;
    // The warm-up steps the world, updates and draws, so that buffers and cached text that grow on
    // first use have been allocated before counting starts.
    for (int i = 0; i < 30; ++i) {
        world.Step(1);
        hud->Update(*creature);
        hud->Draw(*creature, batches);
    }
    // The counter is created after the warm-up, and only drawing follows it, so allocations in
    // Step or Update are not covered by the expectation.
    TestSupport::AllocationCounter counter;
    for (int i = 0; i < 200; ++i)
        hud->Draw(*creature, batches);
    EXPECT_EQ(counter.Allocations(), 0);
}

namespace {

// Every text the batch manager's recording sprite batches received.
std::vector<Graphics::GLTesting::RecordingSpriteBatch::Text> Texts(Graphics::GLTesting::TestBatchHost& host)
{
    // The texts are copied, so a result stays usable after the batches are cleared. The batches'
    // own lists keep growing from draw to draw until a test clears them.
    std::vector<Graphics::GLTesting::RecordingSpriteBatch::Text> all;
    for (auto* batch : host.spriteBatches)
        all.insert(all.end(), batch->texts.begin(), batch->texts.end());
    return all;
}

} // namespace

TEST_F(HUDDrawing, ThePromptIsBuiltOnceForItsTokenAndHiddenWhileATooltipRuns)
{
    creature->hintToken = "interact_with_door";
    creature->hintTimeout->Set();
    for (int i = 0; i < 3; ++i)
        hud->Draw(*creature, batches);
    // Three draws give three recorded texts but a single build: the built prompt is reused as long
    // as its token stays the same.
    EXPECT_EQ(hud->promptBuilds, 1);
    auto texts = Texts(host);
    ASSERT_EQ(texts.size(), 3u);
    // 5 px a character: 18 characters, centred, 48 px above the bottom.
    EXPECT_EQ(texts[0].text, "interact_with_door");
    // 18 characters of 5 px are 90 px wide, so the text starts 45 px left of the middle.
    EXPECT_EQ(texts[0].position, Vector2(w / 2 - 45, h - 48));

    creature->hintToken = "interact_with_lever";
    hud->Draw(*creature, batches);
    EXPECT_EQ(hud->promptBuilds, 2);

    // A tooltip of 5 characters: half its width, 12.5, rounds to the even 12.
    hud->DisplayTooltip("hello", 1.0f);
    // Earlier draws are still recorded, so they are cleared to let the count of 1 prove that the
    // tooltip is drawn without the prompt.
    for (auto* batch : host.spriteBatches)
        batch->texts.clear();
    hud->Draw(*creature, batches);
    texts = Texts(host);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "hello");
    EXPECT_EQ(texts[0].position, Vector2(w / 2 - 12, h - 48));
    // Moves the clock to the end of the tooltip's one second. The hint timeout is then set again,
    // so the prompt is due at the new time and returns.
    world.clock.time += 1.0;
    creature->hintTimeout->Set();
    for (auto* batch : host.spriteBatches)
        batch->texts.clear();
    hud->Draw(*creature, batches);
    texts = Texts(host);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "interact_with_lever");
}

TEST_F(HUDDrawing, TheGrabCursorShowsTheHeldCountAndHidesTheAimCursorNextToIt)
{
    Objects::GrabSkill& grab = *creature->ClassSkills().GetGrabSkill();
    // A maximum of 3 selects the cursor collection grabCursor3. The test picks nothing up, so the
    // sprite index expected within it is 0.
    grab.maxEatenObjects = 3;
    grab.IsPointingAtGrabbable = true;
    // The mouse in the middle of the screen.
    world.mouse = world.cameraCenter;
    const auto cursors = [&] {
        return Drawn([&] { hud->DrawSprites(*creature, world.controller, batches); });
    };
    std::vector<Quad> quads = cursors();
    EXPECT_EQ(hud->feedback.spriteCollection, hud->grabCursor3);
    EXPECT_EQ(hud->feedback.spriteIndex, 0);
    // The feedback ring (15 px) at the cursor; the aim cursor (9 px) skipped beside it.
    const auto at = [&](float size) {
        return std::count_if(quads.begin(), quads.end(), [&](const Quad& q) {
            return std::abs(q.Width() - size) < 0.01f && std::abs(q.min.X + size / 2 - (w / 2 + 0.5f)) < 1.01f;
        });
    };
    EXPECT_EQ(at(15), 1);
    EXPECT_EQ(at(9), 0);
    // Nothing to point at: the plain aim cursor.
    grab.IsPointingAtGrabbable = false;
    quads = cursors();
    // An index of -1 means no feedback sprite, and the aim cursor is then drawn again.
    EXPECT_EQ(hud->feedback.spriteIndex, -1);
    EXPECT_EQ(at(15), 0);
    EXPECT_EQ(at(9), 1);
}

TEST_F(HUDDrawing, AnUpgradedSkillBobsInTheTopSlotsToo)
{
    Objects::MonsterSkill& echolocation = *hud->skillEcholocation;
    // The counterpart of slotTop for the upper half of the screen: the top edge of the 28 px slot
    // at the left, or -1 if there is none.
    const auto top = [&] {
        const std::vector<Quad> quads = Drawn([&] { hud->DrawSkills(*creature, batches); });
        for (const Quad& q : quads)
            if (q.min.X == 0 && q.Width() == 28 && q.min.Y < h / 2)
                return q.min.Y;
        return -1.0f;
    };
    batches.time = std::numbers::pi / 20; // sin(10 t) = 1: the deepest bob, 4 px into the screen
    // Even at the peak of the sine the slot stays put, because the skill is not marked as upgraded
    // yet.
    EXPECT_EQ(top(), 0.0f);
    echolocation.isUpgraded = true;
    EXPECT_EQ(top(), 4.0f);
    // At time 0 the sine is 0, so the slot is back at the edge although the skill is still
    // upgraded.
    batches.time = 0;
    EXPECT_EQ(top(), 0.0f);
}

// The first draw builds the prompt, the switch to the gamepad builds it again, the repeated draw
// reuses it, and switching back makes the third build. Only the latest prompt is kept, so
// returning to an earlier input kind also rebuilds.
TEST_F(HUDDrawing, ThePromptIsRebuiltWhenTheInputKindChanges)
{
    creature->hintToken = "interact_with_door";
    creature->hintTimeout->Set();
    hud->Draw(*creature, batches);
    world.gamepad = true;
    hud->Draw(*creature, batches);
    hud->Draw(*creature, batches);
    world.gamepad = false;
    hud->Draw(*creature, batches);
    EXPECT_EQ(hud->promptBuilds, 3);
}

namespace {

// The smallest body a brain can be attached to: it declares the HAS_BRAIN interface and has no AI
// controller.
struct Brainy : Engine::GameObject {
    Brainy() : GameObject(Engine::Interface::HAS_BRAIN) {}
    Engine::Controller* get__HasBrain_AI() override { return nullptr; }
};

// Supplies fixed answers for the brain's overrides: it can be impersonated, cannot transform, and
// shows the cursor according to its flag.
struct HumanBrain : Objects::Components::Brain {
    explicit HumanBrain(Brainy& body) : Brain(body, 0, Engine::ControlsVariant::IMPERSONATION) {}
    bool IsImpersonableByTadpole() override { return true; }
    bool CanTransformInto() override { return false; }
    bool ShowCursor() override { return cursor; }
    Vector2 BowelPosition(float) override { return Vector2(); }
    bool cursor = true;
};

} // namespace

TEST_F(HUDDrawing, ThePossessionViewShowsTheBrainsPromptWhileItCanInteract)
{
    // The body is declared before the brain that is built on it, so it is also destroyed after it.
    Brainy body;
    HumanBrain brain(body);
    Objects::PlayerImpersonation& possession = world.Players().Impersonation();
    possession.OccupiedBrain = &brain;
    possession.Controller = &world.controller;
    world.controller.aimMode = Engine::ControllerAimMode::ATTACHED_AIM;
    hud->DrawImpersonation(possession, batches);
    // Possession alone shows nothing: until the brain has recognised an interaction, no text is
    // drawn and no prompt is built.
    EXPECT_TRUE(Texts(host).empty());
    EXPECT_EQ(hud->promptBuilds, 0);

    brain.RecognizeInteraction(Engine::LocToken::CreateLiteral("open_door"));
    hud->DrawImpersonation(possession, batches);
    hud->DrawImpersonation(possession, batches);
    const auto texts = Texts(host);
    ASSERT_EQ(texts.size(), 2u);
    // 9 characters of 5 px, centred, 48 px above the bottom.
    EXPECT_EQ(texts[0].text, "open_door");
    // 9 characters are 45 px wide, and the half of 22.5 is kept as it is, whereas the tooltip's
    // half width is rounded to a whole pixel.
    EXPECT_EQ(texts[0].position, Vector2(w / 2 - 22.5f, h - 48));
    EXPECT_EQ(hud->promptBuilds, 1);
    // The possession belongs to the world, which outlives this test body, so its pointer to the
    // local brain is cleared before the brain is destroyed.
    possession.OccupiedBrain = nullptr;
    possession.Controller = nullptr;
}

TEST_F(HUDDrawing, ThePossessionsAimCursorShowsAtItsAimOnlyWhenTheBrainWantsIt)
{
    world.controller.aimMode = Engine::ControllerAimMode::ATTACHED_AIM;
    Zividuz::Gameplay::Objects::Zividuz::ControllerAim aim(world);
    // The world position of the screen's top left corner; adding an offset to it gives a point at
    // that offset in screen pixels.
    const Vector2 display = world.cameraCenter - Vector2(w / 2, h / 2);
    aim.oldWorldPosition = display + Vector2(90, 40);
    aim.worldPosition = display + Vector2(110, 60);
    // Halfway between the old aim at (90, 40) and the new one at (110, 60), the cursor belongs at
    // (100, 50).
    batches.lerp = 0.5f;
    const auto cursors = [&](bool show) {
        const std::vector<Quad> quads = Drawn([&] { hud->DrawAim(world.controller, &aim, show, nullptr, batches); });
        // The centre of the 9 px cursor is its minimum plus 4.5. It is expected at the middle of
        // pixel (100, 50), with about a pixel of tolerance for rounding.
        return std::count_if(quads.begin(), quads.end(), [](const Quad& q) {
            return std::abs(q.Width() - 9) < 0.01f && std::abs(q.min.X + 4.5f - 100.5f) < 1.01f &&
                   std::abs(q.min.Y + 4.5f - 50.5f) < 1.01f;
        });
    };
    EXPECT_EQ(cursors(true), 1);
    EXPECT_EQ(cursors(false), 0);
}
