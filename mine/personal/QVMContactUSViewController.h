#pragma once

#include <array>
#include <string>
#include <vector>

#include "shell/base/QVMBaseTableViewController.h"

// "联系我们": the service's contact channels. Only the hotline row acts: it
// offers to call.
class QVMContactUSViewController : public QVMBaseTableViewController {
    FND_CLASS(QVMContactUSViewController, QVMBaseTableViewController)

public:
    static constexpr const char* kTitle = "联系我们";
    static constexpr const char* kCallEvent = "zoq_click_lxwm_dh";
    static constexpr uint32_t kHotlineColor = 0x1889CD;

    // Icon image name, caption and value of each row, in two sections.
    using Row = std::array<std::string, 3>;
    static std::vector<std::vector<Row>> dataArray();
    // "tel://" followed by the hotline as shown.
    static std::string callURL();

    QVMContactUSViewController() = default;
    void viewDidLoad() override;

    int numberOfSections(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
    ui::ViewPtr viewForHeaderInSection(ui::TableView&, int section) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
};
