#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/bankcard/QVMBankLogoBgModel.h"
#include "core/network/QVMLatestRequest.h"
#include "platform/ui/GestureRecognizer.h"
#include "shell/base/QVMBaseTableViewController.h"
#include "shell/widgets/QVMCityPickerView.h"

class QVMBankModel;
class QVMLabelInputIconCell;
class QVMOpenAccountBankCell;
class QVMProvinceModel;
class QVMRealNameInPutCell;

// "填写银行卡信息": the chosen bank, the card number, the region of the
// account (looked up from the number, or picked), the phone reserved at the
// bank and, for three channels, the quick-pay agreement. "下一步" checks the
// form and opens the SMS verification.
class QVMAddBankCardViewController : public QVMBaseTableViewController, public ui::GestureRecognizerDelegate {
    FND_CLASS(QVMAddBankCardViewController, QVMBaseTableViewController)

public:
    static constexpr const char* kTitle = "填写银行卡信息";
    static constexpr double kHeaderHeight = 20;
    static constexpr size_t kLookupLength = 15;
    static constexpr double kScrollDuration = 0.4;
    static constexpr double kCardNumberScroll = 60;
    static constexpr double kPhoneScroll = 120;
    enum Row { kBankRow, kCardRow, kRegionRow, kPhoneRow, kButtonRow, kAgreementRow };

    QVMAddBankCardViewController() = default;

    std::shared_ptr<QVMBankModel> bankModel;
    QVMBankLogoBgList bankLogoBgList;
    std::vector<std::shared_ptr<QVMProvinceModel>> list;
    QVMCityPickerView::ProvinceList arr;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void registerCell();
    // The bank's regions, made into the picker's data.
    void requestNet();
    static QVMCityPickerView::ProvinceList parseList(const std::vector<std::shared_ptr<QVMProvinceModel>>& provinces);
    // Channels 9012, 9013 and 9018 have a quick-pay agreement.
    bool whetherShowAgreement() const;
    // The agreement page of the bank's channel, or "".
    std::string agreementPath() const;

    // Rows 1 to 3, looked up the first time they are needed, then kept.
    std::shared_ptr<QVMRealNameInPutCell> cardCell();
    std::shared_ptr<QVMOpenAccountBankCell> openAccountBankCell();
    std::shared_ptr<QVMLabelInputIconCell> phoneCell();

    void closeKeyBoard();
    void animationWithScollHeight(double height);
    void provincePickerView();
    // Editing began (scroll up) or the number changed (the region lookup).
    void cardNumberChanged(bool began);
    void nextButtonClick();
    void showPhoneInfo();
    void openAgreement();

    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    // A touch on a row's content view selects the row instead.
    bool shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) override;

private:
    std::shared_ptr<QVMAddBankCardViewController> strongSelf() {
        return std::static_pointer_cast<QVMAddBankCardViewController>(self());
    }
    template <class Cell>
    std::shared_ptr<Cell> keptCell(std::shared_ptr<Cell>& kept, int row);

    std::shared_ptr<QVMRealNameInPutCell> cardCell_;
    std::shared_ptr<QVMOpenAccountBankCell> openAccountBankCell_;
    std::shared_ptr<QVMLabelInputIconCell> phoneCell_;
    // Only the reply of the latest ownership lookup may set the region.
    QVMLatestRequest lookups_;
};
