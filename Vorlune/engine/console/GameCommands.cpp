/*
 * Registers the game's console commands and carries them out through the host interface. The
 * constructor fills the parser, which from then on calls the matching lambda for an entered line;
 * the lambdas convert their arguments, call the host and write answers through Out. The lambdas
 * hold references to this object and to the host, so both must outlive the parser's use of them
 * and stay in place. The listing commands share tmpList as scratch space and print it in columns
 * with DisplayStrings.
 */
#include "engine/console/GameCommands.h"

#include "engine/configuration/ConfigurationFile.h"
#include "graphics/glyphs/GameKeyCode.h"
#include "engine/output/Out.h"

#include <algorithm>
#include <stdexcept>

namespace Zividuz::Engine {

namespace {

// Every number but zero switches on, so -1 and 2 count the same as 1.
bool On(const CommandParser::ArgumentValue& value)
{
    return value.IntValue() != 0;
}

} // namespace

GameCommands::GameCommands(IGameCommandsHost& system, CommandLine& commandLine)
    : parser(commandLine, system.Log()), system(system)
{
    Register();
}

void GameCommands::Register()
{
    using A = CommandParser;
    // s is bound to the host and not to a copy, so the lambdas that capture it by reference stay
    // valid after Register returns.
    auto& s = system;
    // The explicit 0 makes the argument optional; the overload without a minimum requires every
    // declared argument. A name added twice throws, which here would end the construction of
    // GameCommands.
    parser.Add("help", [this](int32_t n, Values v) { Help(n, v); }, 0, {A::Arg<std::string>("command")});
    parser.Add("set_filtering", [&s](int32_t, Values v) { s.SetScalingMode(v[0].GetEnumValue<PixelScalingMode>()); },
               {A::Arg<PixelScalingMode>("mode")});
    parser.Add("set_time_scale",
               [&s](int32_t, Values v) {
                   // A number outside the limits is pulled to the nearer one instead of being
                   // refused.
                   s.SetTimeScale(std::clamp(static_cast<double>(v[0].FloatValue()), minTimeScale, maxTimeScale));
               },
               {A::Arg<float>("mode")});
    parser.Add("print_objects", [&s](int32_t, Values) { s.PrintObjects(); }, {});
    parser.Add("print_overworld", [&s](int32_t, Values) { s.PrintOverworld(); }, {});
    parser.Add("get_version", [&s](int32_t, Values) { Out::Log(s.Version()); }, {});
    parser.Add("set_resolution",
               [&s](int32_t, Values v) { s.SetResolution(v[0].IntValue(), v[1].IntValue(), On(v[2]), On(v[3])); },
               {A::Arg<int32_t>("width"), A::Arg<int32_t>("height"), A::Arg<int32_t>("is_fullscreen"),
                A::Arg<int32_t>("is_vsync")});
    parser.Add("set_debug_info", [&s](int32_t, Values v) { s.SetDebugInfo(On(v[0])); }, {A::Arg<int32_t>("is_on")});
    parser.Add("set_graph", [&s](int32_t, Values v) { s.SetGraphVisible(On(v[0])); }, {A::Arg<int32_t>("is_on")});
    parser.Add("debug",
               [&s](int32_t, Values) {
                   s.SetDebugInfo(true);
                   s.SetGraphVisible(true);
               },
               {});
    parser.Add("set_native_res", [&s](int32_t, Values v) { s.SetNativeResolution(On(v[0])); },
               {A::Arg<int32_t>("is_vsync")});
    parser.Add("load_level",
               [this](int32_t, Values v) {
                   if (IsLevelNameAllowed(v[0].StringValue()))
                       system.LoadLevel(v[0].StringValue());
               },
               {A::Arg<std::string>("file_name")});
    parser.Add("next_level",
               [this](int32_t, Values v) {
                   // The running level is tested first, so without one the command does nothing
                   // and prints no refusal, even for a bad name.
                   if (system.IsLevelRunning() && IsLevelNameAllowed(v[0].StringValue()))
                       system.BeatLevel(v[0].StringValue());
               },
               {A::Arg<std::string>("next_level")});
    parser.Add("set_music_debug", [&s](int32_t, Values v) { s.SetMusicDebugInfo(On(v[0])); },
               {A::Arg<int32_t>("is_on")});
    parser.Add("load_menu", [&s](int32_t, Values) { s.LoadMenu(); }, {});
    parser.Add("set_hud", [&s](int32_t, Values v) { s.SetHUDEnabled(On(v[0])); }, {A::Arg<bool>("is_on")});
    parser.Add("set_cursor", [&s](int32_t, Values v) { s.SetCursorVisible(On(v[0])); }, {A::Arg<bool>("is_on")});
    parser.Add("edit_level",
               [this](int32_t, Values v) {
                   if (IsLevelNameAllowed(v[0].StringValue()))
                       system.EditLevel(v[0].StringValue());
               },
               {A::Arg<std::string>("file_name")});
    parser.Add("get_local_dir", [&s](int32_t, Values) { Out::Log(s.LocalDataDirectory()); }, {});
    parser.Add("list_settings",
               [this](int32_t n, Values v) {
                   // The count has to be tested before v[0] is read, because the entry belongs to
                   // this call only when an argument was given. Without one the search text is
                   // empty.
                   Settings().ListSettings(tmpList, n > 0 ? std::string_view(v[0].StringValue()) : std::string_view());
                   DisplayStrings(tmpList, 50, 2);
               },
               0, {A::Arg<std::string>("search")});
    // These four listings differ only in the top two bits of the key code, which DisplayKeys
    // compares with its mask.
    parser.Add("list_keyboard", [this](int32_t, Values) { DisplayKeys(0); }, {});
    parser.Add("list_gamepad", [this](int32_t, Values) { DisplayKeys(0x80000000u); }, {});
    parser.Add("list_mouse", [this](int32_t, Values) { DisplayKeys(0x40000000u); }, {});
    parser.Add("list_analog_2d", [this](int32_t, Values) { DisplayKeys(0xC0000000u); }, {});
    parser.Add("get_setting",
               [this](int32_t, Values v) {
                   if (const auto value = Settings().GetSetting(v[0].StringValue()))
                       Out::Log(*value);
                   else
                       Out::Error("Setting doesn't exist:", v[0].StringValue());
               },
               {A::Arg<std::string>("setting")});
    parser.Add("set_setting",
               [this](int32_t, Values v) {
                   ConfigurationFile& settings = Settings();
                   const std::string& key = v[0].StringValue();
                   const std::string& value = v[1].StringValue();
                   // Apply reports its own failure first; the command then says the value didn't land.
                   if (settings.SetSetting(key, value) && settings.Apply())
                       Out::Log("Setting changed!");
                   else
                       Out::Error("Can't set value", value, "to", key);
               },
               {A::Arg<std::string>("setting"), A::Arg<std::string>("value")});
    parser.Add("get_cache_size",
               [&s](int32_t, Values) { Out::Log("Estimated level generator's cache size [bytes]:", s.GeneratorCacheSize()); },
               {});
    parser.Add("set_mouse_mode",
               [&s](int32_t, Values v) {
                   const auto mode = v[0].GetEnumValue<MouseCaptureMode>();
                   s.SetMouseCaptureMode(mode);
                   // Looks the name up by position, so the table must list the modes in the order
                   // of their values, starting at 0 without gaps. GetEnumValue itself doesn't
                   // depend on that order.
                   Out::Log("Mouse capture mode:", CommandEnum<MouseCaptureMode>::values[static_cast<size_t>(mode)].first);
               },
               {A::Arg<MouseCaptureMode>("capture_mode")});
    parser.Add("gc", [&s](int32_t, Values) { Out::Log("Freed bytes:", s.CollectGarbage()); }, {});
    parser.Add("exit", [&s](int32_t, Values) { s.Exit(); }, {});
}

void GameCommands::Help(int32_t argumentCount, Values values)
{
    if (argumentCount == 0)
        DisplayStrings(parser.GetMnemonics(), 20, 5);
    else
        Out::Log(parser.GetCommandDescription(values[0].StringValue()));
}

// Prints the strings as rows of at most maxCols cells, each colSize characters wide, and lets a
// long string take several cells. Padding to whole cells makes the next string start on a column
// boundary.
void GameCommands::DisplayStrings(const std::vector<std::string>& strings, int32_t colSize, int32_t maxCols)
{
    std::string row;
    int32_t rowCells = 0;
    for (const std::string& text : strings) {
        // Adding 2 before the division keeps at least three spaces after the text. With a width of
        // 20, 17 characters give 19 / 20 + 1 = 1 cell, while 18 give 20 / 20 + 1 = 2 cells.
        const auto cells = (static_cast<int32_t>(text.size()) + 2) / colSize + 1;
        std::string padded = text;
        padded.resize(static_cast<size_t>(cells * colSize), ' ');
        // The string doesn't fit, so the row is printed without it and a new one begins. With 5
        // columns, 4 cells in use and a string of 2 cells, the sum is 6 and the string moves down.
        if (rowCells + cells > maxCols) {
            Out::Log(row);
            row = std::move(padded);
            rowCells = cells;
        } else if (rowCells + cells == maxCols) {
            Out::Log(row + padded);
            row.clear();
            rowCells = 0;
        } else {
            row += padded;
            rowCells += cells;
        }
    }
    // The last row is usually not full, and nothing in the loop would print it.
    if (!row.empty())
        Out::Log(row);
}

void GameCommands::DisplayKeys(uint32_t mask)
{
    tmpList.clear();
    for (const GameKeyCodeName& key : GameKeyCodes::All()) {
        const uint32_t value = ToUnderlying(key.code);
        // A code equal to the mask carries no key number beyond the device bits and is left out;
        // for mask 0 that is code 0. IsListed can hold back further names.
        if ((value & ToUnderlying(GameKeyCode::_MASK)) == mask && value != mask && GameKeyCodes::IsListed(key.name))
            tmpList.emplace_back(key.name);
    }
    DisplayStrings(tmpList, 25, 4);
}

// Gives the commands a reference they can use without a null test. The exception leaves the
// command's action, and the parser turns it into a console line.
ConfigurationFile& GameCommands::Settings()
{
    ConfigurationFile* settings = system.Settings();
    if (!settings)
        throw std::runtime_error("There is no settings file.");
    return *settings;
}

bool GameCommands::IsLevelNameAllowed(const std::string& name)
{
    // An empty optional means the name is accepted. Otherwise it holds the reason, which is
    // printed here, so callers only have to skip their action.
    const std::optional<std::string> refusal = system.LevelNameRefusal(name);
    if (refusal)
        Out::Error(*refusal);
    return !refusal;
}

} // namespace Zividuz::Engine
