#include "UITestSupport.h"

#include "engine/ui/Caption.h"
#include "engine/ui/style/GameUIStyle.h"
#include "engine/ui/UILocalization.h"
#include "engine/ui/popups/PopupContainer.h"
#include "graphics/sprites/SpritesheetContainer.h"

#include <gtest/gtest.h>

using namespace UITesting;
using namespace Zividuz::Engine::UI::Popups;
using N = UINavigation;

namespace {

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
    void Step(N navigation)
    {
        host.input.Navigation = navigation;
        popup->Update(host.input);
        popup->UpdateLayout();
    }
    std::string Caption(const LocToken& token) const { return ResolveCaption(host, token); }
};

} // namespace

TEST_F(PopupFixture, LabelAndButtonsAreCentredInTheBand)
{
    struct Case {
        PopupType type;
        int labelY, positiveY;
        std::optional<int> negativeY;
    };
    for (const Case& c : {Case{PopupType::QUESTION, 1, 29, 59}, Case{PopupType::INFORMATION, 11, 39, std::nullopt},
                          Case{PopupType::ERROR, 11, 39, std::nullopt}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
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
            Show(c.type, c.buttons);
            EXPECT_EQ(popup->Result(), ModalPopupResult::NONE);
            EXPECT_EQ(popup->Positive().DisplayedCaption(), Caption(c.positive));
            if (c.type == PopupType::QUESTION) {
                EXPECT_EQ(popup->Negative().DisplayedCaption(), Caption(c.negative));
            }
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
        EXPECT_EQ(popup->Label().Style(), &style->GetStyle(name, StylesheetContext::ANY)) << name;
    }
    popup->ReloadLocale(true);
    EXPECT_EQ(popup->Label().DisplayedCaption(), "Overwrite the save?");
    EXPECT_EQ(popup->Style(), &style->GetStyle("popup_overlay", StylesheetContext::ANY));
}
