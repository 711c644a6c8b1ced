/*
 * Builds and runs a looping banner carousel of pictures, with a title overlay and page dots. build
 * lays out a paging scroll view whose pages each remember the index of their picture, and for two
 * or more pictures starts a repeating timer that calls changeAd to animate one page on. The
 * scroll-delegate callbacks stop the timer while a fling decelerates and restart it when scrolling
 * ends. updatePageState and scrollViewDidEndScrollingAnimation jump without animation from the
 * copy pages at either end to the real ones. refreshView and refreshViewWithLoaclPic discard every
 * view and the timer before building again from the first picture.
 */
#include "shell/advert/HTADScrollView.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"

namespace {

constexpr double kDecelerationRate = 0.1;
// Alpha of the dots that are not the current page.
constexpr double kOtherDotsAlpha = 0.4;
constexpr double kTitleInset = 32;
constexpr double kTitleTop = 46;
constexpr double kTitleFontSize = 20;
constexpr double kTitleLineSpacing = 8;

// Removes only space characters; tabs and line breaks stay.
std::string withoutBlanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

} // namespace

// --- AlphaTitleLabel

std::shared_ptr<AlphaTitleLabel> AlphaTitleLabel::create(const ui::Rect& frame) {
    // The title label sits 32 in from each side and 46 down, and reaches the overlay's bottom
    // edge.
    auto overlay = std::make_shared<AlphaTitleLabel>(frame);
    overlay->titleLabel = ui::Label::create(
        ui::Rect(kTitleInset, kTitleTop, frame.width() - 2 * kTitleInset, frame.height() - kTitleTop));
    overlay->titleLabel->setTextColor(ui::Color::fromHex(0xFFFFFF));
    overlay->titleLabel->setFont(gfx::Font::systemFont(kTitleFontSize));
    overlay->titleLabel->setNumberOfLines(2);
    overlay->titleLabel->setTextAlignment(ui::TextAlignment::Center);
    overlay->addSubview(overlay->titleLabel);
    return overlay;
}

AlphaTitleLabel::AlphaTitleLabel(const ui::Rect& frame) : ui::View(frame) {
    // Touch-through, so taps fall to the pages and the carousel beneath.
    setUserInteractionEnabled(false);
    setBackgroundColor(ui::Color::withWhite(1, 1.0));
}

void AlphaTitleLabel::setTitle(const std::optional<std::string>& title) {
    // None clears both the attributed and the plain text, so no earlier title lingers in either.
    if (!title) {
        titleLabel->setAttributedText(std::nullopt);
        titleLabel->setText("");
        return;
    }
    gfx::ParagraphStyle style;
    style.lineSpacing = kTitleLineSpacing;
    style.alignment = ui::TextAlignment::Center;
    style.lineBreakMode = ui::LineBreakMode::TruncateTail;
    gfx::AttributedString text(*title);
    text.addParagraphStyle(text.fullRange(), style);
    titleLabel->setAttributedText(text);
}

// --- HTADPageView

void HTADPageView::loadRemote(const std::string& url) {
    // Keeps the blank-stripped address and loads it, with the named placeholder shown until the
    // picture arrives.
    imageURL = withoutBlanks(url);
    picture_.load(std::static_pointer_cast<HTADPageView>(self()), imageURL,
                  gfx::Image::named(HTADScrollView::kPlaceholderImage));
}

// --- HTADScrollView

std::shared_ptr<HTADScrollView> HTADScrollView::initWithFrame(const ui::Rect& frame,
                                                              const std::vector<std::string>& images,
                                                              const std::optional<std::vector<std::string>>& titles) {
    // Built with remote = true, so every page gets a tap recognizer that reports its picture
    // index.
    auto carousel = std::make_shared<HTADScrollView>(frame);
    carousel->images = images;
    carousel->titles = titles;
    carousel->build(true);
    return carousel;
}

HTADScrollView::HTADScrollView(const ui::Rect& frame) : ui::View(frame) {}

// Stops and invalidates the timer so the run loop no longer fires it; its callback holds only a
// weak pointer anyway.
HTADScrollView::~HTADScrollView() { stopTimer(); }

void HTADScrollView::refreshView(const std::vector<std::string>& urls,
                                 const std::optional<std::vector<std::string>>& newTitles) {
    // Discarding first removes the old strip, overlay, dots and timer before the new ones are
    // added.
    discard();
    images = urls;
    titles = newTitles;
    build(true);
}

void HTADScrollView::refreshViewWithLoaclPic(const std::vector<std::string>& names,
                                             const std::optional<std::vector<std::string>>& newTitles) {
    discard();
    images = names;
    titles = newTitles;
    build(false);
}

// 0 before any build, when there is no page control.
long HTADScrollView::selectedIndex() const { return pageControl ? pageControl->currentPage() : 0; }

bool HTADScrollView::isAdvancing() const { return adChangeTimer && adChangeTimer->isValid(); }

void HTADScrollView::discard() {
    // The delegate is cleared before removal so the dropped scroll view sends no callbacks to this
    // carousel.
    stopTimer();
    if (scrollView) {
        scrollView->setDelegate({});
        scrollView->removeFromSuperview();
    }
    if (titleLabel) titleLabel->removeFromSuperview();
    if (pageControl) pageControl->removeFromSuperview();
    scrollView.reset();
    titleLabel.reset();
    pageControl.reset();
    pages_.clear();
}

void HTADScrollView::build(bool remote) {
    const double w = bounds().width(), h = bounds().height();
    // n is the number of pictures; the layout below differs for 0, 1 and 2 or more.
    const long n = pictureCount();

    scrollView = ui::ScrollView::create(ui::Rect(0, 0, w, h));
    scrollView->setPagingEnabled(true);
    scrollView->setDecelerationRate(kDecelerationRate);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setScrollsToTop(false);
    scrollView->setDelegate(std::static_pointer_cast<HTADScrollView>(self()));
    addSubview(scrollView);

    // The overlay is always made, but only added when there are titles.
    titleLabel = AlphaTitleLabel::create(frame());
    const bool hasTitles = titles && !titles->empty();
    if (hasTitles) addSubview(titleLabel);

    pageControl = ui::PageControl::create();
    pageControl->setHidesForSinglePage(true);
    pageControl->setCurrentPageIndicatorTintColor(ui::Color::whiteColor());
    pageControl->setPageIndicatorTintColor(ui::Color::whiteColor().withAlpha(kOtherDotsAlpha));
    // Dots appear only for two or more pictures.
    if (n >= 2) addSubview(pageControl);

    // Picture index of each page.
    std::vector<long> order;
    // For n = 3 the order is [2, 0, 1, 2, 0]: five pages, the first and last being copies of the
    // real ends.
    if (n >= 2) {
        order.push_back(n - 1);
        for (long i = 0; i < n; ++i) order.push_back(i);
        order.push_back(0);
    } else {
        order.push_back(0);
    }
    std::weak_ptr<HTADScrollView> weak = std::static_pointer_cast<HTADScrollView>(self());
    for (size_t p = 0; p < order.size(); ++p) {
        auto page = std::make_shared<HTADPageView>(ui::Rect(static_cast<double>(p) * w, 0, w, h), order[p]);
        if (remote) {
            // With no pictures a single placeholder page is shown; it still takes taps and reports
            // index 0.
            if (n > 0) page->loadRemote(images[static_cast<size_t>(order[p])]);
            else page->setImage(gfx::Image::named(kPlaceholderImage));
            page->setUserInteractionEnabled(true);
            const long index = order[p];
            // The recognizer holds a weak pointer, so a page never keeps its carousel alive.
            page->addGestureRecognizer(ui::TapGestureRecognizer::create([weak, index](ui::GestureRecognizer&) {
                if (auto carousel = weak.lock()) carousel->report(index);
            }));
        } else if (n > 0) {
            // Local pictures get no tap recognizer; with none at all, the one page stays empty.
            page->setImage(gfx::Image::named(images[static_cast<size_t>(order[p])]));
        }
        scrollView->addSubview(page);
        pages_.push_back(page);
    }

    scrollView->setContentSize({static_cast<double>(order.size()) * w, h});
    // Starts at page 1, the first real picture, when the copies exist; else at page 0.
    scrollView->setContentOffset({n >= 2 ? w : 0, 0});

    if (hasTitles) {
        // The first title matches dot 0, where the strip starts.
        titleLabel->setTitle(titles->front());
    } else {
        titleLabel->setTitle(std::nullopt);
        titleLabel->removeFromSuperview();
    }

    if (n >= 2) {
        startTimer();
        pageControl->setNumberOfPages(static_cast<int>(n));
        const ui::Size dots = pageControl->sizeForNumberOfPages(static_cast<int>(n));
        // Inside the carousel: a control hanging past its edge would take no touches there.
        pageControl->setFrame(ui::Rect((w - dots.width) / 2, h - dots.height, dots.width, dots.height));
        pageControl->setCurrentPage(0);
    }
}

void HTADScrollView::startTimer() {
    // Stopping first keeps at most one timer running.
    stopTimer();
    std::weak_ptr<HTADScrollView> weak = std::static_pointer_cast<HTADScrollView>(self());
    // The timer holds a weak pointer, so a dropped carousel just makes the callback do nothing.
    adChangeTimer = fnd::Timer::create(kAdvanceInterval, true, [weak](fnd::Timer&) {
        if (auto carousel = weak.lock()) carousel->changeAd();
    });
    // A tolerance of a whole interval lets the run loop fire up to 3 s late.
    adChangeTimer->setTolerance(kAdvanceInterval);
    // Common modes: the banner keeps turning while other views are scrolled.
    fnd::RunLoop::main().addTimer(adChangeTimer, fnd::RunLoopMode::Common);
}

void HTADScrollView::stopTimer() {
    if (adChangeTimer) adChangeTimer->invalidate();
    adChangeTimer.reset();
}

long HTADScrollView::pageIndex() const {
    const double w = scrollView->bounds().width();
    if (w <= 0) return 0;
    // Truncation counts a page as current until its left edge leaves; offset 1.6w gives page 1. A
    // zero width gives 0.
    return static_cast<long>(std::trunc(scrollView->contentOffset().x / w));
}

void HTADScrollView::changeAd() {
    const long n = pictureCount();
    const double w = scrollView->bounds().width();
    const long next = pageIndex() + 1;
    scrollView->setContentOffset({static_cast<double>(next) * w, 0}, true);
    // For n = 3 at page 3, next is 4, the copy of the first picture, so the dot goes to 0; when
    // the animation ends the strip jumps to page 1.
    const long dot = next == n + 1 ? 0 : next - 1;
    pageControl->setCurrentPage(static_cast<int>(dot));
    showTitle(dot);
}

void HTADScrollView::scrollViewDidScroll(ui::ScrollView& sv) {
    if (pictureCount() < 2) return;
    const long i = pageIndex();
    // When a fling slows onto a copy page, scrolling is switched off so it cannot run past the
    // strip's end; the end callbacks switch it on again.
    if ((i == 0 || i == pictureCount() + 1) && sv.isDecelerating()) sv.setScrollEnabled(false);
    // While the timer runs, changeAd sets the dot itself, and no jump cuts its animation short.
    if (!isAdvancing()) updatePageState();
}

// Stops advancing so a fling and an automatic advance never compete; both end callbacks restart
// it.
void HTADScrollView::scrollViewWillBeginDecelerating(ui::ScrollView&) { stopTimer(); }

void HTADScrollView::scrollViewDidEndScrollingAnimation(ui::ScrollView& sv) {
    if (pictureCount() < 2) return;
    startTimer();
    sv.setScrollEnabled(true);
    // Finishes an advance onto the copy of the first picture by jumping to its real page.
    if (pageIndex() == pictureCount() + 1) sv.setContentOffset({sv.bounds().width(), 0});
}

void HTADScrollView::scrollViewDidEndDecelerating(ui::ScrollView& sv) {
    if (pictureCount() < 2) return;
    startTimer();
    sv.setScrollEnabled(true);
    updatePageState();
}

void HTADScrollView::updatePageState() {
    const long n = pictureCount();
    const double w = scrollView->bounds().width();
    const long i = pageIndex();
    long dot = i - 1;
    // A plain offset change: a running deceleration carries on to its end.
    if (i <= 0) {
        // Page 0 is the copy of the last picture; for n = 3 the strip jumps to page 3 and the dot
        // to 2.
        scrollView->setContentOffset({static_cast<double>(n) * w, 0});
        dot = n - 1;
    } else if (i >= n + 1) {
        // Page n + 1 is the copy of the first picture, so the strip jumps to page 1 and dot 0.
        scrollView->setContentOffset({w, 0});
        dot = 0;
    }
    pageControl->setCurrentPage(static_cast<int>(dot));
    showTitle(dot);
}

void HTADScrollView::showTitle(long index) {
    if (!titles || titles->empty()) return;
    // A list shorter than the pictures shows no title for the pictures it lacks.
    if (index < 0 || index >= static_cast<long>(titles->size()))
        titleLabel->setTitle(std::nullopt);
    else
        titleLabel->setTitle((*titles)[static_cast<size_t>(index)]);
}

// Reports the current dot, not a page, so the index is one from the given list.
void HTADScrollView::touchesEnded(const ui::TouchList&, const ui::Event&) { report(selectedIndex()); }

void HTADScrollView::report(long index) const {
    // With no block set, a tap does nothing.
    if (touchBlock_) touchBlock_(index);
}
