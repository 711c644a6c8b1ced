/*
 * The share panel's view: the interface file's builder lays it out, and awakeFromNib wires each
 * picture's tap and the cancel button to the delegate. Picture i reports index i through select,
 * the same order as UMShare's target table. The pictures, the button and the delegate are all held
 * weakly, so the panel keeps none of them alive.
 */
#include "shell/share/UMShareView.h"

#include <mutex>

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"

namespace {

struct Target {
    const char* image;
    const char* name;
};

// Pictures and captions of the five targets, in index order.
constexpr Target kTargets[] = {
    {"mywechat", "微信好友"}, {"mywechat", "朋友圈"}, {"myqq", "QQ"}, {"myqq", "QQ空间"}, {"mysina", "新浪微博"},
};

} // namespace

// The default frame is 375 points wide. build lays everything out for that width and relies on
// autoresizing for other widths.
UMShareView::UMShareView() : View(ui::Rect(0, 0, 375, kPanelHeight)) {}

void UMShareView::registerInterfaceFile() {
    static std::once_flag once;
    // call_once keeps the builder from being registered twice when several shares load the panel.
    std::call_once(once, [] {
        ui::InterfaceFile::registerView<UMShareView>(kInterfaceFile, [](UMShareView& v) { v.build(); });
    });
}

// What the interface file lays out, at 375 points: a caption, five pictures
// with names, and the cancel button along the bottom; on another width the
// caption stays centred and the five columns share it.
void UMShareView::build() {
    setBackgroundColor(ui::Color::whiteColor());
    auto caption = ui::Label::create(ui::Rect(0, 12, 375, 20));
    caption->setText("分享到");
    caption->setTextAlignment(ui::TextAlignment::Center);
    caption->setFont(gfx::Font::systemFont(15));
    caption->setAutoresizingMask(ui::FlexibleWidth);
    addSubview(caption);

    // Five equal columns of 75 points, with each 50-point picture centred in its column. Example:
    // column 2 starts at 150, so its picture's x is 150 + 12.5 = 162.5.
    const double cell = 375.0 / 5;
    std::weak_ptr<ui::ImageView>* outlets[] = {&weChatView_, &weChatFriendsView_, &qqView_, &qqQzoneView_, &sinaView_};
    for (int i = 0; i < 5; ++i) {
        auto image = ui::ImageView::create(ui::Rect(cell * i + (cell - 50) / 2, 50, 50, 50));
        image->setImage(gfx::Image::named(kTargets[i].image));
        image->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
        addSubview(image);
        *outlets[i] = image;
        auto name = ui::Label::create(ui::Rect(cell * i, 106, cell, 18));
        name->setText(kTargets[i].name);
        name->setTextAlignment(ui::TextAlignment::Center);
        name->setFont(gfx::Font::systemFont(12));
        name->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleWidth | ui::FlexibleRightMargin);
        addSubview(name);
    }
    // The button fills the bottom 50 points of the 250-point panel, starting at y = 200. Its
    // flexible top margin keeps it at the bottom if the height changes.
    auto cancel = ui::Button::create(ui::Rect(0, kPanelHeight - 50, 375, 50));
    cancel->setTitle(std::string("取消"), ui::ControlStateNormal);
    cancel->setTitleColor(ui::Color::fromHex(0x37434F), ui::ControlStateNormal);
    cancel->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    addSubview(cancel);
    cancelButton_ = cancel;
}

void UMShareView::awakeFromNib() {
    // shared_from_this requires that something already owns this view through a shared pointer.
    auto self = std::static_pointer_cast<UMShareView>(shared_from_this());
    std::weak_ptr<UMShareView> weak = self;
    const char* actions[] = {"weChatAction", "weChatFriendsAction", "qqAction", "qqQzoneAction", "sinaAction"};
    std::shared_ptr<ui::ImageView> views[] = {weChatView(), weChatFriendsView(), qqView(), qqQzoneView(), sinaView()};
    for (int i = 0; i < 5; ++i) {
        // A picture the layout did not provide is skipped instead of being wired.
        if (!views[i]) continue;
        views[i]->setUserInteractionEnabled(true);
        auto tap = ui::TapGestureRecognizer::create();
        // The closure captures the view weakly and calls select with the captured index, so the
        // recognizer does not keep the panel alive.
        tap->addTarget(self, actions[i], [weak, i](ui::GestureRecognizer&) {
            if (auto v = weak.lock()) v->select(i);
        });
        views[i]->addGestureRecognizer(tap);
    }
    if (auto cancel = cancelButton())
        cancel->addTarget(self, "cancelClick", ui::ControlEventTouchUpInside, [weak] {
            if (auto v = weak.lock()) v->cancelClick();
        });
}

void UMShareView::select(long index) {
    // With no delegate set, a tap or a cancel does nothing.
    if (auto d = umDelegate()) d->UMShareViewDidSelected(index, *this);
}

void UMShareView::cancelClick() {
    if (auto d = umDelegate()) d->UMSahreViewCancel();
}
