/*
 * Checks the includes of a source tree against a table of layers written in Markdown.
 * ParseLayerTable turns the table into layers and throws when it contradicts itself, so Check can
 * rely on every allowed name being a known layer. Check then maps files to layers by folder,
 * resolves each quoted include to a file in the checkout and compares the two layers. Paths are
 * compared as text, relative to the checkout and with forward slashes, so both sides must be in
 * that form.
 */
#include "LayerCheck.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

namespace LayerCheck {
namespace fs = std::filesystem;

namespace {

// Carriage returns count as blanks, so a table saved with Windows line endings parses the same.
std::string Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// A cell counts only when a bar closes it: "| a | `b` | c |" gives three cells, but without the
// last bar the c is lost and the row is rejected as too short.
std::vector<std::string> Cells(std::string_view row)
{
    std::vector<std::string> cells;
    std::string_view rest = row.substr(row.find('|') + 1);
    for (size_t bar; (bar = rest.find('|')) != std::string_view::npos; rest = rest.substr(bar + 1))
        cells.push_back(Trim(rest.substr(0, bar)));
    return cells;
}

// Text outside the backticks is ignored, so a cell may hold remarks. Trailing slashes go, because
// Holds expects the folder name without one: `json/` becomes json. An unclosed backtick ends the
// search.
std::vector<std::string> BacktickedWords(std::string_view cell)
{
    std::vector<std::string> words;
    for (size_t open = cell.find('`'); open != std::string_view::npos; open = cell.find('`', open)) {
        const size_t close = cell.find('`', open + 1);
        if (close == std::string_view::npos) break;
        std::string word(cell.substr(open + 1, close - open - 1));
        while (!word.empty() && word.back() == '/') word.pop_back();
        if (!word.empty()) words.push_back(std::move(word));
        open = close + 1;
    }
    return words;
}

std::vector<std::string> LayerNames(std::string_view cell)
{
    std::vector<std::string> names;
    std::string_view rest = cell;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string name = Trim(rest.substr(0, comma));
        if (!name.empty() && name != "—" && name != "-") names.push_back(std::move(name));
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return names;
}

bool IsSource(const fs::path& path)
{
    const auto ext = path.extension();
    return ext == ".h" || ext == ".hpp" || ext == ".c" || ext == ".cpp";
}

// Normalising turns "a/../b/x.h" into "b/x.h", so that one file has one spelling and prefix tests
// work.
std::string Generic(const fs::path& path) { return path.lexically_normal().generic_string(); }

// The slash after the prefix matters: "json" holds "json/a.h" but not "jsonx/a.h". Equality covers
// layers that name a single file.
bool Holds(const std::string& folder, const std::string& file)
{
    return file == folder || (file.size() > folder.size() && file.compare(0, folder.size(), folder) == 0 &&
                              file[folder.size()] == '/');
}

} // namespace

std::vector<Layer> ParseLayerTable(std::string_view markdown)
{
    std::vector<Layer> layers;
    std::istringstream lines{std::string(markdown)};
    std::string line;
    bool inSection = false, headerSeen = false;
    while (std::getline(lines, line)) {
        // Deeper headings such as "### " do not match, so they may stand inside the section; the
        // next "## " ends it.
        if (line.rfind("## ", 0) == 0) {
            if (inSection) break;
            inSection = Trim(line.substr(3)) == "Layers";
            continue;
        }
        if (!inSection) continue;
        const std::string row = Trim(line);
        if (row.empty() || row[0] != '|') {
            // Before the first layer row, other text is skipped, so a paragraph may precede the
            // table.
            if (headerSeen && !layers.empty()) break;  // the table ended
            continue;
        }
        if (!headerSeen) { headerSeen = true; continue; }            // the header row
        // This is the dashed line under the header; a row with backticks is data even if it
        // contains three dashes.
        if (row.find("---") != std::string::npos && row.find('`') == std::string::npos) continue;
        const auto cells = Cells(row);
        if (cells.size() < 3) throw LayerTableError("Layer table row has fewer than three cells: " + row);
        Layer layer{cells[0], BacktickedWords(cells[1]), LayerNames(cells[2])};
        if (layer.name.empty()) throw LayerTableError("Layer table row without a name: " + row);
        if (layer.folders.empty()) throw LayerTableError("Layer '" + layer.name + "' names no folder");
        for (const auto& other : layers)
            if (other.name == layer.name) throw LayerTableError("Layer '" + layer.name + "' is named twice");
        layers.push_back(std::move(layer));
    }
    if (layers.empty()) throw LayerTableError("No layer table under the heading \"## Layers\"");
    // Names are checked only after all rows are read, because a row may allow a layer that is
    // defined further down.
    for (const auto& layer : layers)
        for (const auto& name : layer.mayInclude)
            if (std::none_of(layers.begin(), layers.end(), [&](const Layer& l) { return l.name == name; }))
                throw LayerTableError("Layer '" + layer.name + "' may include '" + name + "', which is no layer");
    return layers;
}

// An empty fromLayer marks a file without a layer, which has no line or target to report.
std::string Violation::Message() const
{
    if (fromLayer.empty()) return file + ": belongs to no layer of the table";
    return file + ":" + std::to_string(line) + ": " + fromLayer + " may not include " + toLayer + " (" +
           included + ")";
}

std::vector<Violation> Check(const fs::path& checkout, const std::vector<Layer>& layers,
                             const std::vector<std::string>& includeRoots)
{
    // The layer of a file: the one of the longest folder holding it; -1 for none.
    auto layerOf = [&](const std::string& file) {
        // With the folders "audio" and "audio/mix", the file "audio/mix/a.cpp" belongs to the
        // second. When two layers name the same folder, the later row wins.
        int best = -1;
        size_t bestLength = 0;
        for (size_t i = 0; i < layers.size(); ++i)
            for (const auto& folder : layers[i].folders)
                if (Holds(folder, file) && folder.size() >= bestLength) {
                    best = static_cast<int>(i);
                    bestLength = folder.size();
                }
        return best;
    };
    // Permission is not passed on: if A may include B and B may include C, A still may not include
    // C unless its own row says so. A layer may always include itself.
    std::vector<std::set<int>> allowed(layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        allowed[i].insert(static_cast<int>(i));
        for (const auto& name : layers[i].mayInclude)
            for (size_t j = 0; j < layers.size(); ++j)
                if (layers[j].name == name) allowed[i].insert(static_cast<int>(j));
    }

    // A set, because nested folders of different layers find the same file more than once; it also
    // puts the files in a fixed order for the report.
    std::set<std::string> sources;
    for (const auto& layer : layers)
        for (const auto& folder : layer.folders) {
            const fs::path path = checkout / folder;
            std::error_code error;
            if (fs::is_regular_file(path, error)) {
                // A file named directly in the table is taken whatever its extension.
                sources.insert(folder);
                continue;
            }
            if (!fs::is_directory(path, error)) continue;
            for (auto it = fs::recursive_directory_iterator(path, error); !error && it != fs::recursive_directory_iterator();
                 it.increment(error))
                if (it->is_regular_file() && IsSource(it->path()))
                    sources.insert(Generic(fs::relative(it->path(), checkout)));
        }

    // As the compiler looks: beside the file, then its own library's root, then the others.
    auto resolve = [&](const std::string& from, const std::string& name) -> std::optional<std::string> {
        std::error_code error;
        // The name may climb with "../", so it is joined to the folder of the including file and
        // normalised before the lookup.
        const std::string beside = Generic(fs::path(from).parent_path() / name);
        if (fs::is_regular_file(checkout / beside, error)) return beside;
        for (const auto& root : includeRoots)
            if (Holds(root, from)) {
                const std::string candidate = Generic(fs::path(root) / name);
                if (fs::is_regular_file(checkout / candidate, error)) return candidate;
            }
        for (const auto& root : includeRoots) {
            const std::string candidate = Generic(fs::path(root) / name);
            if (fs::is_regular_file(checkout / candidate, error)) return candidate;
        }
        return std::nullopt;
    };

    std::vector<Violation> violations;
    // This walks the include roots and not the table's folders, since a file outside every layer
    // would never turn up in the sources above.
    for (const auto& root : includeRoots) {
        std::error_code error;
        if (!fs::is_directory(checkout / root, error)) continue;
        for (auto it = fs::recursive_directory_iterator(checkout / root, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (!it->is_regular_file() || !IsSource(it->path())) continue;
            const std::string file = Generic(fs::relative(it->path(), checkout));
            if (layerOf(file) < 0) violations.push_back({file, 0, {}, {}, {}});
        }
    }
    for (const auto& file : sources) {
        const int from = layerOf(file);
        if (from < 0) continue;
        std::ifstream in(checkout / file);
        std::string line;
        // The scan is by line and knows nothing of conditions, so an include inside an inactive
        // #if is checked as well. Blanks before and after the # are accepted.
        for (int number = 1; std::getline(in, line); ++number) {
            size_t at = line.find_first_not_of(" \t");
            if (at == std::string::npos || line[at] != '#') continue;
            at = line.find_first_not_of(" \t", at + 1);
            if (at == std::string::npos || line.compare(at, 7, "include") != 0) continue;
            const size_t open = line.find('"', at + 7);
            const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
            if (close == std::string::npos) continue;
            const auto target = resolve(file, line.substr(open + 1, close - open - 1));
            // An include found nowhere in the checkout, such as a system library's header, has no
            // layer to compare.
            if (!target) continue;
            const int to = layerOf(*target);
            if (to < 0 || allowed[from].count(to)) continue;
            violations.push_back({file, number, *target, layers[from].name, layers[to].name});
        }
    }
    return violations;
}

} // namespace LayerCheck
