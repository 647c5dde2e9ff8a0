// suitewriter placeholders CONTENT_ROOT
//     writes the human suites whose art is not baked yet (CONTENT_ROOT/Animations/<name>.suite).
// The outputs depend only on the inputs: a re-run writes the same bytes.
#include "PlaceholderSuites.h"
#include "SuiteWriter.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // A bare file name has an empty parent path, and there is no folder to create for it.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the test after it also catches a write that fails
    // only at the end, as on a full disk. A failed open is caught there too.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

int main(int argc, char** argv)
{
    // The count is tested first, so argv[1] is read only when it exists. Wrong usage returns 2 and
    // a failure while working returns 1.
    if (argc != 3 || std::string(argv[1]) != "placeholders") {
        std::cerr << "usage: suitewriter placeholders CONTENT_ROOT\n";
        return 2;
    }
    try {
        const std::filesystem::path root = argv[2];
        for (const SuiteWriter::PlaceholderSuite& suite : SuiteWriter::PlaceholderSuites()) {
            // Each suite is packed and written before the next, so a failure leaves the earlier
            // suites' files on disk.
            const SheetPacker::PackedSheet packed = SheetPacker::Pack(suite.animations);
            const auto path = root / "Animations" / (suite.name + ".suite");
            Write(path, SuiteWriter::Write(packed, suite.entries));
            std::cout << path.string() << ": " << packed.page.width << "x" << packed.page.height << " page, "
                      << packed.sheet->sprites.size() << " grids, " << suite.entries.size() << " entries\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "suitewriter: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
