#pragma once
// The fixed localization tokens of the interface. Each token's name is its member's name in
// lower case. The table is filled on first use from the token table (which is read then if it
// was not yet).
#include "engine/localization/LocToken.h"

#include <span>
#include <string_view>

// The members in declaration order; SLOTS marks an array.
#define VORLUNE_UI_LOCALIZATION_MEMBERS(X, SLOTS) \
    X(SPLASH_LOADING) \
    X(SPLASH_LOADING_AUDIO) \
    X(SPLASH_LOADING_AUDIO_PROGRESS) \
    X(SPLASH_INITIALIZING_SYSTEMS) \
    X(SPLASH_LOADING_SPRITE_TEX) \
    X(SPLASH_LOADING_CHARACTER_ANIMS) \
    X(SPLASH_LOADING_LEVEL_TEX) \
    X(SPLASH_LOADING_LEVEL) \
    X(SPLASH_FINALIZING) \
    X(SPLASH_PLATFORM_AUTH) \
    X(SPLASH_PLATFORM_AUTH_FAILED) \
    X(SPLASH_FINISHED_LOADING)

namespace Zividuz::Engine::UI {

class UILocalization {
public:
#define VORLUNE_UI_TOKEN(name) static const LocToken& name();
#define VORLUNE_UI_SLOTS(name)
    VORLUNE_UI_LOCALIZATION_MEMBERS(VORLUNE_UI_TOKEN, VORLUNE_UI_SLOTS)
#undef VORLUNE_UI_TOKEN
#undef VORLUNE_UI_SLOTS

    // Fills the table again from the token table in force (the first use does it once).
    static void Build();
};

} // namespace Zividuz::Engine::UI
