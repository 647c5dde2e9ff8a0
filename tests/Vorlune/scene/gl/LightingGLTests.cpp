// Lights on the demo level: visibility meshes against its tile walls, the light pass's steps,
// switches, draw calls and depths, and the chamber's per-frame colours.
#include "SceneHostGL.h"

#include "GraphicsDevice.h"
#include "engine/configuration/ConfigurationFile.h"
#include "scene/Chamber.h"

#include <cmath>

using namespace SceneGL;
using Framework::Color;
using Framework::Vector2;
using Light = Scene::Lighting::Light;

namespace {

// Tests build lights on the demo level and check three things: the mesh a light gets from the
// walls around it, the stack of lights waiting for a rebuild, and what the light pass draws. A
// light is queued with DrawLight and used up by the next light pass, so it must be queued again
// for each one. Changes to a light show in its mesh only after UpdateMeshes.
class LightingGL : public SceneHostGL {
protected:
    void SetUp() override { LoadDemo(); }
    Scene::Lighting& Lights() { return *world->lighting; }
    Framework::GraphicsDevice& Device() { return *host->Device(); }
    Zividuz::Engine::ConfigurationFile& File() { return *host->Settings()->File(); }
    Light Make(Vector2 at, float r, bool shadows = true)
    {
        return Lights().CreateLight(at, r, 32, Color(255, 255, 255), shadows, 1.0f, Light::maxInitialVertices);
    }
    // Draw calls of one light pass with these lights queued.
    int64_t LightPassDraws(std::vector<Light*> lights)
    {
        for (Light* l : lights)
            Lights().DrawLight(*l);
        world->DrawFrame(); // fills the screen's buffers; its own light pass empties the queue
        Device().ResetMetrics();
        host->LowRes()->SwitchBuffer();
        // Queued a second time because the frame above has used up the first lot.
        for (Light* l : lights)
            Lights().DrawLight(*l);
        Lights().ApplyLight(*world->view);
        // The count includes the pass's fixed draws, so callers subtract the count taken with no
        // lights.
        return Device().Metrics().DrawCount;
    }

    // Collects the step numbers in the order the lighting reports them.
    struct Steps : Scene::ILightingTrace {
        std::vector<int32_t> seen;
        void Step(int32_t step) override { seen.push_back(step); }
    };
};

bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c)
{
    // The sign tells on which side of the line from a to b the point p lies; 0 means on the line.
    const auto side = [](Vector2 p, Vector2 a, Vector2 b) { return (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X); };
    const float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
    // Outside only when the signs are mixed. This works for either winding, and a point on an edge
    // counts as inside.
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

// Whether a lit wedge (the first triangle of each slice) covers the point.
bool Lit(const Light& light, Vector2 p)
{
    // Each slice takes nine vertices, three triangles, of which only the first is tested. With 36
    // vertices the loop looks at 0, 9, 18 and 27.
    const auto& v = light.LightVertices();
    for (int32_t i = 0; i + 9 <= light.LightVertexCount(); i += 9)
        if (InTriangle(p, v[static_cast<std::size_t>(i)].position, v[static_cast<std::size_t>(i + 1)].position,
                       v[static_cast<std::size_t>(i + 2)].position))
            return true;
    return false;
}

} // namespace

TEST_F(LightingGL, AShadowCastingLightInOpenAirIsAFourSliceFanReachingPastItsSquare)
{
    const Vector2 at(400, 96); // the west room's air, no wall in its buckets
    Light light = Make(at, 16);
    // Four slices of nine vertices each.
    EXPECT_EQ(light.LightVertexCount(), 36);
    EXPECT_EQ(light.Edges().size(), 5u); // four corners, the first visited again to close the fan
    int corners = 0;
    for (int32_t i = 0; i < light.LightVertexCount(); ++i) {
        const Vector2 v = light.LightVertices()[static_cast<std::size_t>(i)].position - at;
        // The fan's corners lie on the diagonals at 1.2 times the radius: 1.2 * 16 = 19.2 from the
        // centre, which is about 13.58 along each axis.
        if (std::fabs(std::fabs(v.X) - 1.2f * 16 / std::sqrt(2.0f)) < 0.01f && std::fabs(std::fabs(v.Y) - std::fabs(v.X)) < 0.01f)
            ++corners;
    }
    // Neighbouring slices share a corner and repeat its vertex, so the count may be higher than
    // four.
    EXPECT_GE(corners, 4);

    // Without shadows the light is a plain square of two triangles, and its box is the position
    // plus and minus the radius: 400 - 16 = 384 and 96 + 16 = 112.
    Light flat = Make(at, 16, false);
    EXPECT_EQ(flat.LightVertexCount(), 6);
    EXPECT_FLOAT_EQ(flat.aabb.minX, 384);
    EXPECT_FLOAT_EQ(flat.aabb.maxY, 112);
}

TEST_F(LightingGL, TheWallBetweenTheRoomsCastsAShadowPastItsEnd)
{
    // The rooms' dividing wall fills x 496..528 from the ceiling down to y 144; the door is below.
    Zividuz::Physics::RaycastResult hit;
    // Casts from the east room westwards and must meet the wall's east face at 528. This makes
    // sure the wall is where the points below assume it to be.
    ASSERT_TRUE(world->physics.Raycast(Zividuz::Engine::Segment(Vector2(540, 120), Vector2(500, 120)),
                                       Zividuz::Physics::CollisionMask::LEVEL_SHADOW, hit));
    ASSERT_FLOAT_EQ(hit.point.X, 528);
    // The light stands east of the wall and below its end at y 144. Towards (480, 160) the line
    // passes x 496 at about y 171, under the wall; towards (480, 110) it is at about y 134 there,
    // inside the wall.
    Light light = Make(Vector2(540, 200), 96);
    EXPECT_TRUE(Lit(light, Vector2(560, 120)));  // the east room's air
    EXPECT_TRUE(Lit(light, Vector2(480, 160)));  // through the door
    EXPECT_FALSE(Lit(light, Vector2(510, 120))); // inside the wall
    EXPECT_FALSE(Lit(light, Vector2(480, 110))); // behind its end
    // A NaN compares false with everything, which would break the order the edges are sorted by.
    for (const Light::Edge& e : light.Edges())
        EXPECT_FALSE(std::isnan(e.sortKey));
}

TEST_F(LightingGL, MovesWithinAPixelChangeNothingAndOneStepPushesOnce)
{
    Light light = Make(Vector2(400.2f, 96), 16);
    // Empties the stack, so that the pushes below are counted from zero.
    Lights().UpdateMeshes();
    // 400.2 and 400.9 have the same whole part, so the move is ignored and even the stored
    // position stays at 400.2.
    light.SetPosition(Vector2(400.9f, 96));
    EXPECT_FLOAT_EQ(light.Position().X, 400.2f);
    EXPECT_FALSE(light.Invalidated());
    EXPECT_TRUE(Lights().InvalidatedMeshes().empty());
    light.SetPosition(Vector2(401.0f, 96));
    light.SetPosition(Vector2(402.0f, 96));
    light.SetPosition(Vector2(403.5f, 97));
    EXPECT_TRUE(light.Invalidated());
    // Three moves but one entry: a light that is already invalidated is not pushed again.
    EXPECT_EQ(Lights().InvalidatedMeshes().size(), 1u);
    Lights().UpdateMeshes();
    EXPECT_FALSE(light.Invalidated());
    // The box takes in the fan's corner, about 13.58 from the centre, and a further 32 / √2, about
    // 22.63, where 32 is the value Make passes after the radius. That puts the left side near
    // 367.3.
    EXPECT_FLOAT_EQ(light.aabb.minX, 403.5f - 16 * 1.2f / std::sqrt(2.0f) - 32 / std::sqrt(2.0f));
}

TEST_F(LightingGL, ConesStayOpenAndAZeroHalfAngleIsAFullLight)
{
    const Vector2 at(400, 96);
    Light cone = Make(at, 16);
    // The second direction is turned 0.5 radians from the first, which gives the cone a half-angle
    // above zero.
    cone.SetPie(Vector2(1, 0), Vector2(std::cos(0.5f), std::sin(0.5f)));
    EXPECT_GT(cone.PieAngle(), 0);
    Lights().UpdateMeshes();
    EXPECT_EQ(cone.LightVertexCount(), 18); // three points, two slices, no closing slice
    // Equal directions give an angle of 0, and the light goes back to the closed fan with its 36
    // vertices.
    cone.SetPie(Vector2(1, 0), Vector2(1, 0));
    EXPECT_EQ(cone.PieAngle(), 0);
    Lights().UpdateMeshes();
    EXPECT_EQ(cone.LightVertexCount(), 36);

    Light flat = Make(at, 16, false);
    // A light without shadows ignores the cone: the angle stays 0 and no rebuild is scheduled.
    flat.SetPie(Vector2(0, 1), Vector2(std::cos(0.5f), std::sin(0.5f)));
    EXPECT_EQ(flat.PieAngle(), 0);
    EXPECT_FALSE(flat.Invalidated());
}

TEST_F(LightingGL, ARestoredLightDrawsNothingUntilTheNextRebuildAndTheStackIsLastInFirstOut)
{
    // This create mode skips the first mesh, so the light has no vertices until it is scheduled
    // and UpdateMeshes has run.
    Light a(world.get(), &Lights(), Vector2(400, 96), 16, 32, Color(255, 0, 0), true, 1, 60,
            Scene::LightCreateMode::DONT_UPDATE_MESH_ON_INIT);
    Light b(world.get(), &Lights(), Vector2(300, 96), 16, 32, Color(255, 0, 0), true, 1, 60,
            Scene::LightCreateMode::DONT_UPDATE_MESH_ON_INIT);
    EXPECT_EQ(a.LightVertexCount(), 0);
    a.ScheduleUpdate();
    b.ScheduleUpdate();
    ASSERT_EQ(Lights().InvalidatedMeshes().size(), 2u);
    // Scheduled last, so it sits at the back of the stack.
    EXPECT_EQ(Lights().InvalidatedMeshes().back(), &b);
    Lights().UpdateMeshes();
    EXPECT_EQ(a.LightVertexCount(), 36);
    EXPECT_EQ(b.LightVertexCount(), 36);
    // A candidate on the light itself sorts with a defined key.
    EXPECT_EQ(a.GetEdgeSortKey(Vector2(0, 0)), -4.0f);
}

TEST_F(LightingGL, TheLightPassRunsItsFourteenStepsInOrderAndEmptiesTheQueue)
{
    Steps steps;
    // The lighting keeps a bare pointer to a local object, hence the reset to null at the end of
    // the test.
    Lights().trace = &steps;
    Light light = Make(Vector2(120, 212), 64);
    Lights().DrawLight(light);
    world->DrawFrame();
    // The steps are numbered from 1, so the expected list is 1 to 14.
    std::vector<int32_t> expected(14);
    for (int32_t i = 0; i < 14; ++i)
        expected[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(steps.seen, expected);
    EXPECT_TRUE(Lights().QueuedLights().empty());
    // The lit picture is in the screen's first buffer.
    EXPECT_EQ(host->LowRes()->CurrentBuffer(), host->LowRes()->Buffer1());
    Lights().trace = nullptr;
}

// 512 triangles are 1536 vertices. 600 vertices fit into one batch, while 1539 vertices, 513
// triangles, are one triangle too many and need a second.
TEST_F(LightingGL, LightsGoOutIn512TriangleBatches)
{
    // 600 vertices: a hundred unshadowed lights in view.
    std::vector<Light> flat;
    flat.reserve(100);
    for (int i = 0; i < 100; ++i)
        flat.push_back(Make(Vector2(100.0f + static_cast<float>(i), 100), 8, false));
    std::vector<Light*> queued;
    for (Light& l : flat)
        queued.push_back(&l);
    const int64_t none = LightPassDraws({});
    EXPECT_EQ(LightPassDraws(queued) - none, 1);

    // 1539 vertices: shadowed lights whose slices total 171; a cone over the floor whose edge
    // crosses one floor wall gives the odd one.
    Light odd;
    // Moves along the floor until a light gets an odd number of slices. The lights added later
    // have four or two, so without an odd one the total of 171 could not be reached.
    for (float x = 60; x < 480 && (odd.LightVertexCount() / 9) % 2 == 0; x += 5) {
        odd = Make(Vector2(x, 200), 40);
        odd.SetPie(Vector2(0.6f, 0.8f), Vector2(std::cos(0.5f), std::sin(0.5f)));
        Lights().UpdateMeshes();
    }
    ASSERT_EQ((odd.LightVertexCount() / 9) % 2, 1) << "no light with an odd slice count";
    // The remainder is an even number of slices and so a multiple of 18. With 45 vertices in the
    // odd light, 1494 are left: 41 full fans of 36 and one cone of 18.
    const int32_t rest = 1539 - odd.LightVertexCount();
    ASSERT_GE(rest, 0);
    std::vector<Light> fans;
    // SetPie puts a light's address on the stack of invalidated meshes, so the elements must stay
    // in place. At most 43 lights are needed, so with room for 64 the vector does not reallocate.
    fans.reserve(64);
    for (int32_t left = rest; left > 0; left -= left >= 36 ? 36 : 18) {
        fans.push_back(Make(Vector2(400, 96), 16));
        if (left < 36)
            fans.back().SetPie(Vector2(1, 0), Vector2(std::cos(0.5f), std::sin(0.5f)));
    }
    // A cone drops from 36 to 18 vertices only in this rebuild, so the total can be added up only
    // afterwards.
    Lights().UpdateMeshes();
    queued = {&odd};
    int32_t total = odd.LightVertexCount();
    for (Light& l : fans) {
        queued.push_back(&l);
        total += l.LightVertexCount();
    }
    ASSERT_EQ(total, 1539);
    EXPECT_EQ(LightPassDraws(queued) - none, 2);
}

TEST_F(LightingGL, DepthsRiseInsideThePlanesAndASingleLightIsDrawn)
{
    EXPECT_GT(Scene::Lighting::LightDepth(0, 1), -1000.0f);
    EXPECT_LT(Scene::Lighting::LightDepth(0, 1), 1000.0f);
    // Under the Less test a fragment at the same depth as the stored one is rejected, so two
    // overlapping lights need different depths to both show.
    for (int32_t i = 0; i + 1 < 5; ++i)
        EXPECT_LT(Scene::Lighting::LightDepth(i, 5), Scene::Lighting::LightDepth(i + 1, 5));
    EXPECT_LT(Scene::Lighting::LightDepth(4, 5), 1000.0f);
    EXPECT_EQ(Scene::Lighting::ShadowDepth().DepthBufferFunction, Framework::CompareFunction::Less);
    EXPECT_TRUE(Scene::Lighting::ShadowDepth().DepthBufferWriteEnable);

    // One light, then the same light twice: the second adds on top.
    const Vector2 at(120, 212);
    Light light = Make(at, 64);
    const auto brightness = [&](int copies) {
        for (int i = 0; i < copies; ++i)
            Lights().DrawLight(light);
        // Each call draws a fresh frame, whose light pass empties the queue, so copies do not add
        // up from one call to the next.
        world->DrawFrame();
        const Zividuz::Engine::Image picture = world->Picture();
        const Framework::Point d = world->view->DisplayPosition();
        // 14 pixels below the light's centre. Subtracting the display position turns level pixels
        // into picture pixels.
        const Color c = picture.At(static_cast<int>(at.X) - d.X, static_cast<int>(at.Y) + 14 - d.Y); // the floor
        return c.R + c.G + c.B;
    };
    const int none = brightness(0), one = brightness(1), two = brightness(2);
    EXPECT_GT(one, none + 20);
    EXPECT_GT(two, one + 10);
}

TEST_F(LightingGL, SwitchesTurnOffTheLightLayerOrTheLightsOnly)
{
    const Vector2 at(120, 212);
    Light light = Make(at, 64);
    // Reads the most recent frame, so DrawFrame has to come before each call.
    const auto floor = [&] {
        const Zividuz::Engine::Image picture = world->Picture();
        const Framework::Point d = world->view->DisplayPosition();
        const Color c = picture.At(static_cast<int>(at.X) - d.X, static_cast<int>(at.Y) + 14 - d.Y);
        return c.R + c.G + c.B;
    };
    // The demo's own lights (its nests) are switched off with the rest, so the unlit floor is
    // taken with the switch off.
    File().debugLightsEnabled.SetValue(false);
    world->DrawFrame();
    const int ambientOnly = floor();
    Lights().DrawLight(light);
    world->DrawFrame();
    EXPECT_EQ(floor(), ambientOnly);
    // The queue is emptied even when the lights are off; otherwise lights would pile up frame
    // after frame and all appear once the switch is back on.
    EXPECT_TRUE(Lights().QueuedLights().empty());
    File().debugLightsEnabled.SetValue(true);

    File().debugLightLayerEnabled.SetValue(false);
    // Queued on purpose: with the whole light layer off, the pass neither draws nor clears, but it
    // must still throw the light away.
    Lights().DrawLight(light);
    Device().ResetMetrics();
    Lights().ApplyLight(*world->view);
    EXPECT_EQ(Device().Metrics().DrawCount, 0);
    EXPECT_EQ(Device().Metrics().ClearCount, 0);
    EXPECT_TRUE(Lights().QueuedLights().empty());
    Device().ResetMetrics();
    // The darkness around the chamber hangs on the same switch as the light layer.
    Lights().DrawPostChamberShadow(*world->view);
    EXPECT_EQ(Device().Metrics().DrawCount, 0);
    File().debugLightLayerEnabled.SetValue(true);
}

TEST_F(LightingGL, ALightTouchingTheViewsEdgeIsDrawnAndOneOutsideIsNot)
{
    const Framework::Rectangle& bounds = world->view->BoundsWithinChamber();
    // Copied into a plain number, because bounds refers to the view's own rectangle.
    const float right = static_cast<float>(bounds.X + bounds.Width);
    Light touching = Make(Vector2(right + 8, 100), 8, false); // its box starts on the view's right edge
    // One pixel further: its box starts at right + 1, just past the view.
    Light outside = Make(Vector2(right + 9, 100), 8, false);
    ASSERT_FLOAT_EQ(touching.aabb.minX, right);
    const int64_t none = LightPassDraws({});
    // Touching edges count as in view, so a light at the border is still drawn.
    EXPECT_EQ(LightPassDraws({&touching}) - none, 1);
    EXPECT_EQ(LightPassDraws({&outside}) - none, 0);
}

TEST_F(LightingGL, AForcedChamberRebuildsItsNearbyLightsOnceAndFlashesLastOneFrame)
{
    Light near = Make(Vector2(100, 100), 16), far = Make(Vector2(450, 100), 16), edge = Make(Vector2(216, 100), 16);
    near.SetPosition(Vector2(101, 100)); // already scheduled: pushed again all the same
    // The three lights got their meshes on creation, so the one entry comes from the move.
    ASSERT_EQ(Lights().InvalidatedMeshes().size(), 1u);
    chamber->forceUpdateAllShadowcasters = true;
    chamber->forceUpdateAABB = Zividuz::Engine::AABB(150, 50, 200, 150); // grown by 16: 134..216
    chamber->addedAmbientColor = Framework::Vector3(0.5f, 0, 0);
    chamber->addedSkyColor = Framework::Vector3(0, 0.5f, 0);
    for (Light* l : {&near, &far, &edge})
        Lights().DrawLight(*l);
    world->DrawFrame();
    // The frame clears the flag, so that the rebuild is not forced again in every later frame.
    EXPECT_FALSE(chamber->forceUpdateAllShadowcasters);
    // Only this test's lights: the demo's nests light the chamber too.
    std::vector<Light*> pushed;
    for (Light* l : Lights().InvalidatedMeshes())
        if (l == &near || l == &far || l == &edge)
            pushed.push_back(l);
    // The light at x 450 is far outside 134 to 216 and is not pushed.
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_EQ(pushed[0], &near);
    EXPECT_EQ(pushed[1], &edge); // on the grown box's edge
    // The added colours count for one frame only; whoever wants a longer flash must set them
    // again.
    EXPECT_EQ(chamber->addedAmbientColor, Framework::Vector3(0, 0, 0));
    EXPECT_EQ(chamber->addedSkyColor, Framework::Vector3(0, 0, 0));
    Lights().UpdateMeshes();
    EXPECT_TRUE(Lights().InvalidatedMeshes().empty());
}

TEST_F(LightingGL, TheAmbientColourFollowsTheChamberOnlyWhenItOverrides)
{
    Lights().ambientColor = Color(10, 20, 30);
    chamber->ambientColor = Color(200, 100, 0);
    chamber->overrideAmbientColor = false;
    // Without the override the chamber's own colour is ignored and the lighting's is used.
    EXPECT_EQ(Lights().GetFinalAmbientColor(chamber), Color(10, 20, 30));
    chamber->overrideAmbientColor = true;
    chamber->addedAmbientColor = Framework::Vector3(0.5f, 0, 0);
    // Red: 200 + 0.5 * 255 is above 255 and is capped there. Green and blue get nothing added.
    EXPECT_EQ(Lights().GetFinalAmbientColor(chamber), Color(255, 100, 0));
    // Without a chamber there is neither an override nor an added colour.
    EXPECT_EQ(Lights().GetFinalAmbientColor(nullptr), Color(10, 20, 30));
}

TEST_F(LightingGL, TheChamberShadowAndSkyUseTheirFixedTriangles)
{
    // The vertices form three rings of four corners, 0 to 3, 4 to 7 and 8 to 11. Each side joins
    // its two corners across the rings with two quads, which makes 12 indices.
    const std::array<int32_t, 12> firstSide{0, 1, 4, 1, 5, 4, 4, 5, 8, 5, 9, 8};
    EXPECT_TRUE(std::equal(firstSide.begin(), firstSide.end(), Lights().ChamberIndices().begin()));
    // The last index of a side is its first corner on the third ring: 8 + 3 = 11.
    EXPECT_EQ(Lights().ChamberIndices()[47], 11); // side 3: (3, 0) wraps
    EXPECT_EQ(Scene::Lighting::skyIndices, (std::array<int32_t, 6>{0, 1, 3, 3, 1, 2}));

    world->DrawFrame();
    Device().ResetMetrics();
    Lights().DrawPostChamberShadow(*world->view);
    // Four sides of 12 indices are 48, or 16 triangles.
    EXPECT_EQ(Device().Metrics().PrimitiveCount, 16);
    const auto& v = Lights().HelperVertices();
    // The darkness is still opaque 8 pixels inside the chamber and fades to nothing at 72, over a
    // width of 64 pixels.
    EXPECT_FLOAT_EQ(v[4].Position.X, chamber->aabb.minX + 8);
    EXPECT_FLOAT_EQ(v[8].Position.X, chamber->aabb.minX + 72);
    EXPECT_EQ(v[8].Color.A, 0);
    EXPECT_EQ(v[4].Color.A, 255);
}

TEST_F(LightingGL, WithoutAChamberTheSkyFillsTheScreenAndNothingShadesIt)
{
    // Without a chamber no look is bound, so the scene is empty and the sky shows everywhere.
    world->view->Show(nullptr, Vector2(320, 240));
    // The cast fixes the argument's type, which a bare nullptr leaves open.
    world->level.PrepareChamber(static_cast<Scene::Chamber*>(nullptr));
    Lights().skyColor = Color(0, 0, 255);
    world->DrawFrame();
    const Zividuz::Engine::Image empty = world->Picture();
    // Two opposite corners are checked, so a sky covering only part of the screen would fail.
    EXPECT_EQ(empty.At(5, 5), Color(0, 0, 255));
    EXPECT_EQ(empty.At(empty.width - 5, empty.height - 5), Color(0, 0, 255));
    Device().ResetMetrics();
    Lights().DrawPostChamberShadow(*world->view);
    // The shadow is built from a chamber's edges; with none there is nothing to draw.
    EXPECT_EQ(Device().Metrics().DrawCount, 0);
}

TEST_F(LightingGL, AfterANewPixelResolutionTheNextFrameDrawsIntoTheNewLightMap)
{
    world->DrawFrame();
    const int oldHeight = host->LowRes()->PixelHeight();
    // Takes whichever of the two ratios is not in use, so the pixel height is sure to change.
    host->Display()->SetFixedAspectRatio(1280, oldHeight == 360 ? 800 : 720); // 16:10 or 16:9
    const Framework::RenderTarget2D* after = host->Display()->LightMap(); // remade, maybe at the same address
    ASSERT_NE(host->LowRes()->PixelHeight(), oldHeight);
    ASSERT_EQ(after->Height(), host->LowRes()->PixelHeight());
    // The view still has the old size, so it gets the new one before the chamber is shown again.
    world->view->SetFrustum(Framework::Rectangle(0, 0, host->LowRes()->PixelWidth(), host->LowRes()->PixelHeight()));
    world->view->Show(chamber, chamber->GetCenter());

    Light light = Make(Vector2(120, 212), 64);
    Lights().DrawLight(light);
    host->Device()->ResetMetrics();
    world->DrawFrame();
    const Zividuz::Engine::Image picture = world->Picture();
    EXPECT_EQ(picture.height, after->Height());
    // The ambient light reached the tiles: the ceiling is not black.
    const Framework::Point d = world->view->DisplayPosition();
    // The light at y 212 with radius 64 reaches up to about y 148, so any brightness at y 40 does
    // not come from it.
    const Color ceiling = picture.At(100 - d.X, 40 - d.Y);
    EXPECT_GT(ceiling.R + ceiling.G + ceiling.B, 0);
}
