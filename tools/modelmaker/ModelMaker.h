#pragma once
#include "ModelSource.h"
#include "models/ModelContentReaders.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ModelMaker {

// A compiled model: the model file, its texture and one file per clip, each as bytes.
struct CompiledModel {
    std::string name;
    std::vector<uint8_t> model;
    std::vector<uint8_t> png;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> clips; // clip name, ".skanim" bytes
};

// Reads the JSON source; a fault names the file.
ModelSource ReadSource(const std::filesystem::path& file);
ModelSource ParseSource(const std::string& text, const std::string& fileName);
// Builds the payloads; raises std::runtime_error naming the bone, mesh, box or clip at fault.
Zividuz::Graphics3D::RiggedModelContentReader::Payload BuildModel(const ModelSource& source);
std::vector<Zividuz::Graphics3D::AnimationClipData> BuildClips(const ModelSource& source);
CompiledModel Compile(const ModelSource& source);
// Writes Models/<name>.rmodel, Models/<name>.png and Animations/Clips/<clip>.skanim under root.
void WriteContent(const CompiledModel& compiled, const std::filesystem::path& root);
// A readable listing of compiled files, read back through the game's readers.
std::string Dump(const CompiledModel& compiled);

} // namespace ModelMaker
