/*
 * Serves files built into the program from the Embedded::resources table. ReadResource copies the
 * bytes, OpenResourceStream reads them in place, and FindResourceFiles walks the table as the
 * caller iterates, cutting the common prefix off each name. GetResourcePath is separate from the
 * table: it only turns a dotted name into a path with slashes.
 */
#include "ResourceLoader.h"

#include "EmbeddedResources.h"

#include <istream>
#include <streambuf>

namespace Oskvell {

namespace {

// Compares prefix and name separately, so no joined string is built. Case matters, and the first
// match wins.
const Embedded::Resource* Find(std::string_view name)
{
    for (std::size_t i = 0; i < Embedded::resourceCount; ++i) {
        const std::string_view full = Embedded::resources[i].name;
        if (full.size() == ResourceLoader::prefix.size() + name.size() && full.starts_with(ResourceLoader::prefix) &&
            full.substr(ResourceLoader::prefix.size()) == name)
            return &Embedded::resources[i];
    }
    return nullptr;
}

// Reads a built-in resource in place.
class ResourceBuffer : public std::streambuf {
public:
    explicit ResourceBuffer(const Embedded::Resource& resource)
    {
        // The get area wants char*, hence the cast; no put area is set, so the data is only read.
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(resource.data));
        setg(begin, begin, begin + resource.size);
    }

protected:
    // The base class fails every seek, so seekg and tellg need this. Position may range from 0 to
    // the size inclusive: at 40 of 100 bytes, 60 further is the end, while 61 further answers -1
    // and moves nothing.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override
    {
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        const off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : egptr() - eback();
        const off_type target = base + off;
        if (target < 0 || target > egptr() - eback())
            return pos_type(off_type(-1));
        setg(eback(), eback() + target, egptr());
        return pos_type(target);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override
    {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }
};

class ResourceStream : public std::istream {
public:
    explicit ResourceStream(const Embedded::Resource& resource) : std::istream(nullptr), buffer(resource)
    {
        // The base is constructed before the buffer member, so it starts with null; rdbuf also
        // clears the error state that null caused.
        rdbuf(&buffer);
    }

private:
    ResourceBuffer buffer;
};

} // namespace

std::string_view ResourceLoader::Names::iterator::operator*() const
{
    return std::string_view(Embedded::resources[index].name).substr(prefix.size());
}

// Tests the current index before moving, so operator++ must step on first. With no match left,
// index stops at resourceCount, which equals end().
void ResourceLoader::Names::iterator::Skip()
{
    while (index < Embedded::resourceCount) {
        const std::string_view name = Embedded::resources[index].name;
        if (name.starts_with(prefix) && name.substr(prefix.size()).starts_with(pattern))
            return;
        ++index;
    }
}

// Iterators only view the pattern stored in Names, so they must not outlive it.
ResourceLoader::Names::iterator ResourceLoader::Names::end() const
{
    return iterator(Embedded::resourceCount, pattern);
}

std::optional<std::vector<std::uint8_t>> ResourceLoader::ReadResource(std::string_view name)
{
    const Embedded::Resource* resource = Find(name);
    if (!resource)
        return std::nullopt;
    return std::vector<std::uint8_t>(resource->data, resource->data + resource->size);
}

std::unique_ptr<std::istream> ResourceLoader::OpenResourceStream(std::string_view name)
{
    const Embedded::Resource* resource = Find(name);
    if (!resource)
        return nullptr;
    return std::make_unique<ResourceStream>(*resource);
}

ResourceLoader::Names ResourceLoader::FindResourceFiles(std::string_view prefixPattern)
{
    return Names(std::string(prefixPattern));
}

namespace {

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Where "([a-zA-Z0-9_\-]+\.[a-zA-Z0-9_\-]*)$" matches: the name-dot-extension run at the end.
std::size_t FileNameStart(std::string_view name)
{
    // In "a.door.json" i stops at 7, the start of "json", and start then walks back from 6 to 2,
    // the start of "door".
    std::size_t i = name.size();
    while (i > 0 && IsNameCharacter(name[i - 1]))
        --i;
    if (i == 0 || name[i - 1] != '.')
        return std::string_view::npos;
    std::size_t start = i - 1;
    while (start > 0 && IsNameCharacter(name[start - 1]))
        --start;
    // The extension may be empty but the name before the dot may not: ".json" has no file name.
    return start == i - 1 ? std::string_view::npos : start;
}

} // namespace

std::string ResourceLoader::GetResourcePath(std::string_view path)
{
    const std::size_t fileStart = FileNameStart(path);
    const std::string_view file = fileStart == std::string_view::npos ? std::string_view() : path.substr(fileStart);
    const std::string_view folders = fileStart == std::string_view::npos ? path : path.substr(0, fileStart);
    std::string result;
    std::size_t start = 0;
    while (start < folders.size()) {
        std::size_t dot = folders.find('.', start);
        if (dot == std::string::npos)
            dot = folders.size();
        // Empty pieces between dots are dropped, so "a..b.c" becomes "a/b.c".
        if (dot > start) {
            if (!result.empty())
                result += '/';
            result.append(folders, start, dot - start);
        }
        start = dot + 1;
    }
    if (!file.empty()) {
        if (!result.empty())
            result += '/';
        result += file;
    }
    return result;
}

} // namespace Oskvell
