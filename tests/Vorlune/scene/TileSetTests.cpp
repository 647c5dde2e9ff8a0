/*
 * Tests how a tile set goes from JSON to collision data. TiledTileSet parses and checks the text,
 * TileSet.ReadCollisions turns each tile into a record with type, mask, occlusion, pixels and wall
 * segments, and BuildGluedCache then works out which walls are covered by a matching neighbour.
 * FixtureSet takes the fixture's tiles through these steps in order, while other tests use
 * hand-made squares or broken JSON. Pipe directions need only a tile type and no set.
 */
#include "SceneTestSupport.h"

#include "scene/LevelException.h"
#include "scene/TileSet.h"
#include "scene/reader/TiledTileSet.h"

#include <gtest/gtest.h>

using namespace Zividuz::Scene;
using namespace Zividuz::Scene::Reader;
using namespace SceneTesting;
using Framework::Vector2;
using Framework::Vector3;
using Zividuz::Physics::CollisionMask;

namespace {

// Gives back the exception's text, or a fixed text when nothing was thrown, so a missing error
// shows up as a plain mismatch in EXPECT_EQ. Exceptions not derived from std::exception pass
// through.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// The fixture's 4 × 4 tile set read into a TileSet with its glued cache.
struct FixtureSet {
    TiledTileSet tiled{FixtureFiles(), "../TileSets/tiles.json"};
    TileSet set{"tiles", 4, 4, 1, nullptr};
    FixtureSet()
    {
        // Ids in the file count from 0, while ReadCollisions takes them with firstGID added. Tile
        // 5 of the file is therefore tile 6 in the set.
        for (const auto& [id, tile] : tiled.tiles)
            set.ReadCollisions(static_cast<int32_t>(id) + set.firstGID, tile);
        // Has to follow the loop, because gluing compares the walls of tiles already read, and
        // IsGlued answers false until the cache exists.
        set.BuildGluedCache();
    }
};

TiledTile Square(const char* type = "SOLID")
{
    TiledTile t;
    t.type = type;
    // The outline is closed by repeating the first point, so five points make four walls, in the
    // order top, right, bottom, left. The gluing test relies on that order for its wall numbers.
    t.collision = {Vector2(0, 0), Vector2(16, 0), Vector2(16, 16), Vector2(0, 16), Vector2(0, 0)};
    return t;
}

} // namespace

TEST(TiledTileSet, TilesTakeTheirFlagsAndOutlines)
{
    FixtureSet fixture;
    const TiledTileSet& t = fixture.tiled;
    EXPECT_EQ(t.imagePath, "tiles.png");
    EXPECT_EQ(t.imageWidth, 64);
    // A 16 × 8 rectangle at (0, 8): the closed outline as built.
    EXPECT_EQ(t.tiles.at(5).collision,
              (std::vector{Vector2(0, 8), Vector2(16, 8), Vector2(16, 16), Vector2(0, 16), Vector2(0, 8)}));
    EXPECT_TRUE(t.tiles.at(5).canClimb);
    EXPECT_FALSE(t.tiles.at(4).canClimb); // "True" is not "true"
    // A triangle gives four points, the first repeated, wound for the collision code.
    const auto& triangle = t.tiles.at(1).collision;
    // Asserted, since front() and back() on an empty vector are undefined.
    ASSERT_EQ(triangle.size(), 4u);
    EXPECT_EQ(triangle.front(), triangle.back());
    EXPECT_TRUE(t.tiles.at(1).isPlatform);
    EXPECT_TRUE(t.tiles.at(2).isPipe);
    // The tile has an entry but no outline; at() would throw if the entry itself were absent.
    EXPECT_TRUE(t.tiles.at(15).collision.empty());
}

TEST(TiledTileSet, BrokenTileSetsFailWithTheirMessages)
{
    // The checks run in the constructor, so building a temporary and dropping it is enough to
    // raise the error.
    auto parse = [](const std::string& text) {
        Zividuz::Engine::JsonUtils json;
        TiledTileSet(json.ReadJson<RawTiledTileSet>(text));
    };
    // The first three cases give no picture size and still expect their own messages, so tile
    // size, margin and spacing are checked before the picture. A 64 × 64 picture holds 64 / 16 = 4
    // columns and 16 tiles, so the valid ids are 0 to 15.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"tilewidth":32,"tileheight":16})", "Tileset tile size size should be 16x16"},
        {R"({"tilewidth":16,"tileheight":16,"margin":1})", "Tileset margin should be 0."},
        {R"({"tilewidth":16,"tileheight":16,"spacing":2})", "Tileset spacing should be 0."},
        {R"({"tilewidth":16,"tileheight":16,"imagewidth":64,"imageheight":64,"tiles":[{"id":3},{"id":3}]})",
         "An item with the same key has already been added. Key: 3"},
        {R"({"tilewidth":16,"tileheight":16,"imagewidth":64,"imageheight":64,"tiles":[{"id":1,"objectgroup":{"objects":[{},{}]}}]})",
         "Only one collision layer per tile is supported."},
        // Damaged sizes and ids would make the tile table empty, huge or indexed past its end.
        {R"({"tilewidth":16,"tileheight":16,"imagewidth":64,"imageheight":64,"columns":0})",
         "The tile set has 0 columns where its picture holds 4."},
        {R"({"tilewidth":16,"tileheight":16,"tiles":[]})",
         "The tile set's picture size 0x0 is not between 16 and 16384 pixels a side."},
        {R"({"tilewidth":16,"tileheight":16,"imagewidth":1048576,"imageheight":64})",
         "The tile set's picture size 1048576x64 is not between 16 and 16384 pixels a side."},
        {R"({"tilewidth":16,"tileheight":16,"imagewidth":64,"imageheight":64,"tiles":[{"id":4294967295}]})",
         "The tile id 4294967295 lies past the tile set's 16 tiles."},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(MessageOf([&] { parse(text); }), message) << text;
}

TEST(TileSet, TileRecordsMasksAndOcclusion)
{
    FixtureSet fixture;
    const TileSet& set = fixture.set;
    const TileData* solid = set.GetTileData(1);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->type, TileType::SOLID);
    EXPECT_EQ(solid->mask, CollisionMask::LEVEL_BLOCK);
    EXPECT_EQ(solid->occlusion, 255); // 256 solid pixels, saturated
    EXPECT_EQ(solid->collisionSegments.size(), 4u);
    // The top bit is a flip flag in Tiled's tile ids. With it masked off, 0x80000001 is id 1
    // again.
    EXPECT_EQ(set.GetTileData(static_cast<int32_t>(0x80000001u)), solid); // flipped: the same tile
    EXPECT_EQ(set.GetTileData(2)->collisionSegments.size(), 3u);
    EXPECT_EQ(set.GetTileData(2)->mask, CollisionMask::LEVEL_PLATFORM);
    EXPECT_EQ(set.GetTileData(3)->mask, CollisionMask::PIPE_BLOCK); // a platform marked as a pipe
    EXPECT_EQ(set.GetTileData(3)->occlusion, 128);
    EXPECT_EQ(set.GetTileData(4)->mask, CollisionMask::WATER_BLOCK); // a water block marked as a platform
    const TileData* half = set.GetTileData(6);
    // The outline fills the lower 8 of 16 rows, so 16 * 8 = 128 pixels are solid.
    EXPECT_EQ(half->occlusion, 128);
    EXPECT_EQ(half->pixelCollisionMask[0], 0);
    // The mask is stored row by row as y * 16 + x: this is row 9, column 3, in the solid half,
    // while index 0 above is in the empty top row.
    EXPECT_EQ(half->pixelCollisionMask[9 * 16 + 3], 1);
    EXPECT_EQ(set.GetTileData(16)->type, TileType::OCCLUSION);
    EXPECT_EQ(set.GetTileData(16)->occlusion, 0);
    EXPECT_EQ(set.GetTileData(0), nullptr); // below the first id wraps out of the set
    EXPECT_EQ(set.GetTileData(500), nullptr);
    EXPECT_EQ(set.GetTileData(5, 0), nullptr);
    int32_t x = 0, y = 0;
    // Id 7 less the first id 1 is tile 6, and in a set 4 tiles wide that is column 6 % 4 = 2, row
    // 6 / 4 = 1.
    EXPECT_EQ(set.GetTileCoords(7, x, y), 6);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);

    TileSet other("other", 2, 2, 1, nullptr);
    // An empty type name is accepted and becomes UNKNOWN, while a name that isn't in the list is
    // an error.
    TiledTile unknown = Square("");
    other.ReadCollisions(1, unknown);
    EXPECT_EQ(other.GetTileData(1)->type, TileType::UNKNOWN);
    unknown.type = "BRICK";
    // The message counts from 0 as the file does, so id 2 in a set starting at 1 is reported as
    // tile 1.
    EXPECT_EQ(MessageOf([&] { other.ReadCollisions(2, unknown); }), "Tile 1 of tile set other has an unknown type: BRICK");
    EXPECT_EQ(MessageOf([] { TileSet("bad", 3, 4, 1, nullptr); }), "Tileset's dimensions must be power of 2.");
    EXPECT_EQ(TileTypes::FromName("PIPE_BLOCK_ENTRY_D_B"), TileType(112));
    EXPECT_EQ(TileTypes::Name(TileType::GENERATED), "GENERATED");
}

TEST(TileSet, FacingWallsOfEqualMasksAreGlued)
{
    TileSet set("glue", 4, 1, 1, nullptr);
    set.ReadCollisions(1, Square());
    set.ReadCollisions(2, Square());
    TiledTile platform = Square("PLATFORM_MID");
    platform.isPlatform = true;
    set.ReadCollisions(3, platform);
    // The arguments are the side the neighbour is on (0 left, 1 above, 2 right), the tile, the
    // neighbour and the number of the tile's wall.
    EXPECT_FALSE(set.IsGlued(0, 1, 2, 3)); // before the cache exists
    set.BuildGluedCache();
    // Square walls: 0 top, 1 right, 2 bottom, 3 left. Tile 2 beside tile 1 on the right.
    EXPECT_TRUE(set.IsGlued(2, 1, 2, 1));  // tile 1's right wall, tile 2 on its right
    EXPECT_TRUE(set.IsGlued(0, 2, 1, 3));  // tile 2's left wall, tile 1 on its left
    EXPECT_FALSE(set.IsGlued(2, 1, 2, 0)); // the tops are not
    EXPECT_TRUE(set.IsGlued(1, 1, 2, 0));  // tile 1's top wall under tile 2
    EXPECT_FALSE(set.IsGlued(2, 1, 3, 1)); // different masks never glue
    // Id 0 is no tile, so there is no wall for this one to meet.
    EXPECT_FALSE(set.IsGlued(2, 1, 0, 1));
    // The neighbour form: any non-zero neighbour on its side.
    EXPECT_TRUE(set.IsGlued(1, 0, 0, 2, 0, 1));
    // The four middle arguments are the neighbours, in the same side order. Only the left one is
    // set here, so the right wall stays free.
    EXPECT_FALSE(set.IsGlued(1, 2, 0, 0, 0, 1));
    // Id 0 as the tile itself has no walls, whatever surrounds it.
    EXPECT_FALSE(set.IsGlued(0, 2, 2, 2, 2, 1));
}

TEST(TileSet, PipeDirections)
{
    // The direction dx, dy goes in and result is the direction that comes out. PIPES_C1 is a bend
    // that turns (0, -1) into (1, 0) and (-1, 0) into (0, 1), and refuses (0, 1). For PIPES_CR1
    // the third component is 1 where (0, -1) is turned to (1, 0), and 0 where (1, 0) goes straight
    // on.
    struct Case {
        TileType type;
        int dx, dy;
        bool passes;
        Vector3 result;
    } cases[] = {
        {TileType::PIPES_C1, 0, -1, true, Vector3(1, 0, 0)},  {TileType::PIPES_C1, -1, 0, true, Vector3(0, 1, 0)},
        {TileType::PIPES_C1, 0, 1, false, Vector3(0, 0, 0)},  {TileType::PIPES_LR, -1, 0, true, Vector3(-1, 0, 0)},
        {TileType::PIPES_LR, 0, 1, false, Vector3(0, 0, 0)},  {TileType::PIPES_UD, 0, 1, true, Vector3(0, 1, 0)},
        {TileType::PIPES_CROSS, 1, 1, true, Vector3(1, 1, 0)}, {TileType::PIPES_CR1, 0, -1, true, Vector3(1, 0, 1)},
        {TileType::PIPES_CR1, 1, 0, true, Vector3(1, 0, 0)},  {TileType::PIPES_CR1, 0, 1, false, Vector3(0, 0, 0)},
        {TileType::PIPES_C3, 1, 0, true, Vector3(0, -1, 0)}, {TileType::SOLID, 1, 0, false, Vector3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        // Starts with values that no case expects, so a refused direction has to write zeros and
        // can't pass by leaving the result alone.
        Vector3 result(9, 9, 9);
        EXPECT_EQ(TileData::GetPipeDirection(c.dx, c.dy, c.type, result), c.passes) << static_cast<int>(c.type);
        EXPECT_EQ(result, c.result) << static_cast<int>(c.type) << " " << c.dx << "," << c.dy;
    }
    EXPECT_TRUE(TileData::IsPipe(TileType::PIPES_ENDING));
    EXPECT_FALSE(TileData::IsPipe(TileType::PLATE));
}
