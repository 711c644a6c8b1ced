#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "shell/base/QVMBaseCell.h"

namespace ui {
class Label;
}

// One term of the subsidy plan: its title on the left in grey, its value
// on the right, a divider below.
class QVMSubsidyInfoViewCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMSubsidyInfoViewCell, QVMBaseCell)

public:
    static constexpr const char* kReuseIdentifier = "QVMSubsidyInfoViewCellIdentifier";
    static constexpr double kCellHeight = 48;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    // initWithStyle:reuseIdentifier:
    static std::shared_ptr<QVMSubsidyInfoViewCell> create(const std::string& reuseIdentifier);

    // Made on first use.
    std::shared_ptr<ui::Label> titleLabel();
    std::shared_ptr<ui::Label> descriptionLabel();
    ui::ViewPtr lineView();

private:
    void layoutPageSubviews();

    std::shared_ptr<ui::Label> titleLabel_, descriptionLabel_;
    ui::ViewPtr lineView_;
};

// The white card of the subsidy settings: a rounded, shadowed table of the
// plan's four terms under a blank band.
class QVMSubsidyInfoView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr int kRows = 4;
    static constexpr double kHeaderHeight = 93;
    static constexpr double kTableRowHeight = 325;

    // initWithFrame:
    static std::shared_ptr<QVMSubsidyInfoView> create(const ui::Rect& frame = {});
    explicit QVMSubsidyInfoView(const ui::Rect& frame) : ui::View(frame) {}

    // Made on first use.
    std::shared_ptr<ui::TableView> tableView();
    // Declared for the plan's kind; nothing reads or writes it.
    long* subsidyType = nullptr;

    // The four titles and values, built anew on each call.
    static std::vector<std::string> titles();
    static std::vector<std::string> descriptionTitles();

    int numberOfSections(ui::TableView&) override { return 1; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
    ui::ViewPtr viewForHeaderInSection(ui::TableView&, int section) override;

private:
    void build();

    std::shared_ptr<ui::TableView> tableView_;
};
