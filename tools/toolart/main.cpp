// toolart RESOURCES_ROOT: draws the upload tool's pictures into RESOURCES_ROOT (normally the
// checkout's Oskvell/Resources folder).
#include "ToolArt.h"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    // Wrong usage returns 2, apart from the 1 returned when drawing or writing throws.
    if (argc != 2) {
        std::cerr << "usage: toolart RESOURCES_ROOT\n";
        return 2;
    }
    try {
        const std::filesystem::path root = argv[1];
        for (const ToolArt::Picture& picture : ToolArt::ToolPictures()) {
            const std::filesystem::path path = root / picture.path;
            // Picture paths can carry subfolders, as "Template/TileSets/tiles-editor.png" does,
            // and opening an output stream creates no folders. Folders that already exist are left
            // as they are, so a second run simply replaces the pictures.
            std::filesystem::create_directories(path.parent_path());
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(picture.bytes.data()),
                      static_cast<std::streamsize>(picture.bytes.size()));
            if (!out)
                throw std::runtime_error("cannot write " + path.string());
            std::cout << picture.path << ": " << picture.bytes.size() << " bytes\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "toolart: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
