/*
 * Checks that a popup has one owner at a time and is drawn through it. Recorded counts its draws
 * and passes each on to its own popup, so one root.Draw() shows how far the chain reaches.
 */
#include "PopupContext.h"

#include <gtest/gtest.h>

using Oskvell::PopupContext;
using Oskvell::RootPopupContext;

namespace {

class Recorded : public PopupContext {
public:
    void Draw() override
    {
        ++draws;
        DrawCurrentPopup();
    }
    int draws = 0;
};

} // namespace

TEST(PopupContext, NestKeepsTheFirstOwnerAndDetachFreesIt)
{
    RootPopupContext root;
    Recorded form;
    Recorded popup;
    popup.Nest(root);
    popup.Nest(form); // nested already: stays under root
    EXPECT_EQ(popup.Owner(), &root);
    EXPECT_EQ(root.CurrentPopup(), &popup);
    EXPECT_EQ(form.CurrentPopup(), nullptr);

    root.Draw();
    EXPECT_EQ(popup.draws, 1);

    popup.Detach();
    EXPECT_EQ(popup.Owner(), nullptr);
    EXPECT_EQ(root.CurrentPopup(), nullptr);
    popup.Detach(); // not nested: nothing
    root.Draw();
    EXPECT_EQ(popup.draws, 1);

    popup.Nest(form);
    EXPECT_EQ(form.CurrentPopup(), &popup);
}

TEST(PopupContext, NestedPopupsAreDrawnInsideTheirParents)
{
    RootPopupContext root;
    Recorded outer;
    Recorded inner;
    outer.Nest(root);
    inner.Nest(outer);
    root.Draw();
    EXPECT_EQ(outer.draws, 1);
    EXPECT_EQ(inner.draws, 1);
    // Inner is still nested in outer, but the root reaches it only through outer, so its count
    // stays at 1.
    outer.Detach();
    root.Draw();
    EXPECT_EQ(inner.draws, 1);
}
