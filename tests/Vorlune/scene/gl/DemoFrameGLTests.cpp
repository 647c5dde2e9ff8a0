// The demo level's first chamber drawn through the host's buffers: tiles, one light, the
// darkness outside the chamber. The frame is kept as a PNG in the test output folder.
#include "SceneHostGL.h"

#include "engine/configuration/ConfigurationFile.h"

using namespace SceneGL;
using Framework::Color;
using Framework::Vector2;

namespace {

int Brightness(Color c) { return c.R + c.G + c.B; }

} // namespace

TEST_F(SceneHostGL, TheDemosFirstChamberIsDrawnLitAndDarkOutside)
{
    LoadDemo();
    LevelWorld& w = *world;
    Scene::Lighting& lighting = *w.lighting;
    const Color ambient = lighting.ambientColor;
    EXPECT_EQ(ambient, Color(0x30, 0x38, 0x48)); // the demo's AmbientColor

    // A light in the open air of the chamber, where the camera starts.
    const Vector2 at(120, 212); // just above the west room's floor
    Scene::Lighting::Light light = lighting.CreateLight(at, 64, Color(255, 220, 160), 63);
    light.intensity = 2;
    ASSERT_GT(light.LightVertexCount(), 0);
    // The camera shows the chamber's left part and 40 pixels left of the chamber.
    w.view->Show(chamber, Vector2(static_cast<float>(host->LowRes()->PixelWidth() / 2 - 40),
                                  static_cast<float>(host->LowRes()->PixelHeight() / 2)));
    lighting.DrawLight(light);
    w.staticLights = true; // the west room's lamp at (200, 120) too
    w.DrawFrame();
    EXPECT_TRUE(lighting.QueuedLights().empty());
    ASSERT_EQ(chamber->Lights().size(), 1u);
    EXPECT_GT(chamber->Lights()[0].LightVertexCount(), 0);

    const Zividuz::Engine::Image lit = w.Picture();
    lighting.DrawPostChamberShadow(*w.view);
    const Zividuz::Engine::Image picture = w.Picture();
    const std::filesystem::path folder = TestSupport::TestOutputDir();
    std::filesystem::create_directories(folder);
    Zividuz::Engine::WritePng(folder / "scene_demo_frame.png", picture);
    Zividuz::Engine::WritePng(folder / "scene_demo_lit.png", lit);

    const Framework::Point d = w.view->DisplayPosition();
    const auto screenOf = [&](Vector2 p) { return lit.At(static_cast<int>(p.X) - d.X, static_cast<int>(p.Y) - d.Y); };
    // The light's centre is brighter than the same background far from it.
    const Color centre = screenOf(at), away = screenOf(at + Vector2(300, 0));
    EXPECT_GT(Brightness(centre), Brightness(away) + 60) << Brightness(away);

    // The floor under the light (before the chamber's edge is darkened) is lit far above the
    // ambient colour.
    Scene::LayerTileData* tile = nullptr;
    int32_t tx = 0, ty = 0;
    Vector2 floor = at;
    while (w.level.Foreground()->GetTileFromPosition(floor, tile, tx, ty) && !tile->isOccupied)
        floor.Y += 4;
    ASSERT_TRUE(tile && tile->isOccupied) << "no floor below the light";
    floor.Y += 2; // just inside the floor's top
    const Color litFloor = screenOf(floor);
    // Lit far above the ambient light alone on that floor colour.
    EXPECT_GT(Brightness(litFloor), Brightness(Color(112 * 0x30 / 255, 120 * 0x38 / 255, 140 * 0x48 / 255)) + 60)
        << floor.Y << ": " << int(litFloor.R) << "," << int(litFloor.G) << "," << int(litFloor.B);

    // The demo's hills (a background parallax over x 384..640, y 16..128) show through the
    // empty scene between the ceiling and the background tiles, where elsewhere the sky shows.
    const Color hills = screenOf(Vector2(450, 100)), sky = screenOf(Vector2(300, 100));
    EXPECT_NE(hills, sky);
    EXPECT_GT(hills.G, sky.G + 20);

    // Left of the chamber the picture is black.
    ASSERT_EQ(d.X, -40);
    EXPECT_EQ(Brightness(picture.At(10, picture.height / 2)), 0);
    EXPECT_EQ(Brightness(picture.At(39, 20)), 0);
}

TEST_F(SceneHostGL, WithParallaxSwitchedOffTheSkyShowsInstead)
{
    LoadDemo();
    host->Settings()->File()->debugParallaxEnabled.SetValue(false);
    world->view->Show(chamber, Framework::Vector2(static_cast<float>(host->LowRes()->PixelWidth() / 2 - 40),
                                                  static_cast<float>(host->LowRes()->PixelHeight() / 2)));
    world->DrawFrame();
    const Zividuz::Engine::Image lit = world->Picture();
    const Framework::Point d = world->view->DisplayPosition();
    EXPECT_EQ(lit.At(450 - d.X, 100 - d.Y), lit.At(300 - d.X, 100 - d.Y));
}

