#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace VorluneJson {

class GettableSettable;

// The string table of the binary form, shared by the serializer, its writer and its reader.
// Member names and value texts share one index space.
class StringCache {
public:
    // The member's index: its _tmpStrId once set during this write, else a new entry.
    int32_t CacheMember(GettableSettable& member);
    // The text's index; the same text gets the same index.
    int32_t CacheString(std::string_view text);
    // The table written so far.
    int32_t Count() const { return static_cast<int32_t>(stringCache.size()); }
    const std::vector<std::string>& Strings() const { return stringCache; }

    // Reading a table back: its entries view the data being read (which outlives the read), so
    // loading copies nothing. Appends without looking.
    int32_t LoadString(std::string_view text)
    {
        loaded.push_back(text);
        return LoadedCount() - 1;
    }
    void ReserveLoaded(std::size_t more) { loaded.reserve(loaded.size() + more); }
    int32_t LoadedCount() const { return static_cast<int32_t>(loaded.size()); }
    const std::vector<std::string_view>& Loaded() const { return loaded; }
    // The loaded text at the index; the empty text for a negative index or one past the end.
    std::string_view GetString(int32_t index) const
    {
        return index >= 0 && index < LoadedCount() ? loaded[static_cast<std::size_t>(index)] : std::string_view();
    }
    // Empties both tables and the value map (not the member list).
    void Clear();
    // Sets every listed member's _tmpStrId back to -1 and empties the member list.
    void ResetCachedMembers();

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    std::vector<std::string> stringCache;
    std::vector<std::string_view> loaded;
    std::vector<GettableSettable*> members;
    std::unordered_map<std::string, int32_t, Hash, std::equal_to<>> randomStrings;
};

} // namespace VorluneJson
