/*
 * Drives the modal popup on a test host through its whole cycle: set a message and buttons, lay it
 * out, feed navigation bits and read the result. The fixture joins a real game stylesheet with the
 * popup, so the positions checked come from the styles and the popup's own layout together.
 * Rectangles are valid only after a layout pass, which is why the helpers end with one. One popup
 * is reused for many messages, so the tests also show that setting a new one clears what the last
 * left behind.
 */
#include "UITestSupport.h"

#include "engine/ui/Caption.h"
#include "engine/ui/style/GameUIStyle.h"
#include "engine/ui/UILocalization.h"
#include "engine/ui/popups/PopupContainer.h"
#include "engine/ui/style/StyleDescription.h"
#include "graphics/sprites/SpritesheetContainer.h"

#include "SpriteFont.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace UITesting;
using namespace Zividuz::Engine::UI::Popups;
using N = UINavigation;

namespace {

// The popup refers to the stylesheet and the host, so it is declared last and destroyed first.
struct PopupFixture : testing::Test {
    TestHost host;
    Zividuz::Graphics::SpritesheetContainer sprites;
    std::unique_ptr<GameUIStyle> style;
    std::unique_ptr<PopupContainer> popup;

    PopupFixture()
    {
        host.pixelWidth = 640;
        host.pixelHeight = 360;
        sprites.AddSpritesheet("Menu", MenuSheet({"menu_background", "settings_item_left_arrow",
                                                  "settings_item_right_arrow"}));
        style = std::make_unique<GameUIStyle>(host, sprites);
        popup = std::make_unique<PopupContainer>(host);
        popup->SetStylesheet(*style);
    }
    void Show(PopupType type, ButtonsType buttons)
    {
        popup->SetPopup(type, "Overwrite the save?", buttons);
        popup->UpdateLayout();
    }
    // One step of the interface: the input bits are replaced rather than added to, then the popup
    // reacts and is laid out again.
    void Step(N navigation)
    {
        host.input.Navigation = navigation;
        popup->Update(host.input);
        popup->UpdateLayout();
    }
    // Resolves the token through the same host as the popup, so the tests do not depend on the
    // wording of a language.
    std::string Caption(const LocToken& token) const { return ResolveCaption(host, token); }
};

} // namespace

TEST_F(PopupFixture, LabelAndButtonsAreCentredInTheBand)
{
    struct Case {
        PopupType type;
        // Offsets inside the band, which itself starts at 140 on the screen. With two buttons the
        // last one ends at 59 + 20 = 79 of the band's 80 pixels. With one, the label and button
        // sit 10 pixels lower.
        int labelY, positiveY;
        std::optional<int> negativeY;
    };
    for (const Case& c : {Case{PopupType::QUESTION, 1, 29, 59}, Case{PopupType::INFORMATION, 11, 39, std::nullopt},
                          Case{PopupType::ERROR, 11, 39, std::nullopt}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // The button kind asks for two buttons in each case, yet only a question shows the second.
        Show(c.type, ButtonsType::YES_NO);
        EXPECT_EQ(popup->AbsoluteClientRect(), Framework::Rectangle(0, 140, 640, 80));
        EXPECT_EQ(popup->Label().Y(), c.labelY);
        EXPECT_EQ(popup->Label().AbsoluteRect().Y, 140 + c.labelY);
        EXPECT_EQ(popup->Positive().Y(), c.positiveY);
        EXPECT_EQ(popup->Positive().AbsoluteRect(), Framework::Rectangle(160, 140 + c.positiveY, 320, 20));
        EXPECT_EQ(popup->Negative().IsVisible(), c.negativeY.has_value());
        if (c.negativeY) {
            EXPECT_EQ(popup->Negative().AbsoluteRect().Y, 140 + *c.negativeY);
        }
        EXPECT_EQ(popup->Label().DisplayedCaption(), "Overwrite the save?");
    }
}

TEST_F(PopupFixture, ButtonsCaptionsAndTheFirstSelectionFollowTheKind)
{
    struct Case {
        PopupType type;
        ButtonsType buttons;
        LocToken positive, negative;
        ModalPopupResult first, second; // the action key at once; after one step down
    };
    // The action key confirms whichever button is selected first: the negative one for yes/no and
    // ok/cancel, the positive one for apply/discard. With two buttons a single step down reaches
    // the other, wrapping from the negative back to the positive. The information and error kinds
    // ignore the requested pair and show a lone OK.
    const Case cases[] = {
        {PopupType::QUESTION, ButtonsType::YES_NO, UILocalization::MODAL_POPUP_YES(), UILocalization::MODAL_POPUP_NO(),
         ModalPopupResult::NO, ModalPopupResult::YES},
        {PopupType::QUESTION, ButtonsType::OK_CANCEL, UILocalization::MODAL_POPUP_OK(),
         UILocalization::MODAL_POPUP_CANCEL(), ModalPopupResult::CANCEL, ModalPopupResult::OK},
        {PopupType::QUESTION, ButtonsType::APPLY_DISCARD, UILocalization::MODAL_POPUP_APPLY(),
         UILocalization::MODAL_POPUP_DISCARD(), ModalPopupResult::APPLY, ModalPopupResult::DISCARD},
        // One button: down wraps onto itself.
        {PopupType::INFORMATION, ButtonsType::YES_NO, UILocalization::MODAL_POPUP_OK(), LocToken::EMPTY,
         ModalPopupResult::OK, ModalPopupResult::OK},
        {PopupType::ERROR, ButtonsType::APPLY_DISCARD, UILocalization::MODAL_POPUP_OK(), LocToken::EMPTY,
         ModalPopupResult::OK, ModalPopupResult::OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + "/" + std::to_string(static_cast<int>(c.buttons)));
        for (bool down : {false, true}) {
            // Shown afresh for both passes, so the result must fall back to none and the selection
            // to its starting button.
            Show(c.type, c.buttons);
            EXPECT_EQ(popup->Result(), ModalPopupResult::NONE);
            EXPECT_EQ(popup->Positive().DisplayedCaption(), Caption(c.positive));
            if (c.type == PopupType::QUESTION) {
                EXPECT_EQ(popup->Negative().DisplayedCaption(), Caption(c.negative));
            }
            // An idle step comes first, so the keys below are not part of the first update after
            // the popup was set.
            Step(N::NONE);
            if (down)
                Step(N::DOWN);
            EXPECT_EQ(popup->Result(), ModalPopupResult::NONE);
            Step(N::ACTION_DOWN | N::ACTION);
            EXPECT_EQ(popup->Result(), down ? c.second : c.first);
            Step(N::ACTION_UP);
        }
    }
}

TEST_F(PopupFixture, TheLabelTakesTheStyleOfTheKindAndKeepsItsTextAcrossALanguageChange)
{
    const std::pair<PopupType, const char*> cases[] = {{PopupType::INFORMATION, "info_popup_label"},
                                                        {PopupType::QUESTION, "question_popup_label"},
                                                        {PopupType::ERROR, "error_popup_label"}};
    for (const auto& [type, name] : cases) {
        Show(type, ButtonsType::OK_CANCEL);
        // Compares addresses: the label must point at the very style object held by the sheet, not
        // at an equal one.
        EXPECT_EQ(popup->Label().Style(), &style->GetStyle(name, StylesheetContext::ANY)) << name;
    }
    popup->ReloadLocale(true);
    // The message is plain text rather than a token, so reloading the captions must leave it
    // alone.
    EXPECT_EQ(popup->Label().DisplayedCaption(), "Overwrite the save?");
    EXPECT_EQ(popup->Style(), &style->GetStyle("popup_overlay", StylesheetContext::ANY));
}

TEST_F(PopupFixture, ALongMessageIsWrappedInsideTheScreen)
{
    // The path alone has 113 characters, 678 pixels at 6 each, which is wider than even the 640
    // pixel screen. Breaking at spaces is therefore not enough; the path has to be split too.
    const std::string message = "The game mode failed to start: could not open the level file "
                                "/home/player/.local/share/game/UserContent/a-rather-long-mod-folder-name/levels/"
                                "the_first_chamber_of_the_hive.tmx: No such file or directory";
    const std::string one = "Saved.";
    // 6 pixels a character, 10 a line.
    std::vector<Framework::Glyph> glyphs;
    for (char32_t c = 32; c < 127; ++c) {
        Framework::Glyph g;
        g.Character = c;
        g.Width = 6;
        glyphs.push_back(g);
    }
    Framework::SpriteFont font(nullptr, std::move(glyphs), 10, 0.0f, U'?');
    // Set on the styles themselves, for both kinds of message shown below.
    for (const char* name : {"info_popup_label", "error_popup_label"})
        style->GetStyle(name, host.StyleContext()).spriteFont = &font;
    for (const int width : {640, 320}) {
        SCOPED_TRACE(width);
        host.pixelWidth = width;
        // Only the host's width has changed, so the popup is told to lay itself out again.
        popup->SetLayoutDirty();
        popup->SetPopup(PopupType::ERROR, message, ButtonsType::YES_NO);
        popup->UpdateLayout();
        const std::string& wrapped = popup->Label().WrappedCaption();
        ASSERT_NE(wrapped.find('\n'), std::string::npos) << wrapped;
        std::string joined;
        std::size_t at = 0;
        // Walks the lines, including an empty last one. For "ab\ncd" it takes 0 to 2, then 3 to 5,
        // then at becomes 6, past the size of 5, and the loop ends.
        while (at <= wrapped.size()) {
            const std::size_t end = std::min(wrapped.find('\n', at), wrapped.size());
            const std::string line = wrapped.substr(at, end - at);
            EXPECT_LE(font.MeasureString(line).X, static_cast<float>(width)) << line;
            joined += line;
            at = end + 1;
        }
        std::string letters = message;
        // A line break may stand in place of a space, so spaces are dropped from both sides before
        // comparing.
        std::erase(letters, ' ');
        std::erase(joined, ' ');
        EXPECT_EQ(joined, letters); // nothing of the message, the file name least of all, is lost
        const Framework::Rectangle label = popup->Label().AbsoluteRect();
        EXPECT_GE(label.X, 0);
        EXPECT_LE(label.X + label.Width, width);
        // One more line than there are breaks, each at least a line spacing high.
        EXPECT_GE(label.Height, static_cast<int32_t>(std::count(wrapped.begin(), wrapped.end(), '\n') + 1) *
                                    font.LineSpacing());
        EXPECT_EQ(popup->Label().DisplayedCaption(), message);
        // The band grows to hold every line above the button.
        const Framework::Rectangle band = popup->AbsoluteClientRect();
        EXPECT_GE(label.Y, band.Y);
        EXPECT_LE(label.Y + label.Height, popup->Positive().AbsoluteRect().Y);
        EXPECT_LE(popup->Positive().AbsoluteRect().Y + popup->Positive().AbsoluteRect().Height, band.Y + band.Height);
        EXPECT_GE(band.Y, 0);
        EXPECT_LE(band.Y + band.Height, host.pixelHeight);
    }
    // A short message after the long one must come out on one line, with nothing left of the
    // earlier wrapping.
    popup->SetPopup(PopupType::INFORMATION, one, ButtonsType::YES_NO);
    popup->UpdateLayout();
    EXPECT_EQ(popup->Label().WrappedCaption(), one);
}
