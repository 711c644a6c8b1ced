#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/ClassInfo.h"
#include "platform/ui/TableView.h"
#include "shell/base/BaseViewModel.h"
#include "shell/base/KKBaseAction.h"

// Sections of row descriptors. Shared, not copied: a handler that changes its
// sections changes what the data source shows at the next reload.
using KKSections = std::vector<std::vector<BaseViewModelPtr>>;
using KKSectionsPtr = std::shared_ptr<KKSections>;

// The table data source protocol with six optional delegate answers. An
// answer of nullopt (false for the selection) means "does not answer it".
class KKTableViewDataSourceProtocol : public ui::TableViewDataSource {
public:
    virtual std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return std::nullopt; }
    // True when the selection was taken care of.
    virtual bool didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return false; }
    virtual std::optional<double> heightForHeaderInSection(ui::TableView&, int) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(ui::TableView&, int) { return std::nullopt; }
    virtual std::optional<ui::ViewPtr> viewForHeaderInSection(ui::TableView&, int) { return std::nullopt; }
    virtual std::optional<ui::ViewPtr> viewForFooterInSection(ui::TableView&, int) { return std::nullopt; }
};

// Turns sections of BaseViewModel into cells, heights and section spacers,
// and runs the callbacks attached per cell class.
class KKTableViewDataSource : public KKTableViewDataSourceProtocol {
public:
    static constexpr double kDefaultSpacing = 10;
    static constexpr double kMissingRowHeight = 60;

    static std::shared_ptr<KKTableViewDataSource> create() { return std::make_shared<KKTableViewDataSource>(); }

    const KKSectionsPtr& rows() const { return rows_; }
    void setRows(KKSectionsPtr rows) { rows_ = std::move(rows); }
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double h) { sectionHeaderHeight_ = h; }
    // Kept for callers; footers are always 0.01 high.
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double h) { sectionFooterHeight_ = h; }
    const std::map<const fnd::ClassInfo*, KKBaseActionPtr>& classAction() const { return classAction_; }

    // A later call for the same class replaces that one callback only.
    void attachClassTapBlock(const fnd::ClassInfo& cellClass, KKBaseAction::Block block);
    void attachClassDetailBlock(const fnd::ClassInfo& cellClass, KKBaseAction::Block block);
    // Made and stored on first request.
    KKBaseActionPtr actionForClass(const fnd::ClassInfo& cellClass);
    bool hasActionForClass(const fnd::ClassInfo& cellClass) const;

    // The row's descriptor; a row index past the end gives the section's last
    // one; nil for no sections, an empty section or a section out of range.
    BaseViewModelPtr itemForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) const;

    int numberOfSections(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    bool didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView&, int section) override;
    std::optional<ui::ViewPtr> viewForHeaderInSection(ui::TableView&, int section) override;
    std::optional<ui::ViewPtr> viewForFooterInSection(ui::TableView&, int section) override;

private:
    bool hasSections() const { return rows_ && !rows_->empty(); }

    std::map<const fnd::ClassInfo*, KKBaseActionPtr> classAction_;
    KKSectionsPtr rows_;
    double sectionHeaderHeight_ = kDefaultSpacing;
    double sectionFooterHeight_ = kDefaultSpacing;
};

using KKTableViewDataSourcePtr = std::shared_ptr<KKTableViewDataSource>;
