#pragma once
#include <stdexcept>
#include <string>

namespace Framework {

// Any failure to load a content asset: missing file, bad name, no reader, damaged payload.
// The message always names the asset.
class ContentLoadException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Framework
