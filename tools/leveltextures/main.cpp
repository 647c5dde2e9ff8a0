// leveltextures CONTENT_ROOT
//     bakes the look generator's texture file into CONTENT_ROOT/Textures/LevelTextures.lvltex.
// The output depends only on the code: a re-run writes the same bytes.
#include "LevelTextureBaker.h"

#include <filesystem>
#include <fstream>
#include <iostream>

// Returns 2 for a wrong argument count, 1 when baking or writing throws, and 0 once the file is
// written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: leveltextures CONTENT_ROOT\n";
        return 2;
    }
    try {
        const LevelTextureBaker::Baked baked = LevelTextureBaker::Bake();
        const std::filesystem::path path = std::filesystem::path(argv[1]) / "Textures" /
                                           (std::string("LevelTextures.") + Zividuz::Scene::GeneratorTextureFileReader::extension);
        // An ofstream does not make missing folders, so the parent folder is created first; one
        // that exists already is left as it is.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(baked.bytes.data()), static_cast<std::streamsize>(baked.bytes.size()));
        // Closing flushes the buffer, so the test below also sees a failure that only comes with
        // the last bytes.
        out.close();
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
        std::cout << path.string() << ": " << baked.file->Count() << " entries, " << baked.bytes.size() << " bytes, "
                  << baked.packed.page.width << "x" << baked.packed.page.height << " page\n";
    } catch (const std::exception& e) {
        std::cerr << "leveltextures: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
