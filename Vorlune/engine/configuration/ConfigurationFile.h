#pragma once
// Every user setting as a typed field, stored in the platform storage item "settings" as a
// JSON object of texts: "cfgVersion" and one member per written setting.
#include "ConfigurationField.h"
#include "DisplayResolutionField.h"
#include "KeyBindingField.h"

#include "../input/GameInput.h"

#include "Event.h"
#include "PlatformEnums.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace VorluneJson {
class JsonSerializer;
}

namespace PlatformAPI {
class Platform;
class Storage;
} // namespace PlatformAPI

namespace Zividuz::Engine {

// The defaults that depend on the machine and the user's language.
struct SettingsDefaults {
    bool isMacOs = false;
    bool isWindows = false;
    std::string language = "EN";

    // For the running program, with the platform's detected language.
    static SettingsDefaults ForPlatform(PlatformAPI::Platform& platform);
    static std::string LanguageName(PlatformAPI::PlatformLanguage language);
};

class ConfigurationFile final : public IConfigurationOwner {
public:
    using BindingsCallback = std::function<void()>;
    using Token = PlatformAPI::Event<>::Token;
    // The item's content as the JSON library reads and writes it: "cfgVersion" and the setting
    // keys to their texts. A null member has no text.
    using StoredSettings = std::map<std::string, std::optional<std::string>>;

    static constexpr std::string_view configurationFileVersion = "1";
    static constexpr std::string_view settingsItemName = "settings";
    // Where an item that could not be read at all is kept before it is rewritten.
    static constexpr std::string_view unreadableItemName = "settings_unreadable";

    ConfigurationFile(PlatformAPI::Storage& storage, const SettingsDefaults& defaults);
    ConfigurationFile(const ConfigurationFile&) = delete;
    ConfigurationFile& operator=(const ConfigurationFile&) = delete;
    ~ConfigurationFile() override;

    void Load();
    // Applies every changed field and writes the settings; false (after an error line) when
    // the write failed.
    bool Apply();
    void Discard();

    bool IsUnsaved() const { return isUnsaved; }
    bool SupressEvents() const override { return supressEvents; }
    // While set, no field raises its change callbacks (the display modes write the video
    // settings under it).
    void SetSupressEvents(bool value) { supressEvents = value; }
    void OnChange(ConfigurationField<>& field) override;

    void ListSettings(std::vector<std::string>& result, std::string_view filter) const;
    std::optional<std::string> GetSetting(std::string_view key) const;
    bool SetSetting(std::string_view key, std::string_view text);
    ConfigurationField<>* FindField(std::string_view key) const;
    // Keys and fields in table order.
    const std::vector<std::pair<std::string, ConfigurationField<>*>>& Fields() const { return fieldsToSave; }

    Token SubscribeKeyBindingsChanged(BindingsCallback callback) { return OnKeyBindingsChanged.Subscribe(std::move(callback)); }
    void UnsubscribeKeyBindingsChanged(Token token) { OnKeyBindingsChanged.Unsubscribe(token); }

    ConfigurationField<bool> showCredits{*this, false};
    DisplayResolutionField videoResolution{*this, DisplayResolution::desktop};
    ConfigurationField<bool> videoVsync{*this, true};
    ConfigurationField<bool> videoFullscreen{*this, true};
    ConfigurationField<bool> videoIsFullscreenHw;
    ConfigurationField<bool> audioDecompressOnLoad{*this, false};
    ConfigurationField<int32_t> audioSoundVolume{*this, 100, 0, 100};
    ConfigurationField<int32_t> audioMusicVolume{*this, 100, 0, 100};
    ConfigurationField<bool> gameplayIsHudEnabled{*this, true};
    ConfigurationField<bool> systemAltEnterFullscreenToggle{*this, true};
    ConfigurationField<bool> systemWindowedOnFocusLost;
    ConfigurationField<bool> debugTentacleRange{*this, false};
    ConfigurationField<bool> debugActiveShooter{*this, false};
    ConfigurationField<bool> debugHotkeysEnabled{*this, false};
    ConfigurationField<bool> debugLightsEnabled{*this, true};
    ConfigurationField<bool> debugLightLayerEnabled{*this, true};
    ConfigurationField<bool> debugParallaxEnabled{*this, true};
    ConfigurationField<bool> debugEternalFogEnabled{*this, true};
    ConfigurationField<bool> debugFogEnabled{*this, true};
    ConfigurationField<bool> debugLevelLayersEnabled{*this, true};
    ConfigurationField<std::string> language;
    ConfigurationField<int32_t> controllerVibration{*this, 4, 0, 4};
    ConfigurationField<int32_t> controllerSmoothing{*this, 0};
    ConfigurationField<int32_t> controllerVendor{*this, -1, -1, 4};
    KeyBindingField consoleHotkey{*this, GameKeyCode::OemTilde};

    KeyBindingField controlsKbMonsterMove{*this, GameKeyCode::LeftMouseButton};
    KeyBindingField controlsKbMonsterLook{*this, GameKeyCode::MouseMove};
    KeyBindingField controlsKbMonsterGrabTentacle{*this, GameKeyCode::RightMouseButton};
    KeyBindingField controlsKbMonsterRoar{*this, GameKeyCode::LeftShift};
    KeyBindingField controlsKbMonsterOffensive{*this, GameKeyCode::E};
    KeyBindingField controlsKbMonsterDefensive{*this, GameKeyCode::Q};
    KeyBindingField controlsKbMonsterInteract{*this, GameKeyCode::Space};
    KeyBindingField controlsKbMonsterImpersonation{*this, GameKeyCode::Tab};
    KeyBindingField controlsGamepadMonsterMove{*this, GameKeyCode::LeftStickMove};
    KeyBindingField controlsGamepadMonsterLook{*this, GameKeyCode::RightStickMove};
    KeyBindingField controlsGamepadMonsterTentacle{*this, GameKeyCode::RightStickMove};
    KeyBindingField controlsGamepadMonsterGrab{*this, GameKeyCode::RightTrigger};
    KeyBindingField controlsGamepadMonsterRoar{*this, GameKeyCode::LeftTrigger};
    KeyBindingField controlsGamepadMonsterOffensive{*this, GameKeyCode::RightShoulder};
    KeyBindingField controlsGamepadMonsterDefensive{*this, GameKeyCode::LeftShoulder};
    KeyBindingField controlsGamepadMonsterInteract{*this, GameInput::platformGamepadExecute};
    KeyBindingField controlsGamepadMonsterImpersonation{*this, GameKeyCode::PadY};
    KeyBindingField controlsKbHumanMoveLeft{*this, GameKeyCode::A};
    KeyBindingField controlsKbHumanMoveRight{*this, GameKeyCode::D};
    KeyBindingField controlsKbHumanMoveUp{*this, GameKeyCode::W};
    KeyBindingField controlsKbHumanMoveDown{*this, GameKeyCode::S};
    KeyBindingField controlsKbHumanLook{*this, GameKeyCode::MouseMove};
    KeyBindingField controlsKbHumanRun{*this, GameKeyCode::LeftShift};
    KeyBindingField controlsKbHumanInteract{*this, GameKeyCode::Space};
    KeyBindingField controlsKbHumanUtility{*this, GameKeyCode::F};
    KeyBindingField controlsKbHumanOffensive{*this, GameKeyCode::LeftMouseButton};
    KeyBindingField controlsKbHumanDefensive{*this, GameKeyCode::RightMouseButton};
    KeyBindingField controlsKbHumanEndImpersonation{*this, GameKeyCode::Tab};
    KeyBindingField controlsGamepadHumanMoveClimb{*this, GameKeyCode::LeftStickMove};
    KeyBindingField controlsGamepadHumanLook{*this, GameKeyCode::RightStickMove};
    KeyBindingField controlsGamepadHumanRun{*this, GameKeyCode::LeftTrigger};
    KeyBindingField controlsGamepadHumanInteract{*this, GameInput::platformGamepadExecute};
    KeyBindingField controlsGamepadHumanUtility{*this, GameKeyCode::LeftShoulder};
    KeyBindingField controlsGamepadHumanOffensive{*this, GameKeyCode::RightTrigger};
    KeyBindingField controlsGamepadHumanDefensive{*this, GameKeyCode::LeftShoulder};
    KeyBindingField controlsGamepadHumanEndImpersonation{*this, GameKeyCode::PadY};

private:
    void Register(std::string_view memberName, ConfigurationField<>& field);
    // The item's bytes as JSON text: a UTF-8 byte-order mark dropped, bytes that are not UTF-8
    // read as U+FFFD.
    static std::string DecodeItem(std::string_view bytes);
    StoredSettings ReadStoredSettings(std::string_view text);
    void ConvertOldVolumes(StoredSettings& stored);
    bool KeepUnreadableItem(std::string_view bytes);

    PlatformAPI::Storage& storage;
    std::unique_ptr<VorluneJson::JsonSerializer> serializer;
    std::vector<std::pair<std::string, ConfigurationField<>*>> fieldsToSave;
    std::unordered_map<std::string, ConfigurationField<>*> keyToField;
    PlatformAPI::Event<> OnKeyBindingsChanged;
    bool supressEvents = false;
    bool isUnsaved = false;
};

} // namespace Zividuz::Engine
