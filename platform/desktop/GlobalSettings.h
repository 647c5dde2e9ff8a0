/*
 * Names the studio and game folders of the per-user data path.
 */
#pragma once

namespace PlatformAPI {

struct GlobalSettings {
    static constexpr const char* studioName = "Drelka";
    static constexpr const char* gameName = "Vorlune";
};

} // namespace PlatformAPI
