/*
 * Bakes skeletal animations into flat sprite frames. LoadAnimations turns configs into clip
 * pointers, bone indices and sample counts; Process then poses the skeleton for each sample, and
 * AddSprite measures, places and draws the frame. Frames take turns on three pages, which are
 * three quadrants of one large target, each with its own colour, and a final additive pass lays
 * the quadrants over each other. Each page's ChannelContext carries its packing state from frame
 * to frame, so the order of placing, drawing and occupying space matters. LoadAnimations has to
 * run before Process, and Process before OutputData.
 */
#include "models/SkeletalToSprite.h"

#include "GraphicsDevice.h"
#include "Quaternion.h"
#include "Vector3.h"
#include "engine/errors/EngineException.h"
#include "graphics/sprites/ArrangedSingleSpriteInfoEnumerator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace Zividuz::Graphics3D {

using Framework::Color;
using Framework::Matrix;
using Framework::Vector2;
using Framework::Vector3;
using Graphics::SingleSpriteFile;
using Graphics::SpritesFile;
using Graphics::SpritesheetFile;

namespace {

// Pivot offsets are in pixels with y pointing down, so a negative y puts the pivot above the bone
// it is measured from.
const Vector2 feetPivot(0.0f, -6.0f);
const Vector2 neckPivot(0.0f, -32.0f);

const std::map<std::string, AnimatedMeshConfig>& MeshConfigs()
{
    // The values are, in order, attachment offset, attachment bone, pivot bone, pivot offset and
    // meshes. An empty attachment bone means no attachment is computed, and an empty pivot bone
    // makes AddSprite fall back to the root bone.
    static const std::map<std::string, AnimatedMeshConfig> configs = {
        {"back_arm", {3.0f, "rig:LeftHand", "", neckPivot, {"LeftHand_GenericHuman.004"}}},
        {"front_arm", {3.0f, "rig:RightHand", "", neckPivot, {"RightHand_GenericHuman.003"}}},
        {"ragdoll_back_arm",
         {3.0f, "rig:LeftShoulder", "rig:LeftShoulder", Vector2(0.0f, 0.0f), {"LeftHand_GenericHuman.004"}}},
        {"ragdoll_front_arm",
         {3.0f, "rig:RightShoulder", "rig:RightShoulder", Vector2(0.0f, 0.0f), {"RightHand_GenericHuman.003"}}},
        {"torso",
         {3.0f,
          "rig:RightHand",
          "",
          neckPivot,
          {"Head_GenericHuman", "Torso_GenericHuman.002", "RightHand_GenericHuman.003"}}},
        {"torso_only", {0.0f, "", "", neckPivot, {"Torso_GenericHuman.002"}}},
        {"legs", {0.0f, "rig:Hips", "", feetPivot, {"Legs_GenericHuman.001"}}},
        {"head", {0.0f, "", "", neckPivot, {"Head_GenericHuman"}}},
    };
    return configs;
}

// Gives -1 for an empty or unknown name, which callers read as "no bone". The index comes from
// pointer subtraction, so GetBone has to return an element of the same array that Bones() exposes.
int32_t BoneIndex(const RiggedModel& model, const std::string& name)
{
    if (name.empty())
        return -1;
    const ModelBone* bone = model.GetBone(name);
    if (bone == nullptr)
        return -1;
    return static_cast<int32_t>(bone - model.UnderlyingModel().Bones().data());
}

// The returned pointer refers into the loader's animation and is kept in the Animation entry, so
// that object has to stay alive and unchanged until baking is done. Clips after the first are
// ignored.
const AnimationClipData* FirstClip(const SkeletalAnimation& animation, const std::string& path)
{
    if (animation.clips.empty())
        throw Engine::EngineException("The skeletal animation \"" + path + "\" has no clip.");
    return &animation.clips.front();
}

// Adds a slash only where one is needed: "anims" and "walk" give "anims/walk", and so do "anims/"
// and "walk". An empty directory leaves the path as it is.
std::string JoinPath(const std::string& directory, const std::string& path)
{
    if (directory.empty())
        return path;
    if (directory.back() == '/')
        return directory + path;
    return directory + "/" + path;
}

// The rectangle's box moved so that its top-left is at the point; returns the shift.
Vector2 RepositionSpriteToTopLeft(Engine::AABB& box, Vector2 topLeft)
{
    const Vector2 shift(topLeft.X - box.minX, topLeft.Y - box.minY);
    box = Engine::AABB(box.minX + shift.X, box.minY + shift.Y, box.maxX + shift.X, box.maxY + shift.Y);
    return shift;
}

void Move(Engine::AABB& box, float dx, float dy)
{
    box = Engine::AABB(box.minX + dx, box.minY + dy, box.maxX + dx, box.maxY + dy);
}

} // namespace

// --- Packing ---------------------------------------------------------------------------------

int32_t SkeletalToSprite::ChannelContext::GetYLimit(float width) const
{
    if (columns.empty())
        return 0;
    size_t index = static_cast<size_t>(std::clamp<int32_t>(columnIndex, 0, static_cast<int32_t>(columns.size()) - 1));
    int32_t limit = columns[index].height;
    const float right = position.X + width;
    while (right >= static_cast<float>(columns[index].next) && index + 1 < columns.size()) {
        ++index;
        limit = std::max(limit, columns[index].height);
    }
    return limit;
}

// Expects the box's top-left to sit at position, as RepositionSpriteToTopLeft leaves it. Box and
// position are moved together throughout, because AddSprite draws from position but records the
// box.
void SkeletalToSprite::ChannelContext::FitAABBIn(Engine::AABB& box, float width)
{
    int32_t limit;
    if (box.maxX > static_cast<float>(pageSize)) {
        // Takes the old position out of the box before starting the new row, so that the new
        // position can be added to it below.
        Move(box, -position.X, -position.Y);
        position.X = 0.0f;
        columnIndex = 0;
        // The row just finished becomes the skyline that the next row rests on. If no frame was
        // placed in it, the columns are empty and GetYLimit gives 0.
        columns = newColumns;
        std::sort(columns.begin(), columns.end());
        newColumns.clear();
        position.Y = static_cast<float>(GetYLimit(width));
        Move(box, position.X, position.Y);
        limit = static_cast<int32_t>(position.Y);
    } else {
        limit = GetYLimit(width);
    }
    if (box.minX < 0.0f) {
        const float dx = -box.minX;
        Move(box, dx, 0.0f);
        position.X += dx;
    }
    // Drops or lifts the frame onto the skyline. With position.Y at 40 and a limit of 64, both the
    // box and the position move down by 24.
    const float dy = static_cast<float>(limit) - box.minY;
    Move(box, 0.0f, dy);
    position.Y += dy;
}

// Records the placed frame for the next row's skyline and steps past it with a one-pixel gap. A
// frame 30 wide and 50 high at (10, 64) becomes the column 10 to 41 with height 114, and
// position.X becomes 41. Call it after the frame has been drawn, since drawing reads position.
void SkeletalToSprite::ChannelContext::OccupySpace(int32_t w, int32_t h)
{
    const float x = position.X;
    newColumns.push_back({static_cast<int32_t>(x), static_cast<int32_t>(x + static_cast<float>(w) + 1.0f),
                          static_cast<int32_t>(static_cast<float>(h) + position.Y)});
    position.X += static_cast<float>(w + 1);
}

// Starts with an empty skyline: one column across the whole page at height 0.
void SkeletalToSprite::ChannelContext::Reset()
{
    newColumns.clear();
    columns.assign(1, ColumnHeights{0, pageSize, 0});
    columnIndex = 0;
}

// An unknown or empty mesh part gets the "torso" entry instead of an error. The reference points
// into a static table, so it stays valid.
const AnimatedMeshConfig& SkeletalToSprite::MeshPartToConfig(const std::string& meshPart)
{
    const auto& configs = MeshConfigs();
    const auto found = configs.find(meshPart);
    return found != configs.end() ? found->second : configs.at("torso");
}

// --- Baker -----------------------------------------------------------------------------------

SkeletalToSprite::SkeletalToSprite(Framework::GraphicsDevice& device)
    : device(&device),
      output(std::make_unique<Framework::RenderTarget2D>(device, pageSize, pageSize, false,
                                                         Framework::SurfaceFormat::Color,
                                                         Framework::DepthFormat::None, 0,
                                                         Framework::RenderTargetUsage::PreserveContents)),
      intermediateOutput(std::make_unique<Framework::RenderTarget2D>(
          device, targetSize, targetSize, false, Framework::SurfaceFormat::Color, Framework::DepthFormat::Depth16, 0,
          Framework::RenderTargetUsage::PreserveContents)),
      spriteBatch(std::make_unique<Framework::SpriteBatch>(device))
{
    const std::array<std::pair<Scene::MaterialType, Color>, 3> kinds = {{
        {Scene::MaterialType::MULTICHANNEL_R, Color(255, 0, 0, 255)},
        {Scene::MaterialType::MULTICHANNEL_G, Color(0, 255, 0, 255)},
        {Scene::MaterialType::MULTICHANNEL_B, Color(0, 0, 255, 255)},
    }};
    // Each page gets its own quadrant of the 2,048-pixel target, with the fourth left over.
    // AddSprite adds the offset when drawing, and the composite in Process takes it away again.
    const std::array<Vector2, 3> offsets = {Vector2(0.0f, 0.0f), Vector2(pageSize, 0.0f), Vector2(0.0f, pageSize)};
    for (size_t i = 0; i < channels.size(); ++i) {
        channels[i].material = kinds[i].first;
        channels[i].color = kinds[i].second;
        channels[i].offset = offsets[i];
        channels[i].Reset();
    }
    points.reserve(1024);
    previousPoints.reserve(1024);
}

SkeletalToSprite::~SkeletalToSprite() { Dispose(); }

// Can be called again, as the destructor does, because resetting an empty pointer does nothing.
// Output and IntermediateOutput dereference these pointers, so neither may be used afterwards.
void SkeletalToSprite::Dispose()
{
    spriteBatch.reset();
    output.reset();
    intermediateOutput.reset();
}

// Without a logger this does nothing. The span covers a temporary argument list, so a logger may
// read it only during the call.
void SkeletalToSprite::Log(const std::string& format, std::initializer_list<std::string> arguments)
{
    if (logger != nullptr)
        logger->Log(format, std::span<const std::string>(arguments.begin(), arguments.size()));
}

// Keeps raw pointers to the loader's model, texture and clips, which therefore have to outlive the
// baking. If a config is rejected, the exception leaves the entries read before it in the list.
void SkeletalToSprite::LoadAnimations(I3DContentLoader& loader, std::span<const AnimationConfig> configs)
{
    model = &loader.LoadRiggedModel();
    texture = loader.LoadTexture();
    model->SetSkin(texture);
    rootBone = BoneIndex(*model, "RootNode");
    animations.clear();
    for (const AnimationConfig& config : configs) {
        Animation animation;
        animation.name = config.name;
        if (!config.copyFrom.empty()) {
            // Process fills copies from lists it has already baked, so the source has to come
            // earlier in the configs.
            const bool earlier = std::any_of(animations.begin(), animations.end(),
                                             [&](const Animation& a) { return a.name == config.copyFrom; });
            if (!earlier)
                throw Engine::EngineException("The animation \"" + config.name + "\" copies \"" + config.copyFrom +
                                              "\", which is not listed before it.");
            animation.copyFrom = config.copyFrom;
            animation.reversed = config.reversed;
            // A copy keeps a null clip and no samples of its own; Process takes its frames from
            // the source.
            animations.push_back(std::move(animation));
            continue;
        }
        const std::string pathA = JoinPath(animationDirectory, config.assetA);
        animation.clip = FirstClip(loader.LoadSkeletalAnimation(pathA), pathA);
        if (config.IsTransition()) {
            const std::string path = JoinPath(animationDirectory, config.assetB);
            animation.transitionToClip = FirstClip(loader.LoadSkeletalAnimation(path), path);
        }
        if (!config.fadeAsset.empty()) {
            const std::string path = JoinPath(animationDirectory, config.fadeAsset);
            animation.fadeBlendClip = FirstClip(loader.LoadSkeletalAnimation(path), path);
        }
        const AnimatedMeshConfig& meshConfig = MeshPartToConfig(config.meshPart);
        for (const std::string& mesh : meshConfig.parts)
            animation.meshParts.push_back(model->GetMeshIndex(mesh));
        // A transition lasts as long as the config says, while a plain animation is sampled over
        // its clip's own length. The sprite sheet records the config's duration in both cases.
        animation.duration = config.IsTransition() ? static_cast<double>(config.duration) : animation.clip->duration;
        animation.spritesheetDuration = config.duration;
        animation.fadeBlendTime = config.fadeBlendTime;
        animation.attachmentOffset = meshConfig.attachmentOffset;
        animation.attachment = BoneIndex(*model, meshConfig.attachmentBone);
        constexpr float degrees = std::numbers::pi_v<float> / 180.0f;
        animation.angleA = config.angleA * degrees;
        animation.angleB = config.angleB * degrees;
        // The product is cut to a whole number but never falls below 1: 60 frames a second over
        // 0.51 seconds is 30.6, which gives 30 samples. The minimum also keeps the divisions by
        // these counts valid.
        animation.samples = std::max(1, static_cast<int32_t>(std::trunc(config.framerate * animation.duration)));
        animation.blendSamples = std::max(1, static_cast<int32_t>(std::trunc(static_cast<float>(config.framerate) *
                                                                             config.fadeBlendTime)));
        animation.framerate = config.framerate;
        animation.reversed = config.reversed;
        animation.pivotOffset = meshConfig.pivot;
        animation.pivotBone = BoneIndex(*model, meshConfig.pivotAsBone);
        animations.push_back(std::move(animation));
    }
}

// Sets fixed states, not ones saved before baking, so a caller that relies on other settings has
// to apply them again.
void SkeletalToSprite::RestoreDeviceState()
{
    device->SetDepthStencilState(Framework::DepthStencilState::None());
    device->SetBlendState(Framework::BlendState::AlphaBlend());
    device->SamplerStates()[0] = Framework::SamplerState::PointClamp();
    device->SetRenderTarget(nullptr);
}

// The target has to be bound before the clear, which acts on the bound target. Black matters
// because the composite adds colours, and black adds nothing.
void SkeletalToSprite::PrepareChannels()
{
    device->SetRenderTarget(intermediateOutput.get());
    device->Clear(Framework::ClearOptions::All, Color::Black(), 1.0f, 0);
    for (ChannelContext& channel : channels)
        channel.Reset();
}

std::unique_ptr<SpritesheetFile> SkeletalToSprite::Process(const SpritesheetFile* extraSpritesheet,
                                                           Framework::Texture2D* extraSpritesheetTexture)
{
    if (model == nullptr)
        return nullptr;
    // The destructor runs on a normal return and when CheckFits throws, so the device is not left
    // bound to a bake target.
    struct Restore {
        SkeletalToSprite* baker;
        ~Restore() { baker->RestoreDeviceState(); }
    } restore{this};
    // Drops the cached pixels so that OutputData reads the new picture.
    outputData.clear();

    device->SetBlendState(Framework::BlendState::AlphaBlend());
    device->SamplerStates()[0] = Framework::SamplerState::PointClamp();
    device->SamplerStates()[1] = Framework::SamplerState::LinearClamp();
    device->SetDepthStencilState(Framework::DepthStencilState::Default());
    AnimatedSkeleton skeleton(*model);

    PrepareChannels();
    // One world unit is one target pixel and y points down, which lets AddSprite use packed pixel
    // positions directly as the model's translation.
    const Matrix projection = Matrix::CreateOrthographicOffCenter(0.0f, targetSize, targetSize, 0.0f, -1000.0f, 1000.0f);

    auto result = std::make_unique<SpritesheetFile>();
    // Holds plain pointers to lists owned by the result; moving a unique_ptr into the vector does
    // not move the list itself. If a name occurs twice, a later copy takes the most recent list.
    std::map<std::string, SpritesFile*> baked;
    for (const Animation& animation : animations) {
        auto list = std::make_unique<SpritesFile>();
        list->name = animation.name;
        list->duration = animation.spritesheetDuration;
        list->parent = result.get();
        const auto source = animation.copyFrom.empty() ? baked.end() : baked.find(animation.copyFrom);
        if (source != baked.end()) {
            // The copy shares the source's frames, so no new page space is used. Reversing changes
            // only their order.
            Log("Cloning {1} to {0}...", {animation.copyFrom, animation.name});
            const auto& frames = source->second->sprites;
            if (animation.reversed)
                list->sprites.assign(frames.rbegin(), frames.rend());
            else
                list->sprites = frames;
        } else if (animation.clip != nullptr) {
            Log("Processing {0}...", {animation.name});
            PrepareAnimationCollection(projection, skeleton, animation, *list);
        }
        baked[animation.name] = list.get();
        result->irregularSprites.push_back(std::move(list));
    }

    if (extraSpritesheet != nullptr && extraSpritesheetTexture != nullptr)
        AddExtraSprites(*extraSpritesheet, *extraSpritesheetTexture, *result);

    device->SetRenderTarget(output.get());
    device->Clear(Color::Black());
    spriteBatch->Begin(Framework::SpriteSortMode::Deferred, &Framework::BlendState::Additive(),
                       &Framework::SamplerState::PointClamp(), &Framework::DepthStencilState::None(),
                       &Framework::RasterizerState::CullNone());
    // Each draw slides one quadrant onto the page, and the target's edges cut off the rest. The
    // green page's offset is (1024, 0), so drawing at (-1024, 0) brings target pixel (1034, 20) to
    // (10, 20). Additive blending keeps the earlier colours in place.
    for (const ChannelContext& channel : channels)
        spriteBatch->Draw(*intermediateOutput, Vector2(-channel.offset.X, -channel.offset.Y), Color::White());
    spriteBatch->End();
    return result;
}

// Reads the texture back once and keeps 1,024 x 1,024 x 4 = 4,194,304 bytes until Process runs
// again.
const std::vector<uint8_t>& SkeletalToSprite::OutputData()
{
    if (outputData.empty()) {
        outputData.resize(static_cast<size_t>(pageSize) * pageSize * 4);
        output->GetData(std::span<uint8_t>(outputData));
    }
    return outputData;
}

void SkeletalToSprite::PrepareAnimationCollection(const Matrix& projection, AnimatedSkeleton& skeleton,
                                                  const Animation& animation, SpritesFile& list)
{
    // Clears the pose and the repeated-frame memory, so that an animation does not reuse the last
    // frame of the one before.
    skeleton.ResetBones();
    previousPoints.clear();
    previousSprite.reset();

    const double e = animation.clip->duration;
    double f = e;
    if (animation.transitionToClip != nullptr) {
        const double g = animation.transitionToClip->duration;
        // Starts the transition g seconds before the first clip completes a whole number of loops.
        // With e = 1 and g = 0.4, f is 3 * 1 - 0.4 = 2.6, which loops to 0.6. A zero-length second
        // clip uses e, which avoids dividing by zero.
        f = g > 0.0 ? std::ceil(e / g) * e - g : e;
    }
    const int32_t n = animation.samples;
    const int32_t b = animation.fadeBlendClip != nullptr ? animation.blendSamples : 0;
    // Stretches the progress so that the last sample reaches the end angle. For n = 4 the progress
    // values 0, 0.25, 0.5 and 0.75 times 4/3 become 0, 1/3, 2/3 and 1. A single sample keeps 1,
    // since n - 1 would be 0.
    const float s = n > 1 ? static_cast<float>(n) / static_cast<float>(n - 1) : 1.0f;
    const auto loop = [e](double t) { return e > 0.0 ? std::fmod(t, e) : 0.0; };

    double h = f;
    if (animation.fadeBlendClip != nullptr) {
        // Poses the fade clip first, so the main clip started at f has something to blend from.
        skeleton.PlayNewAnimation(*animation.fadeBlendClip, farPast, 0.0f);
        skeleton.ComputeAnimation(0.0, 0.0);
        skeleton.PlayNewAnimation(*animation.clip, f, animation.fadeBlendTime);
        for (int32_t i = 0; i < b; ++i) {
            const double t = static_cast<double>(i) * animation.fadeBlendTime / b + f;
            AddSprite(projection, skeleton, animation, list, animation.angleA, t, loop(t));
            h = t;
        }
        // Starting the clip at farPast puts its blend window long before the sampled times, so the
        // frames that follow are past the fade-in.
        skeleton.PlayNewAnimation(*animation.clip, farPast, animation.fadeBlendTime);
        skeleton.ComputeAnimation(e, e);
    } else {
        skeleton.PlayNewAnimation(*animation.clip, farPast, 0.0f);
    }

    if (animation.transitionToClip != nullptr) {
        skeleton.ComputeAnimation(0.0, 0.0);
        // The blend begins at h and lasts the whole animation, matching the times sampled in the
        // loop below.
        skeleton.PlayNewAnimation(*animation.transitionToClip, h, static_cast<float>(animation.duration));
    }

    double last = h;
    // Leaves room for b fade-in and b fade-out frames: with n = 30 and b = 5, that is 5 + 20 + 5.
    // If 2 * b exceeds n, the loop is skipped and last stays at h.
    for (int32_t k = 0; k < n - 2 * b; ++k) {
        const double m = animation.reversed ? static_cast<double>(n - k - 1) / n : static_cast<double>(k) / n;
        const double time = m * animation.duration + h;
        const float angle = static_cast<float>(m) * s * (animation.angleB - animation.angleA) + animation.angleA;
        AddSprite(projection, skeleton, animation, list, angle, time, loop(time));
        last = time;
    }

    if (animation.fadeBlendClip != nullptr) {
        skeleton.PlayNewAnimation(*animation.fadeBlendClip, last, animation.fadeBlendTime);
        for (int32_t i = 0; i < b; ++i) {
            const double t = static_cast<double>(i) * animation.fadeBlendTime / b + last;
            AddSprite(projection, skeleton, animation, list, animation.angleB, t, loop(t));
        }
    }
}

// Needs the current pose and the model's world-view matrix, so AddSprite computes both first. An
// index outside the bone list uses the identity matrix, meaning the model's own origin.
Vector2 SkeletalToSprite::GetPivot(AnimatedSkeleton& skeleton, int32_t bone, Vector2 offset,
                                   const Matrix& projection, Vector2& direction) const
{
    const Matrix worldViewProjection = model->WorldView() * projection;
    Matrix absolute = Matrix::Identity();
    if (bone >= 0 && static_cast<size_t>(bone) < skeleton.Bones().size())
        absolute = skeleton.Bones()[static_cast<size_t>(bone)]->AbsoluteTransform();
    const Vector3 origin = Vector3::Transform(Vector3(absolute.M41, absolute.M42, absolute.M43), worldViewProjection);
    const Vector3 axis = Vector3::TransformNormal(Vector3(absolute.M21, absolute.M22, absolute.M23), worldViewProjection);
    // Clip-space y points up and pixel y points down, hence the sign change. An axis seen end-on
    // has no length on screen, and (1, 0) then stands in for it.
    direction = Vector2(axis.X, -axis.Y);
    const float length = direction.Length();
    direction = length > 0.0f ? Vector2(direction.X / length, direction.Y / length) : Vector2(1.0f, 0.0f);
    // Clip coordinates from -1 to 1 span 2,048 pixels, so (value + 1) * 1024 gives the pixel: an x
    // of -0.5 becomes 512.
    return Vector2(std::floor((origin.X + 1.0f) * pageSize) + offset.X,
                   std::floor((1.0f - origin.Y) * pageSize) + offset.Y);
}

// Hands out the pages in rotation. The turn carries on across animations and into the extra
// sprites.
SkeletalToSprite::ChannelContext& SkeletalToSprite::NextChannel()
{
    ChannelContext& channel = channels[static_cast<size_t>(nextChannel)];
    nextChannel = (nextChannel + 1) % static_cast<int32_t>(channels.size());
    return channel;
}

// Checks page coordinates after FitAABBIn, which has already tried a new row; a box still too wide
// is wider than the page itself.
void SkeletalToSprite::CheckFits(const Engine::AABB& box, const std::string& name) const
{
    if (box.maxY > static_cast<float>(pageSize) || box.maxX > static_cast<float>(pageSize))
        throw Engine::EngineException("The frames of \"" + name + "\" do not fit in their " +
                                      std::to_string(pageSize) + " x " + std::to_string(pageSize) +
                                      " page: bake fewer or smaller frames.");
}

void SkeletalToSprite::AddSprite(const Matrix& projection, AnimatedSkeleton& skeleton, const Animation& animation,
                                 SpritesFile& list, float angle, double time, double loopTime)
{
    skeleton.ComputeAnimation(loopTime, time);
    const Framework::Quaternion rotation = Framework::Quaternion::CreateFromAxisAngle(Vector3::Up(), angle);
    const Vector3 origin = Vector3::Zero();
    model->ComputeWorldViewProjection(origin, rotation);

    Vector2 direction;
    Vector2 pivot = GetPivot(skeleton, animation.pivotBone >= 0 ? animation.pivotBone : rootBone,
                             animation.pivotOffset, projection, direction);

    Engine::AABB box;
    box.Clear();
    points.clear();
    for (const int32_t mesh : animation.meshParts) {
        const Engine::AABB projected = skeleton.ComputeAnimationAABB(mesh, projection, origin, rotation, &points);
        if (projected.minX > projected.maxX)
            continue;
        // Rounds outwards to whole pixels, so that partly covered edge pixels stay inside the
        // frame.
        box.UpdateAdd(Engine::AABB(std::floor((projected.minX + 1.0f) * pageSize),
                                   std::floor((projected.minY + 1.0f) * pageSize),
                                   std::ceil((projected.maxX + 1.0f) * pageSize),
                                   std::ceil((projected.maxY + 1.0f) * pageSize)));
    }

    // A pose whose points all lie within 1/2048 of the last drawn frame reuses that frame and
    // takes no page space. The comparison is with the last drawn frame, not the last sample, so
    // slow drift adds up until a new frame is drawn.
    if (previousSprite != nullptr && points.size() == previousPoints.size()) {
        bool same = true;
        for (size_t i = 0; i < points.size() && same; ++i)
            {
            const float dx = points[i].X - previousPoints[i].X;
            const float dy = points[i].Y - previousPoints[i].Y;
            same = dx * dx + dy * dy <= repeatedPoseDistanceSquared;
        }
        if (same) {
            list.sprites.push_back(previousSprite);
            return;
        }
    }

    ChannelContext& channel = NextChannel();
    // Only depth is cleared: the frames already drawn have to stay, but their depth values must
    // not hide this one.
    device->Clear(Framework::ClearOptions::DepthBuffer, Color::Black(), device->Viewport().MaxDepth, 0);
    // With nothing to show, the box collapses to a point, and the padding below turns it into a 2
    // x 2 frame.
    if (box.minX > box.maxX)
        box = Engine::AABB(0.0f, 0.0f, 0.0f, 0.0f);
    Move(box, channel.position.X, channel.position.Y);
    box = Engine::AABB(box.minX - 1.0f, box.minY - 1.0f, box.maxX + 1.0f, box.maxY + 1.0f);
    previousPoints.assign(points.begin(), points.end());

    Vector2 attachmentOffset(0.0f, 0.0f);
    Vector2 attachmentDirection(1.0f, 0.0f);
    if (animation.attachment >= 0) {
        Vector2 dir;
        const Vector2 point = GetPivot(skeleton, animation.attachment, Vector2(0.0f, 0.0f), projection, dir);
        // Measured from the pivot before the pivot is shifted below, while both points are still
        // in the same coordinates. The attachment lies attachmentOffset pixels along the bone's
        // direction.
        attachmentOffset = Vector2(point.X - pivot.X + animation.attachmentOffset * dir.X,
                                   point.Y - pivot.Y + animation.attachmentOffset * dir.Y);
        attachmentDirection = dir;
    }

    // The channel position cancels out, so the shift is 1 minus the unpadded box's corner. For a
    // left edge of -20 it is 21, and a pivot at x = 0 ends up 21 pixels from the frame's left
    // edge.
    const Vector2 shift = RepositionSpriteToTopLeft(box, channel.position);
    pivot = Vector2(pivot.X + shift.X, pivot.Y + shift.Y);
    const int32_t w = static_cast<int32_t>(std::trunc(box.Width()));
    const int32_t h = static_cast<int32_t>(std::trunc(box.Height()));

    channel.FitAABBIn(box, static_cast<float>(w));
    CheckFits(box, animation.name);

    // Read only after FitAABBIn, which may have moved the position to another row. The recorded
    // rectangle leaves out channel.offset because the composite removes it.
    const Vector3 at(channel.position.X + shift.X + channel.offset.X, channel.position.Y + shift.Y + channel.offset.Y,
                     0.0f);
    for (const int32_t mesh : animation.meshParts)
        skeleton.Draw(mesh, projection, at, rotation, channel.color);

    auto sprite = std::make_shared<SingleSpriteFile>();
    sprite->material = static_cast<uint8_t>(channel.material);
    sprite->rect = Graphics::SpriteRect(box.minX, box.minY, static_cast<float>(w), static_cast<float>(h));
    sprite->pivotPixels = Graphics::SpritePoint(pivot.X, pivot.Y);
    sprite->attachment = Graphics::SpriteAttachmentFile(attachmentOffset.X, attachmentOffset.Y, attachmentDirection.X,
                                                        attachmentDirection.Y);
    list.sprites.push_back(sprite);
    previousSprite = std::move(sprite);
    channel.OccupySpace(w, h);
}

// The pages keep their packing state, so these frames follow the baked ones. Regular blocks are
// expanded into single frames, and both kinds end up as irregular lists.
void SkeletalToSprite::AddExtraSprites(const SpritesheetFile& extra, Framework::Texture2D& extraTexture,
                                       SpritesheetFile& result)
{
    device->SetRenderTarget(intermediateOutput.get());
    spriteBatch->Begin(Framework::SpriteSortMode::Deferred, &Framework::BlendState::Additive(),
                       &Framework::SamplerState::PointClamp(), &Framework::DepthStencilState::None(),
                       &Framework::RasterizerState::CullNone());
    for (const auto& block : extra.sprites) {
        auto list = std::make_unique<SpritesFile>();
        list->name = block->name;
        list->parent = &result;
        Graphics::ArrangedSingleSpriteInfoEnumerator frames(*block);
        while (frames.MoveNext())
            AddExtraSprite(frames.Current(), extraTexture, block->name, *list);
        result.irregularSprites.push_back(std::move(list));
    }
    for (const auto& source : extra.irregularSprites) {
        auto list = std::make_unique<SpritesFile>();
        list->name = source->name;
        list->parent = &result;
        for (const auto& frame : source->sprites)
            AddExtraSprite(*frame, extraTexture, source->name, *list);
        result.irregularSprites.push_back(std::move(list));
    }
    spriteBatch->End();
}

void SkeletalToSprite::AddExtraSprite(const SingleSpriteFile& frame, Framework::Texture2D& extraTexture,
                                      const std::string& name, SpritesFile& list)
{
    Engine::AABB box(frame.rect.x, frame.rect.y, frame.rect.x + frame.rect.w, frame.rect.y + frame.rect.h);
    ChannelContext& channel = NextChannel();
    RepositionSpriteToTopLeft(box, channel.position);
    channel.FitAABBIn(box, frame.rect.w);
    CheckFits(box, name);
    const Framework::Rectangle source(static_cast<int>(frame.rect.x), static_cast<int>(frame.rect.y),
                                      static_cast<int>(frame.rect.w), static_cast<int>(frame.rect.h));
    // Drawn without channel.offset, so extra frames from all three pages land in the first
    // quadrant and are kept apart by colour alone. The tint leaves only the page's own channel,
    // and additive blending preserves the others; the composite then copies this quadrant without
    // a shift.
    spriteBatch->Draw(extraTexture, Vector2(box.minX, box.minY), source, channel.color);
    channel.OccupySpace(static_cast<int32_t>(frame.rect.w), static_cast<int32_t>(frame.rect.h));

    auto sprite = std::make_shared<SingleSpriteFile>();
    sprite->material = static_cast<uint8_t>(channel.material);
    sprite->rect = Graphics::SpriteRect(box.minX, box.minY, frame.rect.w, frame.rect.h);
    // The frame is copied at its original size, so its pivot and attachment carry over unchanged.
    sprite->pivotPixels = frame.pivotPixels;
    sprite->attachment = frame.attachment;
    list.sprites.push_back(std::move(sprite));
}

} // namespace Zividuz::Graphics3D
