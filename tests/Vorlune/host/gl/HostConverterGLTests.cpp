// The model-to-sprite converter world through the real host: made by its game mode from a
// content tree whose "RegularFemale" suite is a tiny one made here, then its keys and drawing.
#include "LimeHost.h"
#include "../../sprites/SheetBytes.h"

#include "InputEvents.h"
#include "engine/content/HotReloadManager.h"
#include "engine/content/ReloadableContentManager.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"

#include <algorithm>
#include "graphics/sprites/Spritesheet.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "graphics/sprites/SpritesheetFile.h"
#include "gameplay/world/Model3DToSpriteConverterWorld.h"
#include "postprocessing/FadeOut.h"

#include <SDL.h>

#include <fstream>
#include <sstream>

using namespace HostTest;
using Framework::Color;
using Framework::Vector2;
using Zividuz::Graphics3D::Model3DToSpriteConverterWorld;

namespace {

// Runs the sprite converter mode inside a full engine and checks its start, its key handling and
// what it draws. A tiny sprite suite is built in memory and written into a copied content tree
// before loading, so that frame counts, missing collections and attachment points are known. The
// mode is then scheduled and made by one host update. Key events change the keyboard state, and
// the world notices them only at its next update, so a press and its release each need an update
// of their own. Drawing is checked through a recorder that keeps the calls in order instead of
// rendering them.
void Key(SDL_Keycode key, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    SDL_Event polled;
    while (SDL_PollEvent(&polled))
        Framework::InputEvents::Process(polled);
}

// Appends one named collection whose frames are one pixel wide and two high, side by side from the
// left edge. Each collection starts again at column 0, so collections share pixels, and a list
// must not exceed the page's 16 columns. The attachment is the same for each frame.
void AddList(Zividuz::Graphics::SpritesheetFile& sheet, const std::string& name, int frames, float duration,
             Zividuz::Graphics::SpriteAttachmentFile attachment = {})
{
    auto list = std::make_unique<Zividuz::Graphics::SpritesFile>();
    list->name = name;
    list->duration = duration;
    for (int i = 0; i < frames; ++i) {
        auto frame = std::make_shared<Zividuz::Graphics::SingleSpriteFile>();
        frame->material = 255;
        // Frame i takes column i, so the twelfth frame of the pick-up arm lies at x = 11.
        frame->rect = {static_cast<float>(i), 0, 1, 2};
        frame->pivotPixels = {0, 1};
        frame->attachment = attachment;
        list->sprites.push_back(frame);
    }
    sheet.irregularSprites.push_back(std::move(list));
}

// A 16 × 2 page with a few of the human animations' collections: the pick-up's back arm (12
// frames in half a second, attached at (3, 4) pointing down) and legs; the walk's reversed
// back arm; a standing back arm without time.
std::vector<uint8_t> TinySuite()
{
    Zividuz::Graphics::SpritesheetFile sheet;
    // The attachment given here decides where the red markers are expected in the drawing test.
    AddList(sheet, "picking_up_back_arm", 12, 0.5f, {3, 4, 0, 1});
    AddList(sheet, "picking_up_legs", 1, 1.0f);
    AddList(sheet, "walking_torso", 1, 1.0f);
    AddList(sheet, "walking_legs", 1, 1.0f);
    AddList(sheet, "walking_back_arm_reversed", 1, 1.0f);
    // Two frames with a duration of zero: the collection exists, but there is no time from which
    // to choose a frame.
    AddList(sheet, "idle_back_arm", 2, 0.0f);
    const std::vector<uint8_t> description = sheet.SaveToMemory();
    SheetTests::Bytes suite;
    // The page's width and height are written low byte first, followed by the pixel data's size:
    // 16 × 2 × 4 = 128 bytes.
    suite.U8(16).U8(0).U8(2).U8(0).I32(16 * 2 * 4);
    for (int i = 0; i < 16 * 2; ++i)
        suite.U8(255).U8(0).U8(0).U8(255);
    // The description's length goes in front of its bytes, so it must be taken from the saved data
    // and not from the number of collections.
    suite.I32(static_cast<int32_t>(description.size()));
    for (uint8_t v : description)
        suite.U8(v);
    suite.I32(1).Str("picking_up").U8(60).U8(0);
    return suite.Data();
}

// Stands in for the drawing side of the world and stores each call's arguments in the order they
// come. Tests use that order to tell which collection and which copy a sprite belongs to.
struct Recorder : Zividuz::Graphics3D::IConverterDrawing {
    struct Text {
        std::string text;
        Vector2 position;
    };
    struct SpriteCall {
        // The address is kept, not a copy, so a test can check that exactly the expected frame of
        // a sheet was drawn. It is valid only while that sheet is loaded.
        const Zividuz::Graphics::Sprite* sprite;
        Vector2 position;
        Color color;
    };
    struct Line {
        int layer;
        Vector2 a, b;
        Color color;
    };
    int begun = 0, ended = 0;
    std::vector<Text> texts;
    std::vector<SpriteCall> sprites;
    std::vector<Line> lines;
    void Begin(Framework::Effect* effect, Framework::EffectParameter* matrix, Framework::EffectParameter* texture) override
    {
        // The recorder uses none of the three arguments, but a null one would mean that the world
        // had not found its effect or the parameters.
        EXPECT_NE(effect, nullptr);
        EXPECT_NE(matrix, nullptr);
        EXPECT_NE(texture, nullptr);
        ++begun;
    }
    void DrawText(std::string_view text, Vector2 position, Color) override { texts.push_back({std::string(text), position}); }
    void DrawSprite(const Zividuz::Graphics::Sprite& sprite, Vector2 position, Color color) override
    {
        sprites.push_back({&sprite, position, color});
    }
    void PutLine(int layer, Vector2 a, Vector2 b, Color color) override { lines.push_back({layer, a, b, color}); }
    void End() override { ++ended; }
};

class HostConverterGL : public LimeHost {
protected:
    // The maker is a global shared by all tests in the process, so it is remembered here and put
    // back in the destructor.
    HostConverterGL() { savedConverter = GameModes::create3DAnimationsConverter; }
    ~HostConverterGL() override
    {
        GameModes::create3DAnimationsConverter = savedConverter;
        // A test that stops early can leave a key down, which would carry over into the next one.
        // This body runs before the base class is torn down, so the host still exists while the
        // releases are processed.
        for (SDL_Keycode key : {SDLK_a, SDLK_d, SDLK_SPACE})
            Key(key, false);
    }

    // A copy of the game's content, but for a "RegularFemale" suite of the test's own (or none).
    void LoadWith(bool variants)
    {
        const auto source = TestSupport::SourceDir() / "Content";
        const auto root = dir.Path() / "Content";
        // The whole tree is copied because a file in it is replaced and another may be deleted;
        // the source folder is left as it was.
        std::filesystem::copy(source, root, std::filesystem::copy_options::recursive);
        std::filesystem::remove(root / "Animations" / "RegularFemale.suite");
        const std::vector<uint8_t> bytes = TinySuite();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before loading reads the file.
        std::ofstream(root / "Animations" / "RegularFemale.suite", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        GameModes::create3DAnimationsConverter = Model3DToSpriteConverterWorld::Make;
        host->Initialize();
        // Both content managers are pointed at the copy after Initialize but before the loading
        // runs, so that neither goes on reading from the former root.
        host->Content().SetRootDirectory(root.string());
        host->HotReload()->Content().SetRootDirectory(root.string());
        ASSERT_TRUE(RunUntilLoaded(*host));
        // The picture is deleted only after loading has succeeded, so its absence can affect
        // nothing but the start of the mode.
        if (!variants) // read when the mode starts
            std::filesystem::remove(root / "Textures" / "Humans" / "MultichannelVariants.png");
        // Releasing the three keys gives the world a known state to compare its first update with.
        Key(SDLK_a, false);
        Key(SDLK_d, false);
        Key(SDLK_SPACE, false);
    }

    // The load call only schedules the mode; the update after it runs the maker. The result is
    // null when the maker failed or when another kind of system is current.
    Model3DToSpriteConverterWorld* StartConverter()
    {
        host->Load3DAnimationsConverter();
        host->Update(Frame(166'666));
        return dynamic_cast<Model3DToSpriteConverterWorld*>(host->CurrentSystem());
    }

    std::string LogText()
    {
        // The log is opened anew at each call, so it includes what was written since the last one.
        // A file that cannot be opened gives an empty text.
        std::ifstream in(dir.Path() / "gamelog.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    GameModes::GameModeMaker savedConverter;
};

} // namespace

TEST_F(HostConverterGL, TheModeStartsWithTheInterfaceShownAndNoFade)
{
    LoadWith(true);
    ASSERT_NE(host->FadeOutEffect(), nullptr);
    EXPECT_FALSE(host->IsUILayerVisible());
    // The fade is set to full first, so that the zero found after the start must come from the
    // mode itself.
    host->FadeOutEffect()->SetLevel(1.0f);
    Model3DToSpriteConverterWorld* world = StartConverter();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(host->FadeOutEffect()->Level(), 0.0f);
    EXPECT_TRUE(host->IsUILayerVisible());
    // Raised again to test the finishing call by itself, apart from the reset at the start.
    host->FadeOutEffect()->SetLevel(1.0f);
    world->OnFinishLoading();
    EXPECT_EQ(host->FadeOutEffect()->Level(), 0.0f);

    // The first animation whose first sprite is a pick-up is shown.
    const auto& animations = world->SpriteAnimations();
    ASSERT_GT(animations.size(), static_cast<size_t>(world->Index()));
    EXPECT_TRUE(animations[static_cast<size_t>(world->Index())].second.spriteNames.front().starts_with("picking_up"));
    // None of the earlier entries may begin with a pick-up sprite, which proves that the chosen
    // one is the first and not just a match.
    for (size_t i = 0; i < static_cast<size_t>(world->Index()); ++i)
        EXPECT_FALSE(animations[i].second.spriteNames.front().starts_with("picking_up"));
    // The human's own table: its 34 animations, the standing one on the three platformer parts.
    ASSERT_EQ(animations.size(), 34u);
    const auto standing = std::find_if(animations.begin(), animations.end(),
                                       [](const auto& entry) { return entry.first == "standing"; });
    ASSERT_NE(standing, animations.end());
    EXPECT_EQ(standing->second.spriteNames, (std::vector<std::string>{"idle_back_arm", "idle_torso", "idle_legs"}));

    for (float variant : world->Variants()) {
        EXPECT_GE(variant, 0.0f);
        // One is excluded, so a variant times 255 stays below 255 when it is turned into an alpha
        // value.
        EXPECT_LT(variant, 1.0f);
    }
    EXPECT_NE(world->Random(), nullptr);
    // The mode has a random source but no physics, level, lighting or camera, so the frame drawn
    // below must manage without them.
    EXPECT_EQ(world->Physics(), nullptr);
    EXPECT_EQ(world->Level(), nullptr);
    EXPECT_EQ(world->Lighting(), nullptr);
    EXPECT_EQ(world->Camera(), nullptr);
    // A whole frame through the host's own batches.
    host->Draw(Frame(166'666));
}

TEST_F(HostConverterGL, WithoutItsContentTheModeFailsAndTheMenuIsRequested)
{
    LoadWith(false);
    // A failed maker does not throw out of the update. The host reports it in a popup and in the
    // log, and schedules another mode.
    EXPECT_EQ(StartConverter(), nullptr);
    EXPECT_TRUE(host->IsNewGameModeScheduled());
    ASSERT_NE(host->Interface(), nullptr);
    EXPECT_TRUE(host->Interface()->IsModalShown());
    const std::string caption = host->Interface()->ModalPopup().Label().DisplayedCaption();
    EXPECT_TRUE(caption.starts_with("Game mode failed to start: ")) << caption;
    // The message names the missing asset by its content path, without the file's extension.
    EXPECT_NE(caption.find("Textures/Humans/MultichannelVariants"), std::string::npos) << caption;
    EXPECT_NE(LogText().find("ERROR: Game mode failed to start: "), std::string::npos) << LogText();
}

TEST_F(HostConverterGL, OnlyAChangeOfTheKeysActs)
{
    LoadWith(true);
    Model3DToSpriteConverterWorld* world = StartConverter();
    ASSERT_NE(world, nullptr);
    // With 34 animations this is 33, the highest valid index.
    const int32_t last = static_cast<int32_t>(world->SpriteAnimations().size()) - 1;
    // D walks up from the pick-up to the table's last animation.
    for (int32_t i = 0; i < last && world->Index() < last; ++i) {
        // Each move needs an update with the key down and another with it up; without the second,
        // the next press would look like a held key. The loop's own counter ends it even if the
        // index stops moving.
        Key(SDLK_d, true);
        world->Update();
        Key(SDLK_d, false);
        world->Update();
    }
    ASSERT_EQ(world->Index(), last);
    const uint64_t frames = world->AnimationStartFrame();

    // D on the last animation changes nothing; the count keeps running.
    Key(SDLK_d, true);
    world->Update();
    world->Update();
    EXPECT_EQ(world->Index(), last);
    // Two updates add two to the count, so a press that cannot move the index does not restart the
    // animation either.
    EXPECT_EQ(world->AnimationStartFrame(), frames + 2);
    Key(SDLK_d, false);
    world->Update();

    // A moves back and restarts the count; holding it moves no further.
    Key(SDLK_a, true);
    world->Update();
    EXPECT_EQ(world->Index(), last - 1);
    // The update that moves the index leaves the count at zero; the next one, with the key still
    // held, brings it to one.
    EXPECT_EQ(world->AnimationStartFrame(), 0u);
    world->Update();
    EXPECT_EQ(world->Index(), last - 1);
    EXPECT_EQ(world->AnimationStartFrame(), 1u);
    Key(SDLK_a, false);
    world->Update();

    // Space re-rolls the colours only.
    const auto before = world->Variants();
    Key(SDLK_SPACE, true);
    world->Update();
    // The whole set is compared, so one changed value is enough. The index must stay where it was.
    EXPECT_NE(world->Variants(), before);
    EXPECT_EQ(world->Index(), last - 1);
    Key(SDLK_SPACE, false);
    world->Update();

    // Holding D, then pressing Space: the change acts on both keys.
    Key(SDLK_d, true);
    world->Update();
    // This returns the index to the end of the table, where a further D has no room to move.
    EXPECT_EQ(world->Index(), last);
    const auto rolled = world->Variants();
    // D is still down when Space changes the state, so this update evaluates both keys. D is
    // stopped by the end of the table, and the new variants show that Space acted.
    Key(SDLK_SPACE, true);
    world->Update();
    EXPECT_NE(world->Variants(), rolled);
    Key(SDLK_SPACE, false);
    Key(SDLK_d, false);
    world->Update();

    // A walks down to the first animation and stops there.
    for (int32_t i = 0; i < last + 2; ++i) {
        Key(SDLK_a, true);
        world->Update();
        Key(SDLK_a, false);
        world->Update();
    }
    EXPECT_EQ(world->Index(), 0);
    const uint64_t running = world->AnimationStartFrame();
    Key(SDLK_a, true);
    world->Update();
    EXPECT_EQ(world->Index(), 0);
    // As at the upper end, a blocked press lets the count run on.
    EXPECT_EQ(world->AnimationStartFrame(), running + 1);
}

TEST_F(HostConverterGL, DrawingListsTheCollectionsAndDrawsThreeCopiesWithMarkers)
{
    LoadWith(true);
    Model3DToSpriteConverterWorld* world = StartConverter();
    ASSERT_NE(world, nullptr);
    const Zividuz::Graphics::Spritesheet& sheet = host->Sprites()->GetSpritesheet("RegularFemale");
    const Zividuz::Graphics::SpriteCollection& arm = sheet["picking_up_back_arm"];

    // 12 frames in half a second: a frame every 2.5 steps, wrapping after 30.
    struct Step {
        uint64_t steps;
        size_t frame;
    };
    // The frame is the step count divided by 2.5 and rounded down, modulo 12: 2 gives 0.8 and
    // frame 0, 3 gives 1.2 and frame 1, 29 gives 11.6 and frame 11. Step 30 gives 12 and wraps to
    // 0, and 33 gives 13.2 and so frame 1.
    for (const Step& step : {Step{2, 0}, Step{3, 1}, Step{5, 2}, Step{29, 11}, Step{30, 0}, Step{33, 1}}) {
        // The counts in the list have to rise, because updates only move the world forward and
        // nothing here restarts the animation.
        while (world->AnimationStartFrame() < step.steps)
            world->Update();
        Recorder drawn;
        world->DrawFrame(drawn);
        // Two of the three collections exist, the arm and the legs, and each is drawn three times.
        // The missing torso adds no sprite.
        ASSERT_EQ(drawn.sprites.size(), 6u);
        EXPECT_EQ(drawn.sprites[0].sprite, &arm.GetUnchecked(step.frame)) << "after " << step.steps << " steps";
    }

    Recorder drawn;
    world->DrawFrame(drawn);
    EXPECT_EQ(drawn.begun, 1);
    EXPECT_EQ(drawn.ended, 1);
    ASSERT_EQ(drawn.texts.size(), 3u);
    EXPECT_EQ(drawn.texts[0].text, "picking_up_back_arm");
    EXPECT_EQ(drawn.texts[0].position, Vector2(360, 100));
    EXPECT_EQ(drawn.texts[1].text, "Spritesheet not found: picking_up_torso");
    // A missing collection still takes its row, so the legs' name comes 20 pixels below it and not
    // in its place.
    EXPECT_EQ(drawn.texts[1].position, Vector2(360, 120));
    EXPECT_EQ(drawn.texts[2].text, "picking_up_legs");
    EXPECT_EQ(drawn.texts[2].position, Vector2(360, 140));

    ASSERT_EQ(drawn.sprites.size(), 6u);
    for (int j = 0; j < 3; ++j) {
        const auto& copy = drawn.sprites[static_cast<size_t>(j)];
        // The copies stand 80 apart, at x = 140, 220 and 300.
        EXPECT_EQ(copy.position, Vector2(140.0f + 80.0f * j, 200.0f));
        // Black with the variant in the alpha, turned to the red channel's colour.
        EXPECT_EQ(copy.color.R, 255);
        EXPECT_EQ(copy.color.G, 0);
        EXPECT_EQ(copy.color.B, 0);
        // The cast cuts off the fraction, so a variant of 0.5 gives 127.
        EXPECT_EQ(copy.color.A, static_cast<int>(world->Variants()[static_cast<size_t>(j)] * 255.0f));
        // Sprites come collection by collection: 0 to 2 are the arm's copies and 3 to 5 the legs',
        // which are placed 26 lower.
        EXPECT_EQ(drawn.sprites[static_cast<size_t>(3 + j)].position, Vector2(140.0f + 80.0f * j, 226.0f));
    }
    // The arm's three attachment markers and a ground line under each of the six copies.
    int red = 0, yellow = 0;
    for (const auto& line : drawn.lines) {
        if (line.color == Color::Red()) {
            EXPECT_EQ(line.layer, 8);
            EXPECT_EQ(line.a, Vector2(140.0f + 80.0f * red + 3.0f, 204.0f));
            EXPECT_EQ(line.b, Vector2(140.0f + 80.0f * red + 3.0f, 224.0f));
            ++red;
        } else {
            EXPECT_EQ(line.color, Color::Yellow());
            // Ground lines are vertical and have the same height for both rows of sprites,
            // although the rows are drawn at different heights.
            EXPECT_EQ(line.a.Y, 232.0f);
            EXPECT_EQ(line.b.Y, 250.0f);
            EXPECT_EQ(line.a.X, line.b.X);
            ++yellow;
        }
    }
    EXPECT_EQ(red, 3);
    EXPECT_EQ(yellow, 6);

    // The walk: missing names are listed, "_reversed" ones included; a present reversed
    // collection is skipped without a row. A steps back from the pick-up to it.
    const auto& table = world->SpriteAnimations();
    while (world->Index() > 0 && table[static_cast<size_t>(world->Index())].first != "walking") {
        Key(SDLK_a, true);
        world->Update();
        Key(SDLK_a, false);
        world->Update();
    }
    // The loop above also ends at index 0, so this makes sure that the walk was found and the rest
    // does not check another animation.
    ASSERT_EQ(table[static_cast<size_t>(world->Index())].first, "walking");
    Recorder walk;
    world->DrawFrame(walk);
    std::vector<std::string> texts;
    for (const auto& text : walk.texts)
        texts.push_back(text.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Spritesheet not found: walking_back_arm", "walking_torso",
                                               "walking_legs", "Spritesheet not found: walking_torso_reversed",
                                               "Spritesheet not found: walking_legs_reversed"}));
    // The fifth row is at 100 + 4 × 20 = 180. A gap left for the skipped reversed arm would have
    // pushed it to 200.
    EXPECT_EQ(walk.texts[4].position, Vector2(360, 180));
    // Only the torso and the legs are drawn, three copies each; the reversed arm is in the suite
    // but adds no sprites of its own.
    EXPECT_EQ(walk.sprites.size(), 6u);

    // Standing: a collection without time is listed and draws nothing.
    while (world->Index() > 0 && table[static_cast<size_t>(world->Index())].first != "standing") {
        Key(SDLK_a, true);
        world->Update();
        Key(SDLK_a, false);
        world->Update();
    }
    Recorder idle;
    world->DrawFrame(idle);
    // The first text is read next, so an empty list has to stop the test here.
    ASSERT_FALSE(idle.texts.empty());
    EXPECT_EQ(idle.texts[0].text, "idle_back_arm");
    // The suite holds no idle torso or legs, and the arm has no duration, so none of the three
    // parts yields a sprite.
    EXPECT_TRUE(idle.sprites.empty());
}
