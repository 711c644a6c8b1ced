#pragma once

#include <memory>

#include "platform/ui/ImageView.h"

namespace ui {
class Button;
class Label;
} // namespace ui

// The robo-advisor tab's picture while the offering is open: a title, four
// concentric rings of which two turn in opposite directions, the start
// button and "了解更多". The owner wires the two buttons; the view only draws
// and turns its rings, one 60° step a second, while it is in a window.
class QVMRoboAdvisorGuideView : public ui::ImageView {
public:
    static constexpr const char* kTitle = "您的专属智能投资管家";
    static constexpr const char* kMoreTitle = "了解更多";
    static constexpr double kStepDuration = 1.0;
    static constexpr double kStepDegrees = 60;

    // initWithFrame:
    static std::shared_ptr<QVMRoboAdvisorGuideView> create(const ui::Rect& frame);
    explicit QVMRoboAdvisorGuideView(const ui::Rect& frame);
    ~QVMRoboAdvisorGuideView() override;

    // Made on first use.
    std::shared_ptr<ui::ImageView> titleBgView();
    std::shared_ptr<ui::Label> titleLabel();
    std::shared_ptr<ui::ImageView> imageView1();
    std::shared_ptr<ui::ImageView> imageView2();
    std::shared_ptr<ui::ImageView> imageView3();
    std::shared_ptr<ui::ImageView> imageView4();
    std::shared_ptr<ui::Label> centerLabel();
    std::shared_ptr<ui::Button> testButton();
    std::shared_ptr<ui::ImageView> leftIconImageView();
    std::shared_ptr<ui::Label> descriptionLabel();
    std::shared_ptr<ui::ImageView> rightIconImageView();
    std::shared_ptr<ui::Button> moreButton();

    // Degrees the two turning rings are headed for.
    double angle1 = 0;
    double angle2 = 0;

    void willMoveToWindow(const std::shared_ptr<ui::Window>& newWindow) override;
    // Each starts its ring's chain of steps unless one is running already:
    // a quick trip out of the window and back must not double the speed.
    void startAnimation1();
    void startAnimation2();
    bool isAnimating1() const { return running1_; }
    bool isAnimating2() const { return running2_; }

    void layoutPageSubviews();

private:
    using Ring = std::shared_ptr<ui::ImageView> (QVMRoboAdvisorGuideView::*)();
    void build();
    void step(Ring ring, double QVMRoboAdvisorGuideView::*angle, bool QVMRoboAdvisorGuideView::*running,
              double direction);
    std::weak_ptr<QVMRoboAdvisorGuideView> weakGuide();

    std::shared_ptr<ui::ImageView> titleBgView_, imageView1_, imageView2_, imageView3_, imageView4_;
    std::shared_ptr<ui::ImageView> leftIconImageView_, rightIconImageView_;
    std::shared_ptr<ui::Label> titleLabel_, centerLabel_, descriptionLabel_;
    std::shared_ptr<ui::Button> testButton_, moreButton_;
    bool running1_ = false;
    bool running2_ = false;
};
