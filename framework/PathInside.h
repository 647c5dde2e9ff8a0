#pragma once
// Whether a path names something strictly inside a folder, compared part by part. Both paths
// must already be in the same form (both normalised, or both resolved with links followed);
// the callers resolve them, since what counts as the folder differs between them.
#include <filesystem>

namespace Framework {

inline bool IsInsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder)
{
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
        if (d->empty() && std::next(d) == folder.end())
            break; // a trailing separator
        if (f == file.end() || *f != *d)
            return false;
    }
    return f != file.end() && !f->empty();
}

} // namespace Framework
