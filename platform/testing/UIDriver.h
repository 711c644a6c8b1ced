#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/ClassInfo.h"
#include "platform/ui/Types.h"

namespace ui {
class AlertController;
class ScrollView;
class TextField;
class TextView;
class ViewController;
class Window;
} // namespace ui

namespace web {
class EnginePageView;
}

namespace harness {

// Drives the screens on the shown windows as a user would. Every lookup
// works on what is visible now (not hidden, not transparent, inside its
// window and its clipping ancestors), front-most first: higher windows
// before lower ones, later subviews before earlier ones, a subview before
// its superview. A text counts as shown where a touch at it would reach it
// (see shownTexts). The text functions at the end answer the terminal
// driver's commands.
class UIDriver {
public:
    static std::vector<ui::ViewPtr> visibleViews();
    static bool isVisible(const ui::ViewPtr& view);

    // A text on the screen, its place and where a finger reaches it, in its
    // window's coordinates.
    struct ShownText {
        ui::ViewPtr view;
        std::string text;
        ui::Rect rect;
        ui::Point at;
    };
    // The texts of the visible views that a finger at their place would
    // reach (at the middle, else the middle of a half of it): not under a
    // view in front that takes the touch, not on a
    // screen on its way out (being popped, dismissed or switched away from),
    // no touch refused while a dismissal runs. In reading order (top to
    // bottom, then left to right), as fields are counted.
    static std::vector<ShownText> shownTexts();
    // Whether a finger at `inWindow` (the view's window's coordinates)
    // reaches the view: what takes the touch there is the view, holds it, is
    // inside it or lies behind it (a label over a button lets the touch
    // through to the button), or is a plain view in front that draws
    // nothing.
    // A button that draws nothing over a caption lets it show as well.
    static bool reachableAt(const ui::ViewPtr& view, ui::Point inWindow);
    // The one rule of every command that touches: the view is visible, not
    // on a screen on its way out, and a finger reaches it somewhere (as a
    // shown text is reached). A field under a coach mark is not.
    static bool reachable(const ui::ViewPtr& view);
    // Whether `hit` is a button laid over the view by what holds the view (a
    // larger target over a picture or a caption, beside it in its holder).
    static bool coveringButton(const ui::ViewPtr& hit, const ui::ViewPtr& view);
    // Whether a screen is coming or going (push, pop, presentation, tab
    // switch) or a view on a shown window animates.
    static bool transitionRunning();
    // What a view shows as text: label text, button title, text field text
    // or placeholder, text view text, an engine page's title and the texts
    // of its viewport that show in the window. The labels a button without a title
    // of its own draws count as the button's text (a tap on it taps the
    // button).
    static std::vector<std::string> textsOf(const ui::ViewPtr& view);

    // Views showing exactly the text (see shownTexts), in reading order.
    static std::vector<ui::ViewPtr> findAllByText(const std::string& text);
    static ui::ViewPtr findByText(const std::string& text);
    // Cells of the class (or a subclass) and views of screens of that class.
    static std::vector<ui::ViewPtr> findAllByClass(const fnd::ClassInfo& info);
    template <class T>
    static std::vector<std::shared_ptr<T>> findAll() {
        std::vector<std::shared_ptr<T>> out;
        for (auto& v : visibleViews())
            if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
        return out;
    }
    template <class T>
    static std::shared_ptr<T> find() {
        auto all = findAll<T>();
        return all.empty() ? nullptr : all.front();
    }

    // A finger tap at the view's visible centre: controls, gesture
    // recognisers, cells (row selection), bar items and tabs (as a user tap)
    // all react as they do to a touch. False, with no touch given, when
    // something else (a mask, a view in front) would take the touch or
    // nothing would.
    static bool tap(const ui::ViewPtr& view);
    // The view a tap on the text goes to: a control, or a view inside a
    // cell, before a plain label; the first in reading order within each
    // kind (the first row's button of a list).
    static ui::ViewPtr findTappableByText(const std::string& text);
    // A tap at the view's visible centre that also counts when a button laid
    // over the view (a larger target over a picture, beside it in its
    // superview) takes the touch; no touch is given otherwise.
    static bool tapOrCoveringButton(const ui::ViewPtr& view);
    // The front-most visible scroll view that a drag moves up and down (else
    // the front-most table), or sideways; null when none shows.
    static std::shared_ptr<ui::ScrollView> scrollViewFor(bool vertical);
    // A native view showing the text wins; else the page element showing
    // it gets a finger's tap at its place. False, with no touch given, when
    // no shown text matches.
    static bool tapText(const std::string& text);
    // Types character by character through the field's delegate.
    static bool type(const std::shared_ptr<ui::TextField>& field, const std::string& text);
    static bool type(const std::shared_ptr<ui::TextView>& textView, const std::string& text);
    // The field showing that text or placeholder.
    static bool typeInto(const std::string& fieldText, const std::string& text);
    // A shown page's input known by that placeholder or label: a finger's tap
    // on it, then the text through the page's editing (with `replace`, after
    // deleting what it held).
    static bool typeIntoPage(const std::string& name, const std::string& text, bool replace = false);
    // The shown engine page a vertical drag moves, when it is in front of
    // every scroll view that would take the drag; else null.
    static std::shared_ptr<web::EnginePageView> pageToScroll();
    // Waits for the shown engine pages (real time, 10 s at most) and fetches
    // what they show; the clock does not move.
    static void settlePages();
    // Drag, release with a velocity, and let it settle on the clock.
    static void drag(const std::shared_ptr<ui::ScrollView>& scrollView, ui::Point distance, ui::Point velocity = {});
    // An item of the front-most visible navigation bar (left items count
    // from the back button, which is left item 0 when shown).
    static bool tapBarItem(bool left, size_t index = 0);
    // The front-most bar's back button, or its left item showing the
    // "back" picture; false (no touch) when neither shows.
    static bool tapBackItem();
    static std::shared_ptr<ui::AlertController> visibleAlert();
    static bool tapAlertAction(const std::string& title);
    // The centres of the nine nodes of the front-most visible gesture pad
    // (views showing a "gesture_node_*" picture under one superview), in
    // reading order, in their window's coordinates; empty when none shows.
    static std::vector<ui::Point> gesturePadNodes();
    // One finger over the pad: down on the first node, through the way
    // between each pair of nodes, up on the last. False when no pad shows or
    // it takes no touch.
    static bool drawPattern(const std::vector<int>& nodes);

    // The controller a user looks at: presented screens first, then the
    // selected tab and the top of each navigation stack.
    static std::shared_ptr<ui::ViewController> topViewController();

    // --- text answers
    // Visible views as an indented tree: class, frame, texts, owning screen.
    static std::string dumpScreen();
    // The controller tree of the key window: stacks bottom to top, tabs with
    // the selected one marked, presented screens.
    static std::string navigationStack();
    // The presentation chain from the key window's root, one per line.
    static std::string presentedScreens();
    // One terminal command: dump | stack | presented | find TEXT | tap TEXT |
    // type FIELD = TEXT | drag DY [VELOCITY] | pattern D D D ... | alert TITLE |
    // back | wait SECONDS.
    static std::string run(const std::string& command);
};

} // namespace harness
