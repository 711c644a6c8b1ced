/*
 * Runs the logged-out platform page: a plain table with no separators, fed and driven by a
 * QVMMinePlatformProtocol, with the hotline footer as its table footer. tableView, protocol and
 * footerView are built on first call, and tableView pulls in the other two, so viewDidLoad needs
 * only tableView. Row taps come back through the protocol to the didPressed methods, which record
 * a tracking key and then either push a native page or open a web path.
 */
#include "mine/personal/QVMMinePlatformViewController.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/services/HTObservePointRecoder.h"
#include "mine/personal/QVMContactUSViewController.h"
#include "mine/personal/QVMMinePlatformFooterView.h"
#include "mine/personal/QVMMinePlatformProtocol.h"
#include "mine/personal/QVMServiceContact.h"
#include "mine/settings/QVMSettingViewController.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

FND_REGISTER_CLASS(QVMMinePlatformViewController);

const std::shared_ptr<ui::TableView>& QVMMinePlatformViewController::tableView() {
    if (!tableView_) {
        tableView_ = ui::TableView::create(ui::Rect(), ui::TableViewStyle::Plain);
        tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        tableView_->setBackgroundColor(ext::defaultColor());
        // Both roles go to one protocol object; the second call returns the one the first call
        // made.
        tableView_->setDataSource(protocol());
        tableView_->setDelegate(protocol());
        tableView_->setTableFooterView(footerView());
    }
    return tableView_;
}

const std::shared_ptr<QVMMinePlatformProtocol>& QVMMinePlatformViewController::protocol() {
    if (!protocol_) {
        protocol_ = std::make_shared<QVMMinePlatformProtocol>();
        // A weak back-reference to this page, so the table's protocol does not hold the page.
        protocol_->controller = std::static_pointer_cast<QVMMinePlatformViewController>(self());
    }
    return protocol_;
}

const std::shared_ptr<QVMMinePlatformFooterView>& QVMMinePlatformViewController::footerView() {
    if (!footerView_) {
        footerView_ = QVMMinePlatformFooterView::create(
            ui::Rect(0, 0, gfx::Screen::main()->size().width, QVMMinePlatformFooterView::kHeight));
        // The button's block captures a weak pointer, so the footer, which the page owns, does not
        // keep the page alive through it.
        std::weak_ptr<QVMMinePlatformViewController> weak =
            std::static_pointer_cast<QVMMinePlatformViewController>(self());
        footerView_->telButton()->addTarget(self(), "didPressedCustomerService", ui::ControlEventTouchUpInside,
                                            [weak] {
                                                if (auto page = weak.lock()) page->didPressedCustomerService();
                                            });
    }
    return footerView_;
}

void QVMMinePlatformViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    setTitle(kTitle);
    view()->addSubview(tableView());
    layoutPageSubviews();
}

void QVMMinePlatformViewController::layoutPageSubviews() {
    // All four edges on the page's: the autoresizing mask, as edge
    // constraints would let the layout pass resize the page's view.
    tableView()->setFrame(view()->bounds());
    tableView()->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
}

void QVMMinePlatformViewController::didPressedHelpCenter() { openH5(kHelpCenterPath, kHelpCenterEvent); }

// Contact and settings are native pages: the key is recorded, then the page is pushed through
// pushHidingBottomBar.
void QVMMinePlatformViewController::didPressedContactUs() {
    HTObservePointRecoder::recorderStatusWithKey(kContactUsEvent);
    pushHidingBottomBar(std::make_shared<QVMContactUSViewController>());
}

void QVMMinePlatformViewController::didPressedAboutUs() { openH5(kAboutUsPath, kAboutUsEvent); }

void QVMMinePlatformViewController::didPressedSafety() { openH5(kSafetyPath, kSafetyEvent); }

void QVMMinePlatformViewController::didPressedSetting() {
    HTObservePointRecoder::recorderStatusWithKey(kSettingEvent);
    pushHidingBottomBar(std::make_shared<QVMSettingViewController>());
}

void QVMMinePlatformViewController::openH5(const std::string& path, const std::optional<std::string>& trackAction) {
    // The key is recorded through the shared recorder before the push; with no key only the push
    // happens.
    if (trackAction) HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(trackAction);
    pushToH5(path);
}

// The hotline is dialled through the service contact, given this page's view.
void QVMMinePlatformViewController::didPressedCustomerService() { QVMServiceContact::dialHotline(view()); }

