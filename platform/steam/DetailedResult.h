#pragma once
#include <cstdint>
#include <string>

namespace PlatformAPI {

// The storefront's result codes; only the ones the code tests are named here.
enum class DetailedResult : std::int32_t {
    OK = 1,
    Fail = 2,
    Timeout = 16,
};

// The result's name for messages: the common results by name, any other by its number.
std::string DetailedResultName(std::int32_t result);

} // namespace PlatformAPI
