/*
 * Runs a GOG Galaxy session as a small state machine that moves on with Update. GalaxyStorefront
 * binds the library and calls Initialize, which must succeed before the first Update because it
 * sets the parent and creates the user and achievements. Update then signs in, waits for the
 * sign-in result, waits for the achievements and ends in READY. A failed sign-in shuts the API
 * down and switches to a guest, and that state is not left again. Error texts and the language
 * name share stringBuffer, so each is copied out before the next call.
 */
#include "galaxy/PlatformDesktopGalaxy.h"
#include "Platform.h"
#include "desktop/PlatformDesktop.h"
#include "nostore/Common.h"
#include <charconv>
#include <cstdlib>
#include <exception>

#ifndef VORLUNE_GOG_CLIENT_ID
#define VORLUNE_GOG_CLIENT_ID ""
#endif
#ifndef VORLUNE_GOG_CLIENT_SECRET
#define VORLUNE_GOG_CLIENT_SECRET ""
#endif
#ifndef VORLUNE_GOG_PRODUCT_ID
#define VORLUNE_GOG_PRODUCT_ID ""
#endif

namespace PlatformAPI {

namespace {

std::string Setting(const char* variable, const char* built)
{
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as not set, and the built-in value is used.
    return value != nullptr && value[0] != '\0' ? value : built;
}

} // namespace

std::optional<GalaxyCredentials> GalaxyCredentials::FromBuildAndEnvironment()
{
    GalaxyCredentials credentials;
    credentials.clientID = Setting("VORLUNE_GOG_CLIENT_ID", VORLUNE_GOG_CLIENT_ID);
    credentials.clientSecret = Setting("VORLUNE_GOG_CLIENT_SECRET", VORLUNE_GOG_CLIENT_SECRET);
    const std::string product = Setting("VORLUNE_GOG_PRODUCT_ID", VORLUNE_GOG_PRODUCT_ID);
    const char* end = product.data() + product.size();
    // from_chars stops at the first character that is not a digit and still reports success: for
    // "123abc" it yields 123 with ptr at 'a'. Only the comparison with end rejects such text.
    const auto parsed = std::from_chars(product.data(), end, credentials.productID);
    if (credentials.clientID.empty() || credentials.clientSecret.empty() || product.empty() ||
        parsed.ec != std::errc() || parsed.ptr != end) {
        return std::nullopt;
    }
    return credentials;
}

PlatformDesktopGalaxy::PlatformDesktopGalaxy(const GalaxyAPI& galaxyApi, GalaxyCredentials issued,
                                             MillisecondClock clock)
    : api(galaxyApi), credentials(std::move(issued)), signingInTimer(std::move(clock))
{
}

std::string PlatformDesktopGalaxy::BufferText() const
{
    const auto bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(stringBuffer.data()),
                                                     stringBuffer.size());
    std::string text(static_cast<std::size_t>(Common::ZeroTerminatedLength(bytes)), '?');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = bytes[i];
        text[i] = byte > 127 ? '?' : static_cast<char>(byte);
    }
    return text;
}

bool PlatformDesktopGalaxy::CheckError()
{
    if (api.GetError(stringBuffer.data(), static_cast<std::uint32_t>(stringBuffer.size()))) {
        Platform::Log("GalaxyAPI Error: " + BufferText());
        return true;
    }
    return false;
}

bool PlatformDesktopGalaxy::Initialize(Platform& owner)
{
    try {
        api.Init(credentials.clientID.c_str(), credentials.clientSecret.c_str());
    } catch (const std::exception& e) {
        // An exception is only logged; whether the start failed is decided by CheckError below.
        Platform::Log(e.what());
    }
    if (CheckError()) {
        ShutdownAPI();
        return false;
    }
    Platform::Log("GalaxyAPI: Initialized.");
    if (CheckError()) {
        ShutdownAPI();
        return false;
    }
    // Reached only on success; until then parent and the service pointers are not set, and a
    // failed start has already shut the API down.
    parent = &owner;
    galaxyUser = std::make_unique<UserDesktopGalaxy>(api);
    galaxyAchievements = std::make_unique<AchievementsDesktopGalaxy>(api);
    ugc = std::make_unique<UGCDesktopGalaxy>();
    return true;
}

void PlatformDesktopGalaxy::Update()
{
    // Comes before the early return so that the library is still served once the state is READY.
    api.ProcessData();
    if (state == GalaxyState::READY || state == GalaxyState::SHUTTING_DOWN) {
        return;
    }
    if (state == GalaxyState::INIT) {
        api.SignIn();
        state = GalaxyState::RETRIEVE_AUTH_STATUS;
        signingInTimer.Start();
        return;
    }
    // The timer starts with the sign-in and restarts once it succeeds, so each of the two waits
    // has its own limit. Exactly 5000 ms is still in time, 5001 is not.
    const bool timedOut = signingInTimer.ElapsedMilliseconds() > 5000;
    if (state == GalaxyState::RETRIEVE_AUTH_STATUS) {
        const auto auth = static_cast<AuthStatus>(api.GetAuthStatus());
        // NOT_SIGNED_IN is the one value that means "keep waiting"; a failure value ends the wait
        // at once.
        if (auth == AuthStatus::NOT_SIGNED_IN && !timedOut) {
            return;
        }
        Platform::Log(std::string("GalaxyAPI: Online: ") + (api.IsLoggedOn() ? "True" : "False"));
        // A sign-in first seen after the limit counts as failed too: SIGNED_IN at 5200 ms goes to
        // Failure.
        if (auth != AuthStatus::SIGNED_IN || timedOut) {
            Failure(auth, timedOut);
            return;
        }
        Platform::Log("GalaxyAPI: Auth Status: " + ToString(auth));
        Platform::Log("GalaxyAPI: User ID: " + std::to_string(api.GetUserID()));
        signingInTimer.Restart();
        // State and user are updated before the listeners are called. A listener that asks
        // IsAuthenticatedOrGuestMode re-enters Update, and must find the next state there and not
        // repeat this step.
        state = GalaxyState::RETRIEVE_STATS_AND_ACHIEVEMENTS;
        galaxyUser->SetupSignedInUser();
        galaxyAchievements->RefreshAchievements();
        parent->InvokeOnUserChange();
        return;
    }
    if (state == GalaxyState::RETRIEVE_STATS_AND_ACHIEVEMENTS) {
        const auto status = static_cast<StatsAndAchievemntsStatus>(api.GetStatsAndAchievementsStatus());
        // Unlike a failed sign-in, this does not end the session: the player stays signed in and
        // the state becomes READY, just without the achievements confirmed.
        if (timedOut || status != StatsAndAchievemntsStatus::OK) {
            state = GalaxyState::READY;
            Platform::Log(timedOut ? std::string("GalaxyAPI: Stats & Achievements Status Timeout")
                                   : "GalaxyAPI: Stats & Achievements ERROR: " + ToString(status));
            return;
        }
        // Status OK without retrieved achievements means the answer is still due; the state stays
        // and the next Update asks again.
        if (api.AreAchievementsRetrieved()) {
            state = GalaxyState::READY;
            Platform::Log("GalaxyAPI: Stats & Achievements Ready");
            Platform::Log("GalaxyAPI: Stats & Achievements Status: " + ToString(status));
        }
    }
}

void PlatformDesktopGalaxy::Failure(AuthStatus status, bool timeout)
{
    signingInTimer.Stop();
    Platform::Log("GalaxyAPI: Auth Status: " + ToString(status));
    if (timeout) {
        Platform::Log("GalaxyAPI: Failed to initialize in 5 seconds.");
    }
    // Shuts down before notifying, so that a listener calling Update finds SHUTTING_DOWN and
    // returns early. The guest is set up first as well, so listeners see the new user.
    ShutdownAPI();
    galaxyUser->SetupGuestUser();
    parent->InvokeOnUserChange();
}

void PlatformDesktopGalaxy::Shutdown()
{
    // Failure may have shut the API down already, and ShutdownAPI has no check of its own against
    // a second call.
    if (state == GalaxyState::SHUTTING_DOWN) {
        return;
    }
    Platform::Log("GalaxyAPI: Shutting down.");
    ShutdownAPI();
}

void PlatformDesktopGalaxy::ShutdownAPI()
{
    state = GalaxyState::SHUTTING_DOWN;
    api.Shutdown();
}

bool PlatformDesktopGalaxy::IsAuthenticatedOrGuestMode(bool& failed)
{
    // Drives the state machine, so a caller that polls only this method still makes progress. Both
    // results false means "still working"; after a fall back to the guest, failed is true and the
    // return value false.
    Update();
    failed = state == GalaxyState::SHUTTING_DOWN;
    return state == GalaxyState::READY;
}

PlatformLanguage PlatformDesktopGalaxy::GetPlatformLanguage()
{
    api.GetCurrentGameLanguage(credentials.productID, stringBuffer.data(), static_cast<std::uint32_t>(stringBuffer.size()));
    const std::string name = BufferText();
    struct Entry {
        const char* name;
        PlatformLanguage language;
    };
    static constexpr Entry table[] = {
        {"english", PlatformLanguage::English},   {"polish", PlatformLanguage::Polish},
        {"german", PlatformLanguage::German},     {"spanish", PlatformLanguage::Spanish},
        {"french", PlatformLanguage::French},     {"portuguese", PlatformLanguage::BrazilianPortuguese},
        {"russian", PlatformLanguage::Russian},   {"japanese", PlatformLanguage::Japanese},
        {"korean", PlatformLanguage::Korean},
    };
    // The match is exact and case-sensitive: "polish" gives Polish, while "Polish" or an unlisted
    // name falls through to English.
    for (const Entry& entry : table) {
        if (name == entry.name) {
            return entry.language;
        }
    }
    return PlatformLanguage::English;
}

StorefrontCandidate GalaxyStorefront(std::optional<GalaxyCredentials> credentials, MillisecondClock clock)
{
    StorefrontCandidate candidate;
    candidate.preloadLibraries = GalaxyAPI::PreloadLibraries();
    candidate.library = GalaxyAPI::LibraryName();
    // Credentials and clock are captured by value because the function runs after GalaxyStorefront
    // has returned.
    candidate.start = [credentials, clock](FunctionLoader& loader, LibraryHandle library,
                                           PlatformDesktop& platform) -> std::unique_ptr<StorefrontBackend> {
        if (!credentials) {
            Platform::Log("GalaxyAPI: the client credentials are not configured; GOG Galaxy is not available.");
            return nullptr;
        }
        GalaxyAPI api;
        try {
            api.Bind(loader, library);
        } catch (const EntryPointNotFoundException& e) {
            Platform::Log("GalaxyAPI: the library has no entry point '" + e.EntryPoint() +
                          "'; GOG Galaxy is not available.");
            // Null tells the caller that this storefront did not start; the partly bound api is
            // local and goes with the return.
            return nullptr;
        }
        auto galaxy = std::make_unique<PlatformDesktopGalaxy>(api, *credentials, clock);
        if (!galaxy->Initialize(platform)) {
            return nullptr;
        }
        return galaxy;
    };
    return candidate;
}

} // namespace PlatformAPI
