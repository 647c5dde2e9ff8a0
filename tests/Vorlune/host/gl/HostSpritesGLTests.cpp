// Sheets and suites the host loads on a real device get their page slot in the fast sprite batch.
#include "../HostDoubles.h"
#include "../../sprites/SheetBytes.h"

#include "CLIParser.h"
#include "ContentLoadException.h"
#include "Texture2D.h"
#include "animation/AnimationSuite.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/BatchRenderer.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "graphics/sprites/HotReloadTexture.h"
#include "engine/content/ReloadableContentManager.h"
#include "scene/look/GeneratorTextureFile.h"

#include "TestSupport.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

using namespace HostTest;
using Zividuz::CLIParser;
using Zividuz::Graphics::BatchSpriteUse;
using Zividuz::Graphics::FastSpriteBatch;
using Zividuz::Graphics::Spritesheet;
using Zividuz::Graphics::SpritesheetContainer;

namespace {

// Draws nothing; notes the page of every queue drawn.
struct NoDrawing : Zividuz::Graphics::BatchRenderer {
    // Pages are kept in draw order, one entry for each queue handed over, so a test can compare
    // the whole list and catch a stray queue as well as a wrong page.
    std::vector<const Framework::Texture2D*> pages;
    void DrawSheet(const FastSpriteBatch::SpriteSheet& sheet) override { pages.push_back(sheet.Texture()); }
    void DrawLines(const Zividuz::Graphics::PixelBatch&) override {}
};

// Hands the host the fixture's own sprite batch in place of one it would make. The pointer is not
// owned, so the batch has to outlive the host that uses it.
struct FastBatches : Batches {
    FastSpriteBatch* fast;
    // The parameter hides the member of the same name, so &fast is the address of the caller's
    // batch.
    FastBatches(Calls& c, FastSpriteBatch& fast) : Batches(c), fast(&fast) {}
    FastSpriteBatch* FastSprites() override { return fast; }
};

// Every frame of every animation of the sheet draws from the page.
void ExpectEveryFrameOn(const Spritesheet& sheet, const Framework::Texture2D* page)
{
    // Textures are compared by address, not by pixels: a second copy of the same picture would
    // fail. The index stays below Count(), as GetUnchecked requires of its caller.
    for (const auto& [name, collection] : sheet.Sprites())
        for (int32_t i = 0; i < collection->Count(); ++i)
            EXPECT_EQ(collection->GetUnchecked(static_cast<size_t>(i)).Texture(), page) << name << " " << i;
}

// Every test starts with a host that has finished loading and whose sprite batch records pages
// instead of drawing them. Start-up uses the host's usual content folder; a test that calls
// UseContent moves only the loads that come after it.
class HostSpritesGL : public testing::Test {
protected:
    HostSpritesGL()
    {
        CLIParser::Parse({});
        EngineOptions o;
        o.dataRoot = dir.Path();
        o.adapterDescription = [] { return std::optional<std::string>("Test Adapter"); };
        o.createPlatform = [this] { return std::make_unique<Platform>(calls, dir.Path(), true); };
        o.services.settings = std::make_unique<Settings>(calls);
        // The batch has to be in place before Initialize, because the sheets loaded at start-up
        // get their queues in it, and the Buttons test looks for one there.
        o.services.batches = std::make_unique<FastBatches>(calls, fast);
        host = std::make_unique<EngineSystem>(std::move(o));
        host->Initialize();
        // EXPECT rather than ASSERT, since the fatal form returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(RunUntilLoaded(*host));
    }
    ~HostSpritesGL() override
    {
        // Content is released while the batch, its layers and the renderer are still alive, as
        // they are members destroyed only after this body has run.
        host->UnloadContent();
        host.reset();
    }

    // A content folder of its own; sheets are copies of the game's Buttons under other names.
    std::filesystem::path UseContent(std::initializer_list<const char*> sheets)
    {
        const auto root = dir.Path() / "Content";
        std::filesystem::create_directories(root / "Textures");
        std::filesystem::create_directories(root / "Animations");
        const auto buttons = TestSupport::SourceDir() / "Content" / "Textures" / "Buttons";
        // A sheet needs both its description and its picture: "Swapped" becomes
        // Textures/Swapped.sprites and Textures/Swapped.png. concat adds the extension without a
        // path separator, which the / operator would insert.
        for (const char* sheet : sheets)
            for (const char* extension : {".sprites", ".png"})
                std::filesystem::copy_file(std::filesystem::path(buttons).concat(extension),
                                           (root / "Textures" / sheet).concat(extension));
        // Both content managers move together: the host loads sheets through the first, and the
        // reload test reads the page anew through the second.
        host->Content().SetRootDirectory(root.string());
        host->HotReload()->Content().SetRootDirectory(root.string());
        return root;
    }

    // Member order matters: the batch is built from the renderer and the layers, so they come
    // first, and the host comes last so that it never outlives what it was given.
    TestSupport::TempDir dir;
    Calls calls;
    NoDrawing renderer;
    Zividuz::Graphics::BatchLayerManager layers;
    FastSpriteBatch fast{renderer, layers};
    std::unique_ptr<EngineSystem> host;
};

} // namespace

TEST_F(HostSpritesGL, TheButtonsLoadedAtStartDrawFromTheirPage)
{
    const Spritesheet& buttons = host->Sprites()->GetSpritesheet("Buttons");
    const Framework::Texture2D& page = host->Content().Load<Framework::Texture2D>("Textures/Buttons");
    ASSERT_NE(buttons.GetSpriteSheet(), nullptr);
    EXPECT_EQ(buttons.GetSpriteSheet()->Texture(), &page);
    EXPECT_NE(std::find(fast.SpriteSheets().begin(), fast.SpriteSheets().end(), buttons.GetSpriteSheet()),
              fast.SpriteSheets().end());
    ExpectEveryFrameOn(buttons, &page);
}

TEST_F(HostSpritesGL, TheSpriteUseDecidesWhetherTheBatchDrawsThePage)
{
    UseContent({"Displayed", "Processed"});
    struct Case {
        const char* sheet;
        BatchSpriteUse use;
        // Expected answer to two questions at once: whether the queue is in the batch's list, and
        // whether a second load shares it.
        bool drawnByTheBatch;
    };
    for (const Case& c : {Case{"Displayed", BatchSpriteUse::DISPLAYED, true},
                          Case{"Processed", BatchSpriteUse::PROCESSED, false}}) {
        // Separate containers make the second load a real one for a new owner, so sharing of the
        // queue shows up across containers.
        SpritesheetContainer first, second;
        const Spritesheet& a = host->LoadSpritesheet(first, c.sheet, c.use);
        const Spritesheet& b = host->LoadSpritesheet(second, c.sheet, c.use);
        ASSERT_NE(a.GetSpriteSheet(), nullptr) << c.sheet;
        const auto& listed = fast.SpriteSheets();
        EXPECT_EQ(std::find(listed.begin(), listed.end(), a.GetSpriteSheet()) != listed.end(), c.drawnByTheBatch)
            << c.sheet;
        // A drawn page has one queue; an owner's page gets a queue of its own each time.
        EXPECT_EQ(a.GetSpriteSheet() == b.GetSpriteSheet(), c.drawnByTheBatch) << c.sheet;
        // The texture is shared in both cases, even where the queues differ.
        EXPECT_EQ(b.GetSpriteSheet()->Texture(), a.GetSpriteSheet()->Texture()) << c.sheet;
    }
}

TEST_F(HostSpritesGL, ASheetWithoutItsPageFails)
{
    const auto root = UseContent({});
    // Only the description is copied, without the .png beside it.
    std::filesystem::copy_file(TestSupport::SourceDir() / "Content" / "Textures" / "Buttons.sprites",
                               root / "Textures" / "NoPage.sprites");
    SpritesheetContainer container;
    EXPECT_THROW(host->LoadSpritesheet(container, "NoPage"), Framework::ContentLoadException);
    // A failed load must not leave a half-made entry in the container.
    EXPECT_TRUE(container.Collections().empty());
}

TEST_F(HostSpritesGL, ASuitesAnimationsGoInOnlyUnderItsNameAndDrawFromItsPixels)
{
    const auto root = UseContent({});
    // A 2 × 1 page, one grid "idle" of two cells, one entry.
    const std::vector<uint8_t> sheet = SheetTests::Bytes().I32(1).Grid("idle", 2, 1).I32(0);
    SheetTests::Bytes suite;
    // The closing 8 is the byte length of the pixels that follow: 2 × 1 pixels of four bytes each.
    suite.U8(2).U8(0).U8(1).U8(0).I32(8);
    for (uint8_t v : {10, 20, 30, 255, 40, 50, 60, 128})
        suite.U8(v);
    // The embedded sheet is preceded by its length too, taken from the built bytes so the two
    // cannot drift apart.
    suite.I32(static_cast<int32_t>(sheet.size()));
    for (uint8_t v : sheet)
        suite.U8(v);
    suite.I32(1).Str("idle").U8(8).U8(0);
    // Binary mode matters: the first pixel byte is 10, a line feed, which text mode would expand
    // on Windows. The temporary stream closes at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(root / "Animations" / "Walker.suite", std::ios::binary)
        .write(reinterpret_cast<const char*>(suite.Data().data()), static_cast<std::streamsize>(suite.Data().size()));

    SpritesheetContainer container;
    const Spritesheet& walker = host->LoadAnimationSuite(container, "Walker");
    EXPECT_EQ(&container.GetSpritesheet("Walker"), &walker);
    // The key is the suite's name, a slash and the animation's name; the count is the grid's two
    // cells.
    EXPECT_EQ(container["Walker/idle"].Count(), 2);
    EXPECT_FALSE(container.Collections().contains("idle"));

    const Framework::Texture2D* page =
        host->Content().Load<Zividuz::Graphics::AnimationSuite>("Animations/Walker").Texture();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Width(), 2);
    ASSERT_NE(walker.GetSpriteSheet(), nullptr);
    EXPECT_EQ(walker.GetSpriteSheet()->Texture(), page);
    ExpectEveryFrameOn(walker, page);
}

TEST_F(HostSpritesGL, AReloadedPageReachesTheSheetsNextDraw)
{
    UseContent({"Swapped"});
    SpritesheetContainer container;
    const Spritesheet& sheet = host->LoadSpritesheet(container, "Swapped");
    Zividuz::Engine::HotReloadTexture* page = host->SheetPage("Swapped");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Asset(), &host->Content().Load<Framework::Texture2D>("Textures/Swapped"));
    ASSERT_NE(sheet.GetSpriteSheet(), nullptr);
    EXPECT_EQ(sheet.GetSpriteSheet()->Texture(), page->Asset());

    // The page read anew from its file, announced on its wrapper.
    Framework::Texture2D& fresh = host->HotReload()->Content().Reload<Framework::Texture2D>("Textures/Swapped");
    // If the reload returned the same object, the final check could not tell the new page from the
    // old.
    ASSERT_NE(&fresh, page->Asset());
    // The new texture is set before the announcement, so whoever listens finds it already in
    // place.
    page->Watched().SetAsset(fresh);
    page->Watched().RaiseHotReload();

    const auto& [name, collection] = sheet.Sprites().front();
    layers.BeginLayer(Zividuz::Graphics::BatchLayer::UI_0);
    fast.Begin(Framework::Matrix::Identity());
    collection->GetUnchecked(0).Draw({0, 0}, Framework::Color::White());
    fast.End();
    layers.EndLayer();
    // The sheet was not loaded again, yet exactly one queue is drawn and it carries the new page.
    EXPECT_EQ(renderer.pages, std::vector<const Framework::Texture2D*>{&fresh}) << name;
}

TEST_F(HostSpritesGL, ATextureTheContentUnloadsTakesItsQueuesAlongAndItsAddressGetsFreshOnes)
{
    UseContent({"Gone"});
    // The start-up sheets have their queues already.
    const std::vector<FastSpriteBatch::SpriteSheet*> before = fast.SpriteSheets();
    SpritesheetContainer first;
    const Spritesheet& sheet = host->LoadSpritesheet(first, "Gone");
    const Spritesheet& buttons = host->Sprites()->GetSpritesheet("Buttons");
    // Page and ID are noted now, because the announcement below takes this queue out of the batch.
    const Framework::Texture2D* page = sheet.GetSpriteSheet()->Texture();
    const int32_t released = sheet.GetSpriteSheet()->BatchID();
    ASSERT_EQ(fast.SpriteSheets().size(), before.size() + 1);

    // What the content announces as it unloads the page (the page itself stays, so the next
    // load finds a texture at the very same address).
    host->Content().AssetUnloading.Raise(page);
    // Comparing the whole list shows that only the unloaded page's queue went and the others kept
    // their order.
    EXPECT_EQ(fast.SpriteSheets(), before);
    EXPECT_NE(std::find(before.begin(), before.end(), buttons.GetSpriteSheet()), before.end());
    EXPECT_EQ(host->SheetPage("Gone"), nullptr);

    SpritesheetContainer second;
    const Spritesheet& again = host->LoadSpritesheet(second, "Gone");
    EXPECT_EQ(again.GetSpriteSheet()->Texture(), page);
    // The address is the same but the ID is new, so the old queue was not found again by its
    // texture's address.
    EXPECT_NE(again.GetSpriteSheet()->BatchID(), released);
    EXPECT_EQ(fast.SpriteSheets().size(), before.size() + 1);
}

TEST_F(HostSpritesGL, TheGeneratorTexturesAreLoadedAtStart)
{
    Zividuz::Scene::GeneratorTextureFile* textures = host->GeneratorTextures();
    ASSERT_NE(textures, nullptr);
    EXPECT_NE(textures->Find("fg_Whitebox"), nullptr);
    EXPECT_NE(textures->Find("bg_Whitebox"), nullptr);
    // Find takes the joined name "fg_Whitebox", while Get takes the name and the prefix apart.
    EXPECT_GT(textures->Get("Whitebox", "fg")->textureSprites.Count(), 0);
}
