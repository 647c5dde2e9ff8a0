#pragma once
#include "Value.h"

#include <string>

namespace VorluneJson {

class CachedType;

// One pending key and value of a record or dictionary, sorted before writing.
struct TypePair {
    const CachedType* expectedType = nullptr;
    std::string key;
    Reflection::Value value;
};

} // namespace VorluneJson
