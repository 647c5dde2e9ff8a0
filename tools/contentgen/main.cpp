// contentgen CONTENT_ROOT [TOOL_RESOURCES_ROOT]
//     draws the generated pictures and writes them under CONTENT_ROOT (for instance
//     Textures/Postprocessing/LUT.png), and the upload tool's under TOOL_RESOURCES_ROOT
//     (normally Oskvell/Resources). A re-run writes the same bytes.
#include "ContentGenerator.h"
#include "ToolResources.h"

#include <fstream>
#include <iostream>
#include <utility>
#include <vector>

// Returns 2 for wrong arguments, 1 when drawing or writing throws, and 0 on success.
int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: contentgen CONTENT_ROOT [TOOL_RESOURCES_ROOT]\n";
        return 2;
    }
    try {
        // Every picture is drawn into memory before the first write, so an exception while drawing
        // leaves the disk untouched. A failed write stops the loop, though, and the files before
        // it stay written. Each file carries its own root because the two sets go to different
        // folders.
        std::vector<std::pair<std::filesystem::path, ContentGenerator::GeneratedFile>> files;
        for (ContentGenerator::GeneratedFile& file : ContentGenerator::AllFiles())
            files.emplace_back(argv[1], std::move(file));
        if (argc == 3)
            for (ContentGenerator::GeneratedFile& file : ContentGenerator::ToolFiles())
                files.emplace_back(argv[2], std::move(file));
        for (const auto& [root, file] : files) {
            const std::filesystem::path path = root / file.path;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
            // Closing flushes the buffered bytes, so the check below also catches an error that
            // shows only then, such as a full disk.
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
