#pragma once
#include <string>

namespace Zividuz::Engine {

// The active language; selecting one reports back through the host's locale-change handler.
class ILocalization {
public:
    virtual ~ILocalization() = default;
    virtual void SelectLocale(const std::string& language) = 0;
};

} // namespace Zividuz::Engine
