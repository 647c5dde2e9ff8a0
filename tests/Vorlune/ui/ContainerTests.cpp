/*
 * Checks how a container orders updates, layout passes and drawing, and how selection moves
 * between its children. Two stand-alone layouts drive it: one counts its passes and answers clean
 * or dirty on demand, the other stacks the visible items and links them vertically. The column
 * fixture puts selectables into a panel, and each step feeds one navigation value through an
 * update and then a layout pass. Links are therefore read as the previous pass, or the test
 * itself, left them. The panel's selection record and the flags on its children are compared after
 * such steps.
 */
#include "UITestSupport.h"

#include <gtest/gtest.h>

using namespace UITesting;
using N = UINavigation;

namespace {

// Counts its passes and answers as told.
class CountingLayout : public UILayout {
public:
    CountingLayout(UIContainer& container, LayoutState answer) : UILayout(container), answer(answer) {}
    LayoutState ComputeLayout(const std::vector<std::unique_ptr<UIControl>>&) override
    {
        ++passes;
        return answer;
    }
    void ComputeSelectableRelations(const std::vector<Selectable*>&) override { ++relations; }
    // Can be changed between updates: DIRTY asks the container for another pass, CLEAN ends the
    // passes.
    LayoutState answer;
    int passes = 0;
    int relations = 0;
};

// Stacks the visible selectables top-down and links them, optionally round.
class ColumnLayout : public UILayout {
public:
    ColumnLayout(UIContainer& container, bool wrap) : UILayout(container), wrap(wrap) {}
    LayoutState ComputeLayout(const std::vector<std::unique_ptr<UIControl>>& children) override
    {
        int32_t y = 0;
        for (const auto& child : children)
            if (child->IsVisible()) {
                child->SetY(y);
                // The child is laid out only after its Y is set, so its own pass starts from the
                // new place. A hidden child gets neither, and the ones below it close the gap.
                child->UpdateLayout();
                y += 20;
            }
        return LayoutState::CLEAN;
    }
    void ComputeSelectableRelations(const std::vector<Selectable*>& selectables) override
    {
        // Hidden selectables are dropped before linking, so their neighbours point past them.
        // Their own links aren't written here and keep what they had.
        std::vector<Selectable*> shown;
        for (Selectable* s : selectables)
            if (s->IsVisible())
                shown.push_back(s);
        for (size_t i = 0; i < shown.size(); ++i) {
            // The ends get null without wrapping. With three items wrapped round, item 0 has 2
            // above it and item 2 has 0 below it; a lone item becomes its own neighbour.
            shown[i]->upSide = i > 0 ? shown[i - 1] : (wrap ? shown.back() : nullptr);
            shown[i]->downSide = i + 1 < shown.size() ? shown[i + 1] : (wrap ? shown.front() : nullptr);
        }
    }
    bool wrap;
};

// Writes its name to a shared log before handing each call to the base class, so the log shows the
// order in which calls are entered. The log is held by reference and must outlive the control.
class Recorded : public PlainSelectable {
public:
    Recorded(IUIHost& host, std::string name, std::vector<std::string>& log)
        : PlainSelectable(host), name(std::move(name)), log(log)
    {
    }
    void Update(InputState& input) override
    {
        log.push_back("update " + name);
        PlainSelectable::Update(input);
    }
    void UpdateLayout() override
    {
        log.push_back("layout " + name);
        PlainSelectable::UpdateLayout();
    }
    std::string name;
    std::vector<std::string>& log;
};

struct Column {
    TestHost host;
    std::unique_ptr<StyleDescription> style = BoxStyle(StyleRect::CreateHorizSpan(0, 0, 20, StyleUnit::PIXELS));
    Panel panel{host};
    // In the order of adding, so that an index names an item in the tests. The panel owns the
    // controls.
    std::vector<PlainSelectable*> items;

    explicit Column(int count, bool wrap = false)
    {
        panel.SetLayout(std::make_unique<ColumnLayout>(panel, wrap));
        for (int i = 0; i < count; ++i) {
            auto& item = panel.AddChild(std::make_unique<PlainSelectable>(host));
            item.SetStyle(style.get());
            items.push_back(&item);
        }
        // Sets the links once before the first step, since a step reads them before its own layout
        // pass.
        panel.UpdateLayout();
    }
    // One step with these navigation events, as the manager runs a screen.
    void Step(N navigation)
    {
        host.input.Navigation = navigation;
        panel.Update(host.input);
        panel.UpdateLayout();
    }
    // Index of the panel's recorded selection, or -1 when no item matches. It reads the record,
    // not the IsSelected flags, which can differ for a disabled item.
    int Selected() const
    {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == panel.SelectedChild())
                return static_cast<int>(i);
        return -1;
    }
};

} // namespace

TEST(UIContainer, ChildrenUpdateFromTheLastThenTheContainerItself)
{
    TestHost host;
    std::vector<std::string> log;
    Panel panel(host);
    auto style = BoxStyle(StyleRect::CreateFullClient(0, 0, 0, 0, StyleUnit::PIXELS));
    panel.SetStyle(style.get());
    panel.Events().AddListener("mouse_enter", [&](UIControl&, UIEventArgs&) { log.push_back("panel enter"); });
    panel.AddChild(std::make_unique<Recorded>(host, "a", log));
    auto& hidden = panel.AddChild(std::make_unique<Recorded>(host, "hidden", log));
    panel.AddChild(std::make_unique<Recorded>(host, "c", log));
    hidden.SetIsVisible(false);
    panel.UpdateLayout();
    EXPECT_EQ(log, (std::vector<std::string>{"layout a", "layout c"}));

    log.clear();
    // The mouse lies over the panel, so its own mouse_enter marks the moment when the container
    // handles input for itself, after its children.
    host.input.IsMouseUsed = true;
    host.input.MousePosition = {5, 5};
    host.input.IsMouseUpdated = true;
    panel.Update(host.input);
    EXPECT_EQ(log, (std::vector<std::string>{"update c", "update a", "panel enter"}));
}

TEST(UIContainer, ALayoutAskingForeverRunsFivePassesAndStaysDirty)
{
    TestHost host;
    Panel panel(host);
    // The reference stays usable after the panel takes ownership, so the counters can be read
    // between updates.
    auto& layout = *new CountingLayout(panel, LayoutState::DIRTY);
    panel.SetLayout(std::unique_ptr<UILayout>(&layout));
    panel.UpdateLayout();
    EXPECT_EQ(layout.passes, 5);
    EXPECT_EQ(layout.relations, 5);
    EXPECT_TRUE(panel.IsLayoutDirty());
    panel.UpdateLayout(); // again at the next update
    EXPECT_EQ(layout.passes, 10);

    // One clean answer ends the loop after a single pass, 10 + 1 = 11, and the following update
    // runs none because the panel is no longer dirty.
    layout.answer = LayoutState::CLEAN;
    panel.UpdateLayout();
    EXPECT_EQ(layout.passes, 11);
    EXPECT_FALSE(panel.IsLayoutDirty());
    panel.UpdateLayout();
    EXPECT_EQ(layout.passes, 11);
}

TEST(UIContainer, TheDrawQueueIsAPreOrderWalk)
{
    TestHost host;
    auto whole = BoxStyle(StyleRect::CreateFullClient(0, 0, 0, 0, StyleUnit::PIXELS));
    Panel root(host);
    auto& first = root.AddChild(std::make_unique<Panel>(host));
    auto& inner = first.AddChild(std::make_unique<PlainControl>(host));
    auto& hidden = root.AddChild(std::make_unique<PlainControl>(host));
    auto& last = root.AddChild(std::make_unique<PlainControl>(host));
    for (UIControl* c : std::initializer_list<UIControl*>{&root, &first, &inner, &hidden, &last})
        c->SetStyle(whole.get());
    hidden.SetIsVisible(false);
    root.UpdateLayout();
    root.Draw();
    // Each parent comes before its children, and a child's whole subtree before the next sibling,
    // so inner stands between first and last.
    EXPECT_EQ(host.queue, (std::vector<UIControl*>{&root, &first, &inner, &last}));
}

TEST(UIContainer, SelectionRecordAndFlagsStayInStep)
{
    Column c(3);
    PlainSelectable *a = c.items[0], *b = c.items[1], *d = c.items[2];
    std::vector<std::string> events;
    for (auto [item, name] : {std::pair{a, "a"}, {b, "b"}, {d, "d"}})
        for (const char* e : {"select", "deselect"})
            item->Events().AddListener(e, [&events, name](UIControl&, UIEventArgs& args) {
                events.push_back(std::string(args.eventName) + " " + name);
            });

    c.panel.SetSelectedChild(a);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(c.panel.SelectedInFrame);
    // Setting the flag on the child is enough: the panel's record follows and the former selection
    // loses its flag.
    b->SetIsSelected(true);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(c.panel.SelectedChild(), b);
    // The new selection is announced before the container lets the old one go.
    EXPECT_EQ(events, (std::vector<std::string>{"select a", "select b", "deselect a"}));

    // A disabled child is recorded while its flag stays false.
    d->SetIsDisabled(true);
    c.panel.SetSelectedChild(d);
    EXPECT_EQ(c.panel.SelectedChild(), d);
    EXPECT_FALSE(d->IsSelected());
    EXPECT_FALSE(b->IsSelected());

    // Removing the selected child leaves none.
    c.panel.SetSelectedChild(a);
    // Holding the returned pointer keeps the control alive, so its cleared flag can still be read
    // below.
    auto removed = c.panel.RemoveChild(*a);
    EXPECT_EQ(c.panel.SelectedChild(), nullptr);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(c.panel.SelectableChildren().size(), 2u);
    EXPECT_EQ(b->upSide, nullptr); // no link leads to the removed control
    c.panel.SetSelectedChild(b);
    // The other direction: clearing the flag on the selected child also empties the panel's
    // record.
    b->SetIsSelected(false);
    EXPECT_EQ(c.panel.SelectedChild(), nullptr);
}

TEST(Selectable, DirectionsSkipDisabledNeighboursAlongTheChain)
{
    Column c(4);
    // Going down from 0 passes over the disabled 1 and lands on 2. Going up from 2 later passes
    // over it again and lands on 0.
    c.items[1]->SetIsDisabled(true);
    c.items[0]->SetIsSelected(true);
    c.Step(N::DOWN);
    EXPECT_EQ(c.Selected(), 2);
    // The chain ends before an enabled item: nothing changes.
    c.items[3]->SetIsDisabled(true);
    c.Step(N::DOWN);
    EXPECT_EQ(c.Selected(), 2);
    c.Step(N::UP);
    EXPECT_EQ(c.Selected(), 0);
}

TEST(Selectable, OnePressMovesOneItemAndLeftThenUpEndsOnTheUpNeighbour)
{
    Column c(3);
    c.items[0]->SetIsSelected(true);
    c.Step(N::DOWN);
    EXPECT_EQ(c.Selected(), 1);
    c.Step(N::NONE);
    EXPECT_EQ(c.Selected(), 1);

    // Hidden items leave the links.
    c.items[2]->SetIsVisible(false);
    // Relinks before the step, because Step updates the panel first and would otherwise follow the
    // old link from 1 to the hidden 2.
    c.panel.UpdateLayout();
    c.Step(N::DOWN);
    EXPECT_EQ(c.Selected(), 1);
    c.items[2]->SetIsVisible(true);
    c.panel.UpdateLayout();

    c.items[1]->leftSide = c.items[2];
    // Item 1 has 2 on its left and 0 above. Ending on 0 shows that up is taken from the item that
    // began the step; taken from 2 it would end on 1.
    c.Step(N::LEFT | N::UP);
    EXPECT_EQ(c.Selected(), 0);
}

TEST(Selectable, AChainLoopingThroughDisabledItemsEnds)
{
    Column c(3, true);
    c.items[1]->SetIsDisabled(true);
    c.items[2]->SetIsDisabled(true);
    c.items[0]->SetIsSelected(true);
    // The loop never comes back to 0, so a walk that ended only on meeting its starting item would
    // run forever. The link is set after the first layout pass, and Step reads it before the next
    // one.
    c.items[2]->downSide = c.items[1]; // 1 → 2 → 1 → ...
    c.Step(N::DOWN);
    EXPECT_EQ(c.Selected(), 0);
}

TEST(Selectable, TheActionKeyActivatesPerformsAndDeactivates)
{
    Column c(2);
    int actions = 0;
    c.items[1]->OnAction.Add([&](InputState&) { ++actions; });
    c.items[1]->SetIsSelected(true);
    // The press and the first action arrive in one step, so the item becomes active and performs
    // once. Each later ACTION performs again while the key is held.
    c.Step(N::ACTION_DOWN | N::ACTION);
    EXPECT_TRUE(c.items[1]->IsActive);
    EXPECT_EQ(actions, 1);
    c.Step(N::NONE); // held, between repeats
    c.Step(N::ACTION);
    EXPECT_EQ(actions, 2);
    c.Step(N::ACTION_UP);
    EXPECT_FALSE(c.items[1]->IsActive);
    // Not selected: the key does nothing.
    c.panel.SetSelectedChild(nullptr);
    c.Step(N::ACTION_DOWN | N::ACTION);
    EXPECT_FALSE(c.items[1]->IsActive);
    EXPECT_EQ(actions, 2);

    // An action performed on an enabled selectable selects it; a disabled one stays as it was.
    c.items[0]->PerformAction();
    EXPECT_EQ(c.Selected(), 0);
    c.items[1]->SetIsDisabled(true);
    // The action count stays at 2 and the selection stays on item 0, so a disabled selectable
    // neither performs nor takes the selection.
    c.items[1]->PerformAction();
    EXPECT_EQ(c.Selected(), 0);
    EXPECT_EQ(actions, 2);
}
