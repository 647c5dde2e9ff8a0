#pragma once
#include <stdexcept>

namespace Framework {

// A failure of the window, the OpenGL context or a graphics resource (shader compilation,
// incomplete render target, data of the wrong size).
class GraphicsException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Framework
