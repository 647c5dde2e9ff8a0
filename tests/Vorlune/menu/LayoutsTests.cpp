/*
 * Checks the vertical layouts by stacking plain selectable children of known heights in a
 * 100-pixel panel and comparing their Y positions. Column owns the host, styles and panel; most
 * tests build a layout for its panel and hand it over through Layout, which also runs one layout
 * pass, then read the result through Ys. One test calls the layout's own methods as well, to see
 * the state a pass returns, its running bottom and the links between neighbours.
 */
#include "MenuTestSupport.h"

#include "engine/ui/Centered.h"
#include "menu/layouts/CenteredBottom.h"
#include "menu/layouts/TopDown.h"

#include <gtest/gtest.h>

#include <limits>

using namespace MenuTesting;
using namespace UITesting;
using Zividuz::Menu::Layouts::CenteredBottom;
using Zividuz::Menu::Layouts::TopDown;

namespace {

constexpr int32_t maxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t minInt = std::numeric_limits<int32_t>::min();
// Where a column pushed beyond any screen stops.
constexpr int32_t far = 1 << 24;

// A panel filling a picture 100 pixels high, its children of fixed heights.
struct Column {
    // The order of members matters: the panel is built with the host, and the panel and its
    // children receive raw style pointers. Destruction runs backwards, so the panel goes before
    // the styles and the host.
    TestHost host;
    std::unique_ptr<StyleDescription> panelStyle = BoxStyle(StyleRect::CreateFullClient(0, 0, 0, 0, StyleUnit::PIXELS));
    std::vector<std::unique_ptr<StyleDescription>> styles;
    Panel panel{host};
    std::vector<PlainSelectable*> children;
    explicit Column(std::initializer_list<int32_t> heights)
    {
        host.pixelHeight = 100;
        panel.SetStyle(panelStyle.get());
        for (int32_t h : heights) {
            // The styles sit behind unique_ptr, so the pointer given to a child stays valid when
            // the vector grows.
            styles.push_back(BoxStyle(StyleRect::CreateHorizSpan(0, 0, static_cast<float>(h), StyleUnit::PIXELS)));
            auto& child = panel.AddChild(std::make_unique<PlainSelectable>(host));
            child.SetStyle(styles.back().get());
            children.push_back(&child);
        }
    }
    void Layout(std::unique_ptr<UILayout> layout)
    {
        panel.SetLayout(std::move(layout));
        panel.UpdateLayout();
    }
    std::vector<int32_t> Ys() const
    {
        std::vector<int32_t> ys;
        // -999 marks a hidden child, so a position left over from an earlier pass cannot pass for
        // a shown one.
        for (auto* child : children)
            ys.push_back(child->IsVisible() ? child->Y() : -999);
        return ys;
    }
};

} // namespace

TEST(MenuLayouts, TheBottomColumnEndsTwelvePixelsAboveTheBottomRaisedByANegativeOffset)
{
    struct Case {
        int32_t offset;
        bool middleHidden;
        std::vector<int32_t> ys;
    };
    // Heights 10 and 20 with margin 2 take 32 pixels; the column ends at 100 - 12 = 88, so it
    // starts at 56 and the second child at 56 + 10 + 2 = 68. With the middle child hidden, 10 + 2
    // + 10 = 22 gives 66 and 78.
    const Case cases[] = {
        {0, false, {56, 68}},
        {-20, false, {36, 48}},
        // A hidden child takes no space (the list's last is visible: no margin after it).
        {0, true, {66, -999, 78}},
        // A mod's offset near the limits only moves the column off screen.
        {maxInt, false, {far, far}},
        {minInt, false, {-far, -far}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Column column = c.middleHidden ? Column({10, 30, 10}) : Column({10, 20});
        if (c.middleHidden)
            column.children[1]->SetIsVisible(false);
        auto layout = std::make_unique<CenteredBottom>(column.panel, 2, c.offset);
        // Taken before the move: the panel then owns the layout, but the object itself stays where
        // it is.
        CenteredBottom& placed = *layout;
        column.Layout(std::move(layout));
        EXPECT_EQ(column.Ys(), c.ys);
        EXPECT_EQ(placed.First(), column.children.front());
        EXPECT_EQ(placed.Last(), column.children.back());
    }
}

TEST(MenuLayouts, TheCentredColumnClampsAModsExtremeOffsetToo)
{
    const std::pair<int32_t, std::vector<int32_t>> cases[] = {{maxInt, {far, far}}, {minInt, {-far, -far}}};
    for (const auto& [offset, ys] : cases) {
        Column column({10, 20});
        column.Layout(std::make_unique<Centered>(column.panel, 2, offset));
        EXPECT_EQ(column.Ys(), ys);
    }
}

TEST(MenuLayouts, TopDownStacksFromTheContainersOwnTopAndAsksAgainWhileAChildMoves)
{
    Column column({10, 20});
    column.panel.UpdateLayout();
    column.panel.SetY(5);
    TopDown layout(column.panel, 3);
    // The layout is called directly, without being set on the panel. From the panel's Y of 5 the
    // first child lands at 5 + 3 = 8, the second at 8 + 10 + 3 = 21, and the running bottom
    // becomes 21 + 20 + 3 = 44.
    EXPECT_EQ(layout.ComputeLayout(column.panel.Children()), LayoutState::DIRTY);
    EXPECT_EQ(column.Ys(), (std::vector<int32_t>{8, 21}));
    EXPECT_EQ(layout.lastBottom, 44);
    EXPECT_EQ(layout.ComputeLayout(column.panel.Children()), LayoutState::CLEAN);
    layout.ComputeSelectableRelations(column.panel.SelectableChildren());
    EXPECT_EQ(column.children[0]->downSide, column.children[1]);
    // Up from the first child wraps round to the last, which with two children is also the one
    // below.
    EXPECT_EQ(column.children[0]->upSide, column.children[1]);

    // Through the container: the second pass finds nothing moved and the layout is clean.
    column.Layout(std::make_unique<TopDown>(column.panel, 3));
    EXPECT_EQ(column.Ys(), (std::vector<int32_t>{3, 16}));
    EXPECT_FALSE(column.panel.IsLayoutDirty());
}
