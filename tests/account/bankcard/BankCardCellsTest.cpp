/*
 * Checks how the bank-card table cells present a card, a holder, a region and the add row. Cells
 * are loaded from their interface files and filled through `configWithModel` or `config`, then
 * checked through their subviews, layers and rendered pixels. Each card test fills one cell
 * several times in turn, so a later case sees whatever the earlier ones left behind. Logo loads
 * finish only when `settle()` runs, so assertions made before and after it show the placeholder
 * and the loaded states.
 */
#include <cmath>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "account/bankcard/QVMAddBankCardCell.h"
#include "account/bankcard/QVMCardDetailInfoCell.h"
#include "account/bankcard/QVMCardHolderInfoCell.h"
#include "account/bankcard/QVMCardInfoCell.h"
#include "account/bankcard/QVMOpenAccountBankCell.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/session/QVMAccountInfo.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Snapshot.h"
#include "tests/account/bankcard/BankCardFixture.h"

namespace {

using nlohmann::json;

// Adds cell loading and card-building helpers on top of the bank-card fixture.
class BankCardCellsTest : public BankCardTest {
protected:
    template <class Cell>
    static std::shared_ptr<Cell> load() {
        // The interface file is looked up under the cell's own class name, so each cell type must
        // have a file with that name.
        return ui::InterfaceFile::loadView<Cell>(Cell::classInfo().name());
    }
    // Builds a card as the own-card list returns it. This differs from the fixture's `bank()` by
    // having a tail number, a pay type and an optional channel status.
    static std::shared_ptr<QVMBankModel> bound(int status, const std::string& channelNo = "HHB") {
        json card = {{"sname", "黄河银行"},       {"paytype", "快捷支付"},      {"tailno", "0768"},
                     {"channelno", channelNo},   {"singlelimitdesc", "单笔2万"}, {"daylimitdesc", "单日5万"},
                     {"monthlimitdesc", "单月50万"}};
        // A negative status leaves `channelstatus` out, so the model is built with no status at
        // all.
        if (status >= 0) card["channelstatus"] = status;
        return QVMBankModel::fromJSON(card);
    }
    static std::shared_ptr<ui::GradientLayer> onlyGradient(const QVMCardDetailInfoCell& cell) {
        // The gradient is looked for among the card view's layer sublayers.
        const auto& layers = cell.cardBackView()->layer()->sublayers();
        // Requiring exactly one sublayer shows that reconfiguring a reused cell replaces the
        // gradient instead of stacking a new one.
        EXPECT_EQ(layers.size(), 1u);
        // An empty list yields null, which the callers stop on with `ASSERT_TRUE`.
        return layers.empty() ? nullptr : std::dynamic_pointer_cast<ui::GradientLayer>(layers.front());
    }
    static bool showsDefaultLogo(const ui::ImageView& view) {
        // Compares by image identity against the named default logo, so any loaded image counts as
        // "not default".
        return view.image() == gfx::Image::named(bankcard::kDefaultLogo);
    }
};

TEST_F(BankCardCellsTest, TheLogoEntryIsTheFirstOfItsChannel) {
    const QVMBankLogoBgList entries = {entry("CJB", "red"), entry("HHB", "green"), entry("HHB", "blue")};
    // Two HHB entries exist; both cell classes return the first one (green), not the later blue
    // one.
    EXPECT_EQ(QVMCardDetailInfoCell::getBankLogoBgModel(entries, *bank(9013, "HHB")), entries[1]);
    EXPECT_EQ(QVMCardInfoCell::getBankLogoBgModel(entries, *bank(9013, "HHB")), entries[1]);
    EXPECT_FALSE(QVMCardInfoCell::getBankLogoBgModel(entries, *bank(9001, "SHJB")));
    // A bank with an empty channel number matches no entry.
    EXPECT_FALSE(QVMCardInfoCell::getBankLogoBgModel(entries, *bank(9001, "")));
}

TEST_F(BankCardCellsTest, ABoundCardShowsItsStateAndKeepsOneGradientWhenReused) {
    auto cell = load<QVMCardDetailInfoCell>();
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->highlightEnabled());
    // The separator may be missing or hidden; either passes.
    EXPECT_TRUE(!cell->bottomLine() || cell->bottomLine()->isHidden());
    const QVMBankLogoBgList entries = {entry("HHB", "green"), entry("ZJB", "purple")};

    struct Case {
        // `status` is passed to `bound()`, so -1 builds a card with no `channelstatus`.
        int status;  // -1: none
        std::string channelNo;
        bool closed;
        std::vector<ui::Color> colors;
    };
    // The fourth case repeats the second after a closed card, so it checks that reuse goes back to
    // the open layout and the green pair.
    const std::vector<Case> cases = {
        {0, "SHJB", true, cell->blueGradientArray()},    // no entry: blue
        {1, "HHB", false, cell->greenGradientArray()},   // the entry's type
        {-1, "ZJB", true, cell->blueGradientArray()},    // an unknown type: blue, as no entry
        {1, "HHB", false, cell->greenGradientArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channelNo + " " + std::to_string(c.status));
        cell->configWithModel(*bound(c.status, c.channelNo), entries);
        EXPECT_EQ(cell->cardName()->text(), "黄河银行");
        EXPECT_EQ(cell->cardPayStyle()->text(), "快捷支付");
        EXPECT_EQ(cell->cardNumber()->text(), "＊＊＊ ＊＊＊＊ ＊＊＊＊ 0768");
        EXPECT_EQ(cell->cardDesc()->text(),
                  c.closed ? "支付通道关闭,暂不能使用该卡支付" : "支付额度:单笔2万,单日5万,单月50万");
        EXPECT_EQ(cell->descImageView()->isHidden(), !c.closed);
        EXPECT_EQ(cell->closeImageView()->isHidden(), !c.closed);
        // When the channel is closed, the description is pushed 15 points right of the status
        // image, and the frame check confirms that layout has actually been applied.
        EXPECT_EQ(cell->cardDescLeadingConstraint()->constant(), c.closed ? 15 : 0);
        EXPECT_EQ(cell->cardDesc()->frame().x(), cell->descImageView()->frame().x() + (c.closed ? 15 : 0));
        auto gradient = onlyGradient(*cell);
        ASSERT_TRUE(gradient);
        EXPECT_EQ(gradient->colors(), c.colors);
        // The gradient must cover the card view's bounds and run horizontally from left (0,0) to
        // right (1,0).
        EXPECT_EQ(gradient->frame(), cell->cardBackView()->bounds());
        EXPECT_EQ(gradient->startPoint(), ui::Point(0, 0));
        EXPECT_EQ(gradient->endPoint(), ui::Point(1, 0));
        // The white name stands out from what is drawn under it.
        auto picture = ui::snapshotImage(cell, 1);
        ASSERT_TRUE(picture);
        // A point 4 points left of the name label and 2 points down, in the cell's coordinates. At
        // snapshot scale 1 it maps directly to a pixel.
        const ui::Point under = cell->cardName()->convertPointToView({-4, 2}, cell);
        const ui::Color drawn = picture->pixelAt(int(under.x), int(under.y));
        const ui::Color text = cell->cardName()->textColor();
        // Contrast is the summed absolute difference of the red, green and blue channels between
        // the name's text colour and the pixel under it.
        const double contrast = std::abs(text.red() - drawn.red()) + std::abs(text.green() - drawn.green()) +
                                std::abs(text.blue() - drawn.blue());
        EXPECT_GT(contrast, 0.6) << "background " << drawn.red() << " " << drawn.green() << " " << drawn.blue();
    }
    // The pairs are made once.
    EXPECT_EQ(&cell->redGradientArray(), &cell->redGradientArray());
    EXPECT_EQ(cell->redGradientArray(), (std::vector<ui::Color>{ext::colorWithHEX(0xED6770), ext::colorWithHEX(0xDA5C82)}));
    EXPECT_EQ(cell->blueGradientArray(), (std::vector<ui::Color>{ext::colorWithHEX(0x5084C0), ext::colorWithHEX(0x375EAB)}));
    EXPECT_EQ(cell->greenGradientArray(), (std::vector<ui::Color>{ext::colorWithHEX(0x1AB28C), ext::colorWithHEX(0x079EB3)}));
}

TEST_F(BankCardCellsTest, TheCardHasRoundTopCornersOnly) {
    auto cell = load<QVMCardDetailInfoCell>();
    // The `red` colour type selects the red pair checked at the bottom corners.
    cell->configWithModel(*bound(1), {entry("HHB", "red")});
    auto card = cell->cardBackView();
    auto image = ui::snapshotImage(card, 1);
    ASSERT_TRUE(image);
    const double w = card->bounds().width(), h = card->bounds().height();
    // Both top corners must be transparent after rounding.
    EXPECT_TRUE(image->pixelAt(0, 0).isClear());
    EXPECT_TRUE(image->pixelAt(static_cast<int>(w) - 1, 0).isClear());
    // The bottom corners are not rounded, so they carry the gradient's ends, each within a
    // tolerance of 0.1.
    EXPECT_TRUE(image->pixelAt(0, static_cast<int>(h) - 1).near(ext::colorWithHEX(0xED6770), 0.1));
    EXPECT_TRUE(image->pixelAt(static_cast<int>(w) - 1, static_cast<int>(h) - 1).near(ext::colorWithHEX(0xDA5C82), 0.1));
}

TEST_F(BankCardCellsTest, LogosLoadFromTheirAddressAndAReusedRowKeepsOnlyItsOwn) {
    auto cell = load<QVMCardInfoCell>();
    auto withLogo = QVMBankLogoBgList{entry("HHB", "red", logoURL("logo_hh.png"))};
    cell->configWithModel(*bank(9013), withLogo);
    // Before `settle()` the remote logo has not arrived, so the default logo shows.
    EXPECT_TRUE(showsDefaultLogo(*cell->leftImageView()));
    settle();
    EXPECT_FALSE(showsDefaultLogo(*cell->leftImageView()));
    EXPECT_EQ(cell->cardName()->text(), "黄河银行");
    // This cell's description joins only the single and daily limits, unlike the detail cell.
    EXPECT_EQ(cell->cardDesc()->text(), "单笔2万,单日5万");
    EXPECT_FALSE(cell->arrowImageView()->isHidden());

    // Reused at once for a bank without an entry: the cached logo of the
    // earlier bank arrives too late to show.
    cell->configWithModel(*bank(9013), withLogo);
    // With `boleanClick` set to 1, the next configuration is expected to hide the arrow.
    cell->boleanClick = 1;
    cell->configWithModel(*bank(9001, "SHJB"), withLogo);
    settle();
    // The first configuration's logo load finishes after the second configuration, and it must not
    // replace the default logo of the bank without an entry.
    EXPECT_TRUE(showsDefaultLogo(*cell->leftImageView()));
    EXPECT_TRUE(cell->arrowImageView()->isHidden());

    // An address that does not load keeps the placeholder.
    cell->configWithModel(*bank(9013), {entry("HHB", "red", logoURL("missing.png"))});
    settle();
    EXPECT_TRUE(showsDefaultLogo(*cell->leftImageView()));
}

TEST_F(BankCardCellsTest, TheHolderRegionAndAddRows) {
    auto holder = load<QVMCardHolderInfoCell>();
    holder->config();
    // Without a logged-in account the title is the bare label.
    EXPECT_EQ(holder->cardtitle()->text(), "持卡人");  // nobody logged in
    EXPECT_EQ(holder->backView()->backgroundColor(), ext::colorWithHEX(0xF2F2F2));
    logIn();
    QVMAccountInfo::sharedAccount()->setRealName(std::string("张三"));
    holder->config();
    // After login, the real name follows a full-width colon.
    EXPECT_EQ(holder->cardtitle()->text(), "持卡人：张三");

    auto region = load<QVMOpenAccountBankCell>();
    // The placeholder text is drawn in this colour at half alpha.
    const auto faint = ext::colorWithHEX(0x939597).withAlpha(0.5);
    EXPECT_EQ(region->provinceLabel()->text(), "选择省份和城市");
    EXPECT_EQ(region->provinceLabel()->textColor(), faint);
    region->configWithRegion("济南市");
    EXPECT_EQ(region->provinceLabel()->textColor(), ext::colorWithHEX(0x37434F));
    // The colour follows the text: putting the placeholder text back restores the faint colour.
    region->configWithRegion("选择省份和城市");
    EXPECT_EQ(region->provinceLabel()->textColor(), faint);

    auto add = load<QVMAddBankCardCell>();
    // The add row's background is rounded by 8 and clips its content to that shape.
    EXPECT_EQ(add->backView()->layer()->cornerRadius(), 8);
    EXPECT_TRUE(add->backView()->clipsToBounds());
}

} // namespace
