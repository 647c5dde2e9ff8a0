#pragma once
// Writes a translated text into a glyphed string; each parameter becomes the glyphs of one
// key binding (its gamepad variant or its keyboard-and-mouse one).
#include "engine/localization/TranslationContext.h"
#include "engine/input/combinations/KeyCombinationEntryVariants.h"
#include "graphics/GlyphedString.h"

#include <vector>

namespace Zividuz::Engine {

class GlyphedStringTranslationContext : public TranslationContext {
public:
    explicit GlyphedStringTranslationContext(GlyphedString& parent) : parentString(parent) { parameters.reserve(4); }

    GlyphedStringTranslationContext& Clear()
    {
        parameters.clear();
        return *this;
    }
    // The binding must outlive its use here.
    GlyphedStringTranslationContext& AddParameter(const KeyCombinationEntryVariants& binding)
    {
        parameters.push_back(&binding);
        return *this;
    }

    void BeginTranslation() override { parentString.Begin(font); }
    void AppendString(std::string_view text) override { parentString.Append(text, false); }
    void AppendParameter(int32_t index) override
    {
        if (index >= 0 && static_cast<size_t>(index) < parameters.size())
            parameters[static_cast<size_t>(index)]->GetCodeToGlyphedString(
                parentString.Sink(), isGamepad ? InputType::GAMEPAD : InputType::KEYBOARD_AND_MOUSE);
        else
            parentString.Append("???", false);
    }
    void FinalizeTranslation() override {}

    bool isGamepad = false;
    const Framework::SpriteFont* font = nullptr;

private:
    GlyphedString& parentString;
    std::vector<const KeyCombinationEntryVariants*> parameters;
};

} // namespace Zividuz::Engine
