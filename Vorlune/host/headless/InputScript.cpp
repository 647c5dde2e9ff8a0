/*
 * Turns script text into a list of ScriptedEvent, each stamped with the game step it is due at and
 * the line it came from. Load reads a file and hands its text to Parse, which cuts off one line at
 * a time, lets Line split it into words, and either advances the step counter for a wait or passes
 * the words to ParseEvent. Names and ranges are checked while parsing, so a bad script fails
 * before its first event is played and not in the middle of a run. A refused line throws through
 * Line::Fail, which puts the script's name and line number first.
 */
#include "host/headless/InputScript.h"

#include "host/headless/ScriptedInput.h"

#include <SDL_gamecontroller.h>
#include <SDL_mouse.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

namespace Zividuz::Engine {

namespace {

using Kind = ScriptedEvent::Kind;

constexpr std::array<std::pair<std::string_view, uint8_t>, 5> mouseButtons = {{
    {"Left", SDL_BUTTON_LEFT},
    {"Middle", SDL_BUTTON_MIDDLE},
    {"Right", SDL_BUTTON_RIGHT},
    {"X1", SDL_BUTTON_X1},
    {"X2", SDL_BUTTON_X2},
}};

// The framework's names of the pad's buttons.
constexpr std::array<std::pair<std::string_view, uint8_t>, 15> padButtons = {{
    {"A", SDL_CONTROLLER_BUTTON_A},
    {"B", SDL_CONTROLLER_BUTTON_B},
    {"X", SDL_CONTROLLER_BUTTON_X},
    {"Y", SDL_CONTROLLER_BUTTON_Y},
    {"Back", SDL_CONTROLLER_BUTTON_BACK},
    {"BigButton", SDL_CONTROLLER_BUTTON_GUIDE},
    {"Start", SDL_CONTROLLER_BUTTON_START},
    {"LeftStick", SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {"RightStick", SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    {"LeftShoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {"RightShoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {"DPadUp", SDL_CONTROLLER_BUTTON_DPAD_UP},
    {"DPadDown", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"DPadLeft", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"DPadRight", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
}};

// ParseEvent picks the allowed range from the axis found here: the two triggers take 0..1 and the
// rest -1..1, so a further trigger-like axis would also have to join that test.
constexpr std::array<std::pair<std::string_view, uint8_t>, 6> padAxes = {{
    {"LeftX", SDL_CONTROLLER_AXIS_LEFTX},
    {"LeftY", SDL_CONTROLLER_AXIS_LEFTY},
    {"RightX", SDL_CONTROLLER_AXIS_RIGHTX},
    {"RightY", SDL_CONTROLLER_AXIS_RIGHTY},
    {"LeftTrigger", SDL_CONTROLLER_AXIS_TRIGGERLEFT},
    {"RightTrigger", SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
}};

// The match is exact and case-sensitive, so "left" does not find "Left". An unknown name gives
// nullopt and the caller words the error.
template <size_t N>
std::optional<uint8_t> Find(const std::array<std::pair<std::string_view, uint8_t>, N>& table, std::string_view name)
{
    for (const auto& [n, value] : table)
        if (n == name)
            return value;
    return std::nullopt;
}

// Joins the names in table order for an error message, so a new row shows up there by itself;
// mouseButtons gives "Left, Middle, Right, X1, X2".
template <size_t N>
std::string Names(const std::array<std::pair<std::string_view, uint8_t>, N>& table)
{
    std::string names;
    for (const auto& [n, value] : table)
        names.append(names.empty() ? "" : ", ").append(n);
    return names;
}

// A line cut into words; the text of a "text" command stays one word without its quotes.
class Line {
public:
    // Splits the whole line at once and copies the words, so they don't depend on the caller's
    // text afterwards. The member where is set before the body runs, which Fail needs when the
    // splitting itself finds a fault. For example, key down Space # jump gives the three words
    // key, down and Space.
    Line(std::string_view text, const std::string& where) : where(where)
    {
        size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            // Parse cuts lines at \n only, so the \r of a Windows line ending arrives here and has
            // to count as a blank.
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
            } else if (c == '#') {
                // Reached only outside quotes; a "#" within a quoted text is kept as an ordinary
                // character.
                break;
            } else if (c == '"') {
                std::string word;
                // The end of the line is tested before text[i] is read, in the first round too, so
                // a lone quote at the very end is reported and not read past.
                for (++i;; ++i) {
                    if (i >= text.size())
                        Fail("the text has no closing quote");
                    if (text[i] == '"')
                        break;
                    // Steps over the backslash so that the character after it is taken literally:
                    // the input "a\"b" becomes the word a"b, and the escaped quote does not end
                    // the text.
                    if (text[i] == '\\') {
                        if (i + 1 >= text.size() || (text[i + 1] != '"' && text[i + 1] != '\\'))
                            Fail("only \\\" and \\\\ may follow a backslash in a text");
                        ++i;
                    }
                    word.push_back(text[i]);
                }
                ++i;
                // An empty pair of quotes still makes a word, so text "" has the two words Expect
                // asks for and yields an event with empty text.
                words.push_back({std::move(word), true});
            } else {
                // A bare word also ends at "#" or a quote, so Space#jump gives Space and then a
                // comment. The character at i is none of these, so the word is never empty and the
                // loop moves on.
                const size_t end = text.find_first_of(" \t\r#\"", i);
                const size_t stop = end == std::string_view::npos ? text.size() : end;
                words.push_back({std::string(text.substr(i, stop - i)), false});
                i = stop;
            }
        }
    }

    bool Empty() const { return words.empty(); }
    size_t Size() const { return words.size(); }
    // There is no bounds check: callers test Empty, Size or Expect before they index.
    const std::string& operator[](size_t i) const { return words[i].text; }
    bool Quoted(size_t i) const { return words[i].quoted; }

    // The command takes exactly `count` words; `usage` shows its form.
    void Expect(size_t count, std::string_view usage) const
    {
        if (words.size() < count)
            Fail("expected \"" + std::string(usage) + "\"");
        if (words.size() > count)
            Fail("unexpected \"" + words[count].text + "\" after \"" + std::string(usage) + "\"");
        // Quoted words pass only if the usage string itself shows a quote, as the text command's
        // does. For the others a word such as "Space" in quotes is refused.
        for (size_t i = 0; i < count; ++i)
            if (words[i].quoted && usage.find('"') == std::string_view::npos)
                Fail("unexpected text in quotes");
    }

    // T sets what is accepted: an unsigned type refuses a minus sign, and a value too large for T
    // fails like any other bad number. from_chars ignores the locale and stops at the first
    // character it can't use, so comparing end with the word's end is what refuses "12px".
    template <class T>
    T Number(size_t i, std::string_view what) const
    {
        const std::string& word = words[i].text;
        T value{};
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (words[i].quoted || error != std::errc() || end != word.data() + word.size())
            Fail(std::string(what) + " \"" + word + "\" is not a number");
        return value;
    }

    [[noreturn]] void Fail(const std::string& reason) const { throw InputScriptError(where + ": " + reason); }

private:
    struct Word {
        std::string text;
        bool quoted;
    };
    std::string where;
    std::vector<Word> words;
};

// Needs a line with at least one word. Each bad form throws, so a returned event is complete
// except for step and line, which Parse fills in.
ScriptedEvent ParseEvent(const Line& line)
{
    ScriptedEvent e;
    const std::string& command = line[0];
    if (command == "key") {
        line.Expect(3, "key down|up NAME");
        if (line[1] != "down" && line[1] != "up")
            line.Fail("expected \"key down NAME\" or \"key up NAME\"");
        e.kind = line[1] == "down" ? Kind::KeyDown : Kind::KeyUp;
        const std::optional<Framework::Keys> key = Framework::KeyFromName(line[2]);
        if (!key || *key == Framework::Keys::None)
            line.Fail("unknown key name \"" + line[2] + "\"");
        // ScriptedInput::Queue dereferences the result of SdlKeyOf without testing it, so a key
        // without an SDL event has to be refused here.
        if (!SdlKeyOf(*key))
            line.Fail("the key \"" + line[2] + "\" has no SDL key event");
        e.key = *key;
    } else if (command == "mouse") {
        // The size is tested before line[1] is read, so a lone "mouse" falls through to the
        // message listing the valid forms.
        if (line.Size() >= 2 && line[1] == "move") {
            line.Expect(4, "mouse move X Y");
            e.kind = Kind::MouseMove;
            e.x = line.Number<int>(2, "x");
            e.y = line.Number<int>(3, "y");
        } else if (line.Size() >= 2 && (line[1] == "down" || line[1] == "up")) {
            line.Expect(3, "mouse down|up BUTTON");
            e.kind = line[1] == "down" ? Kind::MouseDown : Kind::MouseUp;
            const auto button = Find(mouseButtons, line[2]);
            if (!button)
                line.Fail("unknown mouse button \"" + line[2] + "\" (" + Names(mouseButtons) + ")");
            e.control = *button;
        } else {
            line.Fail("expected \"mouse move X Y\", \"mouse down BUTTON\" or \"mouse up BUTTON\"");
        }
    } else if (command == "text") {
        line.Expect(2, "text \"TEXT\"");
        if (!line.Quoted(1))
            line.Fail("the text must be in double quotes");
        e.kind = Kind::Text;
        e.text = line[1];
    } else if (command == "pad") {
        if (line.Size() >= 2 && (line[1] == "down" || line[1] == "up")) {
            line.Expect(3, "pad down|up BUTTON");
            e.kind = line[1] == "down" ? Kind::PadDown : Kind::PadUp;
            const auto button = Find(padButtons, line[2]);
            if (!button)
                line.Fail("unknown pad button \"" + line[2] + "\" (" + Names(padButtons) + ")");
            e.control = *button;
        } else if (line.Size() >= 2 && line[1] == "axis") {
            line.Expect(4, "pad axis AXIS VALUE");
            e.kind = Kind::PadAxis;
            const auto axis = Find(padAxes, line[2]);
            if (!axis)
                line.Fail("unknown pad axis \"" + line[2] + "\" (" + Names(padAxes) + ")");
            e.control = *axis;
            e.value = line.Number<float>(3, "the axis value");
            const bool trigger = *axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || *axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
            // Written as a negated "inside" test so that NaN, which from_chars accepts and which
            // fails every comparison, is refused too.
            if (!(e.value >= (trigger ? 0.0f : -1.0f) && e.value <= 1.0f))
                line.Fail("the axis value " + line[3] + " is outside " + (trigger ? "0..1" : "-1..1"));
        } else {
            line.Fail("expected \"pad down BUTTON\", \"pad up BUTTON\" or \"pad axis AXIS VALUE\"");
        }
    } else {
        line.Fail("unknown command \"" + command + "\" (key, mouse, text, pad, wait)");
    }
    return e;
}

} // namespace

// Keeps a running step that starts at 1 and grows only by waits, so events come out in order of
// step. With "key down Space", "wait 10", "key up Space" the events get steps 1 and 11.
InputScript InputScript::Parse(std::string_view text, const std::string& name)
{
    InputScript script;
    uint64_t step = 1;
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view content = text.substr(0, end);
        // Drops the line and its newline. After a final newline nothing is left, so the loop ends
        // without an extra empty line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in the file.
        ++number;
        const Line line(content, name + ":" + std::to_string(number));
        if (line.Empty())
            continue;
        if (line[0] == "wait") {
            line.Expect(2, "wait STEPS");
            const uint64_t steps = line.Number<uint64_t>(1, "the step count");
            if (steps == 0)
                line.Fail("wait needs at least one step");
            // Far past any run, and far from overflowing.
            if (steps > (uint64_t{1} << 40) - step)
                line.Fail("the script goes past step 2^40");
            // The step never goes above 2^40, so the subtraction in the test above cannot wrap.
            // From step 1 the longest wait is 2^40 - 1.
            step += steps;
            continue;
        }
        ScriptedEvent event = ParseEvent(line);
        event.step = step;
        event.line = number;
        script.events.push_back(std::move(event));
    }
    return script;
}

InputScript InputScript::Load(const std::filesystem::path& file)
{
    std::error_code error;
    std::ifstream in(file, std::ios::binary);
    // On some platforms a directory opens as a stream without an error, hence the separate test;
    // its error_code form reports failure without throwing an exception of another type.
    if (!in || std::filesystem::is_directory(file, error))
        throw InputScriptError("Cannot read the input script \"" + file.string() + "\".");
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string());
}

// ScriptedInput::Start attaches a pad only if this is true, and Queue throws on a pad event
// without one, so a new pad kind must be listed here as well.
bool InputScript::UsesPad() const
{
    return std::any_of(events.begin(), events.end(), [](const ScriptedEvent& e) {
        return e.kind == Kind::PadDown || e.kind == Kind::PadUp || e.kind == Kind::PadAxis;
    });
}

} // namespace Zividuz::Engine
