#pragma once
// Receives a translated text piece by piece, the parameters by their index, and decides what
// each parameter shows.
#include <cstdint>
#include <string_view>

namespace Zividuz::Engine {

class TranslationContext {
public:
    virtual ~TranslationContext() = default;
    virtual void BeginTranslation() = 0;
    virtual void AppendString(std::string_view text) = 0;
    virtual void AppendParameter(int32_t index) = 0;
    virtual void FinalizeTranslation() = 0;
};

} // namespace Zividuz::Engine
