#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace LayerCheck {

// A layer: the folders (or single files) that belong to it, relative to the checkout, and
// the layers its files may include besides their own.
struct Layer {
    std::string name;
    std::vector<std::string> folders;
    std::vector<std::string> mayInclude;
};

struct LayerTableError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The table under the heading "## Layers" of a Markdown text: rows of
// "| name | `folder` `folder` ... | layer, layer ... |" ("—" or empty: nothing else).
// Fails naming the row for an unknown layer, a layer named twice or a row without folders.
std::vector<Layer> ParseLayerTable(std::string_view markdown);

// One include that the table forbids, with everything its message names.
struct Violation {
    std::string file;       // relative to the checkout
    int line = 0;
    std::string included;   // the file it resolved to, relative to the checkout
    std::string fromLayer;
    std::string toLayer;    // fromLayer and toLayer are empty for a file of no layer
    std::string Message() const;
};

// Every quoted include of the sources (.h, .hpp, .c, .cpp) under the layers' folders that
// resolves (beside the including file first, then under each include root) to a file of a
// layer the including file's layer may not include. A file belongs to the layer of the
// longest folder that holds it; files of no layer and includes that resolve to none are not
// checked. includeRoots are relative to the checkout; a source under one of them that belongs
// to no layer is a violation too (line 0, no layers), so a new folder joins the table.
std::vector<Violation> Check(const std::filesystem::path& checkout, const std::vector<Layer>& layers,
                             const std::vector<std::string>& includeRoots);

} // namespace LayerCheck
