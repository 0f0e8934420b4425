#pragma once
// A small tree in a pane under a stylesheet of the test's own, with helpers
// that put a widget into the states a person would (hover, press, select,
// disable).
#include "VQ/VWL/Style/StyleSet.h"
#include "VQ/VWL/Widget/Bar.h"
#include "VQ/VWL/Widget/Button.h"
#include "VQ/VWL/Widget/Label.h"
#include "VQ/VWL/Widget/Pane.h"

#include "TreeText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace VQ::VWL::WidgetTest {

// A widget whose type name carries a template argument.
class TreeOfBars : public WidgetTemplate<TreeOfBars> {
public:
    static constexpr const char* kTypeName = "tree<Bar>";
};

// The tree written as text (vwl-view's tree format) as the pane's root.
inline WidgetPtr treeInPane(Pane& pane, std::string_view text)
{
    View::tTree tree = View::treeFromText(text);
    EXPECT_TRUE(tree.errors.empty()) << ::testing::PrintToString(tree.errors);
    pane.setRoot(tree.root, tree.rootId);
    return tree.root;
}

inline std::shared_ptr<StyleSet> styleSetFrom(const std::string& text)
{
    auto set = std::make_shared<StyleSet>("test");
    EXPECT_TRUE(set->loadString(text.c_str())) << text;
    return set;
}

// Main (vertical bar, style "Main")
//   Panel (horizontal bar)      at (0, 0)
//     Action (button)           at (10, 10)
//     Caption (label)           at (40, 10)
//   Other (vertical bar)        at (0, 100)
//     Action2 (button)          at (10, 10)
//   Tree (tree<Bar>)            at (0, 200)
struct SmallTree {
    Pane pane;
    BarPtr main = Bar::create();
    BarPtr panel = Bar::create();
    BarPtr other = Bar::create();
    ButtonPtr action = Button::create();
    LabelPtr caption = Label::create();
    ButtonPtr action2 = Button::create();
    std::shared_ptr<TreeOfBars> tree = TreeOfBars::create();

    explicit SmallTree(const std::string& stylesheet)
    {
        // Empty: the library's default stylesheet.
        if (!stylesheet.empty())
            pane.setStyleSet(styleSetFrom(stylesheet));
        main->setDirection(Bar::DirectionTopToBottom, "Main");
        panel->setDirection(Bar::DirectionLeftToRight, "");
        other->setDirection(Bar::DirectionTopToBottom, "");
        main->addChild(panel, "Panel");
        main->addChild(other, "Other");
        main->addChild(tree, "Tree");
        panel->addChild(action, "Action");
        panel->addChild(caption, "Caption");
        other->addChild(action2, "Action2");
        pane.setRoot(main, "Main");
        settle();
    }

    // Restyle, then put every widget back where the table expects it.
    void settle()
    {
        pane.update();
        main->setMaximumSize(0, 0);
        main->setMinimumSize(0, 0);
        main->setSize(400, 300);
        // Placed by hand: the bars do not stack these.
        for (auto* w : std::initializer_list<Widget*>{panel.get(), other.get(), tree.get(), action.get(),
                                                      caption.get(), action2.get()})
            w->setExplicitlyPositioned(true);
        panel->setPosition(0, 0);
        other->setPosition(0, 100);
        tree->setPosition(0, 200);
        for (auto* bar : {panel.get(), other.get()}) {
            bar->setMinimumSize(0, 0);
            bar->setMaximumSize(0, 0);
            bar->setSize(100, 60);
            bar->setMargin({});
        }
        action->setPosition(10, 10);
        caption->setPosition(40, 10);
        action2->setPosition(10, 10);
        pane.update();
    }

    void hover(Widget& w) { pane.mouseMove(w.absoluteX() + 1, w.absoluteY() + 1, 0); }
    void press(Widget& w)
    {
        hover(w);
        pane.mouseButton({w.absoluteX() + 1, w.absoluteY() + 1, 0, UIA::MouseButton::kLeft, UIA::ButtonKind::kPress});
    }

    // "over", "down", "selected", "focus", "input", "disabled" and
    // "parentDisabled" in any order.
    void applyStates(Widget& w, const std::string& states)
    {
        if (states.find("focus") != std::string::npos)
            pane.setFocus(&w);
        if (states.find("input") != std::string::npos) {
            w.setKeyboardInput(true);
            pane.setInput(&w);
        }
        if (states.find("selected") != std::string::npos)
            w.setSelected(true);
        if (states.find("parentDisabled") != std::string::npos)
            w.parent()->setEnabled(false);
        else if (states.find("disabled") != std::string::npos)
            w.setEnabled(false);
        pane.update();
        if (states.find("down") != std::string::npos) {
            press(w);
            if (states.find("over") == std::string::npos)
                pane.mouseMove(390, 290, 0);
        } else if (states.find("over") != std::string::npos) {
            hover(w);
        }
    }

    Widget& byName(const std::string& name)
    {
        if (name == "Main") return *main;
        if (name == "Panel") return *panel;
        if (name == "Other") return *other;
        if (name == "Action") return *action;
        if (name == "Caption") return *caption;
        if (name == "Action2") return *action2;
        return *tree;
    }
};

} // namespace VQ::VWL::WidgetTest
