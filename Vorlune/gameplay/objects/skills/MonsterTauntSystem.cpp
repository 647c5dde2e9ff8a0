/*
 * Carries a roar through pipe tiles as moving cells and turns each cell that ends inside the
 * chamber into a fading mark. Originate seeds cells around the creature's nodes, Update moves them
 * on the physics frame and hands ended ones to EndCell, and Draw shows both lists without changing
 * them. OriginateNoSpread skips the pipes and adds a mark directly. Two position sets prevent
 * duplicates: one for the tiles tried by the current roar, one for the marks EndCell has placed.
 */
#include "gameplay/objects/skills/MonsterTauntSystem.h"

#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "sound/AISoundPropagation.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "scene/Layer.h"
#include "scene/TileSet.h"

#include <cmath>
#include <numbers>

namespace Zividuz::Gameplay::Objects {

using Framework::Vector2;
using Framework::Vector3;

namespace {

constexpr float tileSize = 16.0f;
// Three tiles each way gives a block of 7 by 7, so 48 candidates around the skipped centre.
constexpr int32_t seedRange = 3;

Sounds::SoundDescription* Find(IMonsterWorld& world, const char* path) { return world.FindSoundDescription(path); }

float Sign(int32_t v) { return static_cast<float>((v > 0) - (v < 0)); }

// The tile's pipe type, or nothing outside the layer and for tiles that are not pipes.
bool PipeTile(Vector2 position, Scene::Layer* layer, Scene::TileType& type)
{
    if (!layer)
        return false;
    Scene::LayerTileData* tile = nullptr;
    int32_t x = 0, y = 0;
    if (!layer->GetTileFromPosition(position, tile, x, y) || !tile)
        return false;
    // The range is tested on the raw integer, before the cast, and both limits count as pipes.
    if (tile->typeInt < Scene::TileTypeLimits::PIPES_MIN || tile->typeInt > Scene::TileTypeLimits::PIPES_MAX)
        return false;
    type = static_cast<Scene::TileType>(tile->typeInt);
    return true;
}

} // namespace

MonsterTauntSystem::MonsterTauntSystem(IMonsterWorld& world, PlayerManager& owner) : game(&world), manager(&owner)
{
    occupiedPositions.reserve(64);
    occupiedTauntSources.reserve(64);
    tauntCells.reserve(128);
    tauntSources.reserve(64);
    // Both sound arrays are indexed by TauntType, so their order must follow that enum.
    soundDescriptions[0] = Find(world, "sounds/monster/taunt");
    soundDescriptions[1] = Find(world, "sounds/dark_biomass/db_roar");
    pipeSoundDescriptions[0] = Find(world, "sounds/monster/taunt_pipes");
    pipeSoundDescriptions[1] = Find(world, "sounds/dark_biomass/db_roar");
    visualSprite = &world.Sprites("Objects/sound_visual")[0];
    traversingSprite = &world.Sprites("Objects/sound_traversing")[0];
}

uint64_t MonsterTauntSystem::Frame() const { return game->PhysicsWorld().PhysicsFrame(); }

void MonsterTauntSystem::Originate(Zividuz& monster, TauntType roar)
{
    // Cleared once per roar, not per node: neighbouring nodes have overlapping blocks, and a
    // shared tile must be seeded once.
    occupiedPositions.clear();
    // Every second node is enough, because the seeded blocks overlap. Each position is snapped to
    // its tile's centre, so an X of 37 becomes (2 + 0.5) * 16 = 40. Equal tiles then give equal
    // keys in occupiedPositions.
    for (std::size_t i = 0; i < monster.allNodes.size(); i += 2) {
        const Vector2 p = monster.allNodes[i]->center->Position();
        SeedCells(Vector2((std::floor(p.X / tileSize) + 0.5f) * tileSize, (std::floor(p.Y / tileSize) + 0.5f) * tileSize),
                  roar);
    }
}

void MonsterTauntSystem::OriginateNoSpread(Zividuz& monster, TauntType roar)
{
    const Vector2 at = monster.currentPosition;
    // The AI sound system may be absent; the mark is added either way.
    if (Sounds::IAISoundPropagation* ai = game->AISound())
        ai->PlayOneShot(at, Vector2(), 1.0f, 1.0f, soundDescriptions[static_cast<int>(roar)],
                        Sounds::AISoundType::SCARING_TAUNT, false, nullptr);
    tauntSources.push_back({roar, at, sourceLife});
}

void MonsterTauntSystem::SeedCells(Vector2 position, TauntType roar)
{
    for (int32_t dy = -seedRange; dy <= seedRange; ++dy)
        for (int32_t dx = -seedRange; dx <= seedRange; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            const Vector2 p = position + Vector2(tileSize * dx, tileSize * dy);
            // The tile is recorded before the pipe test, so the first node to reach it decides its
            // direction and later nodes skip it even if it held no pipe.
            if (!occupiedPositions.insert(p).second)
                continue;
            Vector3 v;
            // The foreground pipe wins; the background is asked only when the foreground has no
            // fitting one.
            if (!GetFittingDirectionPipe(p, game->ForegroundLayer(), static_cast<int32_t>(Sign(dx)),
                                         static_cast<int32_t>(Sign(dy)), v) &&
                !GetFittingDirectionPipe(p, game->BackgroundLayer(), static_cast<int32_t>(Sign(dx)),
                                         static_cast<int32_t>(Sign(dy)), v))
                continue;
            const uint64_t frame = Frame();
            SpawnCell(p, Vector2(v.X, v.Y), roar, frame, cellLife);
            // A Z of 1 calls for a second cell running the opposite way from the same tile.
            if (v.Z == 1)
                SpawnCell(p, Vector2(-v.X, -v.Y), roar, frame, cellLife);
        }
}

void MonsterTauntSystem::SpawnCell(Vector2 position, Vector2 propagationDirection, TauntType roar, uint64_t offset,
                                   uint8_t life)
{
    // Only the frame's low two bits are kept, as the cell's phase in a four-frame cycle. A cell
    // spawned at frame 10 stores 2 and first moves at frame 13, where (13 - 2) & 3 is 3.
    tauntCells.push_back({roar, position, propagationDirection, static_cast<uint8_t>(offset & 3u), life});
}

bool MonsterTauntSystem::GetPipe(Vector2 position, Vector2 direction, Scene::Layer* layer, Vector3& pipeDir)
{
    Scene::TileType type{};
    if (!PipeTile(position, layer, type))
        return false;
    return Scene::TileData::GetPipeDirection(static_cast<int32_t>(direction.X), static_cast<int32_t>(direction.Y), type,
                                             pipeDir);
}

bool MonsterTauntSystem::GetFittingDirectionPipe(Vector2 position, Scene::Layer* layer, int32_t x, int32_t y,
                                                 Vector3& pipeDir)
{
    Scene::TileType type{};
    if (!PipeTile(position, layer, type))
        return false;
    // A seed can lie diagonally from the node, so the horizontal direction is tried first and then
    // the vertical.
    return Scene::TileData::GetPipeDirection(x, 0, type, pipeDir) || Scene::TileData::GetPipeDirection(0, y, type, pipeDir);
}

void MonsterTauntSystem::EndCell(const TauntCell& cell)
{
    const Engine::AABB bounds = game->ChamberBounds();
    const Vector2 p = cell.position;
    const bool inside = p.X >= bounds.minX && p.X <= bounds.maxX && p.Y >= bounds.minY && p.Y <= bounds.maxY;
    // One mark per position at a time; the position is freed when Update drops the mark.
    if (!inside || occupiedTauntSources.contains(p))
        return;
    tauntSources.push_back({cell.roar, p, sourceLife});
    game->PlayOneShot(p, 1.0f, pipeSoundDescriptions[static_cast<int>(cell.roar)]);
    occupiedTauntSources.insert(p);
}

void MonsterTauntSystem::Update()
{
    const uint64_t frame = Frame();
    const std::size_t count = tauntCells.size();
    std::size_t kept = 0;
    // Cells appended during the pass (twins) wait for the next step; they sit after `count`.
    for (std::size_t i = 0; i < count; ++i) {
        // A copy, because the push_back below may reallocate the vector.
        TauntCell c = tauntCells[i];
        bool ends = c.life == 0;
        if (!ends && ((frame - c.frameOffset) & 3u) == 3u) {
            const Vector2 next = c.position + c.propagationDirection * tileSize;
            // Life is spent per tile, not per frame: 48 tiles at four frames each last about 192
            // frames.
            --c.life;
            Vector3 v;
            if (GetPipe(next, c.propagationDirection, game->ForegroundLayer(), v) ||
                GetPipe(next, c.propagationDirection, game->BackgroundLayer(), v)) {
                // The twin inherits phase and remaining life, so it moves on the same frames as
                // its sibling.
                if (v.Z == 1)
                    tauntCells.push_back({c.roar, next, Vector2(-v.X, -v.Y), c.frameOffset, c.life});
                c.position = next;
                c.propagationDirection = Vector2(v.X, v.Y);
            } else {
                // The position stays on the last pipe tile, which is where EndCell puts the mark.
                ends = true;
            }
        }
        if (ends)
            EndCell(c);
        else
            tauntCells[kept++] = c;
    }
    // Move the twins down behind the kept cells, in order.
    for (std::size_t i = count; i < tauntCells.size(); ++i)
        tauntCells[kept++] = tauntCells[i];
    tauntCells.resize(kept);

    std::size_t keptSources = 0;
    for (std::size_t i = 0; i < tauntSources.size(); ++i) {
        TauntSource s = tauntSources[i];
        // Marks made by EndCell above are aged in the same pass, so a new one is first drawn with
        // life 99.
        if (s.life > 0) {
            --s.life;
            tauntSources[keptSources++] = s;
        } else {
            occupiedTauntSources.erase(s.position);
        }
    }
    tauntSources.resize(keptSources);
}

void MonsterTauntSystem::Draw(Graphics::BatchManager& batches)
{
    const uint64_t frame = Frame();
    const Framework::Color white = Framework::Color::White();
    for (const TauntCell& c : tauntCells) {
        // The phase slides the sprite a quarter tile per frame: 0, 4, 8, then 12 units, after
        // which the cell itself moves on.
        const float phase = static_cast<float>((frame - c.frameOffset) & 3u);
        traversingSprite->DrawRotated(c.position + c.propagationDirection * tileSize * phase * 0.25f,
                                      c.propagationDirection, white);
    }
    const double blink = 0.5 + 0.5 * Engine::EngineMath::QuickSin(113.0 * batches.time);
    // One random axis per call, shared by all marks, makes them jitter together.
    const double a = 2.0 * std::numbers::pi * game->Random().Sample();
    const Vector2 axis(Engine::EngineMath::QuickCos(a), Engine::EngineMath::QuickSin(a));
    for (const TauntSource& s : tauntSources)
        visualSprite->DrawRotated(s.position, axis, white, static_cast<float>(s.life * 0.01 * blink));
}

} // namespace Zividuz::Gameplay::Objects
