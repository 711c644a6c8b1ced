#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandInterpreter.h"
#include "app/window/Finger.h"
#include "app/window/NativePages.h"
#include "app/window/ScreenDamage.h"
#include "platform/ui/Types.h"

struct _GtkWidget;
struct _GtkIMContext;

namespace gfx {
class Canvas;
}
namespace ui {
class View;
}

namespace app {

// harvest on the desktop: one window the size of the phone's screen showing
// what the platform draws, redrawn where the screen changes (at most once a
// frame of the toolkit's frame clock, which hands over the mouse's moves at
// each; nothing is drawn or sent to the display while no pixel changes; a
// scrolled list moves what it drew). The mouse is a
// finger, the keyboard types into the focused field through the desktop's
// input method (the phone's keyboard area shows meanwhile, as the room the
// screens make for it), and keys or the right button's menu stand for what
// the phone does without a touch (background, push, camera, snapshot). Runs
// on the main run loop: the toolkit's events come through the web engine's loop.
class DesktopWindow {
public:
    // The phone's keyboard, drawn at the bottom while a native field edits.
    static constexpr double kKeyboardHeight = 216;

    // scale 0: 2 where the desktop has room for it, else 1. `pageBase`: the
    // service whose page the sample push message opens.
    DesktopWindow(CommandInterpreter& interpreter, std::ostream& out, int scale = 0, std::string snapshots = {},
                  std::string pageBase = {});
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Starts the toolkit (on a private display when none is set), makes the
    // phone's screen the window's scale and shows the window once it is on
    // the display. False, with the reason, when there is no desktop here.
    bool open(std::string& error);
    bool isOpen() const { return window_ != nullptr; }
    int scale() const { return scale_; }
    // The window was closed by the desktop.
    void setCloseHandler(std::function<void()> handler) { onClose_ = std::move(handler); }
    // The window sent pixels that changed (at most once a frame).
    void setDrawnHandler(std::function<void()> handler) { onDrawn_ = std::move(handler); }

    // "window ..." lines of the terminal; nullopt for any other line.
    std::optional<CommandInterpreter::Result> command(const std::vector<std::string>& words);
    // One line about the window: its id, display and scale.
    std::string describe() const;

    // Redraws what changed since the last frame (each frame of the display
    // while the loop runs something, and at each step of a spinner shown
    // turning); `look`: looks for changes even when the loop ran nothing
    // since the last look. False when it found nothing to look at (and
    // frames may stop).
    bool tick(bool look = false);
    // Draws the screen now and waits, up to `seconds` of real time, until the
    // display shows it; false when it did not.
    bool sync(double seconds);
    // Frames sent to the display.
    uint64_t frames() const { return frames_; }
    // Pages of the web engine shown natively over the window now.
    size_t nativePages() const { return pages_ ? pages_->shown() : 0; }

private:
    struct Handlers;
    friend struct Handlers;

    // Draws the damaged places into the frame (everywhere when `everything`)
    // and has the display show the pixels that changed; false when no view
    // changed.
    bool render(bool everything);
    // Keeps the window at the screen's size when something outside resizes it.
    void keepSize();
    void press(double x, double y, int button);
    void motion(double x, double y);
    void release(double x, double y, int button);
    void scroll(double x, double y, double dx, double dy);
    bool key(void* event);
    void commit(const std::string& text);
    void focusChanged();
    // Where the phone's keyboard shows now; empty while none does.
    ui::Rect keyboardArea() const;
    void drawKeyboard(gfx::Canvas& canvas, const ui::Rect& area) const;
    void showMenu(void* event);
    // The app is in the background (the window shows that instead of touches).
    bool away() const;
    void toggleBackground();
    void pushDialog();
    void cameraDialog();
    void snapshotToFile();
    void markChanged() {
        changed_ = true;
        unpark();
    }
    // A frame of the display's clock: motions step, then the screen is
    // looked at; false when frames may stop.
    bool frame();
    // Redraws what changed now; false when nothing did.
    bool lookNow();
    // After each turn of the loop that ran something: frames run again (a
    // turn that ran only a frame is looked at once more instead).
    void afterWork(size_t ran);
    // The toolkit's events changed something (they may come outside the
    // loop's count): the next frame looks.
    void wake();
    // Frames run (while they find something to look at).
    void unpark();

    CommandInterpreter& interpreter_;
    std::ostream& out_;
    int scale_;
    std::string snapshots_;
    std::string pageBase_;
    int shots_ = 0;
    std::function<void()> onClose_;
    std::function<void()> onDrawn_;
    Finger finger_;
    _GtkWidget* window_ = nullptr;
    _GtkWidget* area_ = nullptr;
    _GtkWidget* layers_ = nullptr;  // the drawing, and the engine's pages over it
    std::unique_ptr<NativePages> pages_;
    _GtkIMContext* im_ = nullptr;
    std::unique_ptr<gfx::Canvas> frame_;
    unsigned ticking_ = 0;  // the frame clock's callback while frames look for changes
    bool watching_ = false;  // the loop's after-work hook is ours
    std::weak_ptr<ui::View> focused_;
    ScreenDamage damage_;
    std::vector<unsigned char> before_;  // the damaged pixels as they were
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // for tasks posted to the loop
    uint64_t frames_ = 0;
    uint64_t drawn_ = 0;  // the frame the display shows
    uint64_t ran_ = 0;  // callbacks the loop ran, as its after-work hook hears
    uint64_t looked_ = 0;  // of them, those run before the last look for changes
    bool changed_ = true;
    bool moved_ = false;  // the finger or a motion moved something since the last look
    bool frameTurn_ = false;  // a frame ran in this turn of the loop
    bool drawnAway_ = false;  // the frame shows the app in the background
    bool looking_ = false;  // pages are read before a frame is drawn
    ui::Rect drawnKeyboard_;  // where the frame shows the phone's keyboard
};

} // namespace app
