// sheetpacker buttons CONTENT_ROOT
//     draws the button glyphs and writes CONTENT_ROOT/Textures/Buttons.png and Buttons.sprites.
// sheetpacker placeholders CONTENT_ROOT
//     writes the start-up sheets that hold placeholder sprites (CONTENT_ROOT/Textures/<name>.*),
//     the level title's among them (drawn with CONTENT_ROOT/Fonts/DefaultFont).
// sheetpacker pack OUTPUT_BASE NAME=FRAME.png[,FRAME.png...] ...
//     packs PNG frames into OUTPUT_BASE.png and OUTPUT_BASE.sprites, one animation per argument.
// The outputs depend only on the inputs: a re-run writes the same bytes.
#include "ButtonGlyphArt.h"
#include "PlaceholderSheets.h"
#include "SheetPacker.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Creates missing folders and replaces an existing file; a failure throws, which main turns into
// exit code 1.
void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // A bare file name has no folder to create.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a late error such as a full disk shows in the
    // state tested next.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void WriteSheet(const std::filesystem::path& base, const SheetPacker::PackedSheet& packed)
{
    // The suffixes are appended, not swapped for an extension, so a base of ui.v2 gives ui.v2.png.
    // If the second write throws, the new PNG is already on disk beside the old .sprites.
    Write(base.string() + ".png", packed.png);
    Write(base.string() + ".sprites", packed.sheet->SaveToMemory());
    std::cout << base.string() << ": " << packed.page.width << "x" << packed.page.height << " page, "
              << packed.sheet->sprites.size() << " grids, " << packed.sheet->irregularSprites.size() << " lists\n";
}

SheetPacker::Animation ParseAnimation(const std::string& argument)
{
    // The first = splits the argument, so a file name may contain one but an animation name can't,
    // and an empty name is refused. For example, walk=a.png,b.png gives walk with two frames in
    // that order.
    const auto equals = argument.find('=');
    if (equals == std::string::npos || equals == 0)
        throw std::runtime_error("expected NAME=FRAME.png[,FRAME.png...], got " + argument);
    SheetPacker::Animation animation;
    animation.name = argument.substr(0, equals);
    std::stringstream files(argument.substr(equals + 1));
    for (std::string file; std::getline(files, file, ',');)
        animation.frames.push_back(SheetPacker::ReadPng(file));
    return animation;
}

// Returns 2 so that main can pass it straight on as the exit code, distinct from 1 for a failed
// run.
int Usage()
{
    std::cerr << "usage: sheetpacker buttons CONTENT_ROOT\n"
                 "       sheetpacker placeholders CONTENT_ROOT\n"
                 "       sheetpacker pack OUTPUT_BASE NAME=FRAME.png[,FRAME.png...] ...\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before argv[1] and argv[2] are read.
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    try {
        if (command == "buttons" && argc == 3) {
            const std::filesystem::path root = argv[2];
            WriteSheet(root / "Textures" / "Buttons", SheetPacker::Pack(SheetPacker::ButtonGlyphAnimations()));
        } else if (command == "placeholders" && argc == 3) {
            const std::filesystem::path root = argv[2];
            // Sheets are written one at a time, so a failure partway leaves the earlier ones on
            // disk.
            for (const auto& [name, animations] : SheetPacker::PlaceholderSheets(root))
                WriteSheet(root / "Textures" / name,
                           SheetPacker::Pack(animations, SheetPacker::PlaceholderPageWidth(name)));
        } else if (command == "pack" && argc >= 4) {
            // The arguments are all parsed and packed before anything is written, so an exception
            // from either step leaves existing output untouched.
            std::vector<SheetPacker::Animation> animations;
            for (int i = 3; i < argc; ++i)
                animations.push_back(ParseAnimation(argv[i]));
            WriteSheet(argv[2], SheetPacker::Pack(animations));
        } else {
            // A known command with the wrong number of arguments also ends here.
            return Usage();
        }
    } catch (const std::exception& e) {
        std::cerr << "sheetpacker: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
