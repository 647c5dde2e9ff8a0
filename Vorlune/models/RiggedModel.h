#pragma once
#include "Color.h"
#include "Effect.h"
#include "Matrix.h"
#include "Quaternion.h"
#include "Texture2D.h"
#include "Vector2.h"
#include "engine/math/AABB.h"
#include "models/Model.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace Framework {
class ContentManager;
class GraphicsDevice;
} // namespace Framework

namespace Zividuz::Graphics3D {

// A skinned model with the effect it draws with. The model is turned a half turn about the
// view axis (y grows downward on screen) and scaled by its scale before its pose.
class RiggedModel {
public:
    static constexpr const char* effectName = "Effects/Models/DefaultModel";

    // Raises ArgumentException for a repeated mesh or bone name.
    RiggedModel(Framework::GraphicsDevice& device, Framework::ContentManager& content,
                std::vector<int32_t> skeleton, std::unique_ptr<Model> model, Framework::Vector3 scale);
    RiggedModel(const RiggedModel&) = delete;
    RiggedModel& operator=(const RiggedModel&) = delete;

    const Model& UnderlyingModel() const { return *underlyingModel; }
    const Framework::Matrix& WorldView() const { return worldView; }
    Framework::Vector3 Scale() const { return scale; }
    // Entry i names the model bone whose matrix fills skinning slot i.
    const std::vector<int32_t>& SkinningSlots() const { return skeleton; }
    Framework::Texture2D* Skin() const { return skin; }
    void SetSkin(Framework::Texture2D* texture);

    const ModelBone* GetBone(const std::string& name) const;
    int32_t GetMeshIndex(const std::string& name) const;

    void ComputeWorldViewProjection(Framework::Vector3 position, Framework::Quaternion rotation);
    // Empty matrices leave "Bones" as it was.
    void Draw(int32_t meshIndex, Framework::Vector3 position, Framework::Quaternion rotation,
              const Framework::Matrix& projection, Framework::Color color, std::span<const Framework::Matrix> skeleton);
    void Draw(Framework::Vector3 position, Framework::Quaternion rotation, const Framework::Matrix& projection,
              Framework::Color color, std::span<const Framework::Matrix> skeleton);
    void DrawMesh(int32_t index);

    // The mesh's skinned vertices in projected units, y downward; each appended to points
    // when given. Reads the vertices back from the device: for baking, not per frame.
    Engine::AABB ComputeAnimationAABB(int32_t meshIndex, const Framework::Matrix& worldViewProj,
                                      std::span<const Framework::Matrix> skeleton,
                                      std::vector<Framework::Vector2>* points) const;
    Engine::AABB ComputeAnimationAABB(const Framework::Matrix& worldViewProj,
                                      std::span<const Framework::Matrix> skeleton,
                                      std::vector<Framework::Vector2>* points) const;

private:
    void DrawMeshPart(const ModelMeshPart& part);
    void SetParameters(const Framework::Matrix& projection, Framework::Color color,
                       std::span<const Framework::Matrix> matrices, Framework::Vector3 position,
                       Framework::Quaternion rotation);
    const ModelMesh& Mesh(int32_t index) const;

    std::unique_ptr<Model> underlyingModel;
    Framework::Vector3 scale;
    Framework::GraphicsDevice* device;
    Framework::Effect* effect;
    Framework::EffectParameter* effectColor;
    Framework::EffectParameter* effectWorldView;
    Framework::EffectParameter* effectProjection;
    Framework::EffectParameter* effectBones;
    Framework::EffectParameter* textureParameter;
    std::unordered_map<std::string, int32_t> meshLookup;
    std::unordered_map<std::string, int32_t> boneLookup;
    Framework::Matrix world;
    Framework::Matrix view = Framework::Matrix::Identity();
    Framework::Matrix worldView = Framework::Matrix::Identity();
    Framework::Texture2D* skin = nullptr;
    std::vector<int32_t> skeleton;
    mutable std::vector<RiggedModelVertex> readBack;
};

} // namespace Zividuz::Graphics3D
