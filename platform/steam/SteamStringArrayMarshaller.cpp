/*
 * Copies each text into a zero-terminated block of its own and collects the block addresses in a
 * second array, which the library record points at. The record is usable until Free or
 * destruction.
 */
#include "steam/SteamStringArrayMarshaller.h"
#include <cstring>

namespace PlatformAPI {

SteamStringArrayMarshaller::SteamStringArrayMarshaller(const std::vector<std::string>& strings)
{
    strPtrs.reserve(strings.size());
    for (const std::string& text : strings) {
        // Texts are UTF-8 already; a zero inside one would cut it short, as it would natively.
        auto block = std::make_unique<char[]>(text.size() + 1);
        // make_unique zeroes the block, so the byte after the copied text is already the
        // terminator.
        std::memcpy(block.get(), text.data(), text.size());
        strPtrs.push_back(std::move(block));
    }
    // The extra slot stays null, so the pointer list also ends in a null entry.
    pointerBlock = std::make_unique<const char*[]>(strPtrs.size() + 1);
    for (std::size_t i = 0; i < strPtrs.size(); ++i) {
        pointerBlock[i] = strPtrs[i].get();
    }
    nativeArray = SteamParamStringArray{pointerBlock.get(), static_cast<std::int32_t>(strPtrs.size())};
}

void SteamStringArrayMarshaller::Free()
{
    if (disposed) {
        return;
    }
    strPtrs.clear();
    pointerBlock.reset();
    nativeArray = SteamParamStringArray{nullptr, 0};
    disposed = true;
}

} // namespace PlatformAPI
