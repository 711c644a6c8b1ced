#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"

class QVMAssetModel;
namespace ui {
class Button;
class GradientLayer;
class Label;
} // namespace ui

// What the assets page's two headers share: the total, yesterday's income
// and the accumulated income on the red gradient, and an arrow that folds or
// unfolds them. Each is loaded from its interface file.
class QVMAssetHeaderBase : public ui::View {
public:
    std::shared_ptr<ui::Label> totalMoneyLabel;
    std::shared_ptr<ui::Label> yesterdayProfitLabel;
    std::shared_ptr<ui::Label> totalProfitLabel;
    std::shared_ptr<ui::Button> arrowButton;

    void layoutSubviews() override;

protected:
    // The shared part of an interface file, `height` high, the arrow showing
    // `arrowImage` with its top at `arrowTop`.
    void buildFile(double height, const char* arrowImage, double arrowTop);
    // The three shared figures as money texts ("0.00" each without a model).
    void showFigures(const QVMAssetModel* model);
    // A caption in the file's style, centred in the frame.
    std::shared_ptr<ui::Label> addCaption(const char* text, const ui::Rect& frame);
    // A figure label, centred in the frame.
    std::shared_ptr<ui::Label> addFigure(double fontSize, const ui::Rect& frame);

private:
    std::shared_ptr<ui::GradientLayer> gradient_;
};

// The folded header, 180 high: its arrow shows only when money waits for
// confirmation.
class QVMAssetHeaderView : public QVMAssetHeaderBase {
public:
    static constexpr const char* kInterfaceFile = "QVMAssetHeaderView";
    static constexpr double kCellHeight = 180;

    static std::shared_ptr<QVMAssetHeaderView> loadFromFile();
    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const { return kCellHeight; }

    std::function<void()> arrowDownBlock;

    // The figures of the summary (nullptr: none loaded); the arrow is hidden
    // without a summary or with less than 0.0001 waiting.
    void configWithModel(const std::shared_ptr<QVMAssetModel>& model);
    void arrowDownClick();

    void build();
};

// The unfolded header, 240 high: the folded one's figures and the amount
// waiting for confirmation; its arrow always shows.
class QVMAssetHeaderHighlightView : public QVMAssetHeaderBase {
public:
    static constexpr const char* kInterfaceFile = "QVMAssetHeaderHighlightView";
    static constexpr double kCellHeight = 240;

    static std::shared_ptr<QVMAssetHeaderHighlightView> loadFromFile();
    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const { return kCellHeight; }

    std::shared_ptr<ui::Label> waitConfirmMoneyLabel;
    std::function<void()> arrowUpBlock;

    void configWithModel(const std::shared_ptr<QVMAssetModel>& model);
    void arrowUpClick();

    void build();
};
