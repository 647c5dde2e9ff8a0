/*
 * Splits the text of an effect into common, vertex and fragment GLSL, and collects the techniques,
 * passes and sampler names declared in it. EffectSource::Parse sets up the include roots and hands
 * the text to a Parser, whose Read goes through it line by line; Include loads another file and
 * calls Read again, so files nest by recursion. The current section and the IncludeScope are
 * shared by all levels of that recursion. After reading, Parse checks the techniques and scans the
 * joined sections for samplers.
 */
#include "EffectSource.h"

#include "GraphicsException.h"
#include "PathInside.h"
#include "TextExcerpt.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace Framework {

namespace {

// Counts nested includes without the effect itself: the eighth level is still read, and an
// #include inside it fails.
constexpr std::size_t MaxIncludeDepth = 8;

// Where #include looks: the content roots in lookup order, and the chain of files being read.
struct IncludeScope {
    std::vector<std::filesystem::path> roots; // none: the effect has no file, so nothing to include from
    // Canonical paths, the effect first and the file being read last; Include pushes and pops
    // around each nested Read.
    std::vector<std::filesystem::path> open;

    // A file's name under the first root that holds it.
    std::string NameOf(const std::filesystem::path& file) const
    {
        for (const std::filesystem::path& root : roots)
            if (IsInsideFolder(file, root))
                return file.lexically_relative(root).generic_string();
        return file.generic_string();
    }
};

[[noreturn]] void Fail(const std::string& effect, int line, const std::string& file, const std::string& message)
{
    throw GraphicsException("Effect \"" + effect + "\", line " + std::to_string(line) +
                            (file.empty() ? "" : " of \"" + file + "\"") + ": " + message);
}

class Parser {
public:
    Parser(EffectSource& parsed, const std::string& effectName, IncludeScope& scope)
        : parsed(parsed), effectName(effectName), scope(scope)
    {
    }

    // Copies GLSL lines into the current section and takes the directives out. The section carries
    // over between files: an included file begins in its includer's section, and a switch made
    // inside it stays in force afterwards.
    void Read(std::string_view source, int sourceNumber)
    {
        // A copy, because Include adds to parsed.sources, which can move its strings while this
        // call still needs the name for errors.
        const std::string file = sourceNumber == 0 ? std::string() : parsed.sources[std::size_t(sourceNumber)];
        std::istringstream lines{std::string(source)};
        std::string line;
        int number = 0;
        announce = true;
        while (std::getline(lines, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // The first word alone decides, so a directive may be indented, and other preprocessor
            // lines such as #define or #if are copied as GLSL.
            std::istringstream words(line);
            std::string directive;
            words >> directive;
            auto switchTo = [&](std::string* target) {
                section = target;
                announce = true;
            };
            if (directive == "#common") {
                switchTo(&parsed.common);
            } else if (directive == "#vertex") {
                switchTo(&parsed.vertex);
            } else if (directive == "#fragment") {
                switchTo(&parsed.fragment);
            } else if (directive == "#technique") {
                EffectTechniqueSource t;
                if (!(words >> t.name))
                    Fail(effectName, number, file, "#technique needs a name.");
                parsed.techniques.push_back(std::move(t));
                announce = true;
            } else if (directive == "#pass") {
                EffectPassSource p;
                p.line = number;
                p.source = sourceNumber;
                if (parsed.techniques.empty())
                    Fail(effectName, number, file, "#pass outside a #technique.");
                if (!(words >> p.name >> p.vertexEntry >> p.fragmentEntry))
                    Fail(effectName, number, file, "#pass needs a name, a vertex function and a fragment function.");
                parsed.techniques.back().passes.push_back(std::move(p));
                announce = true;
            } else if (directive == "#include") {
                Include(line, number, file);
                announce = true; // back in this file
            } else if (directive == "#version") {
                Fail(effectName, number, file, "the GLSL version is given by the framework (330 core).");
            } else {
                if (announce) {
                    *section += "#line " + std::to_string(number) + " " + std::to_string(sourceNumber) + "\n";
                    announce = false;
                }
                *section += line;
                *section += '\n';
            }
        }
    }

private:
    // The included file's lines are read as if they stood in place of the directive.
    void Include(const std::string& line, int number, const std::string& file)
    {
        const std::size_t open = line.find('"');
        const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        // A missing quote leaves close at npos. After the closing quote only blanks are allowed,
        // so a trailing comment is refused as well.
        if (close == std::string::npos || line.find_first_not_of(" \t", close + 1) != std::string::npos)
            Fail(effectName, number, file, "#include needs a path in double quotes.");
        const std::string relative = line.substr(open + 1, close - open - 1);
        if (scope.roots.empty())
            Fail(effectName, number, file, "#include needs an effect loaded from a file.");
        // Relative to the content root, never out of it.
        bool confined = !relative.empty() && relative.front() != '/' && relative.find('\\') == std::string::npos &&
                        relative.find(':') == std::string::npos;
        // Goes through the parts between slashes. The <= lets a last round see the empty part
        // after a final slash: "fog/" gives "fog" and then "", so it is refused, as "a//b" and
        // "a/../b" are.
        for (std::size_t at = 0; confined && at <= relative.size();) {
            const std::size_t next = std::min(relative.find('/', at), relative.size());
            const std::string_view part = std::string_view(relative).substr(at, next - at);
            confined = part != ".." && !part.empty();
            at = next + 1;
        }
        // The first root that holds the file, each kept to itself; none holding it reads from
        // the first, so the failure names the file.
        std::filesystem::path target;
        for (std::size_t r = 0; confined && r < scope.roots.size(); ++r) {
            std::error_code error;
            // Resolves symbolic links before the test, so a link that leads out of its root fails.
            // That ends the search at once instead of going on to the next root.
            const std::filesystem::path candidate = std::filesystem::weakly_canonical(scope.roots[r] / relative, error);
            confined = !error && IsInsideFolder(candidate, scope.roots[r]);
            if (confined && (r == 0 || std::filesystem::is_regular_file(candidate, error)))
                target = candidate;
            if (confined && std::filesystem::is_regular_file(candidate, error))
                break;
        }
        if (!confined)
            Fail(effectName, number, file,
                 "#include \"" + TextExcerpt(relative) +
                     "\" must name a file under the content root, with no \"..\", by a relative path.");
        const std::string name = scope.NameOf(target);
        // Only files still being read count: the same file may be included twice in a row, and its
        // text is then copied twice under two source numbers.
        if (std::find(scope.open.begin(), scope.open.end(), target) != scope.open.end()) {
            std::string chain;
            for (const auto& f : scope.open)
                chain += scope.NameOf(f) + " -> ";
            Fail(effectName, number, file, "#include \"" + name + "\" includes itself: " + chain + name + ".");
        }
        if (scope.open.size() > MaxIncludeDepth)
            Fail(effectName, number, file,
                 "#include \"" + name + "\" nests deeper than " + std::to_string(MaxIncludeDepth) + " files.");
        std::string text;
        try {
            text = ReadEffectFile(target);
        } catch (const GraphicsException&) {
            Fail(effectName, number, file, "#include \"" + TextExcerpt(name) + "\": the file cannot be read.");
        }
        parsed.sources.push_back(name);
        scope.open.push_back(target);
        Read(text, static_cast<int>(parsed.sources.size() - 1));
        scope.open.pop_back();
    }

    EffectSource& parsed;
    const std::string& effectName;
    IncludeScope& scope;
    std::string* section = &parsed.common;
    bool announce = true; // the next line starts a new run of this section
};

} // namespace

std::string ReadEffectFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw GraphicsException("Cannot open the effect " + path.string() + ".");
    std::stringstream text;
    // An empty file inserts nothing, which sets the fail bit of text, but str() still gives an
    // empty string.
    text << file.rdbuf();
    return text.str();
}

EffectSource EffectSource::Parse(std::string_view source, const std::string& effectName,
                                 const std::filesystem::path& file, const std::filesystem::path& contentRoot)
{
    return Parse(source, effectName, file, std::vector<std::filesystem::path>{contentRoot});
}

EffectSource EffectSource::Parse(std::string_view source, const std::string& effectName,
                                 const std::filesystem::path& file, const std::vector<std::filesystem::path>& contentRoots)
{
    EffectSource parsed;
    IncludeScope scope;
    parsed.sources.push_back(file.empty() ? effectName : file.filename().string());
    if (!file.empty()) {
        std::error_code error;
        for (const std::filesystem::path& root : contentRoots) {
            scope.roots.push_back(
                std::filesystem::weakly_canonical(root.empty() ? std::filesystem::path(".") : root, error));
            if (error)
                break;
        }
        if (contentRoots.empty())
            scope.roots.push_back(std::filesystem::weakly_canonical(".", error));
        // Canonical like the targets in Include, so an include of the effect itself is found by
        // plain comparison. If the path cannot be resolved, the roots are dropped and each
        // #include is refused.
        std::filesystem::path self = std::filesystem::weakly_canonical(file, error);
        if (error)
            scope.roots.clear();
        else
            scope.open.push_back(self);
    }
    Parser(parsed, effectName, scope).Read(source, 0);
    if (parsed.techniques.empty())
        parsed.techniques.push_back({"Default", {{"P0", "VertexMain", "FragmentMain", 1, 0}}});
    // Checked only now, as the passes of a technique can come in later lines or files.
    for (const EffectTechniqueSource& t : parsed.techniques)
        if (t.passes.empty())
            Fail(effectName, 1, {}, "technique \"" + TextExcerpt(t.name) + "\" has no #pass.");
    // Texture units follow the order in which "uniform sampler2D NAME" appears.
    const std::string all = parsed.common + parsed.vertex + parsed.fragment;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < all.size();) {
        const auto identifier = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        if (!identifier(all[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < all.size() && identifier(all[end]))
            ++end;
        words.push_back(all.substr(i, end - i));
        i = end;
    }
    // Written as i + 2 < size() because size() - 2 would wrap round with fewer than two words. A
    // repeated name keeps its first place: Diffuse in common, then Mask and Diffuse in fragment,
    // gives {Diffuse, Mask}.
    for (std::size_t i = 0; i + 2 < words.size(); ++i)
        if (words[i] == "uniform" && words[i + 1] == "sampler2D" &&
            std::find(parsed.samplers.begin(), parsed.samplers.end(), words[i + 2]) == parsed.samplers.end())
            parsed.samplers.push_back(words[i + 2]);
    return parsed;
}

} // namespace Framework
