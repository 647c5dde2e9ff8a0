/*
 * Numbers strings by their position in one list shared by member names and other text. A member
 * carries its own number, so repeats need no lookup; other text is found through a map.
 */
#include "StringCache.h"

#include "GettableSettable.h"

namespace VorluneJson {

int32_t StringCache::CacheMember(GettableSettable& member)
{
    if (member._tmpStrId != -1)
        return member._tmpStrId;
    members.push_back(&member);
    stringCache.push_back(member.name);
    member._tmpStrId = Count() - 1;
    return member._tmpStrId;
}

int32_t StringCache::CacheString(std::string_view text)
{
    if (auto it = randomStrings.find(text); it != randomStrings.end())
        return it->second;
    stringCache.emplace_back(text);
    const int32_t index = Count() - 1;
    randomStrings.emplace(std::string(text), index);
    return index;
}

void StringCache::Clear()
{
    // Members keep their numbers here; without ResetCachedMembers too, CacheMember would return
    // indices into the emptied list.
    stringCache.clear();
    loaded.clear();
    // Clearing empties every bucket even when there is nothing in them, and every read clears.
    if (!randomStrings.empty())
        randomStrings.clear();
}

void StringCache::ResetCachedMembers()
{
    for (GettableSettable* member : members)
        member->_tmpStrId = -1;
    members.clear();
}

} // namespace VorluneJson
