// contentgen CONTENT_ROOT
//     draws the generated pictures and writes them under CONTENT_ROOT (for instance
//     Textures/Postprocessing/LUT.png). A re-run writes the same bytes.
#include "ContentGenerator.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: contentgen CONTENT_ROOT\n";
        return 2;
    }
    try {
        const std::filesystem::path root = argv[1];
        for (const ContentGenerator::GeneratedFile& file : ContentGenerator::AllFiles()) {
            const std::filesystem::path path = root / file.path;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
            out.close();
            if (!out)
                throw std::runtime_error("cannot write " + path.string());
            std::cout << path.string() << ": " << file.bytes.size() << " bytes\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "contentgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
