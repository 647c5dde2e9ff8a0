// The readers of the decal, parallax, light, water, verlet, fog and ambient-sound layers.
#include "scene/Level.h"
#include "engine/text/AsciiCase.h"

#include "engine/services/GameSystem.h"
#include "engine/output/Out.h"
#include "graphics/sprites/Sprite.h"
#include "scene/LevelException.h"

#include <climits>
#include <cmath>

namespace Zividuz::Scene {

namespace {

// Pi divided by 180: an angle of 90 degrees becomes about 1.5708.
constexpr float degreesToRadians = 0.017453292f;
// New systems are appended while loading and sorted once at the end.
constexpr int32_t dontSort = 0;

// True means that the object is not to be made from the map in this mode. The layer readers ask
// before they create anything, so that a restored object does not appear twice.
bool IsLoadedExternally(LevelObjectSaveMode mode, ObjectTypeOrder order)
{
    return ObjectTypeOrderTools::IsObjectLoadedExternally(mode, order);
}

// Names an object in logs and errors by its id and its name, such as: object 12 "lamp". The id
// still tells objects apart when the name is empty.
std::string DescribeObject(const Reader::TiledObject& object)
{
    return "object " + std::to_string(object.id) + " \"" + object.name + "\"";
}

// Through the level's creator table (the object factory's).
template <ObjectArguments Arguments>
Engine::Owned<Engine::GameObject> Create(Level& level, const Arguments& arguments, const Reader::TiledObject& object,
                                         std::string_view layerName)
{
    // The creation site carries the id, layer and name of the map object along with the arguments.
    // The result belongs to the caller, which has to hand it to the level's layerObjects to keep
    // it alive.
    return level.objectCreators.Create(level.Game(), arguments, CreationSite{object.id, layerName, object.name});
}

// Truncated toward zero. Far beyond any level (and the int32 range) is refused, not wrapped.
int32_t WholePixels(float value, const Reader::TiledObject& object, std::string_view layerName)
{
    constexpr float limit = 1073741824.0f; // 2^30
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(value > -limit && value < limit))
        throw LevelException("The " + object.type->name + " " + DescribeObject(object) + " in layer " +
                             std::string(layerName) + " lies outside every level.");
    // The cast is well defined because the range was checked above. It drops the fraction: 1500.9
    // gives 1500 and -12.7 gives -12, not -13.
    return static_cast<int32_t>(value);
}

// The value starts as T{}, which is 0, false or an empty text for the plain types, so the result
// is defined even when GetProperty writes nothing. The readers below rely on this when they test a
// text for being empty.
template <class T>
T Property(const Reader::TiledObject& object, std::string_view name)
{
    T value{};
    object.GetProperty(name, value);
    return value;
}

} // namespace

// Letter case does not matter, so "rain" and "Rain" both give RAIN. An empty or unknown text gives
// LAYERS instead of an error.
FogType ParseFogType(std::string_view text)
{
    const std::string upper = Engine::ToUpperAscii(text);
    static constexpr std::pair<std::string_view, FogType> names[] = {
        {"LAYERS", FogType::LAYERS}, {"UNIFORM", FogType::UNIFORM}, {"RAIN", FogType::RAIN},
        {"CLOUDS", FogType::CLOUDS}, {"SNOW", FogType::SNOW},
    };
    for (const auto& [name, value] : names)
        if (upper == name)
            return value;
    return FogType::LAYERS;
}

// Each decal goes to the chamber that holds its centre, and that chamber keeps it. When decals are
// loaded externally the method returns at once, and the generators are not built again here
// either.
void Level::CreateDecalLayer(Level* level, Reader::TiledObjectLayer* layer, LevelObjectSaveMode saveMode)
{
    if (IsLoadedExternally(saveMode, ObjectTypeOrder::CHAMBER_DECAL) || !layer)
        return;
    for (const Reader::TiledObject& object : layer->objects) {
        const Framework::Vector2 centre = object.Center();
        Chamber* chamber = level->GetChamber(centre);
        // The type is checked before the chamber, so an object of a wrong type is reported even
        // when it lies in no chamber.
        if (object.type->order != ObjectTypeOrder::CHAMBER_DECAL)
            ThrowUnsupportedException(*layer, object);
        if (!chamber) {
            Engine::Out::Log("Decal " + DescribeObject(object) + " lies in no chamber and is left out.");
            continue;
        }
        // The rectangle takes the centre as its position, not the corner as the fog rectangles do.
        // Code that reads a decal's rectangle must count from the middle.
        chamber->decals.emplace_back(level->game, Property<std::string>(object, "Sprite"),
                                     Property<Framework::Color>(object, "Color"),
                                     Engine::FloatRect(centre.X, centre.Y, object.size.X, object.size.Y),
                                     object.direction, Property<bool>(object, "AutoSize"));
    }
    // The generators are built again with the decals known.
    for (const auto& chamber : level->chambers)
        chamber->CreateGenerators(level->subChambers);
}

// Makes one picture per map object and shares it among all chambers that its rotated box overlaps.
// Those chambers hold the same object, so a change made through one is seen in the others.
void Level::CreateParallaxLayer(Level* level, Reader::TiledObjectLayer* layer, LevelObjectSaveMode saveMode)
{
    if (IsLoadedExternally(saveMode, ObjectTypeOrder::PARALLAX) || !layer)
        return;
    // Filled anew for each object and kept outside the loop so that its memory is reused. It must
    // be empty when the next object begins.
    std::vector<Chamber*> found;
    found.reserve(2);
    for (const Reader::TiledObject& object : layer->objects) {
        if (object.type->order != ObjectTypeOrder::PARALLAX)
            ThrowUnsupportedException(*layer, object);
        const auto texture = Property<std::string>(object, "Texture");
        const auto depth = Property<float>(object, "Depth");
        const auto flipX = Property<bool>(object, "FlipX");
        const auto flipY = Property<bool>(object, "FlipY");
        const auto isBackground = Property<bool>(object, "IsBackground");
        const auto hasTransition = Property<bool>(object, "HasTransition");
        const Framework::Point offset(Property<int32_t>(object, "OffsetX"), Property<int32_t>(object, "OffsetY"));
        const Framework::Vector2 transitionMovement(Property<float>(object, "TransitionMovementX"),
                                                    Property<float>(object, "TransitionMovementY"));
        const Framework::Vector2 animation(Property<float>(object, "AnimationX"), Property<float>(object, "AnimationY"));
        const auto color = Property<Framework::Color>(object, "Color");
        const auto transitionColor = Property<Framework::Color>(object, "TransitionColor");
        const auto duration = Property<float>(object, "AnimationDuration");
        const auto fitSize = Property<bool>(object, "FitSizeToTexture");
        const ParallaxType type = ParseParallaxType(Property<std::string>(object, "Type"));
        // Left out before the rectangle is computed, so an object without a texture is passed over
        // even if its position would be refused below.
        if (texture.empty())
            continue;

        // Position and size are cut to whole pixels, and the box below is built from the cut
        // values. The chambers found therefore match the rectangle that the picture is given.
        const Framework::Rectangle rect(WholePixels(object.position.X, object, layer->name),
                                        WholePixels(object.position.Y, object, layer->name),
                                        WholePixels(object.size.X, object, layer->name),
                                        WholePixels(object.size.Y, object, layer->name));
        // The box takes its direction as cosine and sine, so 90 degrees becomes about (0, 1). The
        // picture itself is initialized with the angle in degrees.
        const float angle = object.rotation * degreesToRadians;
        Engine::AABB box;
        box.Update(Engine::FloatRect(static_cast<float>(rect.X), static_cast<float>(rect.Y),
                                     static_cast<float>(rect.Width), static_cast<float>(rect.Height)),
                   Framework::Vector2(std::cos(angle), std::sin(angle)), Framework::Vector2(0, 0), false);
        level->GetOverlappingChambers(box, found);
        // Tested before the picture is made, so one that no chamber would hold is never created.
        if (found.empty())
            continue;

        // The two flips are separate bits, 1 for horizontal and 2 for vertical, so a picture
        // flipped both ways gets 3.
        const int32_t spriteEffects = (flipX ? 1 : 0) + (flipY ? 2 : 0);
        // The deleter is given here, once, and travels with the shared pointer. The picture is
        // released when the last chamber lets it go, whichever that is.
        std::shared_ptr<ParallaxLayer> parallax(new ParallaxLayer(), Engine::FinalizingDelete<ParallaxLayer>());
        parallax->Initialize(level->game, texture, depth, rect, offset, object.rotation, duration, fitSize, type,
                             spriteEffects, color, transitionColor, transitionMovement, hasTransition, animation,
                             DescribeObject(object));
        for (Chamber* chamber : found) {
            auto& list = isBackground ? chamber->backgroundParallax : chamber->foregroundParallax;
            // Taken before the picture is added, so joining a list of 3 gives 3. The chambers
            // share the object, so with several of them the value from the last one stands.
            parallax->n = static_cast<int32_t>(list.size());
            list.push_back(parallax);
        }
        found.clear();
    }
}

// Stores seeds, not running lights: Chamber::DrawLights builds the lights from them when it finds
// that the counts differ. A light whose centre lies in no chamber is left out without a log line.
void Level::CreateLightLayer(Level* level, Reader::TiledObjectLayer* layer, LevelObjectSaveMode saveMode)
{
    if (IsLoadedExternally(saveMode, ObjectTypeOrder::LIGHT) || !layer)
        return;
    for (const Reader::TiledObject& object : layer->objects) {
        if (object.type->order != ObjectTypeOrder::LIGHT)
            ThrowUnsupportedException(*layer, object);
        StaticLightSeed light;
        light.color = Property<Framework::Color>(object, "Color");
        light.radius = Property<float>(object, "Radius");
        light.bleeding = Property<float>(object, "Bleeding");
        light.intensity = Property<float>(object, "Intensity");
        light.isCastingShadows = Property<bool>(object, "IsCastingShadows");
        light.position = object.Center();
        Chamber* chamber = level->GetChamber(light.position);
        if (!chamber)
            continue;
        chamber->staticLights.push_back(light);
    }
}

// Water belongs to the level and not to a chamber, so no chamber is looked up and a pool may span
// several. Its position is the object's corner, with the size passed separately.
void Level::CreateWaterLayer(Level* level, Reader::TiledObjectLayer* layer, LevelObjectSaveMode saveMode)
{
    // A restored level's water comes from the saved game.
    if (IsLoadedExternally(saveMode, ObjectTypeOrder::WATER) || !layer)
        return;
    for (const Reader::TiledObject& object : layer->objects) {
        if (object.type->order != ObjectTypeOrder::WATER)
            ThrowUnsupportedException(*layer, object);
        WaterArguments arguments;
        arguments.levelChangeOnReceive = Property<float>(object, "LevelChangeOnReceive");
        arguments.levelChangeSpeed = Property<float>(object, "LevelChangeSpeed");
        arguments.hotSpring = Property<bool>(object, "HotSpring");
        arguments.windMultiplier = Property<float>(object, "WindMultiplier");
        arguments.position = object.position;
        arguments.width = object.size.X;
        arguments.height = object.size.Y;
        auto made = Create(*level, arguments, object, layer->name);
        // The creator table returns a general game object, so the cast proves that it is water
        // before the level lists it. An empty result fails the same test, and on the throw the
        // object is released by its owner.
        auto* water = dynamic_cast<LevelWater*>(made.get());
        if (!water)
            throw LevelException("The " + object.type->name + " made for " + DescribeObject(object) + " in layer " +
                                 layer->name + " is no water.");
        // The water list borrows the object, and layerObjects owns it. The move comes last because
        // the pointer is still needed for the list and the name. An entry must leave the water
        // list before its owner releases it.
        level->water.push_back(water);
        level->TryAddNamedObject(object.name, made.get());
        level->layerObjects.push_back(std::move(made));
    }
}

// Reads the settings that ropes, plants and tree trunks have in common. The prefix is put before
// each property name: "Trunk" reads TrunkSeed, an empty prefix reads Seed. The custom length, the
// mode and the catenary flag are not touched, so a caller may set them before or after.
void Level::ReadVerletSettings(const Reader::TiledObject& verlet, VerletObjectSettings& settings, std::string_view prefix)
{
    const std::string p(prefix);
    settings.seed = Property<int32_t>(verlet, p + "Seed");
    settings.segmentLength = Property<int32_t>(verlet, p + "SegmentLength");
    settings.leafProbability = Property<float>(verlet, p + "LeafProbability");
    settings.hardness = Property<float>(verlet, p + "Hardness");
    settings.spring = Property<float>(verlet, p + "SpringForce");
    settings.isWeightEquallyDistributed = Property<bool>(verlet, p + "EqualWeightDistribution");
    settings.sprite = Property<std::string>(verlet, p + "Sprite");
    settings.leafSprite = Property<std::string>(verlet, p + "LeafSprite");
    settings.massMultiplier = Property<float>(verlet, p + "MassMultiplier");
    settings.buoyancyMultiplier = Property<float>(verlet, p + "BuoyancyMultiplier");
    settings.windMultiplier = Property<float>(verlet, p + "WindMultiplier");
}

// One layer holds trees, lamp strips, ropes and plants. Each is turned into a start, an end and a
// length, made through the creator table, then lent to the chamber where it starts and owned by
// the level.
void Level::CreateVerletLayer(Level* level, Reader::TiledObjectLayer* layer, LevelObjectSaveMode saveMode)
{
    if (!layer)
        return;
    for (const Reader::TiledObject& object : layer->objects) {
        // The save mode is asked for each object and not for the whole layer, because the types in
        // this layer are not all restored from the same place.
        const ObjectTypeOrder order = object.type->order;
        if (IsLoadedExternally(saveMode, order))
            continue; // lamp strips come from the saved game
        const bool isRope = order == ObjectTypeOrder::VERLET || order == ObjectTypeOrder::VERLET_PLANT;
        // Other types are passed over here without an error, unlike in the decal or water layer.
        if (order != ObjectTypeOrder::TREE && order != ObjectTypeOrder::VERLET_LAMP_STRIP && !isRope)
            continue;
        // A rope or plant must be drawn as a line. Trees and lamp strips are not held to this and
        // may arrive without points.
        if (isRope && !object.isPolyline)
            ThrowUnsupportedException(*layer, object);

        // Stands in for a missing point list, so that the code below needs no further null test.
        // It is declared before the reference because that may refer to it.
        const std::vector<Framework::Vector2> none;
        const std::vector<Framework::Vector2>& points = object.points ? *object.points : none;
        // The points are relative to the object's position. With position (100, 50) and points (0,
        // 0), (30, 40), (30, 100) the start is (100, 50) and the end is (130, 150).
        const Framework::Vector2 start = object.position + (points.empty() ? Framework::Vector2(0, 0) : points.front());
        // With no point or a single one the end falls on the start, and the length below stays 0.
        const Framework::Vector2 end = points.size() > 1 ? object.position + points.back() : start;
        float length = 0;
        // Adds up the segments, so bends count: the points (0, 0), (30, 40), (30, 100) give 50 +
        // 60 = 110, more than the straight distance between the ends.
        for (std::size_t i = 1; i < points.size(); ++i)
            length += (points[i] - points[i - 1]).Length();

        // Not yet owned by any system, the object would be lost: it is left out instead.
        Chamber* chamber = level->GetChamber(start);
        // Tested before anything is made, so an object that is left out never reaches the creator
        // table or the level's lists.
        if (!chamber) {
            Engine::Out::Log("Verlet " + DescribeObject(object) + " starts in no chamber and is left out.");
            continue;
        }

        Engine::Owned<Engine::GameObject> made;
        const bool fixA = Property<bool>(object, "FixA"), fixB = Property<bool>(object, "FixB");
        if (order == ObjectTypeOrder::TREE) {
            TreeArguments arguments{start, end, {}};
            TreeSettings& settings = arguments.settings;
            settings.crownBaseSprite = Property<std::string>(object, "CrownBaseSprite");
            settings.crownSpriteLayer1 = Property<std::string>(object, "CrownSprite1");
            settings.crownSpriteLayer2 = Property<std::string>(object, "CrownSprite2");
            settings.crownSpriteLayer3 = Property<std::string>(object, "CrownSprite3");
            // The trunk's length comes from the drawn line and not from a property. The call below
            // does not overwrite it.
            settings.trunkSettings.customLength = length;
            ReadVerletSettings(object, settings.trunkSettings, "Trunk");
            made = Create(*level, arguments, object, layer->name);
        } else if (order == ObjectTypeOrder::VERLET_LAMP_STRIP) {
            LampStripArguments arguments;
            arguments.isOn = Property<bool>(object, "IsOn");
            arguments.begin = start;
            arguments.end = end;
            const char* colorKeys[] = {"ColorA", "ColorB", "ColorC", "ColorD", "ColorE", "ColorF"};
            // The six colours are read by fixed names in order, A to F into 0 to 5. The array of
            // names and the loop bound must change together.
            for (int i = 0; i < 6; ++i)
                arguments.colors[i] = Property<Framework::Color>(object, colorKeys[i]);
            // Each end has a flag and an anchor. A free end gets the anchor (0, 0), which is also
            // a valid point, so the flag and not the anchor tells whether the end is fixed.
            arguments.isFixedA = fixA;
            arguments.fixA = fixA ? start : Framework::Vector2(0, 0);
            arguments.isFixedB = fixB;
            arguments.fixB = fixB ? end : Framework::Vector2(0, 0);
            made = Create(*level, arguments, object, layer->name);
        } else {
            const bool isPlant = order == ObjectTypeOrder::VERLET_PLANT;
            VerletArguments arguments;
            // Plants switch the catenary flag off; ropes keep the default of the settings. The
            // settings reader leaves the flag alone, so this holds after the call below.
            if (isPlant)
                arguments.settings.isCatenary = false;
            ReadVerletSettings(object, arguments.settings, "");
            arguments.settings.customLength = length;
            arguments.settings.mode = isPlant ? VerletMode::PLANT : VerletMode::ROPE;
            arguments.begin = start;
            arguments.end = end;
            arguments.isFixedA = fixA;
            arguments.fixA = fixA ? start : Framework::Vector2(0, 0);
            arguments.isFixedB = fixB;
            arguments.fixB = fixB ? end : Framework::Vector2(0, 0);
            // False only when both ends are fixed. A rope that hangs from one end, or has none
            // fixed, gets the limit.
            arguments.limitDisplayedLength = !(fixA && fixB);
            made = Create(*level, arguments, object, layer->name);
        }
        // The chamber gets a reference, while the level becomes the owner two lines below. The
        // object must therefore be added before the move.
        chamber->AddObject(*made, dontSort, 0);
        level->TryAddNamedObject(object.name, made.get());
        level->layerObjects.push_back(std::move(made));
    }
}

// Handles two kinds of fog: FOG becomes a game object through ReadFog, while ETERNAL_FOG is a
// plain record kept by the chamber. Both go to the chamber that holds their centre.
void Level::CreateFogLayer(Level* level, Reader::TiledObjectLayer* layer, LevelObjectSaveMode saveMode)
{
    if (!layer)
        return;
    for (const Reader::TiledObject& object : layer->objects) {
        const Framework::Vector2 centre = object.Center();
        Chamber* chamber = level->GetChamber(centre);
        // This test comes before the type is looked at, so an object outside the chambers is
        // skipped whatever its type is.
        if (!chamber)
            continue;
        // Neither FOG nor ETERNAL_FOG is kept with a level's progress: both come from the map.
        if (IsLoadedExternally(saveMode, object.type->order))
            continue;
        if (object.type->order == ObjectTypeOrder::FOG) {
            ReadFog(level, object, *chamber, layer->name);
        } else if (object.type->order == ObjectTypeOrder::ETERNAL_FOG) {
            const float offsetX = Property<float>(object, "OffsetX"), offsetY = Property<float>(object, "OffsetY");
            const float scaleX = Property<float>(object, "ScaleX"), scaleY = Property<float>(object, "ScaleY");
            const auto color = Property<Framework::Color>(object, "Color");
            const float w = object.size.X, h = object.size.Y;
            // The growth on each axis, half of which is taken off the corner so that the fog
            // scales about its middle. A width of 100 with ScaleX 1.5 gives 50: the left edge
            // moves 25 to the left and the width becomes 150. A scale of 1 moves nothing.
            const float dx = w * (scaleX - 1), dy = h * (scaleY - 1);
            EternalFog fog;
            // The pivot is the centre of the object as placed on the map. The offsets move the
            // rectangle but not the pivot, so with an offset a rotated fog does not turn about its
            // own middle.
            fog.pivotPosition = centre;
            fog.rectangle = Engine::FloatRect(object.position.X + offsetX - dx / 2, object.position.Y + offsetY - dy / 2,
                                              scaleX * w, scaleY * h);
            fog.color = color;
            fog.rotationAngle = object.rotation * degreesToRadians;
            fog.rotation = object.direction;
            // The fog goes to the chamber's list and to its renderer. Code that adds a fog
            // elsewhere has to tell both, or the two no longer agree.
            chamber->eternalFogs.push_back(fog);
            chamber->eternalFogsRenderer->Add(fog);
        } else {
            ThrowUnsupportedException(*layer, object);
        }
    }
}

// Makes one fog object, lends it to the given chamber and leaves it owned by the level. The
// object's name is passed on for creation but not registered with the level, unlike water and
// verlet objects.
void Level::ReadFog(Level* level, const Reader::TiledObject& object, Chamber& chamber, std::string_view layerName)
{
    FogArguments arguments;
    arguments.color = Property<Framework::Color>(object, "Color");
    arguments.direction = object.direction;
    arguments.speed = Framework::Point(Property<int32_t>(object, "SpeedPowerX"), Property<int32_t>(object, "SpeedPowerY"));
    arguments.speedDirection =
        Framework::Point(Property<int32_t>(object, "SpeedDirectionX"), Property<int32_t>(object, "SpeedDirectionY"));
    arguments.offset = Framework::Vector2(Property<float>(object, "OffsetX"), Property<float>(object, "OffsetY"));
    arguments.type = ParseFogType(Property<std::string>(object, "Type"));
    // Built from the object's corner and size as they are; the offset is handed over separately
    // and not added here.
    arguments.rect = Engine::FloatRect(object.position, object.size);
    auto made = Create(*level, arguments, object, layerName);
    chamber.AddObject(*made, dontSort, 0);
    level->layerObjects.push_back(std::move(made));
}

// The sounds are held by value in their chamber, so neither the creator table nor layerObjects
// takes part. A sound is placed at the object's centre, with its Depth as the third coordinate.
void Level::CreateAmbientSoundLayer(Level* level, Reader::TiledObjectLayer* layer, LevelObjectSaveMode saveMode)
{
    if (IsLoadedExternally(saveMode, ObjectTypeOrder::AMBIENT_SOUND) || !layer)
        return;
    for (const Reader::TiledObject& object : layer->objects) {
        const Framework::Vector2 centre = object.Center();
        Chamber* chamber = level->GetChamber(centre);
        // As in the fog layer, the chamber is tested first, so an object of a wrong type is
        // reported only when it lies in a chamber.
        if (!chamber)
            continue;
        if (object.type->order != ObjectTypeOrder::AMBIENT_SOUND)
            ThrowUnsupportedException(*layer, object);
        auto soundPath = Property<std::string>(object, "SoundPath");
        const float depth = Property<float>(object, "Depth");
        const float volume = Property<float>(object, "Volume");
        const float occlusion = Property<float>(object, "Occlusion");
        const float maxDistanceScale = Property<float>(object, "MaxDistanceScale");
        const float minDistanceRatio = Property<float>(object, "MinDistanceRatio");
        const int32_t timeline = Property<int32_t>(object, "TimelineMilliseconds");
        // An object without a sound path is skipped before a sound is made. The path is moved into
        // the sound below and must not be read after that.
        if (soundPath.empty())
            continue;
        AmbientSound sound;
        // The greatest distance comes from the object's size: a quarter of width plus height is
        // the mean of the two half sizes. An object of 400 by 200 reaches 150 with a scale of 1,
        // and 300 with a scale of 2.
        sound.Initialize(level->game, std::move(soundPath), Framework::Vector3(centre.X, centre.Y, depth), volume,
                         maxDistanceScale * (object.size.X + object.size.Y) * 0.25f, minDistanceRatio, occlusion,
                         timeline);
        chamber->ambientSounds.push_back(std::move(sound));
    }
}

} // namespace Zividuz::Scene

namespace Zividuz::Scene {

// Uses the game's random source and passes the rest on. Without a game or a random source nothing
// is painted. To repeat a result, call the other overload with a generator of your own.
void Level::PaintExplosion(Framework::Vector2 center, const Graphics::Sprite& sootSprite, float minRadius, float maxRadius,
                           int32_t separation, LevelPaintMode mode)
{
    if (Engine::EngineRandom* random = game ? game->Random() : nullptr)
        PaintExplosion(*random, center, sootSprite, minRadius, maxRadius, separation, mode);
}

// PaintExplosionRays decides where the soot goes and reaches the level through two callbacks: one
// asks whether a point is inside a layer's collision, the other draws a stamp on that layer.
void Level::PaintExplosion(Engine::EngineRandom& random, Framework::Vector2 center, const Graphics::Sprite& sootSprite,
                           float minRadius, float maxRadius, int32_t separation, LevelPaintMode mode)
{
    // The sprite's rectangle on its texture, cut to whole pixels once and shared by all stamps,
    // since it does not change between them.
    const Engine::FloatRect& rect = sootSprite.Rect();
    const Framework::Rectangle source(static_cast<int32_t>(rect.position.X), static_cast<int32_t>(rect.position.Y),
                                      static_cast<int32_t>(rect.size.X), static_cast<int32_t>(rect.size.Y));
    PaintExplosionRays(
        random, center, sootSprite.Width(), sootSprite.Height(), minRadius, maxRadius, separation, mode,
        [this](bool background, Framework::Vector2 p) {
            // A missing layer answers that the point is not inside, so the rays treat it as open
            // space.
            const Layer* layer = background ? backgroundLayer.get() : foregroundLayer.get();
            return layer && layer->IsInsideCollision(p);
        },
        [&](const ExplosionStamp& stamp) {
            Layer* layer = stamp.background ? backgroundLayer.get() : foregroundLayer.get();
            // One grey value fills red, green and blue with full alpha, so a stamp changes the
            // brightness of the soot and not its hue. The same scale on both axes keeps the
            // sprite's proportions.
            layer->DrawTexture(sootSprite.Texture(), stamp.position, source, stamp.scale, stamp.scale,
                               Framework::Color(stamp.grey, stamp.grey, stamp.grey, 255), SpriteLayerDrawMode::NORMAL, true);
        });
}

// Works in three steps: tiles and collision of the layer, then its texture, then the raw tile
// numbers. Without a foreground layer or raw data nothing is done.
void Level::RemoveForegroundTiles(int32_t, int32_t, const std::vector<TileToRemove>& tilesToRemove)
{
    Layer* layer = foregroundLayer.get();
    if (!layer || rawForegroundData.empty())
        return;
    // The first raw layer alone decides whether a tile is still there to be removed. It is read in
    // the loop below and overwritten only at the end, so the writing must stay last.
    std::vector<uint32_t>& main = rawForegroundData[0];
    // Removed tiles are not set to 0 but to the number of the occlusion tile, counted from the
    // tile set's first number.
    const uint32_t removed = firstGID + occlusionTile;
    const int64_t count = static_cast<int64_t>(main.size());
    const auto inside = [&](int64_t i) { return i >= 0 && i < count; };
    processedCollisionBuckets.clear();
    for (const TileToRemove& run : tilesToRemove)
        for (int32_t k = 0; k < run.width; ++k) {
            // A run covers width tiles from its index on: index 100 and width 3 give 100, 101 and
            // 102. The sum is made in 64 bits so that it cannot overflow, and tiles outside the
            // data are skipped one by one. A width of 0 does nothing.
            const int64_t i = static_cast<int64_t>(run.index) + k;
            if (!inside(i))
                continue;
            // A tile that already bears the removed number is not removed again, but its collision
            // is still cleared below.
            if (main[static_cast<std::size_t>(i)] != removed)
                layer->RemoveTile(static_cast<int32_t>(i));
            // The run's x and y count tiles and are turned into pixels here. The 64-bit product is
            // checked before it is narrowed, so a far value is skipped instead of wrapping to
            // another place.
            const int64_t px = (static_cast<int64_t>(run.x) + k) * Layer::tileSize, py = static_cast<int64_t>(run.y) * Layer::tileSize;
            if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX)
                continue;
            int32_t stride = 0;
            const int32_t at = layer->GetPixelCollisionIndexAndStride(static_cast<int32_t>(px), static_cast<int32_t>(py), stride);
            // An index of -1 means there is no collision entry at this pixel, so nothing is
            // cleared.
            if (at != -1)
                layer->ClearCollisionMaskAtIndex(at);
        }
    processedCollisionBuckets.clear();
    layer->ClearTextureAtTiles(clearTileTexture, tilesToRemove);
    // Every raw layer gets the removed number, not just the first. Each is checked against its own
    // size, so the layers may differ in length.
    for (std::vector<uint32_t>& data : rawForegroundData)
        for (const TileToRemove& run : tilesToRemove)
            for (int32_t k = 0; k < run.width; ++k) {
                const int64_t i = static_cast<int64_t>(run.index) + k;
                if (i >= 0 && i < static_cast<int64_t>(data.size()))
                    data[static_cast<std::size_t>(i)] = removed;
            }
}

} // namespace Zividuz::Scene
