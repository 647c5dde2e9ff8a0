/*
 * Checks that Centered stacks a panel's visible children as a column about the middle of the panel
 * and links the visible selectables into a vertical ring. A small fixture builds a panel on a test
 * host, gives it the layout and hands out children of a fixed height. Tests set visibility first
 * and then run a layout pass, because positions and neighbours are settled by that pass.
 */
#include "UITestSupport.h"

#include "engine/ui/Centered.h"

#include <gtest/gtest.h>

using namespace UITesting;

namespace {

// A panel filling a picture `height` pixels high, laid out by `Centered`.
struct CenteredColumn {
    TestHost host;
    // Zero margins make the panel as high as the host's picture, so the constructor's height is
    // the area centred in. Members are destroyed in reverse order, so the host and the styles
    // outlive the panel that points to them.
    std::unique_ptr<StyleDescription> panelStyle = BoxStyle(StyleRect::CreateFullClient(0, 0, 0, 0, StyleUnit::PIXELS));
    std::vector<std::unique_ptr<StyleDescription>> styles;
    Panel panel{host};
    // Borrowed: the panel owns the layout, so the pointer is taken before ownership moves.
    Centered* layout;

    CenteredColumn(int32_t height, int32_t margin, int32_t offset = 0)
    {
        host.pixelHeight = height;
        panel.SetStyle(panelStyle.get());
        auto owned = std::make_unique<Centered>(panel, margin, offset);
        layout = owned.get();
        panel.SetLayout(std::move(owned));
    }
    template <class T = PlainControl>
    T& Add(int32_t height)
    {
        // The span fixes left, right and height but leaves the vertical axis unaligned, so Y is
        // the layout's to set.
        styles.push_back(BoxStyle(StyleRect::CreateHorizSpan(0, 0, static_cast<float>(height), StyleUnit::PIXELS)));
        auto& child = panel.AddChild(std::make_unique<T>(host));
        child.SetStyle(styles.back().get());
        return child;
    }
    void Layout()
    {
        panel.SetLayoutDirty();
        panel.UpdateLayout();
    }
};

} // namespace

TEST(Centered, PlacesTheVisibleChildrenAsACentredColumn)
{
    struct Case {
        int32_t area;
        int32_t margin;
        int32_t offset;
        std::vector<int32_t> heights;
        std::vector<bool> visible;
        std::vector<int32_t> expectedY; // hidden children: not checked
    };
    // In the first case the content is 10 + 2 + 20 = 32, so the column starts at (100 - 32) / 2 =
    // 34 and the second child follows at 34 + 10 + 2 = 46.
    const Case cases[] = {
        {100, 2, 0, {10, 20}, {true, true}, {34, 46}},
        {100, 2, 5, {10, 20}, {true, true}, {39, 51}},
        // A remainder of -5 shifts down to -3, not toward zero.
        {25, 0, 0, {10, 20}, {true, true}, {-3, 7}},
        // A hidden last child still leaves the margin after the last visible one counted.
        {100, 2, 0, {10, 20, 30}, {true, true, false}, {33, 45, -1}},
        // A hidden child in the middle takes no space.
        {100, 2, 0, {10, 30, 20}, {true, false, true}, {34, -1, 46}},
        // The popups' band: a label and two buttons with margin 10 in 80 pixels.
        {80, 10, 0, {18, 20, 20}, {true, true, true}, {1, 29, 59}},
    };
    for (const Case& c : cases) {
        CenteredColumn column(c.area, c.margin, c.offset);
        std::vector<PlainControl*> children;
        for (size_t i = 0; i < c.heights.size(); ++i) {
            children.push_back(&column.Add(c.heights[i]));
            children.back()->SetIsVisible(c.visible[i]);
        }
        column.Layout();
        for (size_t i = 0; i < children.size(); ++i) {
            if (c.visible[i]) {
                EXPECT_EQ(children[i]->Y(), c.expectedY[i]) << "area " << c.area << " child " << i;
            }
        }
    }
}

TEST(Centered, AHiddenChildKeepsItsPlace)
{
    // Once the second child is hidden the content is 10 plus the margin 2, so the first moves to
    // (100 - 12) / 2 = 44, while the hidden one gets no new Y.
    CenteredColumn column(100, 2);
    auto& a = column.Add(10);
    auto& b = column.Add(20);
    column.Layout();
    ASSERT_EQ(b.Y(), 46);
    b.SetIsVisible(false);
    column.Layout();
    EXPECT_EQ(a.Y(), 44);
    EXPECT_EQ(b.Y(), 46);
}

TEST(Centered, LinksTheVisibleSelectablesIntoARing)
{
    CenteredColumn column(200, 2);
    auto& a = column.Add<PlainSelectable>(10);
    auto& hidden = column.Add<PlainSelectable>(10);
    auto& b = column.Add<PlainSelectable>(10);
    auto& c = column.Add<PlainSelectable>(10);
    hidden.SetIsVisible(false);
    // Stands outside the panel; finding it again after the pass shows that linking leaves the
    // horizontal neighbours alone.
    PlainSelectable sentinel(column.host);
    a.leftSide = &sentinel;
    c.rightSide = &sentinel;
    column.Layout();

    EXPECT_EQ(a.downSide, &b);
    EXPECT_EQ(b.downSide, &c);
    EXPECT_EQ(c.downSide, &a);
    EXPECT_EQ(a.upSide, &c);
    EXPECT_EQ(b.upSide, &a);
    EXPECT_EQ(c.upSide, &b);
    EXPECT_EQ(a.leftSide, &sentinel);
    EXPECT_EQ(c.rightSide, &sentinel);
    EXPECT_EQ(hidden.upSide, nullptr);
    EXPECT_EQ(hidden.downSide, nullptr);
    EXPECT_EQ(column.layout->First(), &a);
    EXPECT_EQ(column.layout->Last(), &c);
}

TEST(Centered, ASingleSelectableIsItsOwnNeighbourAndNothingMoves)
{
    CenteredColumn column(200, 2);
    auto& only = column.Add<PlainSelectable>(10);
    column.Layout();
    EXPECT_EQ(only.upSide, &only);
    EXPECT_EQ(only.downSide, &only);

    // Both links lead back to the item itself, so a move must not clear the selection while
    // setting it again.
    only.SetIsSelected(true);
    for (UINavigation move : {UINavigation::DOWN, UINavigation::UP}) {
        column.host.input.Navigation = move;
        column.panel.Update(column.host.input);
        EXPECT_EQ(column.panel.SelectedChild(), &only);
        EXPECT_TRUE(only.IsSelected());
    }
}

TEST(Centered, WithoutAVisibleSelectableNothingIsLinked)
{
    CenteredColumn column(200, 2);
    auto& hidden = column.Add<PlainSelectable>(10);
    column.Add(10);
    hidden.SetIsVisible(false);
    column.Layout();
    EXPECT_EQ(hidden.upSide, nullptr);
    EXPECT_EQ(hidden.downSide, nullptr);
    EXPECT_EQ(column.layout->First(), nullptr);
    EXPECT_EQ(column.layout->Last(), nullptr);
}
