/*
 * Checks single controls: when setters mark the layout, how rectangles are worked out and clipped,
 * and which events a mouse press, move and release give. The screen fixture holds a root panel
 * with a client margin, places plain controls in it and records their events in one shared log.
 * Each step fills the input state, updates the tree and runs a layout pass; the input also
 * remembers which control is pressed. Tests empty the log between steps, so each expected list
 * holds only the events since the last reading, in order.
 */
#include "UITestSupport.h"

#include <gtest/gtest.h>

using namespace UITesting;
using Framework::Rectangle;

namespace {

// The names the log listens for. Expected lists in the tests are complete for these, so adding a
// name here can change them.
const std::initializer_list<const char*> mouseEvents = {"mouse_enter", "mouse_exit", "mouse_move", "mouse_down",
                                                        "mouse_up",    "click",      "alt_click",  "action",
                                                        "alt_action",  "set_active", "set_inactive"};

// A screen of 360 × 200 with a 5-pixel client margin; controls are placed by their X and Y.
struct Screen {
    TestHost host;
    std::unique_ptr<StyleDescription> screenStyle =
        BoxStyle(StyleRect::CreateFullClient(0, 0, 0, 0, StyleUnit::PIXELS),
                 StyleRect::CreateFullClient(5, 5, 5, 5, StyleUnit::PIXELS));
    std::unique_ptr<StyleDescription> itemStyle = BoxStyle(StyleRect{}); // no flags: X, Y, size kept
    Panel root{host};
    EventLog log;

    Screen() { root.SetStyle(screenStyle.get()); }

    // The position is relative to the root's client box, which begins at (5, 5): a control added
    // at {10, 10, 50, 20} covers 15 to 65 across and 15 to 35 down on the screen.
    PlainControl& Add(const std::string& name, Rectangle at)
    {
        auto& c = root.AddChild(std::make_unique<PlainControl>(host));
        Place(c, at);
        log.Listen(c, name, mouseEvents);
        return c;
    }
    void Place(UIControl& c, Rectangle at)
    {
        itemStyle->rect.width = StyleValue::Create(static_cast<float>(at.Width), StyleUnit::PIXELS);
        itemStyle->rect.height = StyleValue::Create(static_cast<float>(at.Height), StyleUnit::PIXELS);
        // Each control gets its own copy of the changed template, so a later Place can't resize an
        // earlier control. The copy is kept in a list because the control receives only a raw
        // pointer.
        auto style = BoxStyle(itemStyle->rect);
        c.SetStyle(style.get());
        styles.push_back(std::move(style));
        c.SetX(at.X);
        c.SetY(at.Y);
    }
    // One step as the manager runs it, with the mouse at a point of the screen.
    void Step(Framework::Point mouse, bool down = false, bool up = false, bool altUp = false)
    {
        InputState& input = host.input;
        input.IsMouseCaptured = false;
        input.IsMouseUsed = true;
        // Must be compared before the new position is stored. A second step at the same point
        // therefore counts as no movement, which is why a press without a move logs no further
        // mouse_move.
        input.IsMouseUpdated = input.MousePosition != mouse;
        input.MousePosition = mouse;
        input.IsMouseClickDown = down;
        input.IsMouseClickUp = up;
        input.IsAltMouseClickUp = altUp;
        root.Update(input);
        root.UpdateLayout();
        // Let go only after the update, so the pressed control still receives its release. An
        // alternate release alone doesn't clear it.
        if (up)
            input.Dragging = nullptr;
    }
    // Returns the entries and leaves the log empty, so the next call gives only newer events.
    std::vector<std::string> Take() { return std::exchange(log.entries, {}); }
    std::vector<std::unique_ptr<StyleDescription>> styles;
};

} // namespace

TEST(UIControl, SettersMarkTheLayoutOnlyOnAChange)
{
    TestHost host;
    PlainControl c(host);
    EXPECT_TRUE(c.IsLayoutDirty());
    c.UpdateLayout();
    EXPECT_FALSE(c.IsLayoutDirty());

    c.SetX(30);
    c.SetY(30);
    c.UpdateLayout();
    // X is 30, so a right edge at 100 gives a width of 100 - 30 = 70: the setter moves the edge
    // and keeps the origin.
    c.SetRight(100);
    EXPECT_EQ(c.Width(), 70);
    EXPECT_TRUE(c.IsLayoutDirty());
    c.SetBottom(100);
    EXPECT_EQ(c.Height(), 70);
    c.UpdateLayout();
    // Repeating a value that already holds must leave the layout clean, or each repeated setting
    // would cost another pass.
    for (auto set : {&UIControl::SetRight, &UIControl::SetBottom}) {
        (c.*set)(100);
        EXPECT_FALSE(c.IsLayoutDirty());
    }
    c.SetX(30);
    c.SetStyle(nullptr);
    EXPECT_FALSE(c.IsLayoutDirty());
    EXPECT_EQ(c.Right(), 100);
    EXPECT_EQ(c.Bottom(), 100);

    // Hiding marks the parent, whose layout skips hidden children, not the control.
    Panel parent(host);
    auto& child = parent.AddChild(std::make_unique<PlainControl>(host));
    parent.UpdateLayout();
    // Cleans the child too, so that the check on it below can only fail because of the hiding.
    child.UpdateLayout();
    child.SetIsVisible(false);
    EXPECT_TRUE(parent.IsLayoutDirty());
    EXPECT_FALSE(child.IsLayoutDirty());
}

TEST(UIControl, RectanglesFollowTheStyleWithinTheParentsClientBox)
{
    Screen s;
    auto centred = BoxStyle(StyleRect::CreateCenter(100, 20), StyleRect::CreateFullClient(2, 2, 2, 2, StyleUnit::PIXELS),
                            StyleRect::CreateCenter(10, 4));
    auto& c = s.root.AddChild(std::make_unique<PlainControl>(s.host));
    c.SetStyle(centred.get());
    s.root.UpdateLayout();
    EXPECT_EQ(s.root.AbsoluteClientRect(), Rectangle(5, 5, 350, 190));
    // Centred in the 350 × 190 client box: (350 - 100) / 2 = 125 and (190 - 20) / 2 = 85. The
    // absolute rectangle adds the box's origin (5, 5), and the client margin of 2 takes 4 from
    // each dimension.
    EXPECT_EQ(c.Rect(), Rectangle(125, 85, 100, 20));
    EXPECT_EQ(c.AbsoluteRect(), Rectangle(130, 90, 100, 20));
    EXPECT_EQ(c.ClientRect(), Rectangle(2, 2, 96, 16));
    EXPECT_EQ(c.AbsoluteClientRect(), Rectangle(132, 92, 96, 16));
    EXPECT_EQ(c.AbsoluteTextRect(), Rectangle(132, 92, 0, 0)); // a plain control has no text box
    EXPECT_EQ(c.VisibleRect(), Rectangle(130, 90, 100, 20));

    // An unaligned axis keeps the coordinate the control was given.
    auto span = BoxStyle(StyleRect::CreateHorizSpan(10, 10, 18, StyleUnit::PIXELS));
    c.SetStyle(span.get());
    c.SetY(40);
    s.root.UpdateLayout();
    c.UpdateLayout();
    // The margins of 10 leave 350 - 20 = 330 across, while Y stays at the 40 set by hand.
    EXPECT_EQ(c.Rect(), Rectangle(10, 40, 330, 18));
    EXPECT_EQ(c.AbsoluteRect(), Rectangle(15, 45, 330, 18));

    // Clipped by the parent's visible rectangle; wholly outside it, nothing is left to draw.
    auto& clipped = s.Add("clipped", {300, 180, 100, 40});
    auto& outside = s.Add("outside", {400, 10, 20, 20});
    s.root.UpdateLayout();
    // The control begins at (305, 185) on the screen and is cut at the root's outer edges, 360 and
    // 200, not at its client box: 360 - 305 = 55 and 200 - 185 = 15.
    EXPECT_EQ(clipped.VisibleRect(), Rectangle(305, 185, 55, 15));
    EXPECT_EQ(outside.VisibleRect().Width, 0);
    s.root.Draw();
    EXPECT_EQ(std::count(s.host.queue.begin(), s.host.queue.end(), &outside), 0);
    EXPECT_EQ(std::count(s.host.queue.begin(), s.host.queue.end(), &clipped), 1);
    // The point lies inside the control's own rectangle, which begins at (405, 15), yet no event
    // follows: the mouse is tested against the visible part.
    s.Step({405, 15}, true);
    EXPECT_FALSE(outside.IsMouseIn);
    EXPECT_TRUE(s.Take().empty());
}

TEST(UIControl, APressMovedOffAndReleasedIsNoClick)
{
    Screen s;
    auto& a = s.Add("a", {10, 10, 50, 20});
    s.root.UpdateLayout();
    s.Step({20, 20});
    s.Step({20, 20}, true);
    EXPECT_TRUE(a.IsActive);
    EXPECT_EQ(s.host.input.Dragging, &a);
    // Leaving the control gives mouse_exit but keeps it pressed, so the release elsewhere still
    // reaches it as mouse_up and set_inactive, without click or action.
    s.Step({200, 150});
    s.Step({200, 150}, false, true);
    EXPECT_EQ(s.Take(), (std::vector<std::string>{"mouse_enter:a", "mouse_move:a", "set_active:a", "mouse_down:a",
                                                  "mouse_exit:a", "mouse_up:a", "set_inactive:a"}));
    EXPECT_FALSE(a.IsActive);

    // Released over it: a click, then the action.
    s.Step({20, 20});
    s.Step({20, 20}, true);
    s.Step({20, 20}, false, true);
    EXPECT_EQ(s.Take(), (std::vector<std::string>{"mouse_enter:a", "mouse_move:a", "set_active:a", "mouse_down:a",
                                                  "click:a", "action:a", "set_inactive:a", "mouse_up:a"}));
    EXPECT_EQ(s.host.input.Dragging, nullptr);

    // Both releases in one step: the primary click first, each followed by its action.
    a.SetActive();
    // Drops the set_active entry that the direct call has just logged. No mouse_down came before
    // it, and neither of the next two lists has a mouse_up.
    s.Take();
    s.Step({20, 20}, false, true, true);
    EXPECT_EQ(s.Take(),
              (std::vector<std::string>{"click:a", "action:a", "set_inactive:a", "alt_click:a", "alt_action:a"}));
    a.SetActive();
    s.Take();
    s.Step({20, 20}, false, false, true);
    EXPECT_EQ(s.Take(), (std::vector<std::string>{"alt_click:a", "alt_action:a", "set_inactive:a"}));
}

TEST(UIControl, ThePressedControlKeepsTheMouseFromItsSiblings)
{
    Screen s;
    s.Add("a", {10, 10, 50, 20});
    auto& b = s.Add("b", {100, 10, 50, 20});
    s.root.UpdateLayout();
    s.Step({20, 20}, true);
    s.Take();
    // The point is inside b, which covers 105 to 155 across, but a is still pressed, so b sees
    // neither the move nor the release.
    s.Step({110, 20});
    s.Step({110, 20}, false, true);
    EXPECT_EQ(s.Take(), (std::vector<std::string>{"mouse_exit:a", "mouse_up:a", "set_inactive:a"}));
    EXPECT_FALSE(b.IsMouseIn);
    // The manager let go at the release: the next move reaches the sibling.
    s.Step({111, 20});
    // The pointer had to shift by a pixel, from 110 to 111, because a step without movement logs
    // no mouse_move.
    EXPECT_EQ(s.Take(), (std::vector<std::string>{"mouse_enter:b", "mouse_move:b"}));
}

TEST(UIControl, OfOverlappingSiblingsOnlyTheUpperSeesTheMouse)
{
    Screen s;
    auto& lower = s.Add("lower", {10, 10, 100, 50});
    s.root.UpdateLayout();
    s.Step({80, 40});
    EXPECT_TRUE(lower.IsMouseIn);
    s.Take();
    auto& upper = s.Add("upper", {50, 20, 100, 50}); // added later: drawn over, updated first
    s.root.UpdateLayout();
    // The point lies in both controls. The upper one is updated first and takes the mouse, so the
    // lower one logs only its mouse_exit, after the upper one's press.
    s.Step({81, 40}, true);
    s.Step({81, 40}, false, true);
    EXPECT_EQ(s.Take(), (std::vector<std::string>{"mouse_enter:upper", "mouse_move:upper", "set_active:upper",
                                                  "mouse_down:upper", "mouse_exit:lower", "click:upper",
                                                  "action:upper", "set_inactive:upper", "mouse_up:upper"}));
    EXPECT_TRUE(upper.IsMouseIn);
    EXPECT_FALSE(lower.IsMouseIn);
}

TEST(UIControl, GuardsOfTheStateOperations)
{
    Screen s;
    auto& a = s.Add("a", {10, 10, 50, 20});
    int actions = 0, activations = 0;
    a.OnAction.Add([&](InputState&) { ++actions; });
    a.OnActivate.Add([&](InputState&) { ++activations; });
    // Disabling stops both actions but not activation: SetActive still works below, and its second
    // call changes nothing and fires nothing.
    a.SetIsDisabled(true);
    a.PerformAction();
    a.PerformAltAction();
    EXPECT_EQ(actions, 0);
    a.SetActive();
    a.SetActive();
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(s.Take(), (std::vector<std::string>{"set_active:a"}));
    a.SetInactive();
    a.SetInactive();
    EXPECT_EQ(s.Take(), (std::vector<std::string>{"set_inactive:a"}));

    UIControl* sender = nullptr;
    // A null sender is filled with the control itself. Passing the same variable to another
    // control then returns the first, so the earliest sender is kept.
    EXPECT_EQ(a.GetSender(sender), &a);
    PlainControl other(s.host);
    EXPECT_EQ(other.GetSender(sender), &a);
}

TEST(UIControl, ThePressedControlIsForgottenWhenItLeavesTheTree)
{
    Screen s;
    auto& a = s.Add("a", {10, 10, 50, 20});
    s.root.UpdateLayout();
    s.Step({20, 20}, true);
    ASSERT_EQ(s.host.input.Dragging, &a);
    // The control is kept alive by the returned pointer, so it's the removal, not destruction,
    // that clears the pressed record here.
    std::unique_ptr<UIControl> removed = s.root.RemoveChild(a);
    EXPECT_EQ(removed.get(), &a);
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(s.host.input.Dragging, nullptr);

    // Destroyed while pressed, somewhere below the screen.
    auto& panel = s.root.AddChild(std::make_unique<Panel>(s.host));
    auto& inner = panel.AddChild(std::make_unique<PlainControl>(s.host));
    // The pressed control is a child of the panel being removed, so forgetting it has to reach
    // below the removed control.
    s.host.input.Dragging = &inner;
    EXPECT_EQ(s.root.RemoveChild(panel).get(), &panel); // dropped at once
    EXPECT_EQ(s.host.input.Dragging, nullptr);
    {
        // This control never had a parent, so no removal takes place and its destruction alone
        // must clear the record.
        PlainControl temporary(s.host);
        s.host.input.Dragging = &temporary;
    }
    EXPECT_EQ(s.host.input.Dragging, nullptr);
}
