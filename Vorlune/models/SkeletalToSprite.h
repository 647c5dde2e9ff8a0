#pragma once
#include "Color.h"
#include "Matrix.h"
#include "RenderTarget2D.h"
#include "SpriteBatch.h"
#include "Vector2.h"
#include "engine/math/AABB.h"
#include "graphics/sprites/SpritesheetFile.h"
#include "models/AnimatedSkeleton.h"
#include "models/AnimationClipData.h"
#include "models/RiggedModel.h"
#include "vocabulary/MaterialType.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Zividuz::Graphics3D {

// Supplies what the baker poses and copies. The caller owns everything returned.
class I3DContentLoader {
public:
    virtual ~I3DContentLoader() = default;
    virtual RiggedModel& LoadRiggedModel() = 0;
    virtual Framework::Texture2D* LoadTexture() = 0;
    virtual const SkeletalAnimation& LoadSkeletalAnimation(const std::string& path) = 0;
    virtual Framework::Texture2D* LoadExtraSpritesheetTexture() = 0;
    virtual const Graphics::SpritesheetFile* LoadExtraSpritesheet() = 0;
};

// Receives the baker's progress lines: "{0}", "{1}" in the format stand for the arguments.
class I3DContentLogger {
public:
    virtual ~I3DContentLogger() = default;
    virtual void Log(const std::string& format, std::span<const std::string> arguments) = 0;
};

// One animation to bake.
struct AnimationConfig {
    static constexpr float FACE_FRONT = 0.0f;
    static constexpr float FACE_BACK = 180.0f;
    static constexpr float FACE_RIGHT = 90.0f;
    static constexpr float FACE_LEFT = -90.0f;

    std::string name;
    std::string assetA;
    // Set: the animation blends from assetA's clip into this one.
    std::string assetB;
    // Set: the animation blends in from this clip and out to it.
    std::string fadeAsset;
    float fadeBlendTime = 0.0f;
    int32_t framerate = 60;
    float angleA = 90.0f;
    float angleB = 90.0f;
    float duration = 1.0f;
    std::string meshPart;
    // Set: the frames of an earlier animation of that name, baked nothing of its own.
    std::string copyFrom;
    bool reversed = false;

    bool IsTransition() const { return !assetB.empty(); }
};

// Which meshes a body part bakes, where its pivot and attachment come from.
struct AnimatedMeshConfig {
    float attachmentOffset = 0.0f;
    std::string attachmentBone;
    std::string pivotAsBone;
    Framework::Vector2 pivot;
    std::vector<std::string> parts;
};

// Poses a rigged model with skeleton clips, renders every sampled pose with an orthographic
// camera and packs the frames into three 1,024 x 1,024 pages held in the red, green and blue
// channels of one texture, described by a sprite-sheet file with pivots and attachments.
class SkeletalToSprite {
public:
    static constexpr int pageSize = 1024;
    static constexpr int targetSize = 2048;
    static constexpr double farPast = -922337203685.4775;
    static constexpr float repeatedPoseDistanceSquared = 1.0f / 4194304.0f; // 2^-22

    struct ColumnHeights {
        int32_t position = 0;
        int32_t next = 0;
        int32_t height = 0;
        friend bool operator<(const ColumnHeights& a, const ColumnHeights& b) { return a.position < b.position; }
    };

    // One page's packing: a skyline of the finished rows and the runs of the row being filled.
    struct ChannelContext {
        Framework::Vector2 position;
        Scene::MaterialType material = Scene::MaterialType::MULTICHANNEL_R;
        int32_t columnIndex = 0;
        Framework::Vector2 offset;
        std::vector<ColumnHeights> columns;
        std::vector<ColumnHeights> newColumns;
        Framework::Color color;

        // The free height under a frame of the width at the current position.
        int32_t GetYLimit(float width) const;
        // Moves the box (and the position) to where the frame goes; may start a new row.
        void FitAABBIn(Engine::AABB& box, float width);
        void OccupySpace(int32_t w, int32_t h);
        void Reset();
    };

    static const AnimatedMeshConfig& MeshPartToConfig(const std::string& meshPart);

    explicit SkeletalToSprite(Framework::GraphicsDevice& device);
    SkeletalToSprite(const SkeletalToSprite&) = delete;
    SkeletalToSprite& operator=(const SkeletalToSprite&) = delete;
    ~SkeletalToSprite();

    void SetLogger(I3DContentLogger* value) { logger = value; }
    void SetAnimationDirectory(std::string value) { animationDirectory = std::move(value); }
    const std::string& AnimationDirectory() const { return animationDirectory; }

    // Raises EngineException for a copy that names no earlier animation.
    void LoadAnimations(I3DContentLoader& loader, std::span<const AnimationConfig> configs);
    // Null when no model was loaded. Raises EngineException, naming the animation, for a frame
    // that does not fit in its page; the device state is restored either way.
    std::unique_ptr<Graphics::SpritesheetFile> Process(const Graphics::SpritesheetFile* extraSpritesheet,
                                                       Framework::Texture2D* extraSpritesheetTexture);

    Framework::Texture2D& Output() { return *output; }
    // Red, green, blue, alpha, rows from the top; read once, then kept.
    const std::vector<uint8_t>& OutputData();
    const std::array<ChannelContext, 3>& Channels() const { return channels; }
    // The 2,048 x 2,048 picture the frames are drawn into, before the composite.
    Framework::RenderTarget2D& IntermediateOutput() { return *intermediateOutput; }

    void Dispose();

private:
    struct Animation {
        std::string name;
        std::string copyFrom;
        const AnimationClipData* clip = nullptr;
        const AnimationClipData* transitionToClip = nullptr;
        const AnimationClipData* fadeBlendClip = nullptr;
        float fadeBlendTime = 0.0f;
        float attachmentOffset = 0.0f;
        int32_t attachment = -1;
        int32_t pivotBone = -1;
        float angleA = 0.0f;
        float angleB = 0.0f;
        double duration = 0.0;
        float spritesheetDuration = 1.0f;
        int32_t samples = 1;
        int32_t blendSamples = 1;
        int32_t framerate = 60;
        Framework::Vector2 pivotOffset;
        bool reversed = false;
        std::vector<int32_t> meshParts;
    };

    void PrepareChannels();
    void PrepareAnimationCollection(const Framework::Matrix& projection, AnimatedSkeleton& skeleton,
                                    const Animation& animation, Graphics::SpritesFile& list);
    void AddSprite(const Framework::Matrix& projection, AnimatedSkeleton& skeleton, const Animation& animation,
                   Graphics::SpritesFile& list, float angle, double time, double loopTime);
    // The bone's origin in whole pixels of the target plus the offset; its y axis on screen.
    Framework::Vector2 GetPivot(AnimatedSkeleton& skeleton, int32_t bone, Framework::Vector2 offset,
                                const Framework::Matrix& projection, Framework::Vector2& direction) const;
    void AddExtraSprites(const Graphics::SpritesheetFile& extra, Framework::Texture2D& texture,
                         Graphics::SpritesheetFile& result);
    void AddExtraSprite(const Graphics::SingleSpriteFile& frame, Framework::Texture2D& texture,
                        const std::string& name, Graphics::SpritesFile& list);
    ChannelContext& NextChannel();
    void CheckFits(const Engine::AABB& box, const std::string& name) const;
    void Log(const std::string& format, std::initializer_list<std::string> arguments);
    void RestoreDeviceState();

    Framework::GraphicsDevice* device;
    std::unique_ptr<Framework::RenderTarget2D> output;
    std::unique_ptr<Framework::RenderTarget2D> intermediateOutput;
    std::array<ChannelContext, 3> channels;
    I3DContentLogger* logger = nullptr;
    std::unique_ptr<Framework::SpriteBatch> spriteBatch;
    RiggedModel* model = nullptr;
    Framework::Texture2D* texture = nullptr;
    std::vector<Animation> animations;
    std::vector<Framework::Vector2> points;
    std::vector<Framework::Vector2> previousPoints;
    std::vector<uint8_t> outputData;
    int32_t rootBone = -1;
    std::string animationDirectory;
    int32_t nextChannel = 0;
    std::shared_ptr<Graphics::SingleSpriteFile> previousSprite;
};

} // namespace Zividuz::Graphics3D
