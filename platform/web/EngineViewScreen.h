#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Types.h"

namespace web {

class EngineView;

// What a page of the engine shows on screen and how a finger reaches it.
// Positions are in the page's viewport (CSS pixels, which are the screen's
// points: see setViewport). Each call that returns what the page says waits
// on the engine's events only, up to EngineView::answerSeconds(): those
// serve a script's commands, never a finger.
namespace screen {

// A text the page shows in its viewport: a text node, a button's value, an
// empty input's placeholder. `rect` is its first visible line.
struct TextRun {
    std::string text;
    ui::Rect rect;
    // What was typed into an input (shown as typed, not as the page's text).
    bool typed = false;
};

// An editable input and the names a user knows it by: placeholder, label,
// accessible name, the text just before it.
struct Input {
    std::vector<std::string> names;
    ui::Rect rect;
};

struct Content {
    bool valid = false;
    std::vector<TextRun> texts; // reading order
    std::vector<Input> inputs;
    // Whether the page scrolls up and down, and where it is.
    bool scrolls = false;
    double scrollY = 0;
};

struct Activity {
    bool loading = false;
    // The page's requests in flight (what its document loads: its own
    // XMLHttpRequest and fetch, pictures, scripts), as the engine reports them.
    int pending = 0;
    // Changes of the document, its scroll position or its resources so far;
    // -1 when the page could not say.
    int64_t changes = -1;
};

// Counts the page's requests and changes from the start of every document
// of the view, in the app's script world (out of the page's reach);
// idempotent, and again after the view's scripts were replaced.
void watch(EngineView& view);
// Bumped each time the view commits a new document or its process ends
// (unique in the process).
uint64_t documentGeneration(EngineView& view);

// Lays the page out for `points` of the screen, drawn at its zoom (the
// screen's pixels a point, set as the view is made), so snapshots show it
// sharp. Returns once the page has that viewport (or after a few seconds).
void setViewport(EngineView& view, ui::Size points);
// Gives the view that size without waiting for the page: a page loading
// now is laid out and drawn once, at the size it shows at.
void resize(EngineView& view, ui::Size points);

Activity activity(EngineView& view);
// What activity() says of loading and requests, without asking the page.
bool loadingOrFetching(EngineView& view);
Content content(EngineView& view);
// The visible page's pixels, at the viewport's scale; null when the engine has none.
gfx::ImagePtr pixels(EngineView& view);

// The same two without waiting: each completion comes when the page answers
// (never, when it does not; not after the view is gone).
void contentLater(EngineView& view, std::function<void(Content)> completion);
void pixelsLater(EngineView& view, std::function<void(gfx::ImagePtr)> completion);

// A finger's tap at `p`: the element there gets pointer, mouse and click
// events and the focus when it takes one. Sent without waiting (a finger
// never waits for the page); the page takes it before anything asked later.
// `taken` comes once the page has run it (never, when it does not answer).
void tapAt(EngineView& view, ui::Point p, std::function<void()> taken = nullptr);
// Focuses the input known by `name` as a tap would and types `text` through
// the page's editing, so its input events fire; with `replace` what the
// input held is deleted first. False when none is known by that name or it
// refuses the focus.
bool typeInto(EngineView& view, const std::string& name, const std::string& text, bool replace = false);
// Scrolls the page's document by `dy` points (positive: further down);
// waits for the page to say whether it moved (a script command's).
bool scrollBy(EngineView& view, double dy);
// The same sent without waiting: a finger's.
void scrollByLater(EngineView& view, double dy, std::function<void()> taken = nullptr);

} // namespace screen
} // namespace web
