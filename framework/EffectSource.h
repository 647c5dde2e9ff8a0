#pragma once
// The text of an effect split into its sections, techniques and passes, with its #include
// files read in; no graphics device is needed, so mod effects can be checked on their own.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {

struct EffectPassSource {
    std::string name, vertexEntry, fragmentEntry;
    int line;
    int source; // GLSL source-string number of the file it is written in
};

struct EffectTechniqueSource {
    std::string name;
    std::vector<EffectPassSource> passes;
};

struct EffectSource {
    std::string common, vertex, fragment;
    std::vector<EffectTechniqueSource> techniques;
    std::vector<std::string> samplers; // in order of declaration
    std::vector<std::string> sources;  // file names by source-string number; the effect itself is 0

    // Throws GraphicsException naming the effect, the line and the file. #include paths are
    // relative to contentRoot (the file's own folder when none is given); an effect without a
    // file includes nothing.
    static EffectSource Parse(std::string_view source, const std::string& effectName, const std::filesystem::path& file,
                              const std::filesystem::path& contentRoot);
    // The same with roots in lookup order: an #include takes the file from the first root that
    // holds it (a mod's folders before the game's content), each root confining its own.
    static EffectSource Parse(std::string_view source, const std::string& effectName, const std::filesystem::path& file,
                              const std::vector<std::filesystem::path>& contentRoots);
};

// The whole file; throws GraphicsException when it cannot be opened.
std::string ReadEffectFile(const std::filesystem::path& path);

} // namespace Framework
