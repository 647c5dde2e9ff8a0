/*
 * Keeps one editable line of code points with a caret, and a list of the commands entered so far.
 * Characters and the Delete, Back and Enter keys arrive through the text input callback, while
 * Update polls the caret and history keys. Enter echoes the line, records it and raises
 * OnCommandEnter, then clears it. The caret's pixel offset is stored, so code that changes the
 * caret or the text before it has to call UpdateCaretPosition for Draw to place it correctly.
 */
#include "engine/console/CommandLine.h"

#include "engine/output/ConColor.h"
#include "engine/output/Out.h"
#include "engine/time/IEngineTime.h"

#include "SpriteBatch.h"
#include "SpriteFont.h"
#include "TextInput.h"
#include "Utf8.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Engine {

namespace {
constexpr uint8_t echoColour = 0x80; // dark gray on black
} // namespace

// The key test captures this object, which is why the class cannot be copied.
CommandLine::CommandLine(const Framework::SpriteFont* font, const IEngineTime& engine)
    : engine(engine), font(font),
      keyStrokes(
          engine, [this](Framework::Keys key) { return StrokeTest(key); },
          [](Framework::Keys a, Framework::Keys b) { return a == b; })
{
    drawnText.reserve(static_cast<size_t>(maxLength) * 4); // four bytes a character at most
}

// The text input callback also holds this object, so it must be unsubscribed before the object
// goes.
CommandLine::~CommandLine()
{
    Disable();
}

void CommandLine::Enable()
{
    if (isEnabled)
        return;
    isEnabled = true;
    textInputToken = Framework::TextInput::Subscribe([this](char32_t c, Framework::Keys key) { OnTextInput(c, key); });
    Framework::TextInput::Start();
}

void CommandLine::Disable()
{
    if (!isEnabled)
        return;
    isEnabled = false;
    Framework::TextInput::Unsubscribe(textInputToken);
    textInputToken = 0;
}

std::string CommandLine::Text() const
{
    std::string text;
    AppendText(text);
    return text;
}

void CommandLine::AppendText(std::string& out) const
{
    for (int32_t i = 0; i < commandLength; ++i)
        Framework::AppendUtf8(out, commandBuffer[static_cast<size_t>(i)]);
}

// Replaces the whole line and puts the caret at its end. Code points beyond maxLength are dropped,
// and an empty text clears the line.
void CommandLine::SetText(std::string_view text)
{
    commandLength = 0;
    size_t i = 0;
    char32_t c;
    while (commandLength < maxLength && Framework::NextCodePoint(text, i, c))
        commandBuffer[static_cast<size_t>(commandLength++)] = c;
    caretPosition = commandLength;
    UpdateCaretPosition();
}

void CommandLine::OnTextInput(char32_t character, Framework::Keys key)
{
    using Framework::Keys;
    switch (key) {
    // These two keys type nothing, even if a character comes with them.
    case Keys::Escape:
    case Keys::OemTilde: return;
    case Keys::Delete:
        // The caret stays where it is, since the text after it moves up; at the line's end there
        // is nothing to delete.
        if (commandLength > 0 && caretPosition < commandLength)
            RemoveChar(caretPosition);
        return;
    case Keys::Back:
        if (commandLength > 0 && caretPosition > 0) {
            RemoveChar(caretPosition - 1);
            --caretPosition;
            UpdateCaretPosition();
        }
        return;
    case Keys::Enter: {
        // Taken as a copy, because the line is cleared below while the history and the subscribers
        // still use the command.
        const std::string command = Text();
        // Through Out, so the echo takes the same lock as every other line.
        std::string echo = ConColor::FromCode(echoColour);
        echo.append(prompt);
        echo.append(command);
        Out::Log(echo);
        // An empty line is echoed but is neither recorded nor raised.
        if (!command.empty()) {
            lastCommands.push_back(command);
            // Points one past the newest command, so the next PreviousCommand shows that one.
            currentLastCommand = static_cast<int32_t>(lastCommands.size());
            OnCommandEnter.Raise(*this, command);
        }
        commandLength = 0;
        caretPosition = 0;
        UpdateCaretPosition();
        return;
    }
    default: break;
    }
    // Without a font no character is accepted; a full line ignores further ones.
    if (commandLength < maxLength && font && font->HasCharacter(character)) {
        InsertChar(caretPosition, character);
        ++caretPosition;
        UpdateCaretPosition();
    }
}

void CommandLine::InsertChar(int32_t index, char32_t character)
{
    if (commandLength >= maxLength || index < 0 || index > commandLength)
        return;
    // Copied from the back because the ranges overlap to the right: inserting at 1 in "abc" moves
    // 'c' before 'b'. A forward copy would overwrite 'c' with 'b'.
    std::copy_backward(commandBuffer.begin() + index, commandBuffer.begin() + commandLength,
                       commandBuffer.begin() + commandLength + 1);
    commandBuffer[static_cast<size_t>(index)] = character;
    ++commandLength;
}

void CommandLine::RemoveChar(int32_t index)
{
    if (index < 0 || index >= commandLength)
        return;
    std::copy(commandBuffer.begin() + index + 1, commandBuffer.begin() + commandLength,
              commandBuffer.begin() + index);
    --commandLength;
}

void CommandLine::CaretLeft()
{
    caretPosition = std::max(0, caretPosition - 1);
    UpdateCaretPosition();
}

void CommandLine::CaretRight()
{
    caretPosition = std::min(commandLength, caretPosition + 1);
    UpdateCaretPosition();
}

void CommandLine::CaretHome()
{
    caretPosition = 0;
    UpdateCaretPosition();
}

void CommandLine::CaretEnd()
{
    caretPosition = commandLength;
    UpdateCaretPosition();
}

void CommandLine::PreviousCommand()
{
    // With three commands the index goes 3, 2, 1, 0 and stays on the oldest. With no history the
    // test below fails and the typed line is kept.
    currentLastCommand = std::max(0, currentLastCommand - 1);
    if (currentLastCommand < static_cast<int32_t>(lastCommands.size()))
        SetText(lastCommands[static_cast<size_t>(currentLastCommand)]);
}

void CommandLine::NextCommand()
{
    // The index may reach one past the newest command, and there the line becomes empty.
    currentLastCommand = std::min(currentLastCommand + 1, static_cast<int32_t>(lastCommands.size()));
    if (currentLastCommand < static_cast<int32_t>(lastCommands.size()))
        SetText(lastCommands[static_cast<size_t>(currentLastCommand)]);
    else
        SetText({});
}

// Sums the glyph advances in pixels; a character without a glyph adds nothing.
float CommandLine::Measure(std::u32string_view text) const
{
    if (!font)
        return 0.0f;
    float width = 0.0f;
    for (char32_t c : text)
        if (const Framework::Glyph* g = font->FindGlyph(c))
            width += g->LeftSideBearing + font->Spacing() + g->Width + g->RightSideBearing;
    return width;
}

void CommandLine::UpdateCaretPosition()
{
    const std::u32string_view typed(commandBuffer.data(), static_cast<size_t>(std::min(caretPosition, commandLength)));
    // Includes the prompt, so the offset counts from the left edge of the whole line, as Draw
    // expects.
    caretPositionPixels = static_cast<int32_t>(Measure(U">") + Measure(typed));
}

void CommandLine::Update(const Framework::KeyboardState& keyboard)
{
    using Framework::Keys;
    // Stored first, because StrokeTest reads this copy whenever keyStrokes asks about a key.
    state = keyboard;
    keyStrokes.CleanUp();
    if (keyStrokes.ProcessStroke(Keys::Home))
        CaretHome();
    if (keyStrokes.ProcessStroke(Keys::End))
        CaretEnd();
    if (keyStrokes.ProcessStroke(Keys::Left))
        CaretLeft();
    if (keyStrokes.ProcessStroke(Keys::Right))
        CaretRight();
    if (keyStrokes.ProcessStroke(Keys::Up))
        PreviousCommand();
    if (keyStrokes.ProcessStroke(Keys::Down))
        NextCommand();
}

void CommandLine::Draw(Framework::SpriteBatch& batch, Framework::Vector2 position) const
{
    if (!font)
        return;
    const Framework::Color white = Framework::Color::White();
    batch.DrawString(*font, prompt, position, white);
    const std::u32string_view promptText(U">");
    // Characters the font lacks never reach the buffer, so the text always draws.
    // Reused every frame, so drawing the open console allocates nothing.
    drawnText.clear();
    AppendText(drawnText);
    // Moved right by the prompt's width, the same measure the caret offset starts from.
    batch.DrawString(*font, drawnText, position + Framework::Vector2(Measure(promptText), 0.0f), white);
    // The caret blinks with a period of 0.5: at time 1.3 the remainder is 0.3 and it shows, at 1.1
    // it is 0.1 and it does not.
    if (std::fmod(engine.Time(), 0.5) > 0.25)
        batch.DrawString(*font, caret, position + Framework::Vector2(static_cast<float>(caretPositionPixels), 0.0f),
                         white);
}

} // namespace Zividuz::Engine
