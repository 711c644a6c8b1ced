#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "platform/web/EngineViewScreen.h"

namespace web {

class EngineView;

// Where an engine page sits in the view tree: when the driver settles the
// screen (harness::settleShownPages) the engine view takes this view's size
// at the screen's scale, and this view draws the page's pixels and answers
// its texts as they were then. Nothing of a document the page has left is drawn or answered.
// A touch on it reaches the page: a tap clicks there, a vertical drag
// scrolls the page.
class EnginePageView : public ui::View {
public:
    // The engine page shown here, looked up at each use (null: none now).
    using Source = std::function<EngineView*()>;

    static std::shared_ptr<EnginePageView> create(const ui::Rect& frame, Source source);
    EnginePageView(const ui::Rect& frame, Source source);
    ~EnginePageView() override;

    EngineView* engine() const { return source_ ? source_() : nullptr; }

    std::string pageTitle() const;
    // The texts of the viewport, in reading order, as last fetched.
    std::vector<screen::TextRun> texts() const;
    std::vector<std::string> textStrings() const;
    const std::vector<screen::Input>& inputs() const { return content_.inputs; }
    bool scrolls() const { return current() && content_.scrolls; }
    bool hasPixels() const { return current() && pixels_ != nullptr; }
    // The page's picture as last taken (null: none of this document).
    gfx::ImagePtr picture() const { return current() ? pixels_ : nullptr; }
    // Counts the pictures of the page this view took (and dropped): what it
    // draws changes only with it.
    uint64_t pictures() const { return pictures_; }

    // Fetches texts (and pixels when asked) from the engine now, waiting for
    // the page: the driver's (harness::settleShownPages), never the app's.
    void refresh(bool withPixels = true);
    // Fetches again unless what was fetched is of this document, no action
    // came since and the page's count of changes is still `changes`; true
    // when it fetched.
    bool refreshIfChanged(int64_t changes);
    // The engine view takes this view's size at the screen's scale (waits
    // for the page: the driver's).
    void syncSize();
    // Finger actions sent to the page and not run yet.
    bool fingersPending() const { return *fingers_ > 0; }

    // A finger on the page at `p` (this view's coordinates), sent without
    // waiting; false when no page shows here.
    bool tapPage(ui::Point p);
    bool typeIntoPage(const std::string& name, const std::string& text, bool replace = false);
    bool scrollPage(double dy);

    void drawRect(gfx::Canvas& canvas, const ui::Rect& rect) override;
    // The engine view takes this view's size as soon as it has one here.
    void layoutSubviews() override;
    void didMoveToWindow() override;
    void touchesBegan(const ui::TouchList& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchList& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchList& touches, const ui::Event& event) override;

    // Views of engine pages that show now (in a shown window, nothing above
    // them hidden or transparent).
    static std::vector<std::shared_ptr<EnginePageView>> shownViews();
    // Asks each shown page for what it shows now and takes the answers as
    // they come, without waiting: for a screen that is watched, not driven.
    static void updateShown();
    // The same for this page alone.
    void update();

private:
    bool current() const;
    void forget();

    Source source_;
    // What was fetched, of which document.
    uint64_t generation_ = 0;
    screen::Content content_;
    gfx::ImagePtr pixels_;
    uint64_t pictures_ = 0;
    void setPixels(gfx::ImagePtr pixels) {
        pixels_ = std::move(pixels);
        ++pictures_;
    }
    int64_t changes_ = -1;
    // Something was fetched of document `generation_`.
    bool fetched_ = false;
    // What was fetched may be out of date (an action since): fetch again
    // when the screen settles.
    bool stale_ = true;
    // A finger's way.
    ui::Point touchStart_;
    ui::Point touchLast_;
    bool touchMoved_ = false;
    // An update asked and not answered yet.
    bool updating_ = false;
    // Finger actions sent to the page and not run yet (fingerSent() gives
    // the completion that holds one).
    std::shared_ptr<int> fingers_ = std::make_shared<int>(0);
    std::function<void()> fingerSent();
};

} // namespace web
