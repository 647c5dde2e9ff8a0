#pragma once
// The console's input line: typed characters, caret and editing keys, and the history of
// submitted commands. Submitting echoes the line and hands it to the subscribers.
#include "engine/objects/CallbackList.h"
#include "engine/ui/StrokeDelay.h"

#include "Keyboard.h"
#include "Keys.h"
#include "Vector2.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {
class SpriteBatch;
class SpriteFont;
} // namespace Framework

namespace Zividuz::Engine {

class IEngineTime;

class CommandLine {
public:
    static constexpr int32_t maxLength = 1024;
    static constexpr std::string_view prompt = ">";
    static constexpr std::string_view caret = "_";

    // The subscriber gets the submitted command.
    using CommandLineEvent = CallbackList<CommandLine&, const std::string&>;

    CommandLine(const Framework::SpriteFont* font, const IEngineTime& engine);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Listens to the window's text input; each does nothing when already in that state.
    void Enable();
    void Disable();
    bool IsEnabled() const { return isEnabled; }

    void OnTextInput(char32_t character, Framework::Keys key);
    void Update(const Framework::KeyboardState& keyboard);
    void Draw(Framework::SpriteBatch& batch, Framework::Vector2 position) const;

    void CaretLeft();
    void CaretRight();
    void CaretHome();
    void CaretEnd();
    void PreviousCommand();
    void NextCommand();
    void InsertChar(int32_t index, char32_t character);
    void RemoveChar(int32_t index);
    void UpdateCaretPosition();

    // The line as UTF-8.
    std::string Text() const;
    int32_t CaretPosition() const { return caretPosition; }
    int32_t CaretPositionPixels() const { return caretPositionPixels; }
    const std::vector<std::string>& LastCommands() const { return lastCommands; }

    CommandLineEvent OnCommandEnter;

private:
    bool StrokeTest(Framework::Keys key) const { return state.IsKeyDown(key); }
    void SetText(std::string_view text);
    void AppendText(std::string& out) const;
    float Measure(std::u32string_view text) const;

    int32_t commandLength = 0;
    std::array<char32_t, maxLength> commandBuffer{};
    int32_t caretPosition = 0;
    int32_t caretPositionPixels = 0;
    const IEngineTime& engine;
    const Framework::SpriteFont* font;
    std::vector<std::string> lastCommands;
    int32_t currentLastCommand = 0;
    bool isEnabled = false;
    int textInputToken = 0;
    Framework::KeyboardState state;
    UI::StrokeDelay<Framework::Keys> keyStrokes;
    mutable std::string drawnText;
};

} // namespace Zividuz::Engine
