/*
 * Serves the platform table from the fixed titles list: one section with a row per title, each a
 * QVMMinePlatformCell, under a clear 10-point header. A tap goes to the page held in controller, a
 * weak reference, so the protocol does not keep the page alive and does nothing once the page is
 * gone.
 */
#include "mine/personal/QVMMinePlatformProtocol.h"

#include "mine/personal/QVMMinePlatformCell.h"
#include "mine/personal/QVMMinePlatformViewController.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"

std::vector<std::string> QVMMinePlatformProtocol::titles() {
    return {"帮助中心", "联系我们", "关于我们", "安全保障", "设置"};
}

int QVMMinePlatformProtocol::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(titles().size()); }

std::shared_ptr<ui::TableViewCell> QVMMinePlatformProtocol::cellForRowAtIndexPath(ui::TableView& table,
                                                                                const ui::IndexPath& ip) {
    // The cast gives null when nothing is queued or the queued cell is of another class; either
    // way a fresh cell is made.
    auto cell = std::dynamic_pointer_cast<QVMMinePlatformCell>(
        table.dequeueReusableCellWithIdentifier(QVMMinePlatformCell::kReuseIdentifier));
    if (!cell) cell = QVMMinePlatformCell::create(QVMMinePlatformCell::kReuseIdentifier);
    const auto all = titles();
    // A reused cell takes its line back unless it is the last row.
    cell->lineView()->setHidden(ip.row == static_cast<int>(all.size()) - 1);
    // A row outside the list gets an empty title instead of an out-of-range read.
    cell->titleLabel()->setText(ip.row >= 0 && ip.row < static_cast<int>(all.size()) ? all[ip.row] : "");
    return cell;
}

std::optional<double> QVMMinePlatformProtocol::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return QVMMinePlatformCell::cellHeight();
}

ui::ViewPtr QVMMinePlatformProtocol::viewForHeaderInSection(ui::TableView&, int) {
    auto header = ui::View::create(ui::Rect(0, 0, gfx::Screen::main()->size().width, kHeaderHeight));
    header->setBackgroundColor(ui::Color::clearColor());
    return header;
}

std::optional<double> QVMMinePlatformProtocol::heightForHeaderInSection(ui::TableView&, int) { return kHeaderHeight; }

void QVMMinePlatformProtocol::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    auto page = controller.lock();
    if (!page) return;
    switch (ip.row) {
    case 0: page->didPressedHelpCenter(); break;
    case 1: page->didPressedContactUs(); break;
    case 2: page->didPressedAboutUs(); break;
    case 3: page->didPressedSafety(); break;
    // Row 4 and any row past the five land here, on the settings.
    default: page->didPressedSetting(); break;
    }
}
