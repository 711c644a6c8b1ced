/*
 * Checks the chart widgets: QVMLineChartView's value range, label and point positions and drawing;
 * QVMChartCell loaded from its interface file; and the percent ring of QVMCircleView and the disk
 * of ProgressView. Line charts come from the fixture's chart(), which loads the list and then
 * computes the range. Every geometry check therefore reads values derived from that range. Drawing
 * is checked by rendering a view at scale 1 to a canvas and comparing single pixels with
 * looksLike.
 */
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Canvas.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Snapshot.h"
#include "shell/widgets/ProgressView.h"
#include "shell/widgets/QVMChartCell.h"
#include "shell/widgets/QVMCircleView.h"
#include "shell/widgets/QVMLineChartView.h"

namespace {

class ChartsTest : public harness::HarvestTest {
protected:
    // A 375 × 260 chart. The expected values below imply a 50-point left margin, 20 right, 20 top
    // and 25 bottom.
    static constexpr double kW = 375, kH = 260;

    static std::vector<ChartModel> points(const std::vector<double>& rates) {
        std::vector<ChartModel> list;
        long index = 0;
        // Indices run 0, 1, 2… in list order, and every date is empty.
        for (double rate : rates) list.push_back({index++, rate, ""});
        return list;
    }
    static std::vector<ChartModel> sample() { return points({0.22, -0.22, 0.62, 0.72, 0.42, 0.66, 0.71, 0.92, 0.62}); }

    std::shared_ptr<QVMLineChartView> chart(const std::optional<std::vector<ChartModel>>& list) {
        auto view = std::make_shared<QVMLineChartView>(ui::Rect(0, 0, kW, kH));
        view->updateTrendList(list);
        // Must follow updateTrendList, because the range is computed from the rates already
        // loaded.
        view->caculateMaxMinRate();
        return view;
    }
};

// Close enough to the colour, composited over white.
bool looksLike(const gfx::Color& pixel, const gfx::Color& colour) {
    // Each channel must be within 0.1 and alpha above 0.9, so faint or antialiased pixels don't
    // count as a match.
    return std::abs(pixel.red() - colour.red()) < 0.1 && std::abs(pixel.green() - colour.green()) < 0.1 &&
           std::abs(pixel.blue() - colour.blue()) < 0.1 && pixel.alpha() > 0.9;
}

TEST_F(ChartsTest, ValueRangeFromTheRates) {
    struct Case {
        std::vector<double> rates;
        float max, min;
    };
    const Case cases[] = {
        {{0.22, -0.22, 0.62, 0.72, 0.42, 0.66, 0.71, 0.92, 0.62}, 0.92f, -0.22f},
        {{0.5, 0.5}, 1.0f, 0.0f},   // equal and positive: doubled from zero
        {{0, 0}, 1.0f, -1.0f},      // all zero
        {{}, 1.0f, -1.0f},          // nothing to range over
        {{-0.5, -0.2}, 0.0f, -0.5f}, // the maximum never drops below zero
        {{0.0005}, 1.0f, -1.0f},    // too small to double
    };
    for (const auto& c : cases) {
        auto view = chart(points(c.rates));
        EXPECT_FLOAT_EQ(view->max_rate, c.max) << testing::PrintToString(c.rates);
        EXPECT_FLOAT_EQ(view->min_rate, c.min) << testing::PrintToString(c.rates);
        // For the sample, 0.92 − (−0.22) gives a gap of 1.14.
        EXPECT_FLOAT_EQ(view->min_max_gap, c.max - c.min);
    }
}

TEST_F(ChartsTest, LabelsOfTheSample) {
    auto view = chart(sample());
    // 375 − 50 − 20 = 305 points of plot width.
    EXPECT_FLOAT_EQ(view->seperator_width, kW - 50 - 20);
    // (260 − 20 − 25) / 11 ≈ 19.55, which is eleven steps between twelve labels running from y =
    // 20 down to y = 235.
    EXPECT_FLOAT_EQ(view->v_slice, (kH - 20 - 25) / 11);
    const auto labels = view->yLabels();
    ASSERT_EQ(labels.size(), 12u);
    EXPECT_EQ(labels.front().text, "  92%");
    EXPECT_EQ(labels.back().text, " -22%");
    EXPECT_DOUBLE_EQ(labels.front().y, 20);
    EXPECT_NEAR(labels.back().y, kH - 25, 1e-4); // the bottom label sits on the x axis
    // Every label is padded to five characters, as in "  92%" and " -22%".
    for (const auto& label : labels) EXPECT_EQ(label.text.size(), 5u) << label.text;

    const auto xs = view->xLabelCenters();
    ASSERT_EQ(xs.size(), 9u);
    EXPECT_DOUBLE_EQ(xs.front(), 50);
    // Nine centres split the 305 points into eight steps of 38.125.
    EXPECT_DOUBLE_EQ(xs[1], 50 + (kW - 70) / 8);
    EXPECT_DOUBLE_EQ(xs.back(), kW - 20);

    // A single point sits mid-plot at 50 + 305 / 2 = 202.5 rather than dividing by a step count of
    // zero; two points take the two ends.
    EXPECT_EQ(chart(points({0.1}))->xLabelCenters(), std::vector<double>{50 + (kW - 70) / 2});
    EXPECT_EQ(chart(points({0.1, 0.2}))->xLabelCenters(), (std::vector<double>{50, kW - 20}));
    EXPECT_TRUE(chart(std::vector<ChartModel>{})->xLabelCenters().empty());
}

TEST_F(ChartsTest, PointsSpanThePlot) {
    auto view = chart(sample());
    const auto pts = view->linePoints();
    ASSERT_EQ(pts.size(), 9u);
    EXPECT_DOUBLE_EQ(pts[0].x, 50);
    EXPECT_NEAR(pts[1].y, kH - 25, 1e-3); // the minimum on the x axis
    EXPECT_NEAR(pts[7].y, 20, 1e-3);      // the maximum on the top label
    EXPECT_DOUBLE_EQ(pts[8].x, kW - 20);

    // One point with a non-zero index stays on the plot.
    auto lone = chart(std::vector<ChartModel>{{3, 0.4, ""}});
    const auto one = lone->linePoints();
    ASSERT_EQ(one.size(), 1u);
    // x is 50 despite the index 3, and y comes out finite for a one-point range.
    EXPECT_DOUBLE_EQ(one[0].x, 50);
    EXPECT_TRUE(std::isfinite(one[0].y));
}

TEST_F(ChartsTest, AbsentListChangesNothingAndEmptyDrawsOnlyAxes) {
    auto view = chart(sample());
    view->updateTrendList(std::nullopt);
    // An absent list keeps the nine rates already loaded.
    EXPECT_EQ(view->arr_rates.size(), 9u);

    auto empty = chart(std::vector<ChartModel>{});
    auto canvas = ui::renderToCanvas(empty, 1);
    // The axis colour. The empty chart is sampled on the x axis at y = 235 and on the y axis at x
    // = 50.
    const gfx::Color axis = gfx::Color::fromHex(0xDBDBDB);
    EXPECT_TRUE(looksLike(canvas->colorAt({200, kH - 25}), axis));  // x axis
    EXPECT_TRUE(looksLike(canvas->colorAt({50, 100}), axis));       // y axis
    EXPECT_EQ(canvas->colorAt({200, 20}), gfx::Color::whiteColor()); // no grid line
    EXPECT_TRUE(looksLike(canvas->colorAt({20, 20}), gfx::Color::whiteColor()));  // no label

    auto full = chart(sample());
    auto drawn = ui::renderToCanvas(full, 1);
    // With the sample drawn, the same top pixel is a little darker than white.
    EXPECT_LT(drawn->colorAt({200, 20}).red(), 0.99); // a faint grid line
}

TEST_F(ChartsTest, ChartCellShowsTheSample) {
    auto cell = ui::InterfaceFile::loadView<QVMChartCell>("QVMChartCell");
    ASSERT_TRUE(cell);
    EXPECT_EQ(QVMChartCell::cellHeight(), 260);
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    ASSERT_TRUE(cell->profitChartView);
    cell->setFrame(ui::Rect(0, 0, kW, 260));
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->profitChartView->frame(), ui::Rect(0, 0, kW, 260));
    // A null source still fills the chart with a nine-point list; its rate 0.92 at index 7 matches
    // sample().
    cell->updateCellWithSource(nullptr);
    ASSERT_EQ(cell->profitChartView->arr_rates.size(), 9u);
    EXPECT_EQ(cell->profitChartView->arr_rates[7].rate, 0.92);
    EXPECT_EQ(cell->profitChartView->arr_rates[8].index, 8);
    EXPECT_EQ(cell->profitChartView->arr_rates[0].date, "12342112332");
}

TEST_F(ChartsTest, CircleTexts) {
    struct Case {
        float percent;
        std::optional<std::string> text;
        double size;
    };
    // Below 1 the text has two decimals at 13 points. Exactly 1 gives the short form at 14. Values
    // outside 0 to 1 give no text, with the size still 14.
    const Case cases[] = {{0.5f, "50.00%", 13}, {0, "0.00%", 13}, {1, "100%", 14},
                          {1.2f, std::nullopt, 14}, {-0.1f, std::nullopt, 14}};
    for (const auto& c : cases) {
        EXPECT_EQ(QVMCircleView::percentText(c.percent), c.text) << c.percent;
        EXPECT_EQ(QVMCircleView::percentFontSize(c.percent), c.size) << c.percent;
    }
}

TEST_F(ChartsTest, CircleArcRunsClockwiseFromTheBottom) {
    auto circle = std::make_shared<QVMCircleView>(ui::Rect(0, 0, 100, 100));
    // Points just inside the edge of a 100-point view. At a half, the arc from the bottom going
    // clockwise covers the left point but not the right.
    const ui::Point left{5, 50}, top{50, 5}, right{95, 50};
    circle->setPercent(0.5f);
    auto half = ui::renderToCanvas(circle, 1);
    EXPECT_TRUE(looksLike(half->colorAt(left), gfx::Color::redColor()));
    EXPECT_FALSE(looksLike(half->colorAt(right), gfx::Color::redColor()));

    // Above 1 the ring is drawn all the way round.
    circle->setPercent(1.2f);
    auto over = ui::renderToCanvas(circle, 1);
    for (ui::Point p : {left, top, right}) EXPECT_TRUE(looksLike(over->colorAt(p), gfx::Color::redColor()));
    // No text at 1.2: the middle stays clear.
    EXPECT_LT(over->colorAt({50, 50}).alpha(), 0.1);
}

TEST_F(ChartsTest, ProgressDisk) {
    auto disk = std::make_shared<ProgressView>(ui::Rect(0, 0, 100, 100));
    // At 0.25 the filled sector, running clockwise from the bottom, reaches (30, 70) but not (70,
    // 30).
    const ui::Point lowerLeft{30, 70}, upperRight{70, 30};
    auto empty = ui::renderToCanvas(disk, 1);
    EXPECT_TRUE(looksLike(empty->colorAt(lowerLeft), gfx::Color::lightGrayColor()));
    EXPECT_TRUE(looksLike(empty->colorAt(upperRight), gfx::Color::lightGrayColor()));

    disk->setPercent(0.25f);
    auto quarter = ui::renderToCanvas(disk, 1);
    EXPECT_TRUE(looksLike(quarter->colorAt(lowerLeft), gfx::Color::blueColor()));
    EXPECT_TRUE(looksLike(quarter->colorAt(upperRight), gfx::Color::lightGrayColor()));

    disk->setPercent(1);
    // The finish colour is set after setPercent(1) and still shows, so it is read when the disk is
    // drawn; at 1 the whole disk takes it.
    disk->arcFinishColor = gfx::Color::fromHex(0xF56B67);
    auto done = ui::renderToCanvas(disk, 1);
    EXPECT_TRUE(looksLike(done->colorAt(lowerLeft), gfx::Color::fromHex(0xF56B67)));
    EXPECT_TRUE(looksLike(done->colorAt(upperRight), gfx::Color::fromHex(0xF56B67)));

    disk->setPercent(1.5f);
    auto over = ui::renderToCanvas(disk, 1);
    // Beyond 1 the upper right shows the grey base again, unlike the circle view at 1.2.
    EXPECT_TRUE(looksLike(over->colorAt(upperRight), gfx::Color::lightGrayColor()));
}

} // namespace
