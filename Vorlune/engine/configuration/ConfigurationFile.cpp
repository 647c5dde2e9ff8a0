/*
 * Keeps a table of setting fields and moves it between memory and one storage item. The
 * constructor registers the fields under their keys, which everything else relies on. Loading
 * decodes the bytes, parses them into a map of texts, converts volumes of the older format and
 * hands each text to its field; applying goes the other way and writes the whole table. A bad
 * value costs only its own setting, while an item that cannot be parsed is copied aside and the
 * fields keep what they had. Standard exceptions from storage are logged here and do not reach the
 * caller of Load or Apply.
 */
#include "ConfigurationFile.h"

#include "engine/localization/Localization.h"
#include "engine/output/Out.h"

#include "DataReader.h"
#include "DataWriter.h"
#include "JsonException.h"
#include "JsonReader.h"
#include "JsonSerializer.h"
#include "NumericCast.h"
#include "Platform.h"
#include "PrintableText.h"
#include "Storage.h"
#include "StorageContext.h"
#include "TextExcerpt.h"
#include "Utf8.h"

#include <span>
#include <stdexcept>

namespace Zividuz::Engine {

using PlatformAPI::StorageCategory;

namespace {

// Load tests only whether this member is present, not its value. An item without it is taken to
// hold volumes in the older format.
constexpr std::string_view versionKey = "cfgVersion";

// Closes a storage context on every path.
struct ContextGuard {
    std::unique_ptr<PlatformAPI::StorageContext> context;
    ~ContextGuard()
    {
        if (context) {
            // Destructors are noexcept by default, so an exception leaving this one would
            // terminate the program; a failing Dispose is logged instead.
            try {
                context->Dispose();
            } catch (const std::exception& e) {
                Out::Error(e.what());
            }
        }
    }
};

} // namespace

// The system flags are fixed at compile time, while the language is asked of the platform at run
// time.
SettingsDefaults SettingsDefaults::ForPlatform(PlatformAPI::Platform& platform)
{
    SettingsDefaults defaults;
#if defined(__APPLE__)
    defaults.isMacOs = true;
#endif
#if defined(_WIN32)
    defaults.isWindows = true;
#endif
    defaults.language = LanguageName(platform.DetectLanguage());
    return defaults;
}

std::string SettingsDefaults::LanguageName(PlatformAPI::PlatformLanguage language)
{
    return std::string(Localization::PlatformLanguageToString(language));
}

// The fields initialised here take defaults that depend on the machine or the user; the other
// fields have fixed defaults in the class definition.
ConfigurationFile::ConfigurationFile(PlatformAPI::Storage& storage, const SettingsDefaults& defaults)
    : videoIsFullscreenHw(*this, defaults.isMacOs), systemWindowedOnFocusLost(*this, defaults.isWindows),
      language(*this, defaults.language), storage(storage),
      serializer(std::make_unique<VorluneJson::JsonSerializer>(VorluneJson::JsonOptions::NONE))
{
    // Apply leaves a field marked this way out of the stored item while it holds its default. A
    // default changed later then also reaches users who never altered the setting.
    showCredits.isDefaultValueSaved = false;
    systemAltEnterFullscreenToggle.isDefaultValueSaved = false;
    systemWindowedOnFocusLost.isDefaultValueSaved = false;
    for (ConfigurationField<>* f :
         std::initializer_list<ConfigurationField<>*>{&debugTentacleRange, &debugActiveShooter, &debugHotkeysEnabled,
                                                      &debugLightsEnabled, &debugLightLayerEnabled, &debugParallaxEnabled,
                                                      &debugEternalFogEnabled, &debugFogEnabled, &debugLevelLayersEnabled})
        f->isDefaultValueSaved = false;

// The stored key is derived from the member's name, so renaming a member cuts it off from the
// value saved under the old key. The order of these lines is the order in which Fields and
// ListSettings return the settings.
#define VORLUNE_SETTING(member) Register(#member, member)
    VORLUNE_SETTING(showCredits);
    VORLUNE_SETTING(videoResolution);
    VORLUNE_SETTING(videoVsync);
    VORLUNE_SETTING(videoFullscreen);
    VORLUNE_SETTING(videoIsFullscreenHw);
    VORLUNE_SETTING(audioDecompressOnLoad);
    VORLUNE_SETTING(audioSoundVolume);
    VORLUNE_SETTING(audioMusicVolume);
    VORLUNE_SETTING(gameplayIsHudEnabled);
    VORLUNE_SETTING(systemAltEnterFullscreenToggle);
    VORLUNE_SETTING(systemWindowedOnFocusLost);
    VORLUNE_SETTING(debugTentacleRange);
    VORLUNE_SETTING(debugActiveShooter);
    VORLUNE_SETTING(debugHotkeysEnabled);
    VORLUNE_SETTING(debugLightsEnabled);
    VORLUNE_SETTING(debugLightLayerEnabled);
    VORLUNE_SETTING(debugParallaxEnabled);
    VORLUNE_SETTING(debugEternalFogEnabled);
    VORLUNE_SETTING(debugFogEnabled);
    VORLUNE_SETTING(debugLevelLayersEnabled);
    VORLUNE_SETTING(language);
    VORLUNE_SETTING(controllerVibration);
    VORLUNE_SETTING(controllerSmoothing);
    VORLUNE_SETTING(controllerVendor);
    VORLUNE_SETTING(consoleHotkey);
    VORLUNE_SETTING(controlsKbMonsterMove);
    VORLUNE_SETTING(controlsKbMonsterLook);
    VORLUNE_SETTING(controlsKbMonsterGrabTentacle);
    VORLUNE_SETTING(controlsKbMonsterRoar);
    VORLUNE_SETTING(controlsKbMonsterOffensive);
    VORLUNE_SETTING(controlsKbMonsterDefensive);
    VORLUNE_SETTING(controlsKbMonsterInteract);
    VORLUNE_SETTING(controlsKbMonsterImpersonation);
    VORLUNE_SETTING(controlsGamepadMonsterMove);
    VORLUNE_SETTING(controlsGamepadMonsterLook);
    VORLUNE_SETTING(controlsGamepadMonsterTentacle);
    VORLUNE_SETTING(controlsGamepadMonsterGrab);
    VORLUNE_SETTING(controlsGamepadMonsterRoar);
    VORLUNE_SETTING(controlsGamepadMonsterOffensive);
    VORLUNE_SETTING(controlsGamepadMonsterDefensive);
    VORLUNE_SETTING(controlsGamepadMonsterInteract);
    VORLUNE_SETTING(controlsGamepadMonsterImpersonation);
    VORLUNE_SETTING(controlsKbHumanMoveLeft);
    VORLUNE_SETTING(controlsKbHumanMoveRight);
    VORLUNE_SETTING(controlsKbHumanMoveUp);
    VORLUNE_SETTING(controlsKbHumanMoveDown);
    VORLUNE_SETTING(controlsKbHumanLook);
    VORLUNE_SETTING(controlsKbHumanRun);
    VORLUNE_SETTING(controlsKbHumanInteract);
    VORLUNE_SETTING(controlsKbHumanUtility);
    VORLUNE_SETTING(controlsKbHumanOffensive);
    VORLUNE_SETTING(controlsKbHumanDefensive);
    VORLUNE_SETTING(controlsKbHumanEndImpersonation);
    VORLUNE_SETTING(controlsGamepadHumanMoveClimb);
    VORLUNE_SETTING(controlsGamepadHumanLook);
    VORLUNE_SETTING(controlsGamepadHumanRun);
    VORLUNE_SETTING(controlsGamepadHumanInteract);
    VORLUNE_SETTING(controlsGamepadHumanUtility);
    VORLUNE_SETTING(controlsGamepadHumanOffensive);
    VORLUNE_SETTING(controlsGamepadHumanDefensive);
    VORLUNE_SETTING(controlsGamepadHumanEndImpersonation);
#undef VORLUNE_SETTING
}

// Defined here because the header only declares JsonSerializer, and unique_ptr needs the complete
// type to delete it.
ConfigurationFile::~ConfigurationFile() = default;

// Both tables hold plain pointers to members of this object. A copy would carry pointers into the
// original, which is why copying is deleted.
void ConfigurationFile::Register(std::string_view memberName, ConfigurationField<>& field)
{
    std::string key = SettingsText::SettingKey(memberName);
    // A shared key would let two fields overwrite each other's stored text, so construction fails
    // at once.
    if (!keyToField.emplace(key, &field).second)
        throw std::logic_error("Two settings share the key " + key);
    fieldsToSave.emplace_back(std::move(key), &field);
}

ConfigurationField<>* ConfigurationFile::FindField(std::string_view key) const
{
    const auto it = keyToField.find(std::string(key));
    return it == keyToField.end() ? nullptr : it->second;
}

void ConfigurationFile::OnChange(ConfigurationField<>&)
{
    // Recomputed over the whole table instead of simply being set, because the change may have
    // returned a field to its applied value. The flag clears once no field reports a change,
    // whichever field made the call.
    isUnsaved = false;
    for (const auto& [key, field] : fieldsToSave)
        if (field->IsChanged()) {
            isUnsaved = true;
            break;
        }
}

void ConfigurationFile::Load()
{
    const std::vector<std::string> items{std::string(settingsItemName)};
    std::string bytes;
    try {
        // A missing item is no error: Apply creates it from the current field values.
        if (!storage.StorageItemExists(StorageCategory::CONFIG, items[0])) {
            Apply();
            return;
        }
        // The guard ends with this block, so the read context is closed before KeepUnreadableItem
        // opens a write context for the copy.
        ContextGuard guard{storage.CreateReadContext(StorageCategory::CONFIG, items)};
        int32_t size = 0;
        PlatformAPI::DataReader& reader = guard.context->GetStorageReader(0, size);
        const std::vector<std::byte> read = reader.ReadBytes(size);
        bytes.assign(reinterpret_cast<const char*>(read.data()), read.size());
    } catch (const std::exception& e) {
        // No complete content was obtained, so there is nothing to copy aside; the fields stay as
        // they were.
        Out::Error(e.what());
        return;
    }

    StoredSettings stored;
    try {
        stored = ReadStoredSettings(DecodeItem(bytes));
    } catch (const std::exception& e) {
        // Nothing of it could be read: keep it, byte for byte, before an automatic save replaces it.
        const bool kept = KeepUnreadableItem(bytes);
        std::string message = "The settings file " +
                              storage.ItemLocation(StorageCategory::CONFIG, std::string(settingsItemName)) +
                              " could not be read (" + Framework::PrintableText(e.what()) +
                              "); the default settings are used";
        if (kept)
            message += ", and the file was copied to " +
                       storage.ItemLocation(StorageCategory::CONFIG, std::string(unreadableItemName));
        Out::Error(message);
        return;
    }

    supressEvents = true;
    // Clears the flag on every way out, including an exception. It sets false and does not restore
    // the earlier value, so a mute set by the caller before Load also ends here.
    struct Unmute {
        bool& flag;
        ~Unmute() { flag = false; }
    } unmute{supressEvents};

    // Has to run before the fields see the texts, as they expect whole percents. Since Apply
    // always writes the version member, a volume of 100 saved by it is not multiplied again on the
    // next load.
    if (!stored.contains(std::string(versionKey)))
        ConvertOldVolumes(stored);

    // Each value stands alone: one that does not convert leaves its setting as it was.
    for (const auto& [key, value] : stored) {
        // Keys without a field are passed over silently; the version member takes this way too.
        ConfigurationField<>* field = FindField(key);
        if (!field)
            continue;
        try {
            // A JSON null arrives as an empty optional, and the field decides whether to accept
            // it. Refusal is reported by false, so both that and an exception are logged and the
            // loop goes on.
            if (!field->FromString(value ? std::optional<std::string_view>(*value) : std::nullopt))
                Out::Error("Setting " + Framework::TextExcerpt(key) + " refused the value " +
                           (value ? "\"" + Framework::TextExcerpt(*value) + "\"" : std::string("null")) +
                           " and keeps " + field->ToString());
        } catch (const std::exception& e) {
            Out::Error(e.what());
        }
    }
}

std::string ConfigurationFile::DecodeItem(std::string_view bytes)
{
    // Hand-edited files often start with a UTF-8 byte-order mark.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    // A character that is not UTF-8 reads as U+FFFD.
    std::string text;
    // Only a starting size: U+FFFD takes three bytes in UTF-8, so replacing a single invalid byte
    // makes the text longer.
    text.reserve(bytes.size());
    std::size_t at = 0;
    char32_t c = 0;
    while (Framework::NextCodePoint(bytes, at, c))
        Framework::AppendUtf8(text, c);
    return text;
}

ConfigurationFile::StoredSettings ConfigurationFile::ReadStoredSettings(std::string_view text)
{
    // Member by member, so that a value of a kind no setting has (an object, a list) fails
    // alone, like a malformed text; the rest of the text must be one well-formed object.
    VorluneJson::JsonReader reader(text);
    reader.Start();
    StoredSettings stored;
    // A bare null counts as an item without settings, so the result is empty and no error is
    // raised.
    if (reader.NullCheckBeginObject()) {
        reader.End();
        return stored;
    }
    // An empty object needs its own branch because the loop below reads a member name before it
    // tests for the end.
    if (reader.TryEndObject()) {
        reader.Proceed();
    } else {
        do {
            std::string key = reader.ReadMemberName();
            // The reader tells how much is left, not where it stands. In a text of 100 characters,
            // 40 remaining means position 60; if 35 remain after the skip, the value is the 5
            // characters from 60 up to 65.
            const std::size_t start = text.size() - static_cast<std::size_t>(reader.Remaining());
            reader.SkipEntity();
            const std::size_t end = text.size() - static_cast<std::size_t>(reader.Remaining());
            std::string_view value = text.substr(start, end - start);
            // Leading white space has to go, because the first character decides below whether the
            // value is an object or a list.
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t' || value.front() == '\n' ||
                                      value.front() == '\r'))
                value.remove_prefix(1);
            // This leaves the function, so Load treats the whole item as unreadable. A key whose
            // earlier value was skipped is not in the map and does not count as a repeat.
            if (stored.contains(key))
                throw VorluneJson::JsonException("An item with the same key has already been added. Key: " +
                                                 Framework::TextExcerpt(key));
            if (value.starts_with('{') || value.starts_with('[')) {
                Out::Error("Setting " + Framework::TextExcerpt(key) + " skipped: its value is " +
                           (value.starts_with('{') ? "an object" : "a list") + ", not a text");
                // In a do-while loop this jumps to the condition, so the reader still advances to
                // the next member.
                continue;
            }
            try {
                // The key is still intact in the handler when Deserialize throws: std::move is
                // only a cast, and the arguments are evaluated before emplace can take the string.
                stored.emplace(std::move(key), serializer->Deserialize<std::optional<std::string>>(value));
            } catch (const std::exception& e) {
                Out::Error("Setting " + Framework::TextExcerpt(key) + " skipped: " + e.what());
            }
        } while (reader.NextObjectValue());
        reader.EndObject();
    }
    reader.End();
    return stored;
}

// Meant only for an item without the version member. It rewrites the map in place, so the fields
// later receive the converted texts: "0.75" becomes 75 and is stored as "75".
void ConfigurationFile::ConvertOldVolumes(StoredSettings& stored)
{
    for (const char* key : {"audio_sound_volume", "audio_music_volume"}) {
        const auto found = stored.find(key);
        // An absent volume needs no conversion, and a null one is left for the field to judge.
        if (found == stored.end() || !found->second)
            continue;
        std::optional<std::string>& value = found->second;
        // The first format stored fractions of one; now whole percents.
        std::optional<int32_t> percent;
        if (const std::optional<float> fraction = SettingsText::ParseFloat(*value)) {
            const float scaled = *fraction * 100.0f;
            percent = Framework::CheckedCast<int32_t>(static_cast<double>(scaled));
        }
        if (percent) {
            value = std::to_string(*percent);
        } else {
            // The message has to come before the erase, because value refers into the entry being
            // removed. With the entry gone, Load does not touch the field.
            Out::Error("Setting", key, "kept its value; the stored volume is no number:", Framework::TextExcerpt(*value));
            stored.erase(found);
        }
    }
}

bool ConfigurationFile::KeepUnreadableItem(std::string_view bytes)
{
    try {
        ContextGuard guard{storage.CreateWriteContext(StorageCategory::CONFIG, {std::string(unreadableItemName)})};
        // Takes the raw bytes, not the decoded text, so a byte-order mark and invalid sequences
        // survive in the copy.
        guard.context->GetStorageWriter(0).WriteBytes(std::as_bytes(std::span(bytes.data(), bytes.size())));
        guard.context->Commit();
        // Reached only after the commit, so Load mentions a copy just when one was made. A failure
        // is logged and does not stop Load from reporting the unreadable item.
        return true;
    } catch (const std::exception& e) {
        Out::Error(e.what());
        return false;
    }
}

bool ConfigurationFile::Apply()
{
    bool written = false;
    try {
        // Opened before any field is touched, so a failure here leaves pending changes pending.
        ContextGuard guard{storage.CreateWriteContext(StorageCategory::CONFIG, {std::string(settingsItemName)})};
        PlatformAPI::DataWriter& writer = guard.context->GetStorageWriter(0);
        StoredSettings stored;
        stored.emplace(versionKey, configurationFileVersion);
        bool bindingsChanged = false;
        for (const auto& [key, field] : fieldsToSave) {
            // The question must come before the field's own Apply, which settles the pending
            // change. Only key bindings count, because the event raised below concerns them alone.
            if (dynamic_cast<KeyBindingField*>(field) && field->IsChanged())
                bindingsChanged = true;
            field->Apply();
            if (field->isDefaultValueSaved || !field->IsDefault())
                stored.emplace(key, field->ToString());
        }
        // The texts go out in key order, not table order, because the map is sorted.
        writer.WriteChars(serializer->Serialize(stored));
        guard.context->Commit();
        // Set before the subscribers run. If one of them throws, the error is logged, yet the
        // result stays true because the settings are already committed.
        written = true;
        isUnsaved = false;
        if (bindingsChanged)
            OnKeyBindingsChanged.Invoke();
    } catch (const std::exception& e) {
        Out::Error(e.what());
    }
    return written;
}

void ConfigurationFile::Discard()
{
    for (const auto& [key, field] : fieldsToSave)
        field->Discard();
    // Set after the loop, so it holds whatever the fields reported to OnChange while being
    // discarded.
    isUnsaved = false;
}

// Returns keys in table order. The filter is a case-sensitive substring, so "volume" keeps a key
// such as "audio_sound_volume"; an empty filter keeps them all.
void ConfigurationFile::ListSettings(std::vector<std::string>& result, std::string_view filter) const
{
    result.clear();
    for (const auto& [key, field] : fieldsToSave)
        if (filter.empty() || key.find(filter) != std::string::npos)
            result.push_back(key);
}

// An unknown key gives an empty optional, which stays distinct from a setting whose text is empty.
std::optional<std::string> ConfigurationFile::GetSetting(std::string_view key) const
{
    if (const ConfigurationField<>* field = FindField(key))
        return field->ToString();
    return std::nullopt;
}

// False means either an unknown key or a text the field refused. Nothing is written to storage
// here; that takes a call to Apply.
bool ConfigurationFile::SetSetting(std::string_view key, std::string_view text)
{
    ConfigurationField<>* field = FindField(key);
    return field && field->FromString(text);
}

} // namespace Zividuz::Engine
