/*
 * Hosts a horizontally scrolling collection view inside the row and acts as its data source and
 * delegate, showing one part cell per fund in fundList. awakeFromNib pins the lazily made strip to
 * the content view and registers the part cell's file. updateCellWithSource replaces fundList and
 * reloads, and a selection reports the fund's index.
 */
#include "products/home/QVMFundCollectionViewCell.h"

#include "platform/graphics/Screen.h"
#include "platform/ui/LayoutConstraint.h"
#include "products/home/QVMFundCollectionViewPartCell.h"
#include "products/home/QVMFundModel.h"
#include "products/home/QVMHomeModel.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMFundCollectionViewCell);

void QVMFundCollectionViewCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    contentView()->setBackgroundColor(ui::Color::fromHex(0xF7F8FA));
    actionAfterNib();
    hidenBottomLine();
}

void QVMFundCollectionViewCell::actionAfterNib() {
    const auto& strip = collectionView();
    contentView()->addSubview(strip);
    // With this off, the four zero-margin constraints below alone size the strip to the content
    // view.
    strip->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activateConstraints(
        ui::LayoutConstraint::constraintsWithVisualFormat("H:|-0-[view]-0-|", {}, {{"view", strip}}));
    ui::LayoutConstraint::activateConstraints(
        ui::LayoutConstraint::constraintsWithVisualFormat("V:|-0-[view]-0-|", {}, {{"view", strip}}));
    // The file name doubles as the reuse identifier; cellForItemAtIndexPath dequeues with the same
    // string, so the two must stay equal.
    strip->registerNib(QVMFundCollectionViewPartCell::kInterfaceFile, QVMFundCollectionViewPartCell::kInterfaceFile);
}

const std::shared_ptr<ui::CollectionView>& QVMFundCollectionViewCell::collectionView() {
    if (collectionView_) return collectionView_;
    ui::CollectionViewFlowLayout layout;
    layout.scrollDirection = ui::ScrollDirection::Horizontal;
    layout.itemSize = {QVMFundCollectionViewPartCell::kWidth, QVMFundCollectionViewPartCell::kHeight};
    // The section footer's 10 points after the last item, as a trailing inset
    // (the flow layout here has no footers).
    layout.sectionInset = ui::EdgeInsets{0, 10, 0, kGapAfterLast};
    collectionView_ =
        ui::CollectionView::create(ui::Rect(0, 0, gfx::Screen::main()->size().width, kCellHeight), layout);
    // The cell is its strip's data source and delegate through weak pointers, so self() must
    // already return a shared owner of a QVMFundCollectionViewCell before the strip is first made.
    auto me = std::static_pointer_cast<QVMFundCollectionViewCell>(self());
    collectionView_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(me));
    collectionView_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(me));
    collectionView_->setBackgroundColor(ui::Color::clearColor());
    collectionView_->setShowsHorizontalScrollIndicator(false);
    return collectionView_;
}

void QVMFundCollectionViewCell::updateCellWithSource(const std::shared_ptr<BaseModel>& model) {
    auto home = std::dynamic_pointer_cast<QVMHomeModel>(model);
    // Any other model empties the list, and the strip then shows no items.
    fundList = home ? home->fundList : std::vector<std::shared_ptr<QVMFundModel>>{};
    collectionView()->reloadData();
}

int QVMFundCollectionViewCell::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(fundList.size());
}

std::shared_ptr<ui::CollectionViewCell> QVMFundCollectionViewCell::cellForItemAtIndexPath(ui::CollectionView& strip,
                                                                                          const ui::IndexPath& ip) {
    auto cell = strip.dequeueReusableCellWithReuseIdentifier(QVMFundCollectionViewPartCell::kInterfaceFile, ip);
    auto part = std::dynamic_pointer_cast<QVMFundCollectionViewPartCell>(cell);
    // A row outside fundList, or a dequeued cell of another type, is returned unconfigured rather
    // than indexed.
    if (part && ip.row >= 0 && static_cast<size_t>(ip.row) < fundList.size())
        part->configWithModel(fundList[static_cast<size_t>(ip.row)]);
    return cell;
}

void QVMFundCollectionViewCell::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& ip) {
    // The row index is reported as is, matching positions in fundList.
    callDetail(source, static_cast<long>(ip.row), std::nullopt);
}
