#pragma once
#include "EffectParameter.h"
#include "GraphicsResource.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {

class Effect;

// One program of an effect: a vertex and a fragment entry point.
class EffectPass {
public:
    const std::string& Name() const { return name; }
    // Makes this pass the device's program and hands it the parameters' values and textures.
    void Apply();

private:
    friend class Effect;
    friend class EffectTechnique;
    friend class GraphicsDevice;
    struct Uniform {
        EffectParameter* parameter;
        int location;
        uint64_t uploaded;
    };
    void Upload();
    void SetTargetFlip(float flip);

    Effect* effect = nullptr;
    std::string name;
    uint32_t program = 0;
    std::vector<Uniform> uniforms;
    int flipLocation = -1;
    float flip = 0.0f;
};

class EffectTechnique {
public:
    const std::string& Name() const { return name; }
    std::vector<EffectPass>& Passes() { return passes; }
    // nullptr when absent.
    EffectPass* Pass(std::string_view passName);

private:
    friend class Effect;
    std::string name;
    std::vector<EffectPass> passes;
};

// A GLSL 330 effect in one file with sections; see docs/architecture.md ("Effects").
// Techniques and passes are rebuilt by a reload; parameters survive it (the same objects,
// values kept when the type did not change).
class Effect : public GraphicsResource {
public:
    // Compiles and links every pass; throws GraphicsException with the compiler's log.
    Effect(GraphicsDevice& device, std::string_view source, std::string name = "effect");
    ~Effect() override;

    // Reads the file; throws GraphicsException when it cannot be read or compiled. Its #include
    // paths are relative to contentRoot (the file's own folder when none is given).
    static std::unique_ptr<Effect> FromFile(GraphicsDevice& device, const std::filesystem::path& path,
                                            const std::filesystem::path& contentRoot = {});
    // The same with roots in lookup order (the first that holds an included file gives it).
    static std::unique_ptr<Effect> FromFile(GraphicsDevice& device, const std::filesystem::path& path,
                                            std::vector<std::filesystem::path> contentRoots);

    const std::string& Name() const { return name; }
    const EffectParameterCollection& Parameters() const { return parameters; }
    std::vector<EffectTechnique>& Techniques() { return techniques; }
    EffectTechnique* Technique(std::string_view techniqueName);
    EffectTechnique& CurrentTechnique() { return techniques[current]; }
    void SetCurrentTechnique(const EffectTechnique& technique);

    // Builds the effect anew from its file (FromFile) or from new source, in place, reading its
    // includes again. On a failure the effect keeps working as before and the error is thrown.
    void Reload();
    void Reload(std::string_view source);
    const std::filesystem::path& SourceFile() const { return sourceFile; }

    // A texture being released: parameters stop referring to it.
    void ForgetTexture(const Texture2D* texture);

protected:
    void ReleaseGL() override;

private:
    Effect(GraphicsDevice& device, std::string_view source, std::string name, std::filesystem::path file,
           std::vector<std::filesystem::path> roots);
    void Build(std::string_view source);
    void DeletePrograms(std::vector<EffectTechnique>& list);

    std::string name;
    std::filesystem::path sourceFile;
    std::vector<std::filesystem::path> contentRoots;
    EffectParameterCollection parameters;
    std::vector<EffectTechnique> techniques;
    std::size_t current = 0;
};

} // namespace Framework
