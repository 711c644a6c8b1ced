#pragma once

#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/Error.h"
#include "shell/base/KKTableViewController.h"

class QVMRealNameHandler;
class QVMRealNameInPutCell;

// The real-name form ("实名认证"): legal name and ID number, checked by the
// service. The callbacks are set by whoever opens it; success does not close
// the form, closing is the callbacks' business.
class QVMRealNameAuthenticatingViewController : public KKTableViewController {
    FND_CLASS(QVMRealNameAuthenticatingViewController, KKTableViewController)

public:
    static constexpr const char* kTitle = "实名认证";
    static constexpr const char* kSubmitEvent = "zoq_click_smrz_wcsm";
    static constexpr const char* kSkipEvent = "zoq_click_smrz_zbsm";
    static constexpr int kNameRow = 1;
    static constexpr int kIdNumberRow = 2;

    QVMRealNameAuthenticatingViewController() = default;

    // Run after a successful identity check.
    Block certSuccessBlock;
    // Run by the back button instead of going back.
    Block cancelCertBlock;
    // Run by the skip row (after registration).
    Block skipBtnClickBlock;
    // Adds the skip row; set before the screen loads.
    bool fromRegister = false;

    const std::shared_ptr<QVMRealNameHandler>& handler() const { return handler_; }
    const KKTableViewDataSourcePtr& baseDataSource() const { return baseDataSource_; }

    void viewDidLoad() override;
    void leftButtonClick() override;
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;

    // Ends editing in both inputs.
    void closeKeyBoard();
    void submit();
    void skip();

private:
    std::shared_ptr<QVMRealNameInPutCell> inputCell(int row) const;
    void identityReply(const std::string& name, const std::string& idNumber, const nlohmann::json& reply,
                       const std::optional<fnd::Error>& error);

    std::shared_ptr<QVMRealNameHandler> handler_;
    KKTableViewDataSourcePtr baseDataSource_;
};
