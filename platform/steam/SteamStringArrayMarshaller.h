#pragma once
#include "steam/SteamTypes.h"
#include <memory>
#include <string>
#include <vector>

namespace PlatformAPI {

// A list of texts as the library's array of zero-terminated UTF-8 strings, released once.
class SteamStringArrayMarshaller {
public:
    explicit SteamStringArrayMarshaller(const std::vector<std::string>& strings);
    ~SteamStringArrayMarshaller() { Free(); }
    SteamStringArrayMarshaller(const SteamStringArrayMarshaller&) = delete;
    SteamStringArrayMarshaller& operator=(const SteamStringArrayMarshaller&) = delete;

    const SteamParamStringArray* NativeArray() const { return &nativeArray; }
    void Free();
    void Dispose() { Free(); }

private:
    bool disposed = false;
    std::vector<std::unique_ptr<char[]>> strPtrs;
    std::unique_ptr<const char*[]> pointerBlock;
    SteamParamStringArray nativeArray{};
};

} // namespace PlatformAPI
