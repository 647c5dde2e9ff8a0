// The level's drawing passes over recording systems on the demo level: which systems run
// inside the shared batches, where custom effects interrupt them, the states a pass leaves,
// and that each pass closes the batch layers it opens.
#include "SceneHostGL.h"

#include "GraphicsDevice.h"
#include "engine/errors/EngineException.h"
#include "scene/objects/ObjectSystem.h"

using namespace SceneGL;
using Scene::ObjectLayers;
using Scene::ObjectSystem;
using Zividuz::Graphics::BatchManager;

namespace {

// Log shared by the recorders and the hive, which add one entry per call in the order the level
// makes the calls. The tests compare the whole list, so both order and batch state are checked at
// once. It outlives a single test and has to be cleared before the passes under test.
std::vector<std::string> passLog;

// Declared ahead because Recorder names Drawn in its base class while Drawn creates a Recorder.
// Each Tag gives a type of its own, so that objects with different tags get separate systems.
template <int Tag>
struct Drawn;

// Notes each pass it runs in and whether the shared batches were open.
template <int Tag>
class Recorder : public Scene::ObjectSystemOf<Drawn<Tag>> {
public:
    Recorder(Scene::ObjectTypeOrder order, uint32_t subtype, std::vector<ObjectLayers> layers)
        : Scene::ObjectSystemOf<Drawn<Tag>>(order, subtype)
    {
        // The layers set here decide which passes call this recorder. The base class depends on
        // the template parameter, so SetLayer is found only through this->.
        for (ObjectLayers layer : layers)
            this->SetLayer(layer);
    }
    // Reports no entities, yet the passes still call the recorder: what counts is the layers it
    // has joined.
    int32_t EntitiesCount() const override { return 0; }
    void Add(Drawn<Tag>&) override {}
    void InitializeForLoad(Zividuz::Engine::GameSystem&) override {}
    void Note(BatchManager& b, const char* pass)
    {
        // Open means that the sprite batch and the pixel batch are both active; with just one of
        // them active the entry reads closed.
        passLog.push_back(std::string(pass) + (b.FastSprites()->IsActive() && b.Pixels().IsActive() ? " open" : " closed"));
    }
    void DrawCustomEffectLevelBackground(BatchManager& b) override { Note(b, "customLevelBg"); }
    void DrawLevelBackground(BatchManager& b) override { Note(b, "levelBg"); }
    void DrawBackground1(BatchManager& b) override { Note(b, "bg1"); }
    void DrawCustomEffectBackground1(BatchManager& b) override { Note(b, "customBg1"); }
    void DrawBackground2(BatchManager& b) override { Note(b, "bg2"); }
    void DrawForeground1(BatchManager& b) override { Note(b, "fg1"); }
    void DrawForeground2(BatchManager& b) override { Note(b, "fg2"); }
    void DrawEnemies(BatchManager& b) override { Note(b, "enemies"); }
    void DrawAdditive(BatchManager& b) override { Note(b, "additive"); }
    void DrawLightMask(BatchManager& b) override { Note(b, "lightMask"); }
    void DrawUI(BatchManager& b) override { Note(b, "ui"); }
};

// An object of its own type whose system joins the given passes.
template <int Tag>
struct Drawn : Zividuz::Engine::GameObject {
    std::vector<ObjectLayers> layers;
    explicit Drawn(std::vector<ObjectLayers> l) : layers(std::move(l)) {}
    ObjectSystem* CreateParentObjectSystem(Zividuz::Engine::GameSystem*, uint32_t subtype) override
    {
        // Hands on the object's own list, so a test chooses the passes where it constructs the
        // Drawn object.
        return new Recorder<Tag>(Scene::ObjectTypeOrder::LAMP, subtype, layers);
    }
};

// A hive place of the chamber: drawn after the level-background layer has closed.
struct Hive : Scene::LevelHivePlace {
    void OnChamberActivate() override {}
    void OnChamberDeactivate() override {}
    void Update() override {}
    void Draw(BatchManager& b) override
    {
        // Looks at the sprite batch only, unlike the recorders, which ask for both batches.
        passLog.push_back(std::string("hive") + (b.FastSprites()->IsActive() ? " open" : " closed"));
    }
    void DrawPendingCorruption() override {}
};

class LevelPassesGL : public SceneHostGL {
protected:
    void SetUp() override
    {
        LoadDemo();
        // Clears what earlier tests, or the loading of the demo, may have logged.
        passLog.clear();
    }
    BatchManager& Batches() { return *host->Batches(); }
    template <class T>
    void Add(T& object)
    {
        // AddObject and UpdateObjects belong together here: the tests draw right after this and
        // expect the object's system to take part.
        world->level.AddObject(object, 1, 0);
        world->level.UpdateObjects();
    }
    // No layer is left open: closing one more fails.
    void ExpectNoOpenLayer()
    {
        // EndLayer throws when there is nothing to close, so this call is a probe. If a pass had
        // left a layer open, the call would close it quietly and the expectation would fail.
        EXPECT_THROW(Batches().EndLayer(), Zividuz::Engine::EngineException);
    }
};

} // namespace

TEST_F(LevelPassesGL, BackgroundSystemsShareOneBatchUnlessACustomEffectComesBetween)
{
    Drawn<1> plain({ObjectLayers::BG1, ObjectLayers::BG2, ObjectLayers::FG1, ObjectLayers::FG2, ObjectLayers::LEVEL_BG,
                    ObjectLayers::ENEMIES});
    Add(plain);
    world->DrawFrame();
    // The full frame may have logged passes of its own; only the direct calls below are to be
    // compared.
    passLog.clear();
    world->level.DrawBackgroundObjectLayer(Batches(), chamber);
    ExpectNoOpenLayer();
    world->level.DrawForegroundObjectLayer(Batches(), chamber);
    ExpectNoOpenLayer();
    world->level.DrawLevelBackgroundObjectLayer(Batches(), chamber);
    ExpectNoOpenLayer();
    world->level.DrawEnemiesLayer(Batches());
    ExpectNoOpenLayer();
    // Without custom effects the systems of a pass run inside open batches, and bg1 comes before
    // bg2 as fg1 does before fg2.
    EXPECT_EQ(passLog, (std::vector<std::string>{"bg1 open", "bg2 open", "fg1 open", "fg2 open", "levelBg open", "enemies open"}));

    Drawn<2> custom({ObjectLayers::CUSTOM_BG1, ObjectLayers::CUSTOM_LEVEL_BG});
    Add(custom);
    Hive hive;
    // The chamber keeps a bare pointer to a local object, so the list has to be emptied before the
    // test ends.
    chamber->hiveCheckpoints.push_back(&hive);
    passLog.clear();
    world->level.DrawBackgroundObjectLayer(Batches(), chamber);
    world->level.DrawLevelBackgroundObjectLayer(Batches(), chamber);
    // With no chamber there is no hive to draw, but the systems still run: the last two entries
    // below come from this call.
    world->level.DrawLevelBackgroundObjectLayer(Batches(), nullptr);
    ExpectNoOpenLayer();
    chamber->hiveCheckpoints.clear();
    // The custom effect needs the shared batches closed, so they close after bg1 and open again
    // for bg2. In the level background the custom effect comes first, and the hive follows once
    // the batches have closed.
    EXPECT_EQ(passLog, (std::vector<std::string>{"bg1 open", "customBg1 closed", "bg2 open", "customLevelBg closed",
                                             "levelBg open", "hive closed", "customLevelBg closed", "levelBg open"}));
    Batches().ValidateFrameEnd();
}

TEST_F(LevelPassesGL, LightMasksAndAdditivesSetTheirStatesAndPutTheDefaultsBack)
{
    Framework::GraphicsDevice& device = *host->Device();
    // Differs from the default in the disabled test and the Greater comparison, so a pass that
    // resets the state cannot go unnoticed.
    const Framework::DepthStencilState marker{false, true, Framework::CompareFunction::Greater};
    // The batch holds the address and not a copy, as the pointer comparison below shows, so marker
    // must live as long as it is set.
    Batches().FastSprites()->SetDepthStencilState(&marker);
    world->level.DrawLightMask(Batches());
    EXPECT_EQ(Batches().FastSprites()->GetDepthStencilState(), &marker); // no light-mask systems: untouched
    EXPECT_TRUE(passLog.empty());

    Drawn<3> masks({ObjectLayers::LIGHT_MASK, ObjectLayers::ADDITIVE, ObjectLayers::UI});
    Add(masks);
    world->level.DrawLightMask(Batches());
    EXPECT_EQ(*Batches().FastSprites()->GetDepthStencilState(), Framework::DepthStencilState::Default());
    // Starts from a different blend state, so the AlphaBlend found afterwards must have been set
    // by the additive pass itself.
    device.SetBlendState(Framework::BlendState::Opaque());
    world->level.DrawAdditive(Batches());
    EXPECT_EQ(device.BlendState(), Framework::BlendState::AlphaBlend());
    EXPECT_EQ(*Batches().FastSprites()->GetDepthStencilState(), Framework::DepthStencilState::Default());
    EXPECT_EQ(*Batches().Pixels().depthStencilState, Framework::DepthStencilState::Default());
    world->level.DrawUI(Batches());
    // The UI pass runs its systems outside the shared batches, while the other two open them
    // first.
    EXPECT_EQ(passLog, (std::vector<std::string>{"lightMask open", "additive open", "ui closed"}));
    ExpectNoOpenLayer();
    Batches().ValidateFrameEnd();
}

TEST_F(LevelPassesGL, ParallaxesOfOneTypeShareASpriteBatch)
{
    using Scene::ParallaxLayer;
    using Scene::ParallaxType;
    std::vector<std::shared_ptr<ParallaxLayer>> list;
    // Two neighbours of one type and then another type make two runs, hence the two draw calls
    // expected below.
    for (ParallaxType type : {ParallaxType::SINGLE, ParallaxType::SINGLE, ParallaxType::REPEAT}) {
        auto layer = std::make_shared<ParallaxLayer>();
        // All three layers get the same sprite and the same values, so only the type can split the
        // batch.
        layer->Initialize(world.get(), "Hills", 0.5f, {0, 0, 64, 32}, {0, 0}, 0, 0, false, type, 0,
                          Framework::Color::White(), Framework::Color::White(), {0, 0}, false, {0, 0});
        list.push_back(std::move(layer));
    }
    host->LowRes()->Begin();
    Batches().UpdateRenderData(Framework::Point(0, 0), 0, 0, Framework::TimeSpan());
    Batches().SetViewport(world->view->Viewport());
    host->Device()->ResetMetrics();
    Scene::Chamber::DrawParallaxes(chamber, Batches(), list);
    EXPECT_EQ(host->Device()->Metrics().DrawCount, 2); // one batch per run of a type
    host->Device()->ResetMetrics();
    // An empty list must not cost a draw call.
    Scene::Chamber::DrawParallaxes(chamber, Batches(), {});
    EXPECT_EQ(host->Device()->Metrics().DrawCount, 0);
    Batches().ValidateFrameEnd();
    // Disposed by hand while the world they were initialized with still exists.
    for (auto& layer : list)
        layer->Dispose();
}
