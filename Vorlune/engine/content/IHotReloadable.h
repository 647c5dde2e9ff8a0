#pragma once
#include <string>

namespace Zividuz::Engine {

// Something that can be read again from its asset while the game runs.
class IHotReloadable {
public:
    virtual ~IHotReloadable() = default;
    virtual std::string GetAssetFileName() const = 0;
    virtual void Reload() = 0;
};

} // namespace Zividuz::Engine
