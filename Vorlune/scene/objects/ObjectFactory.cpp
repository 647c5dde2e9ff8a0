/*
 * Turns one object layer of a Tiled map into live objects of a level. The level's entry point
 * wraps the layer in a short-lived reader, which first counts checkpoints and stores markers, then
 * sends the remaining objects one by one through a switch on their type. Most cases pack map
 * properties into an argument struct, have the level's creators build the object, give the level
 * ownership and then register it with a chamber or the global systems, often under its name too.
 * Monsters, humans and cocoons come from the level's managers instead. Portals are linked last,
 * once the layer's objects exist. Some bad values fall back to a default, while others stop the
 * load with an exception.
 */
#include "scene/Level.h"
#include "engine/text/AsciiCase.h"

#include "ContentManager.h"
#include "TextExcerpt.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "vocabulary/MonsterClass.h"
#include "vocabulary/PropActionType.h"
#include "engine/output/Out.h"
#include "scene/LevelException.h"
#include "scene/objects/ObjectCreationArguments.h"

#include "Reflection.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <type_traits>

namespace Zividuz::Scene {

// Judges the text alone and does not touch the file system. Both slash kinds separate segments,
// and only a whole segment equal to ".." is refused: "caves/hive" and "..a" pass, "caves/../x"
// does not. An empty name passes.
bool IsConfinedLevelName(std::string_view name)
{
    // Rooted names start with a slash of either kind or have a colon as second character, as in
    // "C:x". The empty check must come first because front() needs a character.
    if (!name.empty() && (name.front() == '/' || name.front() == '\\' || (name.size() >= 2 && name[1] == ':')))
        return false;
    std::size_t start = 0;
    // The bound is inclusive so that an empty name or the empty piece after a trailing slash still
    // goes through the loop once. For "a/.." the pieces are [0,1) "a" and [2,4) "..", and the
    // second one refuses the name.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        // After the last segment end equals the size, so start becomes size + 1 and the loop ends
        // before substr could be given a start beyond the text.
        start = end + 1;
    }
    return true;
}

namespace {

using Framework::Vector2;
using Reader::TiledObject;
namespace Objects = Gameplay::Objects;

// The member of that exact name (aliases included).
template <class E>
std::optional<E> ParseName(std::string_view text)
{
    const Reflection::EnumMember* member = Reflection::TypeOf<E>()->Enum()->FindName(text);
    if (!member)
        return std::nullopt;
    // The stored bits pass through the enumeration's underlying type first, so that its own width
    // and sign apply before the cast to E.
    return static_cast<E>(static_cast<std::underlying_type_t<E>>(member->bits));
}

// Quiet variant: an unknown name gives the fallback without a log line, and digits are not
// accepted as a value. The match is exact, so callers that want to allow lower case pass the text
// through ToUpperAscii first.
template <class E>
E ParseNameOr(std::string_view text, E fallback)
{
    return ParseName<E>(text).value_or(fallback);
}

// Text for log messages: the member's name, or the bits in decimal when no member has that value.
template <class E>
std::string FallbackName(E value)
{
    const auto bits = static_cast<uint64_t>(static_cast<std::underlying_type_t<E>>(value));
    const Reflection::EnumMember* member = Reflection::TypeOf<E>()->Enum()->FindValue(bits);
    return member ? std::string(member->name) : std::to_string(bits);
}

// By name or by number; anything else is the fallback. Numbers are not range-checked here.
template <class E>
E ParseNameOrNumber(std::string_view text, E fallback)
{
    // Names are tried before numbers, so digits are only looked at when the text is no member
    // name.
    if (const std::optional<E> named = ParseName<E>(text))
        return *named;
    std::underlying_type_t<E> value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number. "3x" stops early at the x, " 3" fails because from_chars
    // skips no blanks, and a number too large for the underlying type reports an error; each of
    // these gives the fallback.
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? static_cast<E>(value) : fallback;
}

// One call of the factory: one object layer of one level.
class ObjectLayerReader {
public:
    ObjectLayerReader(Level& level, const Reader::TiledObjectLayer& layer, LevelObjectSaveMode saveMode)
        : level(level), layer(layer), saveMode(saveMode)
    {
        // Only a starting capacity, not a limit on the portals of a layer.
        pendingPortals.reserve(4);
    }

    // Runs the passes in their required order. The checkpoint count and the markers are finished
    // for the whole layer before the first object is made, so no creator depends on where a
    // designer placed them in the layer.
    void Read()
    {
        if (!Level::IsObjectLoadedExternally(saveMode, ObjectTypeOrder::HIVE_PLACE))
            for (const TiledObject& object : layer.objects)
                if (Order(object) == ObjectTypeOrder::HIVE_PLACE && !Bool(object, "IsEntry") &&
                    !Bool(object, "IsOverworldGoal"))
                    ++level.CheckpointsToBeActivated;

        // Elevators ask the level for their floor markers by name while they are being created, so
        // markers that stand later in the layer must already be stored. Unnamed markers have no
        // key and are passed over.
        if (!Level::IsObjectLoadedExternally(saveMode, ObjectTypeOrder::MARKER))
            for (const TiledObject& object : layer.objects)
                if (Order(object) == ObjectTypeOrder::MARKER && !object.name.empty())
                    AddMarker(object);

        for (const TiledObject& object : layer.objects) {
            // The chamber is chosen by the object's centre, not its position. An object whose
            // centre lies in no chamber is dropped without a message, even if its type would go to
            // the global systems. Markers were stored earlier and are not bound by this.
            Chamber* chamber = level.GetChamber(object.Center());
            if (!chamber)
                continue;
            // Types that this save mode loads from elsewhere are left out here, so that they are
            // not made from the map as well.
            if (Level::IsObjectLoadedExternally(saveMode, Order(object)))
                continue;
            Create(object, *chamber);
        }

        // A portal may name a target that comes later in the layer, so linking waits until the
        // loop is done. In the other save modes the gathered pairs are dropped together with the
        // reader.
        if (saveMode == LevelObjectSaveMode::SAVE_ALL)
            for (const auto& [portal, target] : pendingPortals)
                portal->ConnectTo(target);
    }

private:
    // An object without a type counts as NONE, which Create has no case for and so treats as
    // unsupported.
    static ObjectTypeOrder Order(const TiledObject& object)
    {
        return object.type ? object.type->order : ObjectTypeOrder::NONE;
    }
    // These getters each pick one field of the property and do not check which type the map
    // declared for it.
    static bool Bool(const TiledObject& object, std::string_view name) { return object.GetProperty(name).boolValue; }
    static int32_t Int(const TiledObject& object, std::string_view name) { return object.GetProperty(name).intValue; }
    // A negative number wraps around: -1 becomes 4294967295 in 32 bits.
    static uint32_t UInt(const TiledObject& object, std::string_view name)
    {
        return static_cast<uint32_t>(object.GetProperty(name).intValue);
    }
    static float Float(const TiledObject& object, std::string_view name) { return object.GetProperty(name).floatValue; }
    static Framework::Color Colour(const TiledObject& object, std::string_view name)
    {
        return object.GetProperty(name).colorValue;
    }
    static std::string Text(const TiledObject& object, std::string_view name)
    {
        return object.GetProperty(name).stringValue;
    }
    // The points are relative to the object's position. Code that needs level coordinates has to
    // add the position itself, as AddMarker does.
    static std::vector<Vector2> Points(const TiledObject& object)
    {
        return object.points ? *object.points : std::vector<Vector2>{};
    }
    static bool HasPoints(const TiledObject& object) { return object.points && !object.points->empty(); }

    // For messages: the type's own name from the map if it has one, otherwise the name of its
    // order value.
    std::string TypeName(const TiledObject& object) const
    {
        if (object.type && !object.type->name.empty())
            return object.type->name;
        return std::string(ObjectTypeOrderTools::Name(Order(object)));
    }
    // A name the enumeration lacks keeps the fallback, with a word to the designer.
    template <class E> E Enumeration(const TiledObject& object, std::string_view name, E fallback) const
    {
        const std::string text = Text(object, name);
        // Kept apart from the final value so that text which correctly names the fallback is not
        // reported. Empty text takes the fallback silently, and a number that differs from the
        // fallback is accepted silently.
        const std::optional<E> named = ParseName<E>(text);
        const E value = ParseNameOrNumber(text, fallback);
        if (!text.empty() && !named && value == fallback)
            Engine::Out::Log("Property " + std::string(name) + " of " + layer.Describe(object) + " is \"" + text +
                             "\", no name it knows: " + FallbackName(fallback) + " is used instead.");
        return value;
    }
    // By its exact member name or its number; anything else stops the load.
    template <class E>
    E ModeOf(const TiledObject& object, const char* what, const char* names) const
    {
        const std::string text = Text(object, "Mode");
        if (const std::optional<E> named = ParseName<E>(text))
            return *named;
        int32_t number = -1;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // Both callers offer two modes, so only 0 and 1 are taken as numbers. "1" gives the second
        // mode, while "2", "1x" and empty text go on to the exception. An enumeration with more
        // modes would need a wider range here.
        if (error == std::errc() && end == text.data() + text.size() && !text.empty() && (number == 0 || number == 1))
            return static_cast<E>(number);
        throw LevelException("The " + std::string(what) + " " + Describe(object) + " of " + level.FileName() +
                             " has \"Mode\" \"" + Framework::TextExcerpt(text) + "\": it must be " + names + ".");
    }
    Objects::DoorMode DoorModeOf(const TiledObject& object) const
    {
        return ModeOf<Objects::DoorMode>(object, "door", "CLOSE_TO_CEILING (0) or CLOSE_TO_FLOOR (1)");
    }
    // A jammer's or receiver's channel: the colour table and the level's lists have four.
    int32_t ChannelOf(const TiledObject& object, const char* what) const
    {
        const int32_t mode = Int(object, "Mode");
        if (mode < 0 || mode > 3)
            throw LevelException("The " + std::string(what) + " " + Describe(object) + " of " + level.FileName() +
                                 " has \"Mode\" " + std::to_string(mode) + ": it must be a channel from 0 to 3.");
        return mode;
    }
    // Names the object for error messages, for instance "object 12 (gate) in layer props"; the
    // part in brackets is left out when the object has no name.
    std::string Describe(const TiledObject& object) const
    {
        return "object " + std::to_string(object.id) + (object.name.empty() ? "" : " (" + object.name + ")") +
               " in layer " + layer.name;
    }

    // A marker with points becomes a named polygon, one without becomes a named position. The two
    // kinds are kept in separate maps, so a name has to be unique only within its own kind. Both
    // maps belong to the level, so a clash with an earlier layer counts as well.
    void AddMarker(const TiledObject& object)
    {
        if (HasPoints(object)) {
            std::vector<Vector2> polygon = Points(object);
            // Moves the outline into level coordinates: a point (8, 0) of an object at (100, 50)
            // becomes (108, 50).
            for (Vector2& point : polygon)
                point += object.position;
            // emplace leaves an existing entry as it is and reports false, so a repeated name
            // stops here rather than replacing the first polygon.
            if (!level.namedPolygons.emplace(object.name, std::move(polygon)).second)
                Reader::TiledUtils::ThrowDuplicateKey(object.name);
        } else if (!level.namedMarkers.emplace(object.name, object.position).second) {
            Reader::TiledUtils::ThrowDuplicateKey(object.name);
        }
    }

    // Builds the object and passes it to the level at once, so callers hold a plain reference and
    // own nothing. Registration is left to them; without it the object is merely kept by the
    // level.
    template <ObjectArguments Arguments>
    Engine::GameObject& Make(const TiledObject& object, const Arguments& arguments)
    {
        return level.AdoptObject(
            level.objectCreators.Create(level.Game(), arguments, CreationSite{object.id, layer.name, object.name}));
    }

    // The registrations of the creation table: C (the chamber), G (the level-wide systems),
    // N (by name).
    void InChamber(Engine::GameObject& object, Chamber& chamber) { chamber.AddObject(object, 0, 0); }
    // The object already belongs to the level when this runs, so a throw here does not leak it.
    void Global(Engine::GameObject& object)
    {
        GlobalObjectSystems* systems = level.GlobalSystems();
        if (!systems)
            throw LevelException("The level " + level.Name() + " has no global object systems for its objects.");
        systems->AddObject(object, 0, 0);
    }
    // The name is handed on even when it is empty, and no result is looked at.
    void Named(const TiledObject& tiled, Engine::GameObject& object) { level.TryAddNamedObject(tiled.name, &object); }
    // The common path for objects tied to one chamber. Make has to come first because both
    // registrations need the finished object.
    template <ObjectArguments Arguments>
    void ChamberAndName(const TiledObject& object, Chamber& chamber, const Arguments& arguments)
    {
        Engine::GameObject& made = Make(object, arguments);
        InChamber(made, chamber);
        Named(object, made);
    }
    template <ObjectArguments Arguments>
    void GlobalAndName(const TiledObject& object, const Arguments& arguments)
    {
        Engine::GameObject& made = Make(object, arguments);
        Global(made);
        Named(object, made);
    }

    // Creators return the base type. This checked downcast is for the cases that need more than
    // that, namely portals, hive places and corpses, and turns a creator that made something else
    // into a readable error.
    template <class Seam>
    Seam& Expect(Engine::GameObject& made, const TiledObject& object, std::string_view what)
    {
        auto* seam = dynamic_cast<Seam*>(&made);
        if (!seam)
            throw LevelException("The " + TypeName(object) + " made for " + Describe(object) + " is no " +
                                 std::string(what) + ".");
        return *seam;
    }
    // dynamic_cast of a null pointer gives null, so a missing manager and a manager of another
    // kind end in the same exception.
    template <class Manager>
    Manager& ManagerOf(LevelManager* manager, const TiledObject& object, std::string_view what)
    {
        auto* typed = dynamic_cast<Manager*>(manager);
        if (!typed)
            throw LevelException("The level has no " + std::string(what) + " to place " + Describe(object) + ".");
        return *typed;
    }

    void Create(const TiledObject& o, Chamber& chamber);
    void CreateMonster(const TiledObject& o);
    void CreateHuman(const TiledObject& o, bool isCorpse);
    void CreateSequenceCode(const TiledObject& o);

    // Level and layer are held by reference, so both must outlive the reader.
    Level& level;
    const Reader::TiledObjectLayer& layer;
    LevelObjectSaveMode saveMode;
    // Filled by the portal case and used at the end of Read. The pointers own nothing; the portals
    // belong to the level.
    std::vector<std::pair<LevelPortal*, std::string>> pendingPortals;
    // The number given to the next switch. It starts at 0 for each layer, and objects that Read
    // skips do not use one up.
    int32_t switchCount = 0;
};

// Makes one object whose chamber and save mode Read has already settled. Arguments are read and
// checked before the creator is called, so a value refused at that stage leaves no half-registered
// object behind.
void ObjectLayerReader::Create(const TiledObject& o, Chamber& chamber)
{
    using T = ObjectTypeOrder;
    const Vector2 pos = o.position, ctr = o.Center(), size = o.size;
    // Both lambdas read the point list unchecked, so they may only be called after
    // polygonOrPolyline has proved true.
    const auto first = [&] { return pos + o.points->front(); };
    const auto last = [&] { return pos + o.points->back(); };
    const bool polygonOrPolyline = (o.isPolygon || o.isPolyline) && HasPoints(o);

    switch (Order(o)) {
    case T::EXIT_SIGN:
        ChamberAndName(o, chamber,
                       ExitSignArguments{ctr, ParseNameOr(Text(o, "Type"), Objects::ExitSignType::RIGHT), UInt(o, "GoalID")});
        break;
    case T::GENERIC_INTERACTION: {
        Objects::GenericInteractionSettings s;
        s.animationType =
            ParseNameOr(Engine::ToUpperAscii(Text(o, "AnimationType")), Gameplay::InteractionAnimationType::NO_ANIMATION);
        s.interaction = Text(o, "Interaction");
        s.description = Text(o, "DescriptionAfterInteraction");
        s.spriteBefore = Text(o, "SpriteBeforeActivation");
        s.spriteAfter = Text(o, "SpriteAfterActivation");
        s.activationSound = Text(o, "ActivationSound");
        s.isForeground = Bool(o, "IsForeground");
        s.initEnabled = Bool(o, "InitEnabled");
        s.initState = Bool(o, "InitState");
        s.frameDuration = Int(o, "FrameDuration");
        s.radius = Float(o, "Radius");
        s.scaleX = Float(o, "ScaleX");
        s.scaleY = Float(o, "ScaleY");
        s.angle = Int(o, "Angle");
        ChamberAndName(o, chamber, GenericInteractionArguments{ctr, std::move(s)});
        break;
    }
    case T::SEQUENCE_CODE:
        CreateSequenceCode(o);
        break;
    case T::LIGHTNING_BOLT:
        // The bolt runs from the first point to the last, and points between them have no effect.
        // An object without a drawn line is skipped without an error.
        if (polygonOrPolyline)
            ChamberAndName(o, chamber,
                           LightningBoltArguments{&chamber, first(), last(), Float(o, "ChargingSpeedA"),
                                                  Float(o, "ChargingSpeedB"), Float(o, "SingleDischargeA"),
                                                  Float(o, "SingleDischargeB"), Colour(o, "Color"), Bool(o, "IsBackground")});
        break;
    // Already stored by the marker pass in Read. The empty case is needed to keep markers away
    // from the default, which rejects the layer's unknown types.
    case T::MARKER:
        break;
    case T::TILEMAP_MORPH:
        if (!o.isPolygon)
            throw LevelException("TILEMAP_MORPH must be a polygon.");
        ChamberAndName(o, chamber, TilemapMorphArguments{&chamber, pos, Points(o)});
        break;
    case T::LEVEL_SUMMARY:
        ChamberAndName(o, chamber, LevelSummaryArguments{pos, Text(o, "AreaName"), Text(o, "LevelName")});
        break;
    case T::GROWING_TENTACLE:
        if (!o.isPolyline)
            throw LevelException("GROWING_TENTACLE must be a polyline.");
        ChamberAndName(o, chamber,
                       GrowingTentacleArguments{pos, Points(o), Float(o, "Radius"), Bool(o, "IsForeground"),
                                                Bool(o, "InitState"), Float(o, "ColorScaler")});
        break;
    case T::MORPH_MASK:
        // The box is given by its two corners: position (32, 64) with size (16, 16) makes (32, 64,
        // 48, 80). The mask joins neither a chamber nor the global systems and is registered by
        // name alone.
        Named(o, Make(o, TilemapMorphMaskArguments{Engine::AABB(pos.X, pos.Y, pos.X + size.X, pos.Y + size.Y)}));
        break;
    case T::BLOCK_DOOR:
        // The casts drop the fraction, so a width of 47.9 becomes 47.
        ChamberAndName(o, chamber,
                       BlockDoorArguments{pos, static_cast<int32_t>(size.X), static_cast<int32_t>(size.Y),
                                          Bool(o, "InitState")});
        break;
    case T::JAMMER_RECEIVER:
        GlobalAndName(o, JammerReceiverArguments{pos, ChannelOf(o, "jammer receiver"), Bool(o, "InitEnabled")});
        break;
    case T::PORTAL: {
        Engine::GameObject& made =
            Make(o, PortalArguments{pos, Vector2(Float(o, "AutoDirectionX"), Float(o, "AutoDirectionY")),
                                    Bool(o, "IsAutomatic"), Colour(o, "LightColor")});
        // The type is checked before any registration, so an object that is no portal is not added
        // to the chamber or the names.
        LevelPortal& portal = Expect<LevelPortal>(made, o, "portal");
        InChamber(made, chamber);
        Named(o, made);
        pendingPortals.emplace_back(&portal, Text(o, "Target"));
        break;
    }
    case T::SEQUENCE_ENTRANCE:
        ChamberAndName(o, chamber,
                       SequenceEntranceArguments{
                           pos, ParseNameOr(Engine::ToUpperAscii(Text(o, "Screen")), Objects::SequenceEntranceScreen::SEQUENCE0),
                           Text(o, "NextLevel"), Bool(o, "InitState")});
        break;
    case T::C4:
        ChamberAndName(o, chamber, C4Arguments{Bool(o, "InitTriggered"), pos, Points(o), true});
        break;
    case T::DOT_MATRIX_DISPLAY:
        ChamberAndName(o, chamber, DotMatrixDisplayArguments{ctr, Text(o, "Message")});
        break;
    case T::GOAL:
        ChamberAndName(o, chamber, GoalArguments{o.id, pos, Text(o, "NextLevel"), UInt(o, "EntrancePreference")});
        break;
    case T::HIVE_PLACE: {
        const bool isEntry = Bool(o, "IsEntry");
        // The nest's level is opened by name when the creature leaves through it.
        const std::string nextLevel = Text(o, "Level");
        // Checked before the object is made. An empty name passes, so a place that gives no level
        // is accepted.
        if (!IsConfinedLevelName(nextLevel))
            throw LevelException("The hive place " + Describe(o) + " of " + level.FileName() + " has \"Level\" \"" +
                                 nextLevel + "\": a level name may not be rooted or hold \"..\".");
        Engine::GameObject& made =
            Make(o, HivePlaceArguments{o.id, isEntry, ctr, &chamber, nextLevel, Bool(o, "IsOverworldGoal"),
                                       Bool(o, "IsOverworldEntry"), Int(o, "TargetLevelGoals"),
                                       UInt(o, "EntrancePreference"), UInt(o, "UnlockedGoalID")});
        LevelHivePlace& place = Expect<LevelHivePlace>(made, o, "hive place");
        // Hive places do not go through InChamber. They are listed in the chamber's checkpoints
        // and in the level's overall list, both of which hold plain pointers to an object the
        // level already owns.
        chamber.hiveCheckpoints.push_back(&place);
        Named(o, made);
        level.allHivePlaces.push_back(&place);
        // The flag is only ever raised here, so one entry with the property is enough for the
        // level.
        if (isEntry && Bool(o, "IsAutoFirstTimeCheckpoint"))
            level.isAutoFirstTimeCheckpoint = true;
        break;
    }
    case T::COCOON:
        ManagerOf<LevelCocoonManager>(level.Cocoons(), o, "cocoon manager").CreateCocoon(pos);
        break;
    case T::DESTRUCTIBLE: {
        auto type = static_cast<Objects::DestructiblePropType>(Int(o, "Type"));
        // The numeric type is the base and the text overrides it when it names a member. With
        // "Type" 3 and an unknown "TypeStr" the prop keeps type 3.
        if (const std::string typeText = Text(o, "TypeStr"); !typeText.empty())
            type = ParseNameOr(Engine::ToUpperAscii(typeText), type);
        ChamberAndName(o, chamber,
                       DestructiblePropArguments{&chamber, pos, size, type, Int(o, "Variant"), Int(o, "DestroyedVariant"),
                                                 Bool(o, "IsOn")});
        break;
    }
    case T::PALM_SCANNER:
        ChamberAndName(o, chamber, PalmScannerArguments{ctr, Bool(o, "InitState")});
        break;
    case T::PALM_READER:
        ChamberAndName(o, chamber, PalmReaderArguments{ctr, Bool(o, "InitState")});
        break;
    case T::PLAIN_DOOR: {
        // Strength decides which of two lock flags a locked door gets, so both are never set
        // together: strength 2 or more gives true, false; strength 1 or less gives false, true; an
        // unlocked door has false for both.
        const int32_t strength = Int(o, "Strength");
        const bool isLocked = Bool(o, "IsLocked");
        ChamberAndName(o, chamber,
                       PlainDoorArguments{&chamber, pos, strength, Bool(o, "IsLeft"), Bool(o, "IsOpened"),
                                          isLocked && strength >= 2, isLocked && strength <= 1, Bool(o, "CanBeLocked")});
        break;
    }
    case T::LASER_BEAM:
        ChamberAndName(o, chamber, LaserBeamArguments{&chamber, ctr, Int(o, "Direction"), Bool(o, "IsOn")});
        break;
    case T::SWITCH:
        GlobalAndName(o, PowerSwitchArguments{ctr, Bool(o, "IsOn"), Bool(o, "IsTimed"), Float(o, "Timeout"), switchCount,
                                              ParseNameOr(Engine::ToUpperAscii(Text(o, "Variant")), Objects::PowerSwitchVariant::SLIDE),
                                              Bool(o, "IsToggle"), Bool(o, "IsEnabled"), Float(o, "StateChangeCooldown")});
        // Raised after the switch has been made, so the switches of a layer are numbered 0, 1, 2
        // in map order.
        ++switchCount;
        break;
    case T::POWER_NODE:
        GlobalAndName(o, PowerNodeArguments{&chamber, ctr, Float(o, "InitInput"), Float(o, "InitOutput"),
                                            Float(o, "ChargingSpeed"), Bool(o, "IsReinforced")});
        break;
    case T::NUCLEAR_GENERATOR:
        GlobalAndName(o, NuclearGeneratorArguments{&chamber, pos, Float(o, "InitState"), Bool(o, "InitFuelState")});
        break;
    case T::NUCLEAR_CORE_DISPENSER:
        GlobalAndName(o, NuclearCoreDispenserArguments{pos});
        break;
    case T::UPGRADE_CONTAINER:
        // The anchor is halfway along X and at the full height: position (100, 40) with size (20,
        // 30) gives (110, 70). An unknown upgrade name is logged and replaced by the default.
        ChamberAndName(o, chamber,
                       UpgradeContainerArguments{
                           o.id, pos + Vector2(size.X * 0.5f, size.Y),
                           Enumeration(o, "UpgradeType", Objects::SkillUpgradeType::MORPHING_IN_WATER),
                           Bool(o, "IsBroken"), Vector2(Float(o, "LabelOffsetX"), Float(o, "LabelOffsetY")),
                           Text(o, "Sequence")});
        break;
    case T::LAMP:
        // The lamp takes the last point of its line and the object's own position. Without a line
        // no lamp is made and nothing is reported.
        if (polygonOrPolyline)
            ChamberAndName(o, chamber,
                           LampArguments{last(), pos, Colour(o, "Color"), Float(o, "Intensity"), Float(o, "Radius"),
                                         Float(o, "Bleeding"), Bool(o, "IsCastingShadows"), Text(o, "Sprite"),
                                         Bool(o, "Hanging"), Float(o, "InitState"), Float(o, "Flickering")});
        break;
    case T::OBSTACLE:
        ChamberAndName(o, chamber,
                       ObstacleArguments{pos, static_cast<int32_t>(size.X), static_cast<int32_t>(size.Y),
                                         Int(o, "Strength"), nullptr, false});
        break;
    case T::JAMMER:
        GlobalAndName(o, JammerArguments{pos, ChannelOf(o, "jammer")});
        break;
    case T::GLASS_WALL:
        // Joins the chamber without a name, so it cannot be looked up by the name given in the
        // map.
        InChamber(Make(o, GlassWallArguments{pos, pos + size, Bool(o, "IsReinforced")}), chamber);
        break;
    case T::RIVET:
        ChamberAndName(o, chamber, RivetObstacleArguments{pos, Int(o, "Orientation")});
        break;
    case T::DOOR:
        ChamberAndName(o, chamber,
                       DoorArguments{&chamber, pos, DoorModeOf(o), Bool(o, "IsOpened"), Float(o, "OpeningSpeedScaler"),
                                     Float(o, "ClosingSpeedScaler")});
        break;
    case T::FLOODGATE:
        ChamberAndName(o, chamber,
                       FloodGateArguments{&chamber, pos,
                                          ModeOf<Objects::FloodGateMode>(o, "flood gate", "HORIZONTAL (0) or VERTICAL (1)"),
                                          Bool(o, "IsOpened")});
        break;
    case T::NUCLEAR_CORE:
        Global(Make(o, NuclearCoreArguments{pos, false}));
        break;
    case T::TURRET:
        ChamberAndName(o, chamber,
                       TurretArguments{&chamber, pos, 0.0f,
                                       TurretControllerArguments{Int(o, "ScanAngleA"), Int(o, "ScanAngleB"),
                                                                 Int(o, "InitAngle"), Int(o, "ScanDirection"),
                                                                 Int(o, "RotationSpeed"), 900.0f},
                                       Bool(o, "InitOn"),
                                       ParseNameOr(Engine::ToUpperAscii(Text(o, "ProjectileType")),
                                                   Objects::TurretProjectileType::BULLET)});
        break;
    case T::STICKY_BOMB: {
        // Degrees to radians, the factor being pi / 180. The cosine and sine then give a direction
        // of length one: 0 degrees is (1, 0) and 90 degrees is about (0, 1).
        const float r = o.rotation * 0.017453292f;
        GlobalAndName(o, StickyBombArguments{pos, Vector2(std::cos(r), std::sin(r)), Bool(o, "IsOn")});
        break;
    }
    case T::MECH:
        GlobalAndName(o, MechArguments{pos, Int(o, "Direction")});
        break;
    case T::MISSILE_TANK:
        ChamberAndName(o, chamber, MissileTankArguments{pos, Int(o, "Direction"), Bool(o, "InitState")});
        break;
    case T::MONSTER:
        CreateMonster(o);
        break;
    case T::HUMAN:
        CreateHuman(o, false);
        break;
    case T::HUMAN_CORPSE:
        CreateHuman(o, true);
        break;
    case T::ELEVATOR: {
        // A floor whose marker is not found is left out, so the list holds at most two positions,
        // in the order of the keys.
        std::vector<Vector2> floors;
        for (const char* key : {"Floor0", "Floor1"}) {
            Vector2 marker;
            if (level.FindMarker(Text(o, key), marker))
                floors.push_back(marker);
        }
        // The elevator's own rule: a missing or unknown name is a fully open car.
        GlobalAndName(o, ElevatorArguments{Int(o, "DefaultFloor"),
                                           ParseNameOr(Text(o, "ElevatorConfig"), Objects::ElevatorConfig::FULLY_OPEN),
                                           std::move(floors)});
        break;
    }
    case T::SIMPLE_PLANT:
        // Only a polygon with points is planted; other shapes are skipped without an error.
        if (o.isPolygon && HasPoints(o))
            InChamber(Make(o, SimplePlantArguments{pos, Points(o), Float(o, "Probability"), Int(o, "Seed"),
                                                   Int(o, "Density"),
                                                   static_cast<Objects::SimplePlantSpriteClass>(Int(o, "SpriteClass")),
                                                   Float(o, "WindMultiplier")}),
                      chamber);
        break;
    case T::SENTRY_DRONE:
        GlobalAndName(o, SentrySeatingArguments{pos, Bool(o, "IsLocked"), Bool(o, "IsReleased"),
                                                Bool(o, "IsProximityMode")});
        break;
    case T::SCOUT_DRONE:
        GlobalAndName(o, ScoutDroneArguments{pos, Bool(o, "IsDeployed"), 1.5f});
        break;
    case T::TURBINE:
        ChamberAndName(o, chamber, TurbineArguments{ctr, size, o.direction, Bool(o, "InitState")});
        break;
    case T::RAIN_SPLASHES:
        if (o.isPolygon && HasPoints(o))
            InChamber(Make(o, RainSplashesArguments{pos, Points(o), Float(o, "Intensity")}), chamber);
        break;
    case T::FOG:
        Level::ReadFog(&level, o, chamber, layer.name);
        break;
    case T::TOOLTIP_TRIGGER:
        // The radius is half the longer side. The cast comes before the division, so a side of
        // 51.8 becomes 51 and then 25.
        GlobalAndName(o, TooltipTriggerArguments{ctr, static_cast<int32_t>(std::max(size.X, size.Y)) / 2,
                                                 Engine::LocToken::Create(Text(o, "MessageForKeyboard")),
                                                 Engine::LocToken::Create(Text(o, "MessageForGamepad")),
                                                 Bool(o, "IsTriggeredByPhysics"), Float(o, "InitState"),
                                                 Bool(o, "DisableAfterUse"), Bool(o, "IsTriggeredByImpersonation")});
        break;
    case T::INSTAKILL_GRID:
        ChamberAndName(o, chamber, InstakillGridArguments{pos, size, Bool(o, "IsOn")});
        break;
    // Reached by objects without a type and by types that have no case above.
    default:
        Level::ThrowUnsupportedException(layer, o);
    }
}

// Starts a numbered sequence, with a Lua file when its number calls for one. Errors on the way are
// rethrown with the object's description, so that a designer can find the object in the map.
void ObjectLayerReader::CreateSequenceCode(const TiledObject& o)
{
    SequenceCodeArguments arguments{Int(o, "SequenceNumber"), {}};
    // Asked while the script name is still empty, so the answer comes from the sequence number.
    if (arguments.IsScripted()) {
        // Level scripts come with downloaded mods: the name may only lead down into its folder.
        arguments.scriptFile = Text(o, "LuaSource");
        try {
            // Called for its refusal: a name it rejects raises an exception, and the load stops
            // before the sequence is made.
            Framework::ContentManager::NormalizeAssetName(arguments.scriptFile);
        } catch (const std::exception& error) {
            throw LevelException("The Lua source of " + Describe(o) + " is refused: " + error.what());
        }
    }
    try {
        // The try block covers both making and registering, so a std::exception from either is
        // reported as a failed start.
        GlobalAndName(o, arguments);
    } catch (const std::exception& error) {
        throw LevelException("The sequence of " + Describe(o) + " can't start: " + error.what());
    }
}

void ObjectLayerReader::CreateMonster(const TiledObject& o)
{
    // Overworld spawns are left out when the world continues from a previous level. A level
    // without a world spawns them as usual.
    if (Bool(o, "IsOverworldSpawn") && level.World() && level.World()->IsContinuingFromPreviousLevel())
        return;
    auto& players = ManagerOf<LevelPlayerManager>(level.Players(), o, "player manager");
    const bool startsInJar = Bool(o, "StartsInJar");
    const std::optional<Objects::MonsterClass> monsterClass = ParseName<Objects::MonsterClass>(Engine::ToUpperAscii(Text(o, "Class")));
    Engine::GameObject* monster = nullptr;
    // A "Depth" property takes precedence over the class: a valid "Class" together with "Depth" 3
    // spawns by depth. An unknown class also takes the depth path.
    if (monsterClass && !o.HasProperty("Depth")) {
        monster = players.SpawnMonster(*monsterClass, o.position, startsInJar);
    } else {
        const int32_t depth = Int(o, "Depth");
        // Checked before the spawn, so a map asking for more nodes than the limit stops the load
        // instead of growing the monster.
        if (depth > LevelPlayerManager::maxSpawnDepth)
            throw LevelException("The monster " + Describe(o) + " has \"Depth\" " + std::to_string(depth) +
                                 "; at most " + std::to_string(LevelPlayerManager::maxSpawnDepth) + " nodes are allowed.");
        monster = players.SpawnMonster(depth, o.position, startsInJar);
    }
    if (Bool(o, "IsPlayer"))
        players.set_Player(monster);
}

// Builds a human from the map's properties and, for a corpse, lays out its body along three drawn
// points. Living humans and corpses share the configuration, the manager and the registration by
// name.
void ObjectLayerReader::CreateHuman(const TiledObject& o, bool isCorpse)
{
    Objects::HumanConfig config;
    config.weaponType = Text(o, "Weapon");
    config.propAction = ParseNameOr(Engine::ToUpperAscii(Text(o, "PropAction")), Objects::PropActionType::NONE);
    config.armor = Objects::ArmorType::NONE;
    if (Bool(o, "IsHazmat"))
        config.armor = Objects::ArmorType::HAZMAT;
    // Tested after the hazmat suit, so the parka wins when both properties are set.
    if (Bool(o, "IsParka"))
        config.armor = Objects::ArmorType::PARKA;
    config.hasAntenna = Bool(o, "HasAntenna");
    config.facingDirection = Int(o, "FacingDirection");
    config.isScientist = Bool(o, "IsScientist");
    config.model = Int(o, "Model");
    config.color = Float(o, "Color");

    Engine::GameObject* made =
        ManagerOf<LevelHumanManager>(level.Humans(), o, "human manager").GetNewHuman(o.position, config);
    if (!made)
        throw LevelException("The human manager gave no human for " + Describe(o) + ".");
    Named(o, *made);
    // Posing needs exactly three points, one for each part placed below. In other cases the human
    // stays as the manager made it.
    if (!isCorpse || !o.points || o.points->size() != 3)
        return;

    LevelHuman& human = Expect<LevelHuman>(*made, o, "human");
    const Vector2 p0 = o.position + (*o.points)[0], p1 = o.position + (*o.points)[1], p2 = o.position + (*o.points)[2];
    using Engine::VorluneVector2Extensions;
    human.set_IsPlatformerPhysics(false);
    // The middle part sits on the second point, and the others lie 13 units from it towards the
    // first and third points. Only the drawn directions count, not the lengths: with the middle at
    // (100, 100) and the first point at (100, 60), the upper part goes to (100, 87).
    human.TeleportCorpsePart(LevelHuman::CorpsePart::UPPER, p1 + 13.0f * VorluneVector2Extensions::SafeNormalize(p0 - p1));
    human.TeleportCorpsePart(LevelHuman::CorpsePart::MIDDLE, p1);
    human.TeleportCorpsePart(LevelHuman::CorpsePart::LOWER, p1 + 13.0f * VorluneVector2Extensions::SafeNormalize(p2 - p1));
    // Comes after the posing, so the body is already in place when it dies. With "IsStillAlive"
    // the human keeps the pose but lives.
    if (!Bool(o, "IsStillAlive"))
        human.DieQuietly();
}

} // namespace

// A null layer is simply nothing to do, but level is dereferenced and must not be null. A fresh
// reader for each call means that pending portals and switch numbers do not carry over from one
// layer to the next.
void Level::CreateObjectLayer(Level* level, Reader::TiledObjectLayer* layer, LevelObjectSaveMode saveMode)
{
    if (!layer)
        return;
    ObjectLayerReader(*level, *layer, saveMode).Read();
}

// Takes ownership and keeps the objects in the order they were made. The returned reference is to
// the object itself, not to its slot in the vector, so it stays valid when the vector grows.
Engine::GameObject& Level::AdoptObject(Engine::Owned<Engine::GameObject> object)
{
    createdObjects.push_back(std::move(object));
    return *createdObjects.back();
}

} // namespace Zividuz::Scene
