/*
 * Draws human figures in code as animation frames, one body part at a time. HumanPartFrames takes
 * frame count and rate from MotionOf, asks PoseOf for a pose per frame, picks a canvas and pivot
 * for the part and lets a Draw function paint it. HumanSingle makes one-frame pictures from the
 * default pose. Shapes are placed in pixels from the canvas pivot, with x forward and y down.
 * Sprites are told apart by name in MotionOf, PoseOf and HumanPartFrames, so a new one may need an
 * entry in each.
 */
#include "HumanSuiteArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace SuiteWriter {

namespace {

// The material also picks the channel the shades go to: 255 gives channel 0, 254 gives 1 and 253
// gives 2. A value of 252 would land on channel 3, which Plot sets to 255.
constexpr uint8_t skinMaterial = 255, clothesMaterial = 254, trousersMaterial = 253;

// A canvas whose pivot is the point the game draws the part at.
struct Canvas {
    SheetPacker::Image image;
    float px, py;
    int channel;
    Canvas(int w, int h, float pivotX, float pivotY, uint8_t material)
        : image(w, h), px(pivotX), py(pivotY), channel(255 - material)
    {
    }
    // Later shapes overwrite earlier ones, so drawing order decides what is on top. Points off the
    // canvas are dropped, so shapes may run past its edge.
    void Plot(int x, int y, uint8_t value)
    {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height)
            return;
        uint8_t* p = image.At(x, y);
        p[channel] = value;
        p[3] = 255;
    }
    // A filled box, in pixels from the pivot.
    void Box(float x0, float y0, float x1, float y1, uint8_t value)
    {
        // Edges are floored and the far one is left out, so touching boxes don't overlap. With px
        // 6, x from -3 to 1 fills columns 3 to 6.
        for (int y = static_cast<int>(std::floor(py + y0)); y < static_cast<int>(std::floor(py + y1)); ++y)
            for (int x = static_cast<int>(std::floor(px + x0)); x < static_cast<int>(std::floor(px + x1)); ++x)
                Plot(x, y, value);
    }
    void Disc(float cx, float cy, float r, uint8_t value)
    {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - (px + cx), dy = static_cast<float>(y) + 0.5f - (py + cy);
                if (dx * dx + dy * dy <= r * r)
                    Plot(x, y, value);
            }
    }
    // A limb: a thick segment.
    void Limb(float x0, float y0, float x1, float y1, float width, uint8_t value)
    {
        // The boxes lie less than a pixel apart for limbs shorter than 24. The longest drawn here
        // are about 16, so no gaps show; a much longer one would need more steps.
        const int steps = 24;
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / steps;
            const float x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
            Box(x - width / 2, y - width / 2, x + width / 2, y + width / 2, value);
        }
    }
};

// What a frame shows: the legs' swing (−1 … 1), the body's bob, sitting, arms raised, lying.
struct Pose {
    // Running takes swing up to 1.6. A positive bob moves the figure down, and turn scales the
    // torso's width, 1 being full.
    float swing = 0, bob = 0, sit = 0, armsUp = 0, reach = 0, turn = 1;
    bool lying = false;
};

struct Motion {
    int frames;
    int framerate;
};

bool Is(const std::string& sprite, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return sprite == n; });
}

// Names not listed, such as "falling", get 4 frames at 12 a second. PoseOf relies on these counts:
// idle dips on frame 2, so it needs at least three frames.
Motion MotionOf(const std::string& s)
{
    if (Is(s, {"walking", "pistol_walking"}))
        return {8, 12};
    if (Is(s, {"running", "pistol_running"}))
        return {8, 16};
    if (Is(s, {"idle", "pistol_idle", "laying_sitting", "terrified", "typing", "sitting"}))
        return {4, 5};
    if (Is(s, {"climbing", "opening", "pulling", "picking_up", "placing", "texting", "impersonation"}))
        return {6, 10};
    if (Is(s, {"dead", "ragdoll"}))
        return {2, 4};
    return {4, 12};
}

Pose PoseOf(const std::string& s, int frame, int frames)
{
    // t stops short of 1, so a looping wave doesn't show its first frame twice, while ramp reaches
    // 1 on the last frame for moves that end in another pose. With 4 frames t runs 0, 0.25, 0.5,
    // 0.75 and ramp 0, 1/3, 2/3, 1.
    const float t = static_cast<float>(frame) / static_cast<float>(frames);
    const float wave = std::sin(2.0f * std::numbers::pi_v<float> * t);
    const float ramp = frames > 1 ? static_cast<float>(frame) / static_cast<float>(frames - 1) : 1.0f;
    Pose p;
    if (Is(s, {"walking", "pistol_walking"})) {
        p.swing = wave;
        // Over 8 frames wave is about 0 on frames 0 and 4 and at least 0.707 in size on the
        // others, so the body dips on all but those two.
        p.bob = std::fabs(wave) > 0.7f ? 1.0f : 0.0f;
    } else if (Is(s, {"running", "pistol_running"})) {
        p.swing = 1.6f * wave;
        p.bob = std::fabs(wave) > 0.5f ? 1.0f : 0.0f;
    } else if (s == "start_running") {
        p.swing = 1.2f * ramp * wave;
    } else if (s == "running_to_stop") {
        p.swing = 1.2f * (1.0f - ramp) * wave;
        p.bob = 1.0f - ramp;
    } else if (Is(s, {"idle", "pistol_idle"})) {
        p.bob = frame == 2 ? 1.0f : 0.0f;
    } else if (s == "climbing") {
        p.armsUp = 0.6f + 0.4f * wave;
        p.swing = 0.4f * wave;
    } else if (Is(s, {"idle_to_falling", "running_to_falling"})) {
        p.armsUp = 0.5f * ramp;
        p.swing = 0.5f * ramp;
    } else if (s == "falling") {
        p.armsUp = 0.5f + 0.1f * wave;
        p.swing = 0.5f;
    } else if (s == "landing") {
        // Never above 0.5, so DrawLegs bends the knees instead of drawing seated legs.
        p.sit = 0.5f * (1.0f - ramp);
    } else if (s == "landing_to_idle") {
        p.sit = 0.3f * (1.0f - ramp);
    } else if (Is(s, {"turning_back", "turning_back_running", "pistol_turning_back"})) {
        // Narrow in the middle of the move: over 4 frames turn is 1, 0.6, 0.6, 1.
        p.turn = std::fabs(1.0f - 2.0f * ramp) * 0.6f + 0.4f;
        p.swing = s == "turning_back_running" ? 0.8f * wave : 0.0f;
    } else if (Is(s, {"opening", "pulling", "placing", "texting"})) {
        p.reach = 0.5f + 0.5f * std::sin(std::numbers::pi_v<float> * ramp);
    } else if (s == "picking_up") {
        // Reaches about 0.57 on frames 2 and 3 of 6, past the 0.5 where DrawLegs changes to seated
        // legs.
        p.sit = 0.6f * std::sin(std::numbers::pi_v<float> * ramp);
        p.reach = p.sit;
    } else if (Is(s, {"standing_to_terrified", "terrified_to_standing"})) {
        p.armsUp = s == "standing_to_terrified" ? ramp : 1.0f - ramp;
    } else if (s == "terrified") {
        p.armsUp = 1.0f;
        p.bob = frame % 2 == 0 ? 0.0f : 1.0f;
    } else if (Is(s, {"typing", "sitting"})) {
        p.sit = 1.0f;
        p.reach = s == "typing" ? 0.6f + 0.2f * wave : 0.0f;
    } else if (s == "impersonation") {
        p.armsUp = 0.5f + 0.5f * wave;
        p.bob = frame % 2 == 0 ? 1.0f : 0.0f;
    } else if (Is(s, {"laying_sitting", "laying_to_laying_sitting", "standing_up", "dead", "ragdoll"})) {
        // lying depends on the name alone, so a sprite keeps one canvas and pivot per part through
        // all its frames.
        p.lying = true;
        p.sit = s == "laying_to_laying_sitting" ? ramp : (s == "standing_up" ? 1.0f - ramp : 0.0f);
        p.swing = s == "ragdoll" ? wave : 0.0f;
    }
    return p;
}

// The parts of a standing body, from the neck (the torso point) or the hips' anchor (the legs point).
void DrawHead(Canvas& c, const Pose& p, const HumanLook& look, float x, float y)
{
    // The smaller light disc leaves a shaded rim. Hair, helmet and hood follow in that order, so a
    // hood covers the hair.
    c.Disc(x + 1, y - 4, 3.6f, look.shadow);
    c.Disc(x + 1, y - 4, 2.8f, look.light);
    if (look.hair)
        c.Box(x - 3, y - 7, x + 1, y - 1, look.shadow);
    if (look.helmet)
        c.Box(x - 3, y - 9, x + 5, y - 5, look.shadow);
    if (look.hood)
        c.Disc(x, y - 4, 4.4f, look.shadow), c.Disc(x + 1.5f, y - 4, 2.4f, look.light);
    (void)p;
}

void DrawTorsoBox(Canvas& c, const Pose& p, const HumanLook& look, float x, float y)
{
    // At bulk 3 and full turn the outline spans 7 each way and just fills the 14-wide torso_only
    // canvas; anything wider is cut off.
    const float half = (3.0f + static_cast<float>(look.bulk)) * p.turn;
    // HumanPartFrames lowers a "torso" by the same 3 * sit that shortens it here, so the waist
    // stays put: at sit 1 the box runs from 3 to 16.
    c.Box(x - half - 1, y, x + half + 1, y + 16 - 3 * p.sit, look.shadow);
    c.Box(x - half, y + 1, x + half, y + 15 - 3 * p.sit, look.light);
}

// An arm from the shoulder; armed arms reach forward along +x, the way the game turns them.
void DrawArm(Canvas& c, const Pose& p, const HumanLook& look, float x, float y, bool armed, bool behind, float phase)
{
    const uint8_t value = behind ? look.shadow : look.light;
    // Armed arms ignore the pose. The hand ends at 9, 0 from the shoulder, where HumanPartFrames
    // puts the attachment, so change the two together.
    if (armed) {
        c.Limb(x, y, x + 9, y, 2.0f, value);
        return;
    }
    const float swing = phase * p.swing * 3.0f;
    // A hanging hand is 11 below the shoulder; armsUp 1 lifts it to 7 above, and reach 1 moves it
    // 6 forward and 4 up.
    const float hx = x + swing + 6.0f * p.reach, hy = y + 11.0f - 18.0f * p.armsUp - 4.0f * p.reach;
    c.Limb(x, y + 1, hx, hy, 2.0f, value);
}

void DrawLegs(Canvas& c, const Pose& p, const HumanLook& look, float x, float y)
{
    // Hips at 10 above the anchor, feet 7 below.
    const float hipY = y - 10 + p.bob;
    // Seated legs are a thigh straight ahead and a shin straight down; swing plays no part.
    if (p.sit > 0.5f) {
        c.Limb(x, hipY, x + 6, hipY, 3.0f, look.light);
        c.Limb(x + 6, hipY, x + 6, y + 6, 3.0f, look.light);
        return;
    }
    const float knee = 3 * p.sit;
    // The shadowed leg is drawn first so that the lit one lies over it. They swing in opposite
    // directions, the foot twice as far as the knee.
    for (float side : {-1.0f, 1.0f}) {
        const uint8_t value = side < 0 ? look.shadow : look.light;
        const float footX = x + side * p.swing * 4.0f + knee;
        c.Limb(x, hipY, x + knee + side * p.swing * 2.0f, y - 2 + knee, 3.0f, value);
        c.Limb(x + knee + side * p.swing * 2.0f, y - 2 + knee, footX, y + 6, 3.0f, value);
    }
}

// A lying body, lengthwise on the floor that lies 33 below the torso point.
void DrawLying(Canvas& c, const std::string& part, const Pose& p, const HumanLook& look, float floorY)
{
    // At sit 1 the head rises 8 while the waist and legs stay on the floor.
    const float rise = 8.0f * p.sit;
    if (part == "head")
        c.Disc(-14, floorY - 4 - rise, 3.6f, look.light);
    else if (part == "torso" || part == "torso_only")
        c.Limb(-10, floorY - 3 - rise * 0.7f, 2, floorY - 3, 5.0f, look.light), c.Disc(-14, floorY - 4 - rise, 3.4f, look.light);
    else if (part == "back_arm" || part == "front_arm")
        c.Limb(-8, floorY - 4 - rise * 0.6f, -2, floorY - 1, 2.0f, part == "back_arm" ? look.shadow : look.light);
    else if (part == "legs")
        c.Limb(2, floorY - 3, 15, floorY - 2, 4.0f, look.light);
}

// Ragdoll parts, each about its own centre (the corpse draws them on its bodies).
void DrawRagdollPart(Canvas& c, const std::string& part, const Pose& p, const HumanLook& look)
{
    // Shapes are centred on 0, 0, unlike the standing parts, which are placed from the neck,
    // shoulder or hips.
    if (part == "head")
        c.Disc(0, 0, 3.6f, look.light);
    else if (part == "torso_only")
        c.Box(-3.0f - static_cast<float>(look.bulk), -7, 3.0f + static_cast<float>(look.bulk), 7, look.light);
    else if (part == "legs")
        c.Limb(-1, -8, -1 + p.swing, 8, 3.0f, look.light), c.Limb(1, -8, 1 - p.swing, 8, 3.0f, look.shadow);
    else
        c.Limb(0, -6, p.swing, 6, 2.0f, part == "back_arm" ? look.shadow : look.light);
}

// A canvas has one material, so the head and arm drawn into "torso" count as clothes. Names not
// listed are skin.
uint8_t MaterialOf(const std::string& part)
{
    if (part == "torso" || part == "torso_only")
        return clothesMaterial;
    if (part == "legs")
        return trousersMaterial;
    return skinMaterial;
}

} // namespace

// Reads the same table HumanPartFrames computes durations from, so rate and duration agree.
int HumanFramerate(const std::string& sprite) { return MotionOf(sprite).framerate; }

SheetPacker::Animation HumanPartFrames(const std::string& sprite, const std::string& fullPart, const HumanLook& look)
{
    // The suffix is cut off only to choose the drawing; the animation's name keeps it.
    // "legs_reversed" is drawn as "legs" and its frames are turned round at the end.
    const std::string suffix = "_reversed";
    const bool reversed = fullPart.ends_with(suffix);
    const std::string part = reversed ? fullPart.substr(0, fullPart.size() - suffix.size()) : fullPart;
    const bool armed = sprite.starts_with("pistol_") || sprite == "laying_sitting";
    const bool ragdoll = Is(sprite, {"dead", "ragdoll"});
    const Motion motion = MotionOf(sprite);
    const uint8_t material = MaterialOf(part);

    SheetPacker::Animation animation;
    animation.name = sprite + "_" + fullPart;
    animation.material = material;
    animation.duration = static_cast<float>(motion.frames) / static_cast<float>(motion.framerate);
    for (int f = 0; f < motion.frames; ++f) {
        const Pose pose = PoseOf(sprite, f, motion.frames);
        // Canvas sizes and pivots per part: the pivot is where the game places the part.
        int w = 0, h = 0;
        float px = 0, py = 0;
        // Ragdoll is tested before lying because its poses are lying too and would get the long
        // floor canvas. The drawing chain below keeps the same order, so each part is painted on
        // the canvas sized for it.
        if (ragdoll) {
            w = 12, h = 20, px = 6, py = 10;
        } else if (pose.lying) {
            // The pivot lies above the canvas: the floor is far below the torso point.
            w = 40, h = part == "legs" ? 14 : 22, px = 20, py = part == "legs" ? 2.0f : -15.0f;
        } else if (part == "legs") {
            w = 20, h = 20, px = 10, py = 11;
        } else if (part == "head") {
            w = 12, h = 12, px = 6, py = 10;
        } else if (part == "torso") {
            w = 20, h = 28, px = 10, py = 10;
        } else if (part == "torso_only") {
            w = 14, h = 19, px = 7, py = 1;
        } else {
            w = 16, h = armed ? 8 : 28, px = armed ? 4 : 8, py = armed ? 4 : 14;
        }
        Canvas c(w, h, px, py, material);
        if (ragdoll) {
            DrawRagdollPart(c, part, pose, look);
        } else if (pose.lying) {
            // Legs measure the floor from their own anchor, 7 above it; the other parts measure it
            // from the torso point, 33 above it.
            DrawLying(c, part, pose, look, part == "legs" ? 7.0f : 33.0f);
        } else if (part == "legs") {
            DrawLegs(c, pose, look, 0, 0);
        } else if (part == "head") {
            DrawHead(c, pose, look, 0, pose.bob);
        } else if (part == "torso") {
            DrawTorsoBox(c, pose, look, 0, pose.bob + 3 * pose.sit);
            DrawHead(c, pose, look, 0, pose.bob + 3 * pose.sit);
            DrawArm(c, pose, look, 0, pose.bob + 2 + 3 * pose.sit, false, false, -1.0f);
        } else if (part == "torso_only") {
            DrawTorsoBox(c, pose, look, 0, pose.bob);
        } else {
            DrawArm(c, pose, look, 0, armed ? 0 : pose.bob + 2 + 3 * pose.sit, armed, part == "back_arm", 1.0f);
        }
        animation.frames.push_back(std::move(c.image));
        // Must equal the pivot the canvas was drawn with. It is the same for each frame, so
        // setting it again changes nothing.
        animation.pivotX = px;
        animation.pivotY = py;
        // The hand holds the weapon; the legs carry the antenna's mount at the back of the head.
        if (part == "back_arm" || part == "front_arm")
            animation.attachments.emplace_back(armed ? 9.0f : 0.0f, armed ? 0.0f : 12.0f, 1.0f, 0.0f);
        else if (part == "legs")
            animation.attachments.emplace_back(-2.0f, pose.lying ? -2.0f : -32.0f + pose.bob, 0.0f, -1.0f);
    }
    if (reversed) {
        // A mount belongs to the frame added in the same pass, so both lists are turned round
        // together.
        std::reverse(animation.frames.begin(), animation.frames.end());
        std::reverse(animation.attachments.begin(), animation.attachments.end());
    }
    return animation;
}

// An unknown name throws here, whereas HumanPartFrames draws an unknown part as an arm. Singles
// get no attachments.
SheetPacker::Animation HumanSingle(const std::string& name, const HumanLook& look)
{
    SheetPacker::Animation animation;
    animation.name = name;
    animation.duration = 1.0f;
    Pose standing;
    if (name == "severed_head") {
        Canvas c(12, 12, 6, 6, skinMaterial);
        // DrawHead centres the head 1 ahead of and 4 above the point it is given, so -1, 4 puts
        // the centre on the pivot.
        DrawHead(c, standing, look, -1, 4);
        animation.material = skinMaterial;
        animation.frames.push_back(std::move(c.image));
        animation.pivotX = 6, animation.pivotY = 6;
    } else if (name == "human_intestines_pelvis" || name == "human_intestines_belly") {
        Canvas c(8, 8, 4, 4, skinMaterial);
        c.Disc(0, 0, name == "human_intestines_belly" ? 3.5f : 2.5f, look.shadow);
        c.Disc(0.5f, -0.5f, 1.5f, look.light);
        animation.material = skinMaterial;
        animation.frames.push_back(std::move(c.image));
        animation.pivotX = 4, animation.pivotY = 4;
    } else if (name == "human_antenna") {
        // The pivot is on the lower edge, so the antenna stands on the point it is placed at.
        Canvas c(2, 6, 1, 6, clothesMaterial);
        c.Box(-1, -6, 1, 0, look.light);
        animation.material = clothesMaterial;
        animation.frames.push_back(std::move(c.image));
        animation.pivotX = 1, animation.pivotY = 6;
    } else if (name == "human_spine_chain") {
        Canvas c(4, 6, 2, 3, skinMaterial);
        c.Box(-1, -3, 1, 3, look.light);
        c.Box(-2, -1, 2, 1, look.shadow);
        animation.material = skinMaterial;
        animation.frames.push_back(std::move(c.image));
        animation.pivotX = 2, animation.pivotY = 3;
    } else if (name == "impersonation_end_back_arm") {
        // Canvas, pivot and shoulder height equal those of an unarmed arm in HumanPartFrames. The
        // torso and legs below match their parts' canvases and pivots likewise, so change them
        // together.
        Canvas c(16, 28, 8, 14, skinMaterial);
        DrawArm(c, standing, look, 0, 2, false, true, 1.0f);
        animation.material = skinMaterial;
        animation.frames.push_back(std::move(c.image));
        animation.pivotX = 8, animation.pivotY = 14;
    } else if (name == "impersonation_end_torso") {
        Canvas c(20, 28, 10, 10, clothesMaterial);
        DrawTorsoBox(c, standing, look, 0, 0);
        DrawHead(c, standing, look, 0, 0);
        animation.material = clothesMaterial;
        animation.frames.push_back(std::move(c.image));
        animation.pivotX = 10, animation.pivotY = 10;
    } else if (name == "impersonation_end_legs") {
        Canvas c(20, 20, 10, 11, trousersMaterial);
        DrawLegs(c, standing, look, 0, 0);
        animation.material = trousersMaterial;
        animation.frames.push_back(std::move(c.image));
        animation.pivotX = 10, animation.pivotY = 11;
    } else {
        throw std::runtime_error("no picture for the human single \"" + name + "\"");
    }
    return animation;
}

} // namespace SuiteWriter
