/*
 * Runs the settings object against real files in a temporary folder, from a stored item through
 * Load into the fields and through Apply back into the item. Tests write an item as text or raw
 * bytes, load it into a new ConfigurationFile, and then look at the fields, the stored item, the
 * kept copy and the console lines. One platform per test owns the storage, so several settings
 * objects in a test see the same data. Damage to the whole item is told apart from one bad value:
 * the first gives the defaults and a kept copy, the second costs only its own setting.
 */
#include "engine/configuration/ConfigurationFile.h"

#include "DataReader.h"
#include "DataWriter.h"
#include "JsonSerializer.h"
#include "StorageContext.h"
#include "TestSupport.h"
#include "desktop/PlatformDesktop.h"
#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace Zividuz::Engine;
using PlatformAPI::StorageCategory;

namespace {

class ConfigurationFileTest : public testing::Test {
protected:
    // The data root is the test's own temporary folder, so each test starts without stored
    // settings and cannot touch those of another.
    ConfigurationFileTest()
    {
        PlatformAPI::DesktopOptions options;
        options.dataRoot = temp.Path();
        options.storefronts.emplace();
        platform = std::make_unique<PlatformAPI::PlatformDesktop>(std::move(options));
    }

    PlatformAPI::Storage& Storage() { return platform->Storage(); }
    // The result holds the defaults. Tests that want the stored item call Load themselves, which
    // lets them change fields or attach listeners before it.
    std::unique_ptr<ConfigurationFile> NewSettings(const SettingsDefaults& defaults = {})
    {
        return std::make_unique<ConfigurationFile>(Storage(), defaults);
    }

    void Store(std::string_view text, std::string_view item = "settings")
    {
        auto context = Storage().CreateWriteContext(StorageCategory::CONFIG, {std::string(item)});
        context->GetStorageWriter(0).WriteChars(text);
        context->Commit();
        context->Dispose();
    }
    std::string StoredText(std::string_view item = "settings")
    {
        auto context = Storage().CreateReadContext(StorageCategory::CONFIG, {std::string(item)});
        int32_t size = 0;
        // GetStorageReader fills size before ReadChars receives it: since C++17 the object a
        // method is called on is evaluated before the call's arguments.
        std::string text = context->GetStorageReader(0, size).ReadChars(size);
        context->Dispose();
        return text;
    }
    // For contents that are not valid text, such as UTF-16 or arbitrary bytes, where a test
    // depends on each byte arriving unchanged.
    void StoreBytes(std::string_view bytes, std::string_view item = "settings")
    {
        auto context = Storage().CreateWriteContext(StorageCategory::CONFIG, {std::string(item)});
        context->GetStorageWriter(0).WriteBytes(std::as_bytes(std::span(bytes.data(), bytes.size())));
        context->Commit();
        context->Dispose();
    }
    std::string StoredBytes(std::string_view item = "settings")
    {
        auto context = Storage().CreateReadContext(StorageCategory::CONFIG, {std::string(item)});
        int32_t size = 0;
        const std::vector<std::byte> bytes = context->GetStorageReader(0, size).ReadBytes(size);
        context->Dispose();
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // Reads and parses the item anew on each call, so a map taken before an Apply does not show
    // what that Apply wrote. A JSON null becomes "<null>", which keeps it apart from an empty
    // text. Reading a missing key with [] gives an empty text and inserts the key, so absence has
    // to be tested with count.
    std::map<std::string, std::string> Stored()
    {
        std::map<std::string, std::string> members;
        VorluneJson::JsonSerializer serializer;
        for (auto& [key, value] : serializer.Deserialize<ConfigurationFile::StoredSettings>(StoredText()))
            members[key] = value.value_or("<null>");
        return members;
    }

    // Declared before platform and therefore destroyed after it, so the folder still exists while
    // the platform shuts down.
    TestSupport::TempDir temp;
    std::unique_ptr<PlatformAPI::PlatformDesktop> platform;
};

// The console lines written while it lives.
struct LogLines : IConsoleDisplay {
    std::vector<std::string> lines;
    LogLines() { Out::AttachConsoleDisplay(this); }
    // Without this, Out would keep a pointer to a destroyed object and later lines would be sent
    // to it.
    ~LogLines() override { Out::DetachConsoleDisplay(this); }
    void Parse(std::string_view text, bool) override
    {
        // Colour characters (three bytes from U+E000) are not part of the text.
        std::string plain;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // 0xEE is the first UTF-8 byte of U+E000 to U+EFFF. Two steps here and one by the loop
            // skip the three bytes, while a sequence cut short at the end of the text is kept as
            // it is.
            if (static_cast<unsigned char>(text[i]) == 0xEE && i + 2 < text.size()) {
                i += 2;
                continue;
            }
            plain.push_back(text[i]);
        }
        lines.push_back(plain);
    }
    // Compares whole lines, so a message has to match to its last character once the colours are
    // removed.
    bool Has(std::string_view line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

} // namespace

// Every setting key in table order, and whether it is written while it holds its default.
const std::pair<const char*, bool> settingKeys[] = {
    {"show_credits", false},
    {"video_resolution", true},
    {"video_vsync", true},
    {"video_fullscreen", true},
    {"video_is_fullscreen_hw", true},
    {"audio_decompress_on_load", true},
    {"audio_sound_volume", true},
    {"audio_music_volume", true},
    {"gameplay_is_hud_enabled", true},
    {"system_alt_enter_fullscreen_toggle", false},
    {"system_windowed_on_focus_lost", false},
    {"debug_tentacle_range", false},
    {"debug_active_shooter", false},
    {"debug_hotkeys_enabled", false},
    {"debug_lights_enabled", false},
    {"debug_light_layer_enabled", false},
    {"debug_parallax_enabled", false},
    {"debug_eternal_fog_enabled", false},
    {"debug_fog_enabled", false},
    {"debug_level_layers_enabled", false},
    {"language", true},
    {"controller_vibration", true},
    {"controller_smoothing", true},
    {"controller_vendor", true},
    {"console_hotkey", true},
    {"controls_kb_monster_move", true},
    {"controls_kb_monster_look", true},
    {"controls_kb_monster_grab_tentacle", true},
    {"controls_kb_monster_roar", true},
    {"controls_kb_monster_offensive", true},
    {"controls_kb_monster_defensive", true},
    {"controls_kb_monster_interact", true},
    {"controls_kb_monster_impersonation", true},
    {"controls_gamepad_monster_move", true},
    {"controls_gamepad_monster_look", true},
    {"controls_gamepad_monster_tentacle", true},
    {"controls_gamepad_monster_grab", true},
    {"controls_gamepad_monster_roar", true},
    {"controls_gamepad_monster_offensive", true},
    {"controls_gamepad_monster_defensive", true},
    {"controls_gamepad_monster_interact", true},
    {"controls_gamepad_monster_impersonation", true},
    {"controls_kb_human_move_left", true},
    {"controls_kb_human_move_right", true},
    {"controls_kb_human_move_up", true},
    {"controls_kb_human_move_down", true},
    {"controls_kb_human_look", true},
    {"controls_kb_human_run", true},
    {"controls_kb_human_interact", true},
    {"controls_kb_human_utility", true},
    {"controls_kb_human_offensive", true},
    {"controls_kb_human_defensive", true},
    {"controls_kb_human_end_impersonation", true},
    {"controls_gamepad_human_move_climb", true},
    {"controls_gamepad_human_look", true},
    {"controls_gamepad_human_run", true},
    {"controls_gamepad_human_interact", true},
    {"controls_gamepad_human_utility", true},
    {"controls_gamepad_human_offensive", true},
    {"controls_gamepad_human_defensive", true},
    {"controls_gamepad_human_end_impersonation", true},
};

TEST_F(ConfigurationFileTest, SixtyOneKeysInTableOrder)
{
    auto settings = NewSettings();
    std::vector<std::string> keys;
    settings->ListSettings(keys, "");
    // An ASSERT, because the loop below indexes keys by the length of the table and would read
    // past the end of a shorter list.
    ASSERT_EQ(keys.size(), 61u);
    for (std::size_t i = 0; i < std::size(settingKeys); ++i)
        EXPECT_EQ(keys[i], settingKeys[i].first) << i;
    // The filter matches a part of the key and is case-sensitive. Each call replaces the old
    // contents of the list, so keys can be reused.
    settings->ListSettings(keys, "volume");
    EXPECT_EQ(keys, (std::vector<std::string>{"audio_sound_volume", "audio_music_volume"}));
    settings->ListSettings(keys, "Volume");
    EXPECT_TRUE(keys.empty());

    EXPECT_EQ(settings->GetSetting("controls_gamepad_monster_interact"), "PadA");
    EXPECT_EQ(settings->GetSetting("video_resolution"), "desktop");
    // An unknown key is an ordinary result, no value when read and false when set, not an
    // exception.
    EXPECT_EQ(settings->GetSetting("nothing"), std::nullopt);
    EXPECT_FALSE(settings->SetSetting("nothing", "1"));
    // A number out of range is accepted and clamped, so 140 reports success and becomes 100.
    EXPECT_TRUE(settings->SetSetting("audio_music_volume", "140"));
    EXPECT_EQ(settings->audioMusicVolume.Value(), 100);
}

TEST_F(ConfigurationFileTest, DefaultsFollowThePlatformAndTheLanguage)
{
    auto plain = NewSettings();
    EXPECT_FALSE(plain->videoIsFullscreenHw.Value());
    EXPECT_FALSE(plain->systemWindowedOnFocusLost.Value());
    EXPECT_EQ(plain->language.Value(), "EN");
    auto other = NewSettings({true, true, "PL"});
    EXPECT_TRUE(other->videoIsFullscreenHw.Value());
    EXPECT_TRUE(other->systemWindowedOnFocusLost.Value());
    EXPECT_EQ(other->language.Value(), "PL");

    using L = PlatformAPI::PlatformLanguage;
    // A value outside the enumeration, here 42, falls back to EN.
    const std::pair<L, const char*> names[] = {
        {L::English, "EN"}, {L::Polish, "PL"}, {L::German, "GER"}, {L::Spanish, "SP"}, {L::French, "FR"},
        {L::BrazilianPortuguese, "PTBR"}, {L::Russian, "RU"}, {L::Japanese, "JP"}, {L::Korean, "KO"},
        {L::TraditionalChinese, "TCH"}, {L::SimplifiedChinese, "SCH"}, {static_cast<L>(42), "EN"},
    };
    for (const auto& [language, name] : names)
        EXPECT_EQ(SettingsDefaults::LanguageName(language), name);
}

TEST_F(ConfigurationFileTest, TheFirstLoadWritesTheAlwaysWrittenDefaults)
{
    auto settings = NewSettings();
    settings->Load();
    // Every member is a JSON text, numbers and flags too.
    EXPECT_NE(StoredText().find(R"("audio_sound_volume": "100")"), std::string::npos) << StoredText();
    auto stored = Stored();
    // One member for cfgVersion plus 61 settings, less the 12 marked false in settingKeys, makes
    // 50. The size is checked before the [] lookups below, since a lookup of a missing key would
    // add it and change the count.
    EXPECT_EQ(stored.size(), 1u + 61u - 12u);
    EXPECT_EQ(stored["cfgVersion"], "1");
    EXPECT_EQ(stored["audio_sound_volume"], "100");
    EXPECT_EQ(stored["video_resolution"], "desktop");
    EXPECT_EQ(stored["video_vsync"], "1");
    EXPECT_EQ(stored["controller_vendor"], "-1");
    EXPECT_EQ(stored["console_hotkey"], "OemTilde");
    EXPECT_EQ(stored["controls_kb_monster_look"], "MouseMove");
    for (const char* absent : {"show_credits", "system_alt_enter_fullscreen_toggle", "system_windowed_on_focus_lost",
                               "debug_tentacle_range", "debug_lights_enabled", "debug_level_layers_enabled"})
        EXPECT_EQ(stored.count(absent), 0u) << absent;
    for (const auto& [key, alwaysWritten] : settingKeys)
        EXPECT_EQ(stored.count(key), alwaysWritten ? 1u : 0u) << key;

    // Written while it differs from its default, gone again when it returns.
    settings->showCredits.SetValue(true);
    // This setting is on by default, so switching it off is what gets it written, as "0".
    settings->debugLightsEnabled.SetValue(false);
    settings->Apply();
    stored = Stored();
    EXPECT_EQ(stored["show_credits"], "1");
    EXPECT_EQ(stored["debug_lights_enabled"], "0");
    settings->showCredits.SetValue(false);
    settings->Apply();
    EXPECT_EQ(Stored().count("show_credits"), 0u);
}

TEST_F(ConfigurationFileTest, OldFormatVolumesBecomePercents)
{
    // An item without cfgVersion is in the old format, where a volume is a fraction of 1: 5e-1
    // becomes 50, and 1.5 becomes 150, which is clamped to 100. Once cfgVersion is present, here
    // even as 7, volumes are whole percents, so "0.8" is refused and the default 100 stays.
    struct Case {
        const char* text;
        int32_t sound, music;
    };
    // The first case depends on the precision: as doubles, 0.29 × 100 comes out just below 29 and
    // would be truncated to 28.
    const Case cases[] = {
        // Single precision, then truncation: 0.29f × 100 is 29.
        {R"({"audio_sound_volume": "0.29", "audio_music_volume": "0,8"})", 29, 80},
        {R"({"audio_sound_volume": " 5e-1 ", "audio_music_volume": "1.5"})", 50, 100},
        // Group separators and words are no numbers: those volumes keep their values.
        {R"({"audio_sound_volume": "1,000.5", "audio_music_volume": "0.1"})", 100, 10},
        {R"({"audio_sound_volume": "half", "audio_music_volume": "0.07"})", 100, 7},
        // The current format takes the texts as integers.
        {R"({"cfgVersion": "7", "audio_sound_volume": "0.8", "audio_music_volume": "60"})", 100, 60},
    };
    for (const Case& c : cases) {
        Store(c.text);
        auto settings = NewSettings();
        settings->Load();
        EXPECT_EQ(settings->audioSoundVolume.Value(), c.sound) << c.text;
        EXPECT_EQ(settings->audioMusicVolume.Value(), c.music) << c.text;
    }
}

TEST_F(ConfigurationFileTest, AMalformedValueFailsAloneAndTheRestLoads)
{
    Store(R"({"cfgVersion": "1", "video_resolution": "axb", "audio_sound_volume": "80.5",
              "unknown_setting": "5", "controls_kb_monster_roar": "LeftControl + R",
              "video_vsync": "0", "language": "FR", "debug_fog_enabled": null})");
    auto settings = NewSettings();
    // Both values are set before Load so that they differ from the defaults. A refused "axb" must
    // then leave 1280x720, not desktop, and the null for the fog has an applied "0" to leave in
    // place.
    settings->videoResolution.FromString("1280x720");
    settings->SetSetting("debug_fog_enabled", "0");
    settings->Load();
    EXPECT_EQ(settings->videoResolution.Value(), (DisplayResolution{1280, 720}));
    // In the current format "80.5" is not a whole number, so it is refused, not rounded, and the
    // default stays.
    EXPECT_EQ(settings->audioSoundVolume.Value(), 100);
    EXPECT_EQ(settings->controlsKbMonsterRoar.Value(),
              KeyCombinationValue(GameKeyCode::LeftControl, static_cast<GameKeyCode>(0x52)));
    EXPECT_FALSE(settings->videoVsync.Value());
    EXPECT_EQ(settings->language.Value(), "FR");
    // Null is no text: the current value goes back to the default, the applied one stays.
    EXPECT_TRUE(settings->debugFogEnabled.Value());
    EXPECT_TRUE(settings->debugFogEnabled.IsChanged());
    // A key missing from the item leaves its field at the default.
    EXPECT_EQ(settings->controlsKbMonsterMove.Value(), KeyCombinationValue(GameKeyCode::LeftMouseButton));
    // The fog field still differs from its applied value, yet the settings as a whole do not count
    // as unsaved after a load.
    EXPECT_FALSE(settings->IsUnsaved());
}

TEST_F(ConfigurationFileTest, AnUnreadableItemIsKeptBeforeItIsRewritten)
{
    // Four ways for an item to be unreadable as a whole: cut short, a key given twice, a list at
    // the top level, and no content. Nothing is taken from such an item, so the roar binding stays
    // at its default LeftShift although "R" can be made out in the first three.
    const std::string broken[] = {
        R"({"controls_kb_monster_roar": "R", "video_vsync": )",
        R"({"controls_kb_monster_roar": "R", "controls_kb_monster_roar": "T"})", // one key twice
        R"(["controls_kb_monster_roar", "R"])",
        "",
    };
    for (const std::string& text : broken) {
        Store(text);
        auto settings = NewSettings();
        settings->Load();
        EXPECT_EQ(settings->controlsKbMonsterRoar.Value(), KeyCombinationValue(GameKeyCode::LeftShift)) << text;
        // The rounds share one storage, so this also shows that a newly broken item replaces the
        // copy kept in the round before.
        EXPECT_EQ(StoredText(ConfigurationFile::unreadableItemName), text);
        EXPECT_EQ(StoredText(), text); // untouched until something is applied
        // Only this save replaces the broken item with a good one, and it must not touch the copy
        // that Load made.
        settings->Apply();
        EXPECT_EQ(Stored()["cfgVersion"], "1");
        EXPECT_EQ(StoredText(ConfigurationFile::unreadableItemName), text);
    }
}

TEST_F(ConfigurationFileTest, TheKeptUnreadableItemHoldsTheOriginalBytes)
{
    std::string garbage;
    // 151 is odd, so the expression runs through all 256 byte values once in every 256 steps. The
    // 4096 bytes hold 16 such rounds, with zero bytes and sequences that are not valid UTF-8 among
    // them.
    for (int i = 0; i < 4096; ++i)
        garbage += static_cast<char>((i * 151 + 7) % 256);
    std::string utf16; // the same settings as UTF-16, with and without its byte-order mark
    // An ASCII character followed by a zero byte is its UTF-16 form with the low byte first. The
    // braces matter: they make a text of two characters, while parentheses would take c as a
    // length.
    for (const char c : std::string(R"({"cfgVersion": "1", "controls_kb_monster_roar": "R"})"))
        utf16 += std::string{c, '\0'};
    // The mark FF FE fits the low-byte-first order of the text behind it. All three contents are
    // unreadable as settings, so the copy has to match them byte for byte.
    for (const std::string& bytes : {garbage, utf16, "\xFF\xFE" + utf16}) {
        StoreBytes(bytes);
        auto settings = NewSettings();
        settings->Load();
        EXPECT_EQ(settings->controlsKbMonsterRoar.Value(), KeyCombinationValue(GameKeyCode::LeftShift));
        EXPECT_EQ(StoredBytes(ConfigurationFile::unreadableItemName), bytes);
        settings->Apply();
        EXPECT_EQ(StoredBytes(ConfigurationFile::unreadableItemName), bytes);
    }
}

TEST_F(ConfigurationFileTest, AnObjectOrAListFailsAloneAndTheRestLoads)
{
    // With a UTF-8 byte-order mark, as some editors save.
    Store("\xEF\xBB\xBF" R"({"cfgVersion": "1", "future_setting": {"a": "b", "c": [1, {"d": null}]},
              "controls_kb_monster_roar": "R", "future_list": ["a"], "video_resolution": ["1280", "720"],
              "audio_sound_volume": "40"})");
    LogLines log;
    auto settings = NewSettings();
    settings->Load();
    EXPECT_EQ(settings->controlsKbMonsterRoar.Value(), KeyCombinationValue(static_cast<GameKeyCode>(0x52)));
    EXPECT_EQ(settings->audioSoundVolume.Value(), 40);
    EXPECT_EQ(settings->videoResolution.Value(), DisplayResolution::desktop);
    // A key the settings do not know gets the same line as a known one when its value is an object
    // or a list.
    EXPECT_TRUE(log.Has("ERROR: Setting future_setting skipped: its value is an object, not a text"));
    EXPECT_TRUE(log.Has("ERROR: Setting future_list skipped: its value is a list, not a text"));
    EXPECT_TRUE(log.Has("ERROR: Setting video_resolution skipped: its value is a list, not a text"));
    // The item as a whole was readable, so no copy is made.
    EXPECT_FALSE(Storage().StorageItemExists(StorageCategory::CONFIG, std::string(ConfigurationFile::unreadableItemName)));
    // The next save keeps the player's bindings.
    settings->Apply();
    EXPECT_EQ(Stored()["controls_kb_monster_roar"], "R");
}

TEST_F(ConfigurationFileTest, ARefusedValueKeepsItsSettingWithALineNamingKeyAndValue)
{
    const std::string huge(1'000'000, '7');
    // Two kinds of huge value: the one for the music volume is quoted and ends in x, so it is a
    // text but no number, and the one for the vibration has no quotes, so it is not a JSON value
    // at all. The language comes after both, which shows that reading goes on behind them.
    Store(R"({"cfgVersion": "1", "audio_sound_volume": "loud", "video_resolution": "hugexhuge",
              "controls_kb_monster_roar": "NoSuchKey", "audio_music_volume": ")" + huge + R"(x",
              "controller_vibration": )" + huge + R"(x, "language": "FR"})");
    LogLines log;
    auto settings = NewSettings();
    settings->Load();
    EXPECT_EQ(settings->audioSoundVolume.Value(), 100);
    EXPECT_EQ(settings->audioMusicVolume.Value(), 100);
    // 4 is the default here, as the value in the item was skipped.
    EXPECT_EQ(settings->controllerVibration.Value(), 4);
    EXPECT_EQ(settings->videoResolution.Value(), DisplayResolution::desktop);
    EXPECT_EQ(settings->controlsKbMonsterRoar.Value(), KeyCombinationValue(GameKeyCode::LeftShift));
    EXPECT_EQ(settings->language.Value(), "FR");
    EXPECT_TRUE(log.Has("ERROR: Setting audio_sound_volume refused the value \"loud\" and keeps 100"));
    EXPECT_TRUE(log.Has("ERROR: Setting video_resolution refused the value \"hugexhuge\" and keeps desktop"));
    EXPECT_TRUE(log.Has("ERROR: Setting controls_kb_monster_roar refused the value \"NoSuchKey\" and keeps LeftShift"));
    // A huge value is quoted by its first characters only.
    EXPECT_TRUE(log.Has("ERROR: Setting audio_music_volume refused the value \"" + huge.substr(0, 64) +
                        "(...)\" and keeps 100"));
    // Only the start of the vibration line is fixed, as the reason after "skipped: " is left open.
    // With position 0, rfind can match at the start of the line alone.
    bool vibrationNamed = false;
    for (const std::string& line : log.lines) {
        // A line quoting one of the million-character values in full would be far over 400. The
        // failure text is cut as well, so that a failing test does not print it all.
        EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
        vibrationNamed = vibrationNamed || line.rfind("ERROR: Setting controller_vibration skipped: ", 0) == 0;
    }
    EXPECT_TRUE(vibrationNamed);
}

TEST_F(ConfigurationFileTest, HugeBadDataGivesShortMessages)
{
    const std::string huge(2'000'000, '1');
    struct Case {
        std::string text;
        bool unreadable;
    };
    // Two million nested lists and a huge key given twice spoil the whole item, while a huge
    // unquoted value spoils only its own setting.
    const Case cases[] = {
        {std::string(2'000'000, '['), true},
        {"{\"cfgVersion\": \"1\", \"audio_sound_volume\": " + huge + "x}", false},
        {"{\"cfgVersion\": \"1\", \"" + huge + "\": \"1\", \"" + huge + "\": \"2\"}", true}, // one key twice
    };
    for (const Case& c : cases) {
        Store(c.text);
        // Puts a marker in place of the copy, so one left by the round before cannot pass for a
        // copy made in this round.
        StoreBytes("none", ConfigurationFile::unreadableItemName);
        LogLines log;
        auto settings = NewSettings();
        settings->Load();
        // Without a line the loop below would check nothing and the case would pass in silence.
        ASSERT_FALSE(log.lines.empty());
        for (const std::string& line : log.lines)
            EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
        // Compares two truth values: the copy must equal the item when the item is unreadable, and
        // must not when only one value is bad.
        EXPECT_EQ(StoredBytes(ConfigurationFile::unreadableItemName) == c.text, c.unreadable);
    }
}

TEST_F(ConfigurationFileTest, KeyBindingsNotifyWhileLoadingAndOncePerChangedApply)
{
    Store(R"({"cfgVersion": "1", "controls_kb_monster_roar": "R", "audio_sound_volume": "40"})");
    auto settings = NewSettings();
    int roarChanges = 0, volumeChanges = 0, bindingApplies = 0;
    settings->controlsKbMonsterRoar.Subscribe([&](auto&) { ++roarChanges; });
    settings->audioSoundVolume.Subscribe([&](auto&) { ++volumeChanges; });
    settings->SubscribeKeyBindingsChanged([&] { ++bindingApplies; });
    settings->Load();
    EXPECT_EQ(roarChanges, 1);
    EXPECT_EQ(volumeChanges, 1);
    // Load notifies the subscribers of single fields, but the common notification for key bindings
    // waits for an Apply.
    EXPECT_EQ(bindingApplies, 0);

    settings->audioSoundVolume.SetValue(30);
    EXPECT_TRUE(settings->IsUnsaved());
    settings->Apply();
    // An Apply that changes only a volume does not count as a change of bindings.
    EXPECT_EQ(bindingApplies, 0);
    EXPECT_FALSE(settings->IsUnsaved());
    settings->controlsKbMonsterRoar.SetValue(GameKeyCode::T);
    settings->controlsGamepadHumanRun.SetValue(GameKeyCode::PadX);
    settings->Apply();
    // Two bindings changed but one call came: it is made once per Apply, not once per binding. The
    // roar field itself is now at 2, one from Load and one from this Apply.
    EXPECT_EQ(bindingApplies, 1);
    EXPECT_EQ(roarChanges, 2);
    // Nothing has changed since the last Apply, so the count stays at 1.
    settings->Apply();
    EXPECT_EQ(bindingApplies, 1);
}

TEST_F(ConfigurationFileTest, DiscardReturnsToTheAppliedValues)
{
    // Nothing is loaded here, so the applied values that Discard returns to are the defaults.
    auto settings = NewSettings();
    settings->audioMusicVolume.SetValue(20);
    settings->consoleHotkey.SetValue(GameKeyCode::F1);
    EXPECT_TRUE(settings->IsUnsaved());
    settings->Discard();
    EXPECT_FALSE(settings->IsUnsaved());
    for (const auto& [key, field] : settings->Fields())
        EXPECT_FALSE(field->IsChanged()) << key;
    EXPECT_EQ(settings->audioMusicVolume.Value(), 100);
}

TEST_F(ConfigurationFileTest, ChangedSettingsRoundTripThroughTheStorage)
{
    auto settings = NewSettings();
    settings->Load();
    // The changes below cover the different kinds of field: resolution, flag, text, number, single
    // key and key pair.
    settings->videoResolution.SetValue({2560, 1440});
    settings->videoFullscreen.SetValue(false);
    settings->audioSoundVolume.SetValue(35);
    settings->language.SetValue("JP");
    settings->controllerSmoothing.SetValue(12);
    settings->debugHotkeysEnabled.SetValue(true);
    settings->controlsKbMonsterOffensive.SetValue({GameKeyCode::LeftShift, GameKeyCode::E});
    settings->controlsGamepadHumanMoveClimb.SetValue(GameKeyCode::DPadMove);
    settings->Apply();

    // A second object shares no fields with the first, so what it knows can only have come through
    // the stored item.
    auto reread = NewSettings();
    reread->Load();
    // Goes over all fields, not just those changed above, and compares their texts. IsChanged must
    // be false as well, because a loaded value counts as applied.
    for (const auto& [key, field] : settings->Fields()) {
        EXPECT_EQ(reread->GetSetting(key), field->ToString()) << key;
        EXPECT_FALSE(reread->FindField(key)->IsChanged()) << key;
    }
    EXPECT_EQ(reread->controlsKbMonsterOffensive.Value(), KeyCombinationValue(GameKeyCode::LeftShift, GameKeyCode::E));
    EXPECT_TRUE(reread->debugHotkeysEnabled.Value());
}

TEST_F(ConfigurationFileTest, AnUnreadableFileIsNamedWithTheDefaultsAndTheCopy)
{
    // The item "settings" is the file settings.json directly under the data root, and the log has
    // to give its full path.
    const std::string file = (temp.Path() / "settings.json").string();
    const std::string copy = (temp.Path() / "settings_unreadable.json").string();
    struct Case {
        std::string bytes;
        std::string shown; // how its damaged part reaches the log
    };
    const Case cases[] = {
        {R"({"video_vsync": )", ""},
        {"{\"video_vsync\": \x1b[31m\x01\x7f", "\\u001B[31m\\u0001\\u007F"},
        {"{\"video_vsync\": \"\xC2\x85\xC2\x9B", "\\xC2\\x85\\xC2\\x9B"}, // C1 controls inside a text
    };
    for (const Case& c : cases) {
        StoreBytes(c.bytes);
        LogLines log;
        auto settings = NewSettings();
        settings->Load();
        // The damage, the use of the defaults and the place of the copy all have to fit in a
        // single line.
        ASSERT_EQ(log.lines.size(), 1u) << c.bytes;
        const std::string& line = log.lines[0];
        EXPECT_EQ(line.rfind("ERROR: The settings file " + file + " could not be read (", 0), 0u) << line;
        EXPECT_NE(line.find("the default settings are used, and the file was copied to " + copy), std::string::npos)
            << line;
        EXPECT_NE(line.find(c.shown), std::string::npos) << line;
        // 0x20 is the space, so a raw escape, tab or line break fails here. Without the cast,
        // bytes from 0x80 up would be negative where char is signed, and the comparison would go
        // wrong.
        for (const char b : line)
            EXPECT_GE(static_cast<unsigned char>(b), 0x20u) << line;
        EXPECT_EQ(StoredBytes(ConfigurationFile::unreadableItemName), c.bytes);
    }
}

TEST_F(ConfigurationFileTest, ASettingsFolderIsNamedAndLeftAlone)
{
    const std::filesystem::path folder = temp.Path() / "settings.json";
    // The folder takes the name the settings file needs, and it has contents, so removing or
    // replacing it would show in the check of "inside" below.
    std::filesystem::create_directories(folder / "inside");
    LogLines log;
    auto settings = NewSettings();
    settings->Load();
    // A save that cannot be written is reported by the return value as well as in the log.
    EXPECT_FALSE(settings->Apply());
    ASSERT_FALSE(log.lines.empty());
    // The number of lines is left open, but each one has to be this message.
    for (const std::string& line : log.lines)
        EXPECT_EQ(line, "ERROR: Could not write '" + folder.string() + "': a folder has that name; it was left as it is.");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "inside"));
    // Looks for leftovers named like the settings file with a further ending, such as a partly
    // written file that was never moved into place.
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path()))
        EXPECT_EQ(entry.path().string().find("settings.json."), std::string::npos) << entry.path();
}
