// The 35 kinds' blueprints: each dresses a prop with its look, body, layer, position rule,
// stack height, sounds, destruction reaction and obstacle, and the machines with their powered
// layer, light and idle sound.
#include "gameplay/objects/props/DestructibleProp.h"

#include "animation/AnimationCurve.h"
#include "animation/AnimationNode.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/objects/Owned.h"
#include "gameplay/objects/props/Obstacle.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "sound/SoundDescription.h"

#include <cmath>
#include <functional>

namespace Zividuz::Gameplay::Objects {

namespace {

using Animation::AnimationConnection;
using Animation::AnimationNode;
using Animation::AnimationState;
using Animation::AnimationSystem;
using Framework::Color;
using Framework::Vector2;
using Layer = DestructiblePropLayer;
using Prop = DestructibleProp;
using Particles = IPropWorld::Particles;

// Shared beyond the restroom: the office desk and chair use it as well.
constexpr const char* restroomSound = "sounds/demolition/destructibles/restroom_hardware";
// Shared by the televisions, computer, monitors, mainframe, vending machine and radio, so a change
// here is heard on them too.
constexpr const char* tvSound = "sounds/demolition/destructibles/tv";

Animation::AnimationGame GameOf(Prop& p) { return {p.World().Clock(), p.World().Random()}; }

// The node is stored in the prop's States and handed out by reference. Callers hold such
// references and their addresses while adding further nodes, so States must not move its elements.
// The flags carry the channel number on televisions.
AnimationNode& Node(Prop& p, float seconds = 1.0f, Color color = Color::White(), uint32_t flags = 0)
{
    return p.States().Add<AnimationNode>(GameOf(p), color, seconds, flags);
}

// The system starts in root, so the choice of root decides the first look of the prop.
AnimationSystem& System(Prop& p, AnimationState& root) { return p.States().Add<AnimationSystem>(GameOf(p), root, 1.0f); }

Graphics::SpriteCollection& Sprites(Prop& p, const std::string& name) { return p.World().Sprites(name); }
// S[v]: the variant's sprite, wrapping round the collection.
const Graphics::Sprite* At(Prop& p, const std::string& name, int32_t index) { return &Sprites(p, name)[index]; }
// S (one sprite): the last one.
const Graphics::Sprite* Last(Prop& p, const std::string& name) { return Sprites(p, name).LastSprite(); }

// Two nodes with a one-way connection: once the destroyed condition holds, the prop stays in the
// second. Without a ruin that node has no skin, so the prop's own picture disappears and an
// obstacle, if the row makes one, takes its place.
void Breakable(Prop& p, const Graphics::Sprite* intact, const Graphics::Sprite* ruin = nullptr)
{
    AnimationNode& whole = Node(p);
    whole.AddSkin(intact);
    AnimationNode& gone = Node(p);
    if (ruin)
        gone.AddSkin(ruin);
    whole.AddConnection(AnimationConnection(&gone, p.DestroyedCondition()));
    p.animation = &System(p, whole);
}

// On and off lead to each other, and both lead to the destroyed node, which has no way out. It
// starts in the on node, so a prop that is off gets there through OffCondition. Leaving out the
// broken sprite leaves the last node empty.
void Switchable(Prop& p, const Graphics::Sprite* on, const Graphics::Sprite* off, const Graphics::Sprite* broken = nullptr)
{
    AnimationNode& onNode = Node(p);
    onNode.AddSkin(on);
    AnimationNode& offNode = Node(p);
    offNode.AddSkin(off);
    AnimationNode& gone = Node(p);
    if (broken)
        gone.AddSkin(broken);
    onNode.AddConnection(AnimationConnection(&gone, p.DestroyedCondition()));
    onNode.AddConnection(AnimationConnection(&offNode, p.OffCondition()));
    offNode.AddConnection(AnimationConnection(&gone, p.DestroyedCondition()));
    offNode.AddConnection(AnimationConnection(&onNode, p.OnCondition()));
    p.animation = &System(p, onNode);
}

// One node without connections, so this look doesn't react to being switched or destroyed.
void Still(Prop& p, const Graphics::Sprite* sprite, float seconds)
{
    AnimationNode& node = Node(p, seconds);
    node.AddSkin(sprite);
    p.animation = &System(p, node);
}

// The marker is a size measured from origin: origin (100, 50) with marker (32, 64) gives (116,
// 82).
void Centre(Prop& p, Vector2 origin, Vector2 marker) { p.position = origin + marker * 0.5f; }
void Floor(Prop& p, Vector2 origin, Vector2 marker)
{
    // The body rests on the marker's lower edge: origin (100, 50), marker (32, 64) and radius 8
    // give (116, 106), whose lowest point is 114. The radius must be final before this runs.
    p.position = Vector2(origin.X + marker.X / 2, origin.Y + marker.Y - p.radius);
}

// The common columns of a row.
struct Row {
    Layer layer;
    float body; // 0: none
    // True puts the prop on the marker's lower edge, false in its centre.
    bool floor;
    // Copied to upwardDestructionPropagation.
    float up;
    // Null means no destruction sound.
    const char* sound;
};

// Writes the shared columns into the prop. It overwrites the layer, position, propagation and
// sound, so a row that wants a different value must set it after this call, as the monitor does.
// Light and animated parts read the position and also belong after it.
void Apply(Prop& p, Vector2 origin, Vector2 marker, const Row& row)
{
    p.layer = row.layer;
    p.hasBody = row.body > 0.0f;
    // The radius is set ahead of the placement below because Floor subtracts it. A row without a
    // body leaves the radius as it was.
    if (p.hasBody)
        p.radius = row.body;
    if (row.floor)
        Floor(p, origin, marker);
    else
        Centre(p, origin, marker);
    p.upwardDestructionPropagation = row.up;
    p.destructionSound = row.sound ? p.Sound(row.sound) : nullptr;
}

void NoBurst(Prop& p) { p.hasExplosionParticles = false; }
// Only fills in the prop's particle fields; unlike RubbleBurst it spawns nothing itself.
void Rubble(Prop& p, int32_t n)
{
    p.hasExplosionParticles = true;
    p.explosionParticles = Particles::RUBBLE;
    p.explosionParticlesAmount = n;
}
void RubbleBurst(Prop& p)
{
    // The prop's own particles are switched off because the burst is made right here, with a fixed
    // 25 pieces.
    p.hasExplosionParticles = false;
    p.World().Explode(Particles::RUBBLE, p.position, 25, 3.0f, Vector2(), Color::White(), 1.0f, 1.0f);
}
// Sends a discharge from the prop to a point 20 units away in a random direction. It also switches
// off the prop's own particles, so a caller that wants rubble too must ask for it afterwards.
void Electronics(Prop& p)
{
    p.hasExplosionParticles = false;
    const Vector2 d = Engine::RandomExtensions::OnUnitCircle(p.World().Random());
    p.World().SpawnDischarge(p.position, p.position + d * 20.0f, d, Vector2(), 20, 1.0f, 0.2f, 0);
}

// The obstacle recipe: the sprite for all three looks, the size, then the row's own values.
void MakeObstacle(Prop& p, const std::string& sprite, int32_t width, int32_t height,
                  const std::function<void(ObstacleConfig&)>& values)
{
    auto config = std::make_shared<ObstacleConfig>();
    // Normal, damaged and demolished all use the one sprite, so the obstacle's look doesn't change
    // as it takes hits.
    config->spriteNormal = config->spriteDamaged = config->spriteDemolished = sprite;
    config->spriteVariant = p.variant;
    config->marginIsInward = false;
    config->startWithEnabledPhysics = false;
    config->drawSingleSprite = true;
    // The vertical margin is 0 and not negative, so MarginY doesn't fall back to the horizontal
    // one. A recipe that sets only marginSizeX to 5 ends up with margins of 5 and 0.
    config->marginSizeX = config->marginSizeY = 0;
    // Runs after the shared values so that the row can override them, as Heavy does with
    // drawSingleSprite and marginSizeX. The sprite names can be replaced here too.
    values(*config);
    auto made = Engine::MakeOwned<Obstacle>();
    // Built at the origin and moved afterwards, because the prop's position is the middle of the
    // obstacle and not its corner. The world is the prop's, so ownedWorld isn't set here as it is
    // in the creator for level obstacles.
    made->Initialize(p.World().ObstacleWorld(), Vector2(0, 0), width, height, 1, std::move(config), false);
    made->TeleportMiddleTo(p.position);
    // Ownership passes to the prop, and made is empty after this line.
    p.AdoptObstacle(std::move(made));
}

// The small electronics and furniture: life, restitution, unit radii 6 / 8 and spacing 1.
std::function<void(ObstacleConfig&)> Small(int32_t life, float restitution)
{
    // The values are captured by copy because the function is called later, inside MakeObstacle,
    // when the parameters no longer exist.
    return [=](ObstacleConfig& c) {
        c.maxHealth = life;
        c.restitution = restitution;
        c.minDeformation = c.maxDeformation = 1.0f;
        c.unitRadius = 6;
        c.unitRealRadius = 8;
        c.spacing = 1;
    };
}
// The heavy wrecks: life 50, mass 3, soft joints, speed hurt 5.
std::function<void(ObstacleConfig&)> Heavy(float unit, float real, int32_t margin, bool single)
{
    // Spacing isn't set and keeps the config's 0, so the sizes the rows pass are multiples of
    // twice the unit radius.
    return [=](ObstacleConfig& c) {
        c.maxHealth = 50;
        c.mass = 3;
        c.restitution = 0.2f;
        c.minDeformation = 0.9f;
        c.maxDeformation = 1.1f;
        c.unitRadius = unit;
        c.unitRealRadius = real;
        c.speedHurtModifier = 5;
        // Replaces the single sprite that MakeObstacle chose. The rows that use this recipe pass
        // false, so their wrecks are drawn in pieces and bend with the bodies.
        c.drawSingleSprite = single;
        c.marginSizeX = margin;
    };
}
// Cabinets and machines: life 20, mass 5.
std::function<void(ObstacleConfig&)> Furniture(int32_t spacing)
{
    // Spacing is the only value that differs between the users: 2 for the cabinet, 0 for the
    // drawer, vending machine and mainframe.
    return [=](ObstacleConfig& c) {
        c.maxHealth = 20;
        c.mass = 5;
        c.restitution = 0.2f;
        c.minDeformation = 0.9f;
        c.maxDeformation = 1.1f;
        c.unitRadius = 12;
        c.unitRealRadius = 14;
        c.spacing = spacing;
        c.speedHurtModifier = 5;
    };
}
// Laboratory glass: life 3, mass 0.5, shards.
std::function<void(ObstacleConfig&)> Glass(int32_t spacing, bool glassSounds)
{
    // Breaks into glass particles in either form; the flag only changes sounds.
    return [=](ObstacleConfig& c) {
        c.maxHealth = 3;
        c.mass = 0.5f;
        c.restitution = 0.2f;
        c.minDeformation = 0.9f;
        c.maxDeformation = 1.1f;
        c.unitRadius = 6;
        c.unitRealRadius = 8;
        c.spacing = spacing;
        c.speedHurtModifier = 5;
        c.destructionParticle = ObstacleDestructionParticle::GLASS;
        // Without the flag the vent sounds from ObstacleConfig stay in use. With it the pound
        // sounds and the damaged destruction sound change, while the two demolition sounds remain
        // the defaults.
        if (glassSounds) {
            c.poundWeakSound = c.poundStrongSound = "sounds/demolition/lamp_bounce";
            c.damagedDestructionSound = "sounds/demolition/breaking_window";
        }
    };
}
// Glassware and tube racks: k = 12 for variants 0 and 1, else 6.
int32_t GlassK(int32_t variant) { return variant == 0 || variant == 1 ? 12 : 6; }

// ---------------------------------------------------------------- restroom

struct RuinRow : Prop::PropBlueprint {
    // Keeps the bare pointers, so the names must outlive the blueprint; the classes below pass
    // string literals.
    RuinRow(const char* sprite, const char* ruin, int32_t rubble) : sprite(sprite), ruin(ruin), rubble(rubble) {}
    // The intact look follows variant and the ruin follows destroyedVariant, so the two can be
    // chosen apart. The ruin stays in place as the destroyed node's skin, and this row makes no
    // obstacle.
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        Breakable(p, At(p, sprite, p.variant), At(p, ruin, p.destroyedVariant));
        Apply(p, origin, marker, {Layer::CHARACTER_LAYER_BACK, 7, true, 0, restroomSound});
    }
    void OnDestroy(Prop& p) override { Rubble(p, rubble); }
    const char* sprite;
    const char* ruin;
    int32_t rubble;
};

// ---------------------------------------------------------------- televisions

void CreateBaseTVAnimation(Prop& p, Vector2 origin, Vector2 marker)
{
    Switchable(p, At(p, "Objects/tv", p.variant), At(p, "Objects/tv_off", p.variant),
               At(p, "Objects/tv_destroyed", p.variant));
    p.radius = 16;
    p.health = 20;
    // The position must be known before the next line, which places the screen at it.
    Centre(p, origin, marker);
    // The screen is a fixed 26 by 14, whichever television variant is shown.
    p.animatedPart = Engine::FloatRect(p.position, Vector2(26, 14));
    p.MakeLight(32, 16, Color::White(), 0.4f);
}

AnimationNode& Channel(Prop& p, int32_t channel, float seconds, bool scrolls)
{
    // The index is the channel number, which Channel also stores as the node's flags. TVBlueprint
    // passes those flags to SetSoundMode, so reordering the names would also change which sound
    // mode goes with which picture.
    static constexpr std::array<const char*, 4> names{"Objects/tv_code", "Objects/tv_news", "Objects/tv_noise",
                                                      "Objects/tv_stock"};
    AnimationNode& node = Node(p, seconds, Color::White(), static_cast<uint32_t>(channel));
    const std::string name = names[static_cast<size_t>(channel)];
    // A channel that doesn't scroll gets the whole collection as its skin. A scrolling one slides
    // a single sprite along a curve over the node's time: channel 0 from (0, 0) to (0, -62), any
    // other to (-80, 0).
    if (!scrolls)
        node.AddSkin(&Sprites(p, name));
    else
        node.AddSkin(Last(p, name), nullptr,
                     std::make_shared<Animation::Curves::LerpVector2>(
                         Vector2(0, 0), channel == 0 ? Vector2(0, -62) : Vector2(-80, 0)));
    return node;
}

void TVOnDestroy(Prop& p)
{
    // Must come before Rubble: it clears hasExplosionParticles, and Rubble sets it again. The
    // other way round the 30 pieces would be lost.
    Electronics(p);
    Rubble(p, 30);
}

// A television fixed on one channel, with that channel's own idle sound. The screen runs in
// animationLayer, apart from the casing that CreateBaseTVAnimation puts in animation, so the
// casing can switch off or break without touching the channel node. No sound mode is set, unlike
// on the set that changes channels.
struct OneChannelTVRow : Prop::PropBlueprint {
    OneChannelTVRow(int32_t channel, float seconds, bool scrolls, const char* sound)
        : channel(channel), seconds(seconds), scrolls(scrolls), sound(sound)
    {
    }
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        p.animationLayer = &System(p, Channel(p, channel, seconds, scrolls));
        p.MakeSoundSource();
        p.idleSound = p.Sound(sound);
        p.hasBody = true;
        // Sets the radius, health, position, screen area and light; what follows is only what it
        // leaves out.
        CreateBaseTVAnimation(p, origin, marker);
        p.upwardDestructionPropagation = 0;
        p.destructionSound = p.Sound(tvSound);
        p.layer = Layer::LEVEL_BACKGROUND;
    }
    void OnDestroy(Prop& p) override { TVOnDestroy(p); }
    int32_t channel;
    float seconds;
    bool scrolls;
    const char* sound;
};

} // namespace

// A television that goes round its four channels: code, stock, news, noise and back to code. With
// cycles of 2, 8, 2 and 0.2 seconds, and 4, 1, 4 and 4 cycles before a change, they hold for about
// 8, 8, 8 and 0.8 seconds. The sound mode follows the channel through the node flags.
class DestructibleProp::TVBlueprint : public PropBlueprint {
public:
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        AnimationNode& code = Channel(p, 0, 2.0f, true);
        AnimationNode& news = Channel(p, 1, 2.0f, false);
        AnimationNode& noise = Channel(p, 2, 0.2f, false);
        AnimationNode& stock = Channel(p, 3, 8.0f, true);
        // Counts finished cycles of the node being left, so the time on a channel is a multiple of
        // its length.
        const auto atLeast4 = [](AnimationState& s) { return s.cycles >= 4; };
        code.AddConnection(AnimationConnection(&stock, atLeast4));
        stock.AddConnection(AnimationConnection(&news, [](AnimationState& s) { return s.cycles > 0; }));
        news.AddConnection(AnimationConnection(&noise, atLeast4));
        noise.AddConnection(AnimationConnection(&code, atLeast4));
        p.MakeSoundSource();
        p.idleSound = p.Sound("sounds/environment/tv");
        p.destructionSound = p.Sound(tvSound);
        p.layer = Layer::LEVEL_BACKGROUND;
        p.hasBody = true;
        p.upwardDestructionPropagation = 0;
        // Next(0, 4) is used directly as an index, so its upper bound must be exclusive: the
        // results 0 to 3 pick code, stock, news or noise. Sets placed side by side can thus begin
        // on different channels.
        const std::array<AnimationNode*, 4> starts{&code, &stock, &news, &noise};
        p.animationLayer = &System(p, *starts[static_cast<size_t>(p.World().Random().Next(0, 4))]);
        // Gives the starting channel its sound mode at once; later changes are picked up by
        // CustomAction below.
        p.SetSoundMode(static_cast<float>(p.animationLayer->GetCombinedFlags()));
        CreateBaseTVAnimation(p, origin, marker);
        // Takes the prop as its argument and captures nothing, so the function keeps no pointer to
        // this prop.
        p.CustomAction = [](Prop& prop) { prop.SetSoundMode(static_cast<float>(prop.animationLayer->GetCombinedFlags())); };
    }
    void OnDestroy(Prop& p) override { TVOnDestroy(p); }
};

namespace {

// ---------------------------------------------------------------- office

void RandomStart(Prop& p, AnimationNode& node)
{
    // Starts at a random share of the node's length, so props of the same kind don't run in step.
    node.SetTime(p.World().Random().Sample() * node.Duration());
}

// The duct is a still picture and the rotor a separate layer above it. The rotor's node doubles as
// the clock for turning the prop's direction.
struct FanRow : Prop::PropBlueprint {
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        const Graphics::Sprite* duct = Last(p, "Objects/fan_duct");
        Still(p, duct, 0.5f);
        AnimationNode& rotor = Node(p);
        rotor.AddSkin(&Sprites(p, "Objects/fan_rotor"));
        // The process below keeps this raw address, so the prop must stay where it is in memory
        // for as long as the node is processed.
        Prop* prop = &p;
        rotor.SetProcess([prop](AnimationNode&) {
            // Made once and kept. Normalised (1, -0.1) is a turn of about 5.7 degrees, so roughly
            // 63 calls make a full round.
            static const Vector2 turn = Engine::VorluneVector2Extensions::SafeNormalize(Vector2(1.0f, -0.1f));
            // Saved before the change, so the previous and current directions are both at hand.
            prop->oldDirection = prop->direction;
            const Vector2 d = prop->direction;
            // Multiplies the two vectors as complex numbers, which adds their angles: direction
            // (1, 0) becomes turn itself. Normalising again keeps rounding errors from slowly
            // changing the length.
            prop->direction = Engine::VorluneVector2Extensions::SafeNormalize(
                Vector2(d.X * turn.X - d.Y * turn.Y, d.X * turn.Y + d.Y * turn.X));
        });
        p.animationLayer = &System(p, rotor);
        p.layer = Layer::LEVEL_BACKGROUND;
        Centre(p, origin, marker);
        // The moving part covers the whole duct, whose sprite gives the size.
        p.animatedPart = Engine::FloatRect(p.position, Vector2(duct->Width(), duct->Height()));
        p.hasBody = false;
        p.upwardDestructionPropagation = 0;
        p.destructionSound = nullptr;
    }
    void OnDestroy(Prop& p) override { Rubble(p, 30); }
};

struct ComputerRow : Prop::PropBlueprint {
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        // No broken sprite is given, so the destroyed computer shows nothing itself and the
        // obstacle made in SetupObstacle supplies the wreck.
        Switchable(p, At(p, "Objects/computer", p.variant), At(p, "Objects/computer_off", p.variant));
        Apply(p, origin, marker, {Layer::CHARACTER_LAYER_BACK, 8, true, 0, tvSound});
    }
    void OnDestroy(Prop& p) override { Electronics(p); }
    void SetupObstacle(Prop& p) override
    {
        Sprites(p, "Objects/computer_destroyed");
        // Small has a unit radius of 6 and a spacing of 1, and 2 * (6 + 1) = 14: the size is one
        // such step wide and two high. Change the size and the recipe together.
        MakeObstacle(p, "Objects/computer_destroyed", 14, 28, Small(5, 0.2f));
    }
};

struct OfficeDeskRow : Prop::PropBlueprint {
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        Breakable(p, At(p, "Objects/computer_desk", p.variant));
        Apply(p, origin, marker, {Layer::CHARACTER_LAYER_BACK, 8, true, 5, restroomSound});
    }
    void OnDestroy(Prop& p) override { NoBurst(p); }
    void SetupObstacle(Prop& p) override
    {
        // The size is derived from the wreck's sprite instead of being fixed. A sprite of 64 by 24
        // gives h = 12, g = 32 - 24 = 8, a spacing of 4 and an obstacle of 64 by 40. For g not to
        // be negative the sprite must be at least about twice as wide as it is high.
        const Graphics::Sprite& s = *At(p, "Objects/computer_desk_destroyed", p.variant);
        const auto h = static_cast<int32_t>(s.Height() / 2);
        const auto g = static_cast<int32_t>(s.Width() / 2 - static_cast<float>(2 * h));
        const int32_t spacing = g / 2;
        MakeObstacle(p, "Objects/computer_desk_destroyed", static_cast<int32_t>(s.Width()), 2 * (h + g),
                     [spacing](ObstacleConfig& c) {
                         c.maxHealth = 5;
                         c.restitution = 0.4f;
                         c.minDeformation = c.maxDeformation = 1.0f;
                         c.unitRadius = c.unitRealRadius = 1;
                         // Spacing is captured by value, as it is worked out from the sprite for
                         // each desk.
                         c.spacing = spacing;
                     });
    }
};

struct OfficeChairRow : Prop::PropBlueprint {
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        Breakable(p, At(p, "Objects/office_chair", p.variant));
        Apply(p, origin, marker, {Layer::CHARACTER_LAYER_FRONT, 8, true, 0, restroomSound});
    }
    void OnDestroy(Prop& p) override { NoBurst(p); }
    void SetupObstacle(Prop& p) override
    {
        Sprites(p, "Objects/office_chair");
        // The obstacle uses the same sprite as the intact chair, so the chair seems to come loose
        // instead of being swapped for a wreck.
        MakeObstacle(p, "Objects/office_chair", 14, 28, Small(5, 0.2f));
    }
};

} // namespace

// A monitor casing with an animated screen on top. One class serves three kinds of screen, which
// differ only in the constructor's sprite, time and light colour. These members belong to the kind
// and are shared by its props, so Setup writes what is particular to one monitor into p.
class DestructibleProp::ComputerMonitorBlueprint : public PropBlueprint {
public:
    ComputerMonitorBlueprint(const char* screenSprite, float animationTime, Color screenColor)
        : screenSprite(screenSprite), animationTime(animationTime), screenColor(screenColor)
    {
    }
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        Breakable(p, At(p, "Objects/computer_monitor", p.variant));
        Apply(p, origin, marker, {Layer::CHARACTER_LAYER_BACK, 8, true, 0, tvSound});
        // The variant picks the casing, and each casing has its own screen area: position is its
        // offset from the prop's centre and size is what the picture must fill.
        const Engine::FloatRect& r = ScreenSize(p.variant);
        Graphics::SpriteCollection& s = Sprites(p, screenSprite);
        const Graphics::Sprite& last = *s.LastSprite();
        p.animatedPart = Engine::FloatRect(p.position + r.position, Vector2(last.Width(), last.Height()));
        AnimationNode& screen = Node(p, animationTime);
        // The first curve is the scale that fits the sprite to the screen: a screen 12 wide and a
        // sprite 24 wide give 0.5. The second is the screen's offset from the prop. Both are
        // constant, so only the frames of the collection change.
        screen.AddSkin(&s,
                       std::make_shared<Animation::Curves::Constant<Vector2>>(
                           Vector2(r.size.X * last.InvWidth(), r.size.Y * last.InvHeight())),
                       std::make_shared<Animation::Curves::Constant<Vector2>>(r.position));
        p.animationLayer = &System(p, screen);
        RandomStart(p, screen);
        // Must come after Apply, which has just set this to 0.
        p.upwardDestructionPropagation = 4;
        p.MakeLight(32, 16, screenColor, 0.4f);
    }
    void OnDestroy(Prop& p) override { Electronics(p); }
    void SetupObstacle(Prop& p) override
    {
        Sprites(p, "Objects/computer_monitor_destroyed");
        MakeObstacle(p, "Objects/computer_monitor_destroyed", 14, 28, Small(3, 0.3f));
    }

    const char* screenSprite;
    float animationTime;
    Color screenColor;
};

// A cabinet with one of three displays, chosen by the same variant that picks its sprite. It has
// no body of its own and passes destruction upward by 10.
class DestructibleProp::MainframeBlueprint : public PropBlueprint {
public:
    static constexpr std::array<const char*, 3> displays{"Objects/mainframe_sine", "Objects/mainframe_glitches",
                                                         "Objects/mainframe_cell"};
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        Breakable(p, At(p, "Objects/mainframe", p.variant));
        Apply(p, origin, marker, {Layer::CHARACTER_LAYER_FRONT, 0, false, 10, tvSound});
        // Guards the index into displays. A variant outside 0 to 2 still has the look, layer and
        // sound set above, but no display and no light.
        if (p.variant < 0 || p.variant > 2)
            return;
        Graphics::SpriteCollection& d = Sprites(p, displays[static_cast<size_t>(p.variant)]);
        p.animatedPart = Engine::FloatRect(p.position, Vector2(d.LastSprite()->Width(), d.LastSprite()->Height()));
        AnimationNode& display = Node(p, 2.0f);
        display.AddSkin(&d);
        p.animationLayer = &System(p, display);
        // Needs the node's length, so it follows the creation of the display.
        RandomStart(p, display);
        p.MakeLight(32, 16, Color(76, 229, 25), 0.4f);
    }
    void OnDestroy(Prop& p) override { Electronics(p); }
    void SetupObstacle(Prop& p) override
    {
        Sprites(p, "Objects/mainframe");
        // Furniture's unit radius of 12 with no spacing makes a step of 24, so this is one step
        // wide and two high. The wreck uses the damaged sprite, not the one shown by Setup.
        MakeObstacle(p, "Objects/mainframe_damaged", 24, 48, Furniture(0));
    }
};

namespace {

// ---------------------------------------------------------------- wrecks, mine and junkyard

struct HeavyRow : Prop::PropBlueprint {
    // One row for wrecks, carts and cranes. Width and height should stay multiples of twice the
    // unit radius, as in the classes below: 72 by 48 with a radius of 12 is 3 by 2 steps.
    HeavyRow(const char* sprite, int32_t w, int32_t h, float unit, float real, int32_t margin, bool single,
                   bool obstacle, float up)
        : sprite(sprite), w(w), h(h), unit(unit), real(real), margin(margin), single(single), obstacle(obstacle), up(up)
    {
    }
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        // There is no ruin sprite, so the prop's own picture disappears when it is destroyed.
        Breakable(p, At(p, sprite, p.variant));
        Apply(p, origin, marker, {Layer::CHARACTER_LAYER_FRONT, 0, false, up, nullptr});
    }
    void OnDestroy(Prop& p) override { NoBurst(p); }
    void SetupObstacle(Prop& p) override
    {
        // The crane passes false and makes no obstacle, which is why its sizes and radii may be 0.
        if (!obstacle)
            return;
        Sprites(p, sprite);
        MakeObstacle(p, sprite, w, h, Heavy(unit, real, margin, single));
    }
    const char* sprite;
    int32_t w, h;
    float unit, real;
    int32_t margin;
    bool single, obstacle;
    float up;
};

// Stands on the floor with a body of its own, unlike the heavy wrecks, and has no destruction
// sound. The obstacle reuses the intact sprite.
struct BufferStopRow : Prop::PropBlueprint {
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        Breakable(p, At(p, "Objects/minecart_buffer_stop", p.variant));
        Apply(p, origin, marker, {Layer::CHARACTER_LAYER_BACK, 8, true, 0, nullptr});
    }
    void OnDestroy(Prop& p) override { NoBurst(p); }
    void SetupObstacle(Prop& p) override
    {
        Sprites(p, "Objects/minecart_buffer_stop");
        // A unit radius of 5 without spacing gives a step of 10, so the obstacle is one step wide
        // and two high.
        MakeObstacle(p, "Objects/minecart_buffer_stop", 10, 20, [](ObstacleConfig& c) {
            c.maxHealth = 25;
            c.restitution = 0.4f;
            c.minDeformation = c.maxDeformation = 1.0f;
            c.unitRadius = 5;
            c.unitRealRadius = 7;
            c.speedHurtModifier = 2.5f;
        });
    }
};

// ---------------------------------------------------------------- scenery

struct AdRow : Prop::PropBlueprint {
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        // The nodes carry only a colour and no skin: white while on, black while off. There is no
        // connection for destruction, so the colour goes on following the switch alone.
        AnimationNode& white = Node(p, 0.5f, Color::White());
        AnimationNode& black = Node(p, 0.5f, Color::Black());
        white.AddConnection(AnimationConnection(&black, p.OffCondition()));
        black.AddConnection(AnimationConnection(&white, p.OnCondition()));
        p.animation = &System(p, white);
        Apply(p, origin, marker, {Layer::LEVEL_BACKGROUND, 0, false, 0, nullptr});
    }
    void OnDestroy(Prop& p) override { Rubble(p, 30); }
};

// Scenery without a body or destruction sound, shown by a single node that doesn't change.
struct ShipWindowRow : Prop::PropBlueprint {
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        Still(p, Last(p, "Objects/ship_window"), 0.5f);
        Apply(p, origin, marker, {Layer::LEVEL_BACKGROUND, 0, false, 0, nullptr});
    }
    // Leaves the prop's particle settings as they are, whereas NoBurst would switch them off.
    void OnDestroy(Prop&) override {}
};

struct EmptyJarRow : Prop::PropBlueprint {
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        Still(p, Last(p, "Objects/empty_jar"), 1.0f);
        Apply(p, origin, marker, {Layer::CHARACTER_LAYER_BACK, 0, false, 0, nullptr});
    }
    // No particles and no obstacle; since Still ignores destruction, the node goes on showing the
    // jar.
    void OnDestroy(Prop& p) override { NoBurst(p); }
};

// ---------------------------------------------------------------- storeroom

struct FurnitureRow : Prop::PropBlueprint {
    // Cabinets, drawers and vending machines. The burst flag chooses between rubble and an
    // electric discharge on destruction, and vending adds the sound and the red light.
    FurnitureRow(const char* sprite, const char* damaged, int32_t w, int32_t h, int32_t spacing, bool burst,
                       bool vending)
        : sprite(sprite), damaged(damaged), w(w), h(h), spacing(spacing), burst(burst), vending(vending)
    {
    }
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        Breakable(p, At(p, sprite, p.variant));
        Apply(p, origin, marker, {Layer::CHARACTER_LAYER_FRONT, 0, false, 10, vending ? tvSound : nullptr});
        // Comes after Apply, which has placed the prop by then.
        if (vending)
            p.MakeLight(128, 16, Color(229, 76, 76), 0.7f);
    }
    void OnDestroy(Prop& p) override
    {
        if (burst)
            RubbleBurst(p);
        else
            Electronics(p);
    }
    void SetupObstacle(Prop& p) override
    {
        Sprites(p, sprite);
        // The wreck shows the damaged sprite. The vending machine has none and passes its normal
        // name twice.
        MakeObstacle(p, damaged, w, h, Furniture(spacing));
    }
    const char* sprite;
    const char* damaged;
    int32_t w, h, spacing;
    bool burst, vending;
};

// The locker comes apart in two: its body stays on the wall as a ruin sprite, while the door
// becomes the obstacle that falls off. The door's sprite therefore differs from both looks set up
// here.
struct LockerRow : Prop::PropBlueprint {
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        Breakable(p, At(p, "Objects/locker_bg", p.variant), At(p, "Objects/locker_destroyed", p.variant));
        Apply(p, origin, marker, {Layer::LEVEL_BACKGROUND, 0, false, 10, nullptr});
    }
    void OnDestroy(Prop& p) override { NoBurst(p); }
    void SetupObstacle(Prop& p) override
    {
        // The step is 2 * (8 + 8) = 32, from the unit radius and the spacing, so the door is one
        // step wide and two high.
        MakeObstacle(p, "Objects/locker_door", 32, 64, [](ObstacleConfig& c) {
            c.maxHealth = 10;
            c.mass = 1.5f;
            c.restitution = 0.2f;
            c.minDeformation = 0.9f;
            c.maxDeformation = 1.1f;
            c.unitRadius = 8;
            c.unitRealRadius = 10;
            c.spacing = 8;
            c.speedHurtModifier = 5;
        });
    }
};

// ---------------------------------------------------------------- laboratory

constexpr std::array<const char*, 3> glassware{"Objects/lab_equipment_1", "Objects/lab_equipment_2",
                                               "Objects/lab_equipment_3"};

struct LabRow : Prop::PropBlueprint {
    // Glassware names its sprite by the variant, which wraps round the three names.
    enum class Kind { GLASSWARE, MICROSCOPE, TUBE_RACK };
    explicit LabRow(Kind kind) : kind(kind) {}
    std::string SpriteName(const Prop& p) const
    {
        // The cast to unsigned comes before the remainder so that the index can't be negative:
        // variant 4 gives 1, and -1 becomes 4294967295, which gives 0.
        return kind == Kind::GLASSWARE    ? glassware[static_cast<uint32_t>(p.variant) % 3u]
               : kind == Kind::MICROSCOPE ? "Objects/lab_equipment_5"
                                          : "Objects/lab_equipment_6";
    }
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        const std::string name = SpriteName(p);
        // Only the microscope uses the variant to choose within its collection. For glassware the
        // variant has already chosen the name, and the rack looks the same in each variant.
        Breakable(p, kind == Kind::MICROSCOPE ? At(p, name, p.variant) : Last(p, name));
        Apply(p, origin, marker, {Layer::CHARACTER_LAYER_FRONT, 0, false, 10, nullptr});
    }
    void OnDestroy(Prop& p) override { NoBurst(p); }
    void SetupObstacle(Prop& p) override
    {
        if (kind == Kind::MICROSCOPE) {
            // The microscope has one size whatever its variant and keeps the default pound sounds.
            MakeObstacle(p, SpriteName(p), 12, 24, Glass(0, false));
            return;
        }
        // Size and spacing both come from k and stay in step, because 2 * (6 + k - 6) = 2k.
        // Variants 0 and 1 give k = 12, a size of 24 by 48 and a spacing of 6; others give k = 6,
        // 12 by 24 and no spacing.
        const int32_t k = GlassK(p.variant);
        MakeObstacle(p, SpriteName(p), 2 * k, 4 * k, Glass(k - 6, true));
    }
    Kind kind;
};

// Wired like Switchable but by hand, because both states take a whole collection as their skin,
// where Switchable takes single sprites. The destroyed node is empty, and the obstacle takes over
// with the unlit burner.
struct LabBurnerRow : Prop::PropBlueprint {
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        AnimationNode& burning = Node(p, 0.25f);
        burning.AddSkin(&Sprites(p, "Objects/lab_equipment_4"));
        AnimationNode& cold = Node(p, 0.25f);
        cold.AddSkin(&Sprites(p, "Objects/lab_equipment_4_off"));
        AnimationNode& gone = Node(p);
        cold.AddConnection(AnimationConnection(&burning, p.OnCondition()));
        burning.AddConnection(AnimationConnection(&cold, p.OffCondition()));
        burning.AddConnection(AnimationConnection(&gone, p.DestroyedCondition()));
        cold.AddConnection(AnimationConnection(&gone, p.DestroyedCondition()));
        p.animation = &System(p, burning);
        Apply(p, origin, marker, {Layer::CHARACTER_LAYER_FRONT, 0, false, 10, nullptr});
    }
    void OnDestroy(Prop& p) override { NoBurst(p); }
    void SetupObstacle(Prop& p) override { MakeObstacle(p, "Objects/lab_equipment_4_off", 12, 24, Glass(0, false)); }
};

// ---------------------------------------------------------------- radio

struct RadioRow : Prop::PropBlueprint {
    void Setup(Prop& p, Vector2 origin, Vector2 marker) override
    {
        Switchable(p, At(p, "Objects/radio", p.variant), At(p, "Objects/radio_off", p.variant));
        Apply(p, origin, marker, {Layer::CHARACTER_LAYER_BACK, 8, true, 0, tvSound});
        p.MakeSoundSource();
        // Integer division pairs the variants: 0 and 1 play radio_0, 2 and 3 play radio_1. The
        // casing still differs within a pair, as it uses the variant itself.
        p.idleSound = p.Sound("music/diegetic/radio_" + std::to_string(p.variant / 2));
        // A station without a sound gets a time of 0 instead of a call through null.
        p.globalIdlePlaybackTime = p.idleSound ? p.idleSound->GetLength() : 0.0f;
    }
    void OnDestroy(Prop& p) override { Electronics(p); }
    // The same step of 14 as the computer, but laid flat: two steps wide and one high.
    void SetupObstacle(Prop& p) override { MakeObstacle(p, "Objects/radio_off", 28, 14, Small(5, 0.2f)); }
};

} // namespace

// The kinds' own classes, over the rows they share.
class DestructibleProp::ToiletBlueprint final : public RuinRow {
public:
    ToiletBlueprint() : RuinRow("Objects/toilet", "Objects/toilet_destroyed", 12) {}
};
class DestructibleProp::SinkBlueprint final : public RuinRow {
public:
    SinkBlueprint() : RuinRow("Objects/sink", "Objects/sink_destroyed", 6) {}
};
class DestructibleProp::UrinalBlueprint final : public RuinRow {
public:
    UrinalBlueprint() : RuinRow("Objects/urinal", "Objects/urinal_destroyed", 6) {}
};
class DestructibleProp::TVStockBlueprint final : public OneChannelTVRow {
public:
    // Channel numbers here are indexes into the names in Channel, and the scroll flag must suit
    // the channel. Stock runs in 4 seconds here against 8 on the set that changes channels.
    TVStockBlueprint() : OneChannelTVRow(3, 4.0f, true, "sounds/environment/tv_stock") {}
};
class DestructibleProp::TVNewsBlueprint final : public OneChannelTVRow {
public:
    TVNewsBlueprint() : OneChannelTVRow(1, 2.0f, false, "sounds/environment/tv_news") {}
};
class DestructibleProp::TVCodeBlueprint final : public OneChannelTVRow {
public:
    // Code takes 4 seconds per scroll here, twice as long as in TVBlueprint.
    TVCodeBlueprint() : OneChannelTVRow(0, 4.0f, true, "sounds/environment/tv_code") {}
};
class DestructibleProp::TVNoiseBlueprint final : public OneChannelTVRow {
public:
    TVNoiseBlueprint() : OneChannelTVRow(2, 0.2f, false, "sounds/environment/tv_noise") {}
};
class DestructibleProp::FanBlueprint final : public FanRow {};
class DestructibleProp::ComputerBlueprint final : public ComputerRow {};
class DestructibleProp::OfficeDeskBlueprint final : public OfficeDeskRow {};
class DestructibleProp::OfficeChairBlueprint final : public OfficeChairRow {};
class DestructibleProp::ForkliftWreckBlueprint final : public HeavyRow {
public:
    static constexpr const char* wreckSprite = "Objects/forklift_wreck";
    ForkliftWreckBlueprint() : HeavyRow(wreckSprite, 72, 48, 12, 14, 5, false, true, 10) {}
};
class DestructibleProp::MechWreckBlueprint final : public HeavyRow {
public:
    static constexpr const char* wreckSprite = "Objects/mech_wreck";
    // Two steps of 20 each way, from the unit radius of 10.
    MechWreckBlueprint() : HeavyRow(wreckSprite, 40, 40, 10, 12, 3, false, true, 10) {}
};
class DestructibleProp::MinecartWreckBlueprint final : public HeavyRow {
public:
    static constexpr const char* wreckSprite = "Objects/minecart_wreck";
    MinecartWreckBlueprint() : HeavyRow(wreckSprite, 64, 32, 8, 10, 2, false, true, 10) {}
};
class DestructibleProp::JunkyardCraneClampBlueprint final : public HeavyRow {
public:
    static constexpr const char* sprite = "Objects/junkyard_crane_clamp";
    // No margin, so the grid's tiles cover the whole sprite and no edge strips are drawn.
    JunkyardCraneClampBlueprint() : HeavyRow(sprite, 48, 48, 12, 14, 0, false, true, 10) {}
};
class DestructibleProp::JunkyardCraneBlueprint final : public HeavyRow {
public:
    static constexpr const char* sprite = "Objects/junkyard_crane";
    JunkyardCraneBlueprint() : HeavyRow(sprite, 0, 0, 0, 0, 0, false, false, 0) {}
};
class DestructibleProp::MinecartBlueprint final : public HeavyRow {
public:
    static constexpr const char* sprite = "Objects/minecart";
    // The same numbers as the wrecked minecart, so both fall apart alike and differ only in the
    // sprite.
    MinecartBlueprint() : HeavyRow(sprite, 64, 32, 8, 10, 2, false, true, 10) {}
};
class DestructibleProp::BufferStopBlueprint final : public BufferStopRow {};
class DestructibleProp::AdBlueprint final : public AdRow {};
class DestructibleProp::ShipWindowBlueprint final : public ShipWindowRow {};
class DestructibleProp::CabinetBlueprint final : public FurnitureRow {
public:
    // The spacing of 2 makes the step 2 * (12 + 2) = 28, hence 28 by 56.
    CabinetBlueprint() : FurnitureRow("Objects/cabinet", "Objects/cabinet_damaged", 28, 56, 2, true, false) {}
};
class DestructibleProp::VendingMachineBlueprint final : public FurnitureRow {
public:
    VendingMachineBlueprint() : FurnitureRow("Objects/vending_machine", "Objects/vending_machine", 24, 48, 0, false, true) {}
};
class DestructibleProp::DrawerBlueprint final : public FurnitureRow {
public:
    // The cabinet's recipe laid flat: with no spacing the step is 24, so two across and one down.
    DrawerBlueprint() : FurnitureRow("Objects/drawer", "Objects/drawer_damaged", 48, 24, 0, true, false) {}
};
class DestructibleProp::LabGlasswareBlueprint final : public LabRow {
public:
    LabGlasswareBlueprint() : LabRow(Kind::GLASSWARE) {}
};
class DestructibleProp::LabMicroscopeBlueprint final : public LabRow {
public:
    LabMicroscopeBlueprint() : LabRow(Kind::MICROSCOPE) {}
};
class DestructibleProp::LabTubeRackBlueprint final : public LabRow {
public:
    LabTubeRackBlueprint() : LabRow(Kind::TUBE_RACK) {}
};
class DestructibleProp::LabBurnerBlueprint final : public LabBurnerRow {};
class DestructibleProp::EmptyJarBlueprint final : public EmptyJarRow {};
class DestructibleProp::LockerBlueprint final : public LockerRow {};
class DestructibleProp::RadioBlueprint final : public RadioRow {};

// Returns the one shared set of blueprints, made on the first call and kept until the program
// ends. A single blueprint serves all props of its kind, so Setup, OnDestroy and SetupObstacle
// must keep their state in the prop and not in the blueprint.
const std::array<DestructibleProp::PropBlueprint*, DestructibleProp::kinds>& DestructibleProp::Blueprints()
{
    static ToiletBlueprint toilet;
    static SinkBlueprint sink;
    static TVStockBlueprint tvStock;
    static TVNewsBlueprint tvNews;
    static TVCodeBlueprint tvCode;
    static TVBlueprint tv;
    static TVNoiseBlueprint tvNoise;
    static FanBlueprint fan;
    static ComputerBlueprint computer;
    static OfficeDeskBlueprint desk;
    static OfficeChairBlueprint chair;
    // The three monitors are one class with different screens, whose cycles last 20, 1 and 4
    // seconds and whose light takes the screen's colour.
    static ComputerMonitorBlueprint desktop("Objects/computer_screen_1", 20, Color(25, 153, 153));
    static ComputerMonitorBlueprint sheet("Objects/computer_screen_2", 1, Color(51, 153, 153));
    static ComputerMonitorBlueprint game("Objects/computer_screen_3", 4, Color(153, 76, 25));
    static UrinalBlueprint urinal;
    static ForkliftWreckBlueprint forklift;
    static MechWreckBlueprint mech;
    static MinecartWreckBlueprint minecartWreck;
    static JunkyardCraneClampBlueprint clamp;
    static JunkyardCraneBlueprint crane;
    static MinecartBlueprint minecart;
    static BufferStopBlueprint bufferStop;
    static AdBlueprint ad;
    static ShipWindowBlueprint shipWindow;
    static CabinetBlueprint cabinet;
    static VendingMachineBlueprint vending;
    static DrawerBlueprint drawer;
    static LabGlasswareBlueprint labGlassware;
    static LabMicroscopeBlueprint microscope;
    static LabTubeRackBlueprint tubeRack;
    static LabBurnerBlueprint burner;
    static MainframeBlueprint mainframe;
    static EmptyJarBlueprint jar;
    static LockerBlueprint locker;
    static RadioBlueprint radio;
    // The table is positional: moving an entry gives its index another blueprint. Too many entries
    // fail to compile, but one too few compiles and leaves a null at the end, so a new kind needs
    // its entry here as well as its object above.
    static const std::array<PropBlueprint*, kinds> table{
        &toilet,  &sink,    &tvStock,   &tvNews,        &tvCode,     &tv,           &tvNoise,   &fan,
        &computer, &desk,   &chair,     &desktop,       &sheet,      &game,         &urinal,    &forklift,
        &mech,    &minecartWreck, &clamp, &crane,       &minecart,   &bufferStop,   &ad,        &shipWindow,
        &cabinet, &vending, &drawer,    &labGlassware,  &microscope, &tubeRack,     &burner,    &mainframe,
        &jar,     &locker,  &radio};
    return table;
}

} // namespace Zividuz::Gameplay::Objects
