#pragma once
#include "ThrowSite.h"

#include <stdexcept>
#include <string>

namespace Framework {

// Any failure to load a content asset: missing file, bad name, no reader, damaged payload.
// The message always names the asset. It keeps the stack where it was raised.
class ContentLoadException : public std::runtime_error, public ThrowSite {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Framework
