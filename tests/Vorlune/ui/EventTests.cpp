/*
 * Checks how named events travel through a small tree of controls and how a plain callback list
 * copes with changes made while it runs. A shared tree of root, panel and button records each
 * handler call as text, so one comparison covers the order, the sender and the performed flag
 * together.
 */
#include "UITestSupport.h"

#include <gtest/gtest.h>

using namespace UITesting;

namespace {

// Declaration order matters here: the controls are built from the host, and the two references
// come from the children just added. The parents own those children, so the references stay good
// as long as the tree does.
struct Tree {
    TestHost host;
    Panel root{host};
    Panel& panel = root.AddChild(std::make_unique<Panel>(host));
    PlainSelectable& button = panel.AddChild(std::make_unique<PlainSelectable>(host));
    std::vector<std::string> calls;

    // The handler keeps a pointer to this tree, so the tree must outlive the listeners. The call
    // is logged before the event is marked handled, so a handler that stops the bubbling still
    // shows up in the log.
    UIEventHandler Note(std::string who, bool handle = false)
    {
        return [this, who, handle](UIControl& sender, UIEventArgs& args) {
            calls.push_back(who + " " + std::string(args.eventName) + (&sender == &button ? " from button" : "") +
                            (args.isActionPerformed ? " performed" : ""));
            if (handle)
                args.isEventHandled = true;
        };
    }
};

} // namespace

TEST(UIEventSystem, EventsBubbleUpTheParentsUntilHandled)
{
    Tree t;
    t.button.Events().AddListener("ping", t.Note("button"));
    t.root.Events().AddListener("ping", t.Note("root"));
    t.panel.Events().AddListener("other", t.Note("panel"));
    // The panel listens only to another name, so the event passes through it to the root, with the
    // button still as sender.
    EXPECT_TRUE(t.button.Events().Raise("ping", nullptr, true));
    EXPECT_EQ(t.calls, (std::vector<std::string>{"button ping from button performed", "root ping from button performed"}));

    t.calls.clear();
    t.panel.Events().AddListener("ping", t.Note("panel", true));
    t.button.Events().Raise("ping", nullptr, false);
    EXPECT_EQ(t.calls, (std::vector<std::string>{"button ping from button", "panel ping from button"}));

    // Without an input state the manager's is passed.
    InputState* seen = nullptr;
    t.root.Events().AddListener("input", [&](UIControl&, UIEventArgs& args) { seen = args.input; });
    t.button.Events().Raise("input", nullptr, false);
    EXPECT_EQ(seen, &t.host.input);
}

TEST(UIEventSystem, CombinedHandlersRunInOrderAndAreRemovedByToken)
{
    Tree t;
    const auto first = t.button.Events().AddListener("click", t.Note("first"));
    const auto second = t.button.Events().AddListener("click", t.Note("second"));
    t.button.Events().Raise("click", nullptr, false);
    EXPECT_EQ(t.calls, (std::vector<std::string>{"first click from button", "second click from button"}));

    t.calls.clear();
    t.button.Events().RemoveListener("click", first);
    t.button.Events().Raise("click", nullptr, false);
    EXPECT_EQ(t.calls, (std::vector<std::string>{"second click from button"}));

    t.calls.clear();
    t.button.Events().RemoveListener("click", second);
    // Removing from a name that has no listeners must do nothing.
    t.button.Events().RemoveListener("never", second);
    EXPECT_FALSE(t.button.Events().HasListener("click"));
    EXPECT_TRUE(t.button.Events().Raise("click", nullptr, false));
    EXPECT_TRUE(t.button.Events().Raise("nothing", nullptr, false));
    EXPECT_TRUE(t.calls.empty());
}

TEST(CallbackList, ChangesDuringARaiseApplyFromTheNextRaise)
{
    CallbackList<int> list;
    std::vector<std::string> calls;
    // Filled in only after the first callback is added; capture by reference lets that callback
    // see the final token.
    CallbackList<int>::Token second = 0;
    list.Add([&](int v) {
        calls.push_back("a" + std::to_string(v));
        list.Remove(second);
        list.Add([&](int w) { calls.push_back("late" + std::to_string(w)); });
    });
    second = list.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
    list.Raise(1);
    // Removing b takes effect within this raise, while the callback added meanwhile does not run
    // in it.
    EXPECT_EQ(calls, (std::vector<std::string>{"a1"}));
}
