/*
 * Checks how setting fields keep a current and an applied value apart, when they notify their
 * subscribers, and how they turn text into values and back. The text helpers are tested by
 * themselves first, then the general field, and last the resolution and key binding fields, which
 * notify by rules of their own. Each field test has one Owner, which supplies the mute flag and
 * counts the changes reported to it, while subscribers are counted separately through Count.
 */
#include "engine/configuration/ConfigurationField.h"
#include "engine/configuration/DisplayResolutionField.h"
#include "engine/configuration/KeyBindingField.h"
#include "engine/configuration/SettingsText.h"

#include <gtest/gtest.h>

using namespace Zividuz::Engine;

namespace {

struct Owner final : IConfigurationOwner {
    bool supress = false;
    int changes = 0;
    bool SupressEvents() const override { return supress; }
    void OnChange(ConfigurationField<>&) override { ++changes; }
};

template <class Field>
int* Count(Field& field)
{
    // Lives on the heap because the subscribed lambda still uses the pointer after this function
    // has returned. The caller owns the counter and must keep it until the last notification.
    auto* n = new int(0);
    field.Subscribe([n](auto&) { ++*n; });
    return n;
}

} // namespace

TEST(SettingsText, KeysNumbersAndPoints)
{
    // An underscore goes between a small letter and the capital after it, and only that capital is
    // lowered. ABc has no such pair, and in x1Y a digit stands before the capital, so both stay as
    // they are.
    const std::pair<const char*, const char*> keys[] = {
        {"audioSoundVolume", "audio_sound_volume"}, {"language", "language"},
        {"videoIsFullscreenHw", "video_is_fullscreen_hw"}, {"aBCd", "a_bCd"}, // matches do not overlap
        {"ABc", "ABc"}, {"x1Y", "x1Y"},
    };
    for (const auto& [name, key] : keys)
        EXPECT_EQ(SettingsText::SettingKey(name), key) << name;

    // Blanks around the number and a leading sign are accepted, but the whole text has to be one
    // decimal number that fits 32 bits. 2147483647 passes, while 2147483648 gives no value instead
    // of wrapping or being clamped.
    const std::pair<const char*, std::optional<int32_t>> ints[] = {
        {"80", 80},      {" -7 ", -7},    {"+3", 3},         {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"80.5", {}},    {"abc", {}},     {"", {}},          {"-", {}},                 {"2147483648", {}},
        {"1 2", {}},     {"0x10", {}},
    };
    for (const auto& [text, value] : ints)
        EXPECT_EQ(SettingsText::ParseInt(text), value) << text;

    // A lone comma is read as the decimal point, so 0,8 is 0.8. A comma and a point together are
    // refused in either order, as thousands groups are not supported. Words such as inf and
    // numbers too large for a float, such as 1e99, give no value.
    const std::pair<const char*, std::optional<float>> floats[] = {
        {"0.8", 0.8f}, {"0,8", 0.8f},  {" 1 ", 1.0f},       {"-0.5", -0.5f}, {"5e-1", 0.5f}, {".25", 0.25f},
        {"1,000.5", {}}, {"1.000,5", {}}, {"1 000", {}}, {"inf", {}},  {"nan", {}},     {"", {}},
        {"1e", {}},    {"0.5x", {}},   {"1e99", {}},
    };
    for (const auto& [text, value] : floats)
        EXPECT_EQ(SettingsText::ParseFloat(text), value) << text;
}

TEST(ConfigurationField, SupressEventsMutesApplyDiscardAndRaiseButNotFromString)
{
    Owner owner;
    ConfigurationField<int32_t> field(owner, 5);
    std::unique_ptr<int> notified(Count(field));

    // The mute silences notifications, not the work: 6 is applied, then 7 is set and discarded,
    // which leaves 6.
    owner.supress = true;
    field.SetValue(6);
    field.Apply();
    field.SetValue(7);
    field.Discard();
    field.RaiseEvent();
    EXPECT_EQ(*notified, 0);
    EXPECT_EQ(field.Value(), 6);
    // Loading from text and an explicit trigger both pass the mute and notify once each.
    EXPECT_TRUE(field.FromString("9"));
    EXPECT_EQ(*notified, 1);
    field.TriggerOnChanged();
    EXPECT_EQ(*notified, 2);

    owner.supress = false;
    *notified = 0;
    field.SetValue(1); // no notification, but the owner hears of it
    EXPECT_EQ(*notified, 0);
    EXPECT_TRUE(field.IsChanged());
    // The field goes back from 1 to 9, the value that FromString applied above.
    field.Discard();
    EXPECT_EQ(*notified, 1);
    field.Discard(); // clean: nothing
    EXPECT_EQ(*notified, 1);
    field.SetValue(2);
    field.Apply();
    EXPECT_EQ(*notified, 2);
    EXPECT_FALSE(field.IsChanged());
    field.RaiseEvent();
    EXPECT_EQ(*notified, 3);
    // Moves only the current value back to 5. The applied value is still the 2 from the last
    // Apply.
    field.RestoreDefaults();
    EXPECT_EQ(field.Value(), 5);
    EXPECT_EQ(field.SavedValue(), 2);
    // The five are 6 and 7 while muted, 1 and 2 afterwards, and the default 5. FromString and
    // Discard changed the value too but do not report to the owner.
    EXPECT_EQ(owner.changes, 5); // every SetValue that changed something, and RestoreDefaults
}

TEST(ConfigurationField, TextFormsOfBooleansIntegersAndTexts)
{
    Owner owner;
    ConfigurationField<bool> flag(owner, false);
    // Of these texts only "0" means false. "False" and the empty text count as true, and none is
    // refused.
    const std::pair<const char*, bool> bools[] = {{"0", false}, {"1", true}, {"True", true}, {"False", true}, {"", true}};
    for (const auto& [text, value] : bools) {
        EXPECT_TRUE(flag.FromString(text));
        EXPECT_EQ(flag.Value(), value) << text;
        EXPECT_EQ(flag.ToString(), value ? "1" : "0") << text;
    }
    // The applied value's text until Apply.
    flag.FromString("0");
    flag.SetValue(true);
    EXPECT_EQ(flag.ToString(), "0");
    flag.Apply();
    EXPECT_EQ(flag.ToString(), "1");

    ConfigurationField<int32_t> volume(owner, 100, 0, 100);
    EXPECT_TRUE(volume.FromString("80"));
    EXPECT_EQ(volume.Value(), 80);
    // A refused text must leave the current and the applied value alone, so both are checked.
    for (const char* bad : {"80.5", "abc", ""}) {
        EXPECT_FALSE(volume.FromString(bad)) << bad;
        EXPECT_EQ(volume.Value(), 80);
        EXPECT_EQ(volume.SavedValue(), 80);
    }
    // Kept within the declared range, on every text path.
    EXPECT_TRUE(volume.FromString("250"));
    EXPECT_EQ(volume.Value(), 100);
    EXPECT_TRUE(volume.FromString("-5"));
    EXPECT_EQ(volume.Value(), 0);
    // Built without a range, so nothing is clamped and 500 stays 500.
    ConfigurationField<int32_t> smoothing(owner, 0);
    EXPECT_TRUE(smoothing.FromString("500"));
    EXPECT_EQ(smoothing.ToString(), "500");
    // No text: the default comes back as the current value only.
    volume.FromString("30");
    // Returns false as for a bad text, but unlike a bad text it does move the current value, here
    // from 30 to 100.
    EXPECT_FALSE(volume.FromString(std::nullopt));
    EXPECT_EQ(volume.Value(), 100);
    EXPECT_EQ(volume.SavedValue(), 30);

    ConfigurationField<std::string> language(owner, "EN");
    EXPECT_TRUE(language.FromString("PL"));
    EXPECT_EQ(language.ToString(), "PL");
}

TEST(DisplayResolutionField, DesktopOrWidthByHeight)
{
    Owner owner;
    DisplayResolutionField field(owner, DisplayResolution::desktop);
    std::unique_ptr<int> notified(Count(field));
    EXPECT_EQ(field.ToString(), "desktop");
    EXPECT_TRUE(field.FromString("1920x1080"));
    EXPECT_EQ(field.Value(), (DisplayResolution{1920, 1080}));
    EXPECT_EQ(field.SavedValue(), (DisplayResolution{1920, 1080}));
    EXPECT_EQ(field.ToString(), "1920x1080");
    // Near misses of the valid form: words for numbers, one number, three numbers, no number and a
    // wrong separator.
    for (const char* bad : {"axb", "1920", "1x2x3", "x", "1920 by 1080"}) {
        EXPECT_FALSE(field.FromString(bad)) << bad;
        EXPECT_EQ(field.Value(), (DisplayResolution{1920, 1080})) << bad;
    }
    EXPECT_TRUE(field.FromString("desktop"));
    EXPECT_EQ(field.Value(), DisplayResolution::desktop);
    EXPECT_EQ(*notified, 0); // never from text
    // The current value's text, applied or not.
    field.SetValue({1280, 720});
    EXPECT_EQ(field.ToString(), "1280x720");
    // A zero height is enough for the text to become "desktop", even with a width of 1280.
    field.SetValue({1280, 0});
    EXPECT_EQ(field.ToString(), "desktop");
}

TEST(KeyBindingField, KeyNamesJoinedByPlus)
{
    Owner owner;
    KeyBindingField field(owner, GameKeyCode::OemTilde);
    std::unique_ptr<int> notified(Count(field));
    owner.supress = true; // bindings notify even while loading

    // At most two keys are kept, so the C of A+B+C is dropped, and "Nothing" as the second key
    // leaves a single one. A number is taken as a key code: 65 is A, and 1073741830 is 0x40000006.
    const std::pair<const char*, KeyCombinationValue> cases[] = {
        {"LeftShift + E", {GameKeyCode::LeftShift, GameKeyCode::E}},
        {" Space ", KeyCombinationValue(GameKeyCode::Space)},
        {"A+B+C", {GameKeyCode::A, GameKeyCode::B}},
        {"LeftShift + Nothing", KeyCombinationValue(GameKeyCode::LeftShift)},
        {"65", KeyCombinationValue(GameKeyCode::A)},
        {"PadA + 1073741830", {GameKeyCode::PadA, static_cast<GameKeyCode>(0x40000006)}},
    };
    int expected = 0;
    // Neighbouring cases hold different values, so each one has to add exactly one notification.
    for (const auto& [text, value] : cases) {
        EXPECT_TRUE(field.FromString(text)) << text;
        EXPECT_EQ(field.Value(), value) << text;
        EXPECT_EQ(field.SavedValue(), value) << text;
        EXPECT_EQ(*notified, ++expected) << text;
    }
    // A code without a name is written back as its number, so the text survives a round trip.
    EXPECT_EQ(field.ToString(), "PadA + 1073741830");
    // The first key decides: if it is missing or "Nothing", the whole text is refused, even with a
    // valid E after it. Names are case-sensitive, so "space" fails where "Space" passes. The field
    // keeps the last good case, which is cases[5].
    for (const char* bad : {"", "Nothing", "space", " + E"}) {
        EXPECT_FALSE(field.FromString(bad)) << bad;
        EXPECT_EQ(field.Value(), cases[5].second) << bad;
    }
    EXPECT_TRUE(field.FromString("PadA + 1073741830")); // unchanged: no notification
    EXPECT_EQ(*notified, expected);
    field.SetValue({GameKeyCode::LeftControl, GameKeyCode::A});
    EXPECT_EQ(field.ToString(), "LeftControl + A");
    // A combination without keys is written as the empty text, which FromString refuses above.
    EXPECT_EQ(KeyBindingField::ToText({}), "");
}
