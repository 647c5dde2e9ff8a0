// soundgen CONTENT: renders every recipe into CONTENT/Audio/Samples.
#include "SoundGen.h"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: soundgen CONTENT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Audio" / "Samples";
    // With an error_code the call reports failure here instead of throwing; folders that already
    // exist are no error.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::cerr << "soundgen: couldn't create " << folder.string() << ": " << error.message() << "\n";
        return 1;
    }
    for (const SoundGen::Recipe& recipe : SoundGen::GameRecipes()) {
        // The whole sound is rendered before its file is opened and truncated.
        const auto bytes = SoundGen::RenderWav(recipe);
        std::ofstream out(folder / recipe.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open also ends up here, because write does nothing on a failed stream. Files
        // finished earlier stay on disk.
        if (!out) {
            std::cerr << "soundgen: couldn't write " << (folder / recipe.file).string() << "\n";
            return 1;
        }
        std::cout << (folder / recipe.file).string() << "\n";
    }
    return 0;
}
