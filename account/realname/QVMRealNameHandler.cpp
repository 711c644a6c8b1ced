/*
 * Builds the table rows for the real-name form and the read-only real-name page, and sends the
 * identity request. Each builder fills one vector of row view models, each holding a screen class,
 * a cell class, a height and an optional model. It then clears the shared sections and pushes that
 * vector as the only section. The sections object is created once in the constructor and never
 * replaced, so a data source holding it sees every rebuild. The identity request is static and
 * needs no handler instance.
 */
#include "account/realname/QVMRealNameHandler.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSMutableDictionary/NSMutableDictionary+Extern.h"
#include "account/realname/QVMLocationButtonCell.h"
#include "account/realname/QVMRealNameAuthenticatedViewController.h"
#include "account/realname/QVMRealNameAuthenticatingInfoCell.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "account/realname/QVMRealNameInPutCell.h"
#include "account/realname/QVMRealNameInfoCell.h"
#include "account/realname/QVMRealNameNormalCell.h"
#include "account/realname/QVMRealNameNormalModel.h"
#include "core/network/QVMConfig.h"
#include "shell/widgets/QVMButtonCell.h"

namespace {

BaseViewModelPtr row(const fnd::ClassInfo& screenClass, const fnd::ClassInfo& cellClass, double height,
                     std::shared_ptr<BaseModel> model = nullptr) {
    auto r = std::make_shared<BaseViewModel>();
    // Stores pointers to the passed class descriptions rather than copies. The referenced objects
    // must therefore outlive the row.
    r->vcClass = &screenClass;
    r->cellClass = &cellClass;
    r->flexibleHeight = height;
    r->baseModel = std::move(model);
    return r;
}

} // namespace

// Allocated here so that dataArray is never null, even before any builder runs.
QVMRealNameHandler::QVMRealNameHandler() : dataArray(std::make_shared<KKSections>()) {}

void QVMRealNameHandler::authenticatingInfo(bool fromRegister) {
    const auto& screen = QVMRealNameAuthenticatingViewController::classInfo();
    // Row indexes 1 and 2 are the ones the form controller reads as name and ID number and the
    // ones the input cell labels. Inserting a row before them shifts both.
    std::vector<BaseViewModelPtr> section = {
        row(screen, QVMRealNameAuthenticatingInfoCell::classInfo(), QVMRealNameAuthenticatingInfoCell::cellHeight()),
        row(screen, QVMRealNameInPutCell::classInfo(), QVMRealNameInPutCell::cellHeight()),
        row(screen, QVMRealNameInPutCell::classInfo(), QVMRealNameInPutCell::cellHeight()),
        row(screen, QVMButtonCell::classInfo(), QVMButtonCell::cellHeight()),
    };
    if (fromRegister)
        section.push_back(row(screen, QVMLocationButtonCell::classInfo(), QVMLocationButtonCell::cellHeight()));
    // Clearing first means repeated calls leave one section, not a growing list.
    dataArray->clear();
    dataArray->push_back(std::move(section));
}

void QVMRealNameHandler::getRealNameInfo() {
    const auto& screen = QVMRealNameAuthenticatedViewController::classInfo();
    // Each row gets its own model, but all of them share the userInfoModel pointer as it is at
    // build time. Set userInfoModel before calling, because a later assignment does not reach rows
    // already built.
    auto model = [this] {
        auto m = std::make_shared<QVMRealNameNormalModel>();
        m->userInfoModel = userInfoModel;
        return m;
    };
    std::vector<BaseViewModelPtr> section = {
        row(screen, QVMRealNameInfoCell::classInfo(), QVMRealNameInfoCell::cellHeight(), model()),
        row(screen, QVMRealNameNormalCell::classInfo(), QVMRealNameNormalCell::cellHeight(), model()),
        row(screen, QVMRealNameNormalCell::classInfo(), QVMRealNameNormalCell::cellHeight(), model()),
    };
    dataArray->clear();
    dataArray->push_back(std::move(section));
}

void QVMRealNameHandler::autonymWith(const std::optional<std::string>& realName,
                                     const std::optional<std::string>& idCard, QVMResponseBlock block) {
    nlohmann::json params = nlohmann::json::object();
    ext::setMutableValue(params, realName, "realname");
    ext::setMutableValue(params, idCard, "idnumber");
    // The path is resolved through QVMConfig::apiURL. The block is moved into the client call and
    // is not kept by the handler.
    sharedClient()->POST(QVMConfig::apiURL(kIdentityVerifyPath), params, std::move(block));
}
