#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"

class QVMMinePlatformViewController;

// Data source and delegate of the platform information table: one section
// of five rows, each sending its action to the page.
class QVMMinePlatformProtocol : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double kHeaderHeight = 10;

    std::weak_ptr<QVMMinePlatformViewController> controller;

    static std::vector<std::string> titles();

    int numberOfSections(ui::TableView&) override { return 1; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    ui::ViewPtr viewForHeaderInSection(ui::TableView&, int section) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
};
