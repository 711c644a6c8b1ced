/*
 * Draws the robo-advisor guide and turns two of its rings. create constructs the view and runs
 * build, which sets the background picture, adds every lazily made subview and lays them out with
 * constraints sized from the screen. The subviews are a title over its backdrop, four ring
 * pictures, a centre label, a start button holding two icons and a label, and a more button.
 * Turning starts when the view is about to enter a window. Each start function sets its running
 * flag and calls step, whose completion adds 60° and calls step again until the view has no
 * window. At that point it clears the flag so a later entry can start the chain anew.
 */
#include "products/robo/QVMRoboAdvisorGuideView.h"

#include <numbers>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "Tool/Category/UIFont/UIFont+Size.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

namespace {

// The colour shared by the title and the centre label.
constexpr uint32_t kRingBlue = 0x6AE0FE;

// For example, 60 degrees gives π/3, about 1.047 radians.
double radians(double degrees) { return degrees * std::numbers::pi / 180; }

std::shared_ptr<ui::ImageView> pictureView(const char* name) { return ui::ImageView::create(gfx::Image::named(name)); }

} // namespace

std::shared_ptr<QVMRoboAdvisorGuideView> QVMRoboAdvisorGuideView::create(const ui::Rect& frame) {
    auto view = std::make_shared<QVMRoboAdvisorGuideView>(frame);
    view->build();
    return view;
}

// The constructor only sets the frame. The subviews come from build, so views meant for display
// should be made with create.
QVMRoboAdvisorGuideView::QVMRoboAdvisorGuideView(const ui::Rect& frame) : ui::ImageView(frame) {}

QVMRoboAdvisorGuideView::~QVMRoboAdvisorGuideView() = default;

// The cast needs this object to be owned by a shared_ptr, as create does. A weak pointer lets a
// pending completion find the view gone instead of keeping it alive.
std::weak_ptr<QVMRoboAdvisorGuideView> QVMRoboAdvisorGuideView::weakGuide() {
    return std::static_pointer_cast<QVMRoboAdvisorGuideView>(self());
}

void QVMRoboAdvisorGuideView::build() {
    // Both rings begin at angle 0, which makes the first step's target the identity turn.
    angle1 = 0;
    angle2 = 0;
    // The buttons lie inside a picture view, which takes no touches by default.
    setUserInteractionEnabled(true);
    setImage(gfx::Image::named("Roboadvisor_Bg"));
    // The backdrop must be in the view before the title label is added to it. Every subview must
    // be in place before layoutPageSubviews activates constraints that link them.
    addSubview(titleBgView());
    titleBgView()->addSubview(titleLabel());
    addSubview(imageView1());
    addSubview(imageView2());
    addSubview(imageView3());
    addSubview(imageView4());
    addSubview(centerLabel());
    addSubview(testButton());
    // The two icons and the description label are children of the button, and the layout centres
    // them on it.
    testButton()->addSubview(leftIconImageView());
    testButton()->addSubview(descriptionLabel());
    testButton()->addSubview(rightIconImageView());
    addSubview(moreButton());
    // Layout runs last, once every view it refers to is in the hierarchy.
    layoutPageSubviews();
}

std::shared_ptr<ui::ImageView> QVMRoboAdvisorGuideView::titleBgView() {
    if (!titleBgView_) titleBgView_ = pictureView("wenzibeijing");
    return titleBgView_;
}

std::shared_ptr<ui::Label> QVMRoboAdvisorGuideView::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = ui::Label::create();
        titleLabel_->setText(kTitle);
        titleLabel_->setTextAlignment(ui::TextAlignment::Center);
        titleLabel_->setFont(gfx::Font::named("Helvetica-Bold", ext::customUIFontSize(18)));
        titleLabel_->setTextColor(ext::colorWithHEX(kRingBlue));
    }
    return titleLabel_;
}

std::shared_ptr<ui::ImageView> QVMRoboAdvisorGuideView::imageView1() {
    if (!imageView1_) imageView1_ = pictureView("circle1");
    return imageView1_;
}

std::shared_ptr<ui::ImageView> QVMRoboAdvisorGuideView::imageView2() {
    if (!imageView2_) imageView2_ = pictureView("circle2");
    return imageView2_;
}

std::shared_ptr<ui::ImageView> QVMRoboAdvisorGuideView::imageView3() {
    if (!imageView3_) imageView3_ = pictureView("circle3");
    return imageView3_;
}

std::shared_ptr<ui::ImageView> QVMRoboAdvisorGuideView::imageView4() {
    if (!imageView4_) imageView4_ = pictureView("circle4");
    return imageView4_;
}

std::shared_ptr<ui::Label> QVMRoboAdvisorGuideView::centerLabel() {
    if (!centerLabel_) {
        centerLabel_ = ui::Label::create();
        centerLabel_->setText("智能");
        centerLabel_->setFont(gfx::Font::systemFont(ext::customUIFontSize(14)));
        centerLabel_->setTextColor(ext::colorWithHEX(kRingBlue));
    }
    return centerLabel_;
}

std::shared_ptr<ui::Button> QVMRoboAdvisorGuideView::testButton() {
    if (!testButton_) {
        testButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        // Behind the labels the button holds, so the picture fills the button.
        testButton_->setBackgroundImage(gfx::Image::named("button"), ui::ControlStateNormal);
        // This picture replaces the normal background while the button is pressed.
        testButton_->setBackgroundImage(gfx::Image::named("button－over"), ui::ControlStateHighlighted);
    }
    return testButton_;
}

std::shared_ptr<ui::ImageView> QVMRoboAdvisorGuideView::leftIconImageView() {
    if (!leftIconImageView_) leftIconImageView_ = pictureView("zs");
    return leftIconImageView_;
}

std::shared_ptr<ui::Label> QVMRoboAdvisorGuideView::descriptionLabel() {
    if (!descriptionLabel_) {
        descriptionLabel_ = ui::Label::create();
        descriptionLabel_->setText("开启我的智能投资");
        descriptionLabel_->setTextColor(ui::Color::whiteColor());
        descriptionLabel_->setFont(gfx::Font::systemFont(ext::customUIFontSize(18)));
    }
    return descriptionLabel_;
}

std::shared_ptr<ui::ImageView> QVMRoboAdvisorGuideView::rightIconImageView() {
    // Both icons use the same picture.
    if (!rightIconImageView_) rightIconImageView_ = pictureView("zs");
    return rightIconImageView_;
}

std::shared_ptr<ui::Button> QVMRoboAdvisorGuideView::moreButton() {
    if (!moreButton_) {
        moreButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        moreButton_->setTitle(kMoreTitle, ui::ControlStateNormal);
        moreButton_->setTitleColor(ext::colorWithHEX(0x00CBFE), ui::ControlStateNormal);
        moreButton_->titleLabel()->setFont(gfx::Font::systemFont(ext::customUIFontSize(15)));
    }
    return moreButton_;
}

// --- rotation

void QVMRoboAdvisorGuideView::willMoveToWindow(const std::shared_ptr<ui::Window>& newWindow) {
    // The base call comes first. A null window means the view is leaving, so nothing starts; a
    // running chain stops itself at its next completion.
    ui::ImageView::willMoveToWindow(newWindow);
    if (!newWindow) return;
    startAnimation1();
    startAnimation2();
}

void QVMRoboAdvisorGuideView::startAnimation1() {
    // The flag keeps a second chain from starting while one is still running.
    if (running1_) return;
    running1_ = true;
    using G = QVMRoboAdvisorGuideView;
    // Member pointers let one step function drive either ring with its own angle, flag and
    // direction.
    step(&G::imageView2, &G::angle1, &G::running1_, 1);
}

void QVMRoboAdvisorGuideView::startAnimation2() {
    if (running2_) return;
    running2_ = true;
    using G = QVMRoboAdvisorGuideView;
    // Direction −1 turns ring 3 the opposite way from ring 2.
    step(&G::imageView3, &G::angle2, &G::running2_, -1);
}

// One step turns the ring to the angle reached so far (ring 2 clockwise,
// ring 3 the other way); its completion, finished or not, ends the chain once
// the view has left its window, else goes 60° on.
void QVMRoboAdvisorGuideView::step(Ring ring, double QVMRoboAdvisorGuideView::*angle,
                                   bool QVMRoboAdvisorGuideView::*running, double direction) {
    auto weak = weakGuide();
    // A linear curve makes back-to-back 60° steps join into a steady speed, with no easing at each
    // step's start and end.
    ui::AnimationOptions linear;
    linear.curve = ui::AnimationCurve::Linear;
    // Each step lasts kStepDuration, one second, with no delay.
    ui::View::animateWithDuration(
        kStepDuration, 0, linear,
        [this, ring, angle, direction] {
            (this->*ring)()->setTransform(ui::AffineTransform::rotation(direction * radians(this->*angle)));
        },
        [weak, ring, angle, running, direction](bool) {
            auto view = weak.lock();
            // If the view is gone, the chain ends without touching any state.
            if (!view) return;
            // The flag is cleared here, so the next willMoveToWindow with a window can restart
            // this ring.
            if (!view->window()) {
                (*view).*running = false;
                return;
            }
            (*view).*angle += kStepDegrees;
            view->step(ring, angle, running, direction);
        });
}

// --- layout

void QVMRoboAdvisorGuideView::layoutPageSubviews() {
    using ui::LayoutAttribute;
    using A = ui::LayoutAttribute;
    const ui::Size screen = gfx::Screen::main()->size();
    // Every size below is a proportion of a 375 × 667 screen, scaled to the main screen's width W
    // and height H.
    const double W = screen.width, H = screen.height;
    // eq links two views' attributes with an optional offset; size fixes a width or height to a
    // constant.
    auto eq = [](const ui::ViewPtr& a, LayoutAttribute attr, const ui::ViewPtr& b, LayoutAttribute other,
                 double constant = 0) {
        return ui::LayoutConstraint::constraintWithItem(a, attr, ui::LayoutRelation::Equal, b, other, 1, constant);
    };
    auto size = [](const ui::ViewPtr& a, LayoutAttribute attr, double constant) {
        return ui::LayoutConstraint::constraintWithItem(a, attr, ui::LayoutRelation::Equal, nullptr,
                                                        A::NotAnAttribute, 1, constant);
    };
    auto me = self();
    // Autoresizing translation is turned off for every subview, so only the constraints below
    // place them.
    for (auto& v : std::vector<ui::ViewPtr>{titleBgView(), titleLabel(), imageView1(), imageView2(), imageView3(),
                                            imageView4(), centerLabel(), testButton(), leftIconImageView(),
                                            descriptionLabel(), rightIconImageView(), moreButton()})
        v->setTranslatesAutoresizingMaskIntoConstraints(false);

    // The rings sit midway between the title's room and the buttons' room;
    // the midpoint t + (h − t − b) / 2 is the view's centre moved by (t − b) / 2.
    const double titleRoom = H * 67 / 667 + 20;
    // On a 375 × 667 screen, titleRoom is 67 + 20 = 87 and buttonRoom is 76 + 70 = 146. The rings'
    // centre therefore sits (87 − 146) / 2 = 29.5 points above the view's centre.
    const double buttonRoom = H * 76 / 667 + 70;
    // The rings are square: 107, 67 and 46 points a side on a 375-wide screen, all centred on the
    // outer ring.
    const double side2 = W * 107 / 375, side3 = W * 67 / 375, side4 = W * 46 / 375;

    // The more button sits 30 points above the bottom, and the start button ends 20 points above
    // it. The two icons have no size constraints, so their pictures' own sizes set them, 5 points
    // either side of the description.
    ui::LayoutConstraint::activateConstraints({
        eq(titleBgView(), A::CenterX, me, A::CenterX),
        eq(titleBgView(), A::Top, me, A::Top, 20),
        size(titleBgView(), A::Width, W * 269 / 375),
        size(titleBgView(), A::Height, H * 67 / 667),

        eq(titleLabel(), A::Top, titleBgView(), A::Top),
        eq(titleLabel(), A::Left, titleBgView(), A::Left),
        eq(titleLabel(), A::Right, titleBgView(), A::Right),
        // Within its backdrop: the text centres on it rather than 5 pt below.
        eq(titleLabel(), A::Bottom, titleBgView(), A::Bottom),

        eq(imageView1(), A::CenterX, me, A::CenterX),
        eq(imageView1(), A::CenterY, me, A::CenterY, (titleRoom - buttonRoom) / 2),
        size(imageView1(), A::Width, W * 339 / 375),
        size(imageView1(), A::Height, H * 271 / 667),

        eq(imageView2(), A::CenterX, imageView1(), A::CenterX),
        eq(imageView2(), A::CenterY, imageView1(), A::CenterY),
        size(imageView2(), A::Width, side2),
        size(imageView2(), A::Height, side2),
        eq(imageView3(), A::CenterX, imageView2(), A::CenterX),
        eq(imageView3(), A::CenterY, imageView2(), A::CenterY),
        size(imageView3(), A::Width, side3),
        size(imageView3(), A::Height, side3),
        eq(imageView4(), A::CenterX, imageView3(), A::CenterX),
        eq(imageView4(), A::CenterY, imageView3(), A::CenterY),
        size(imageView4(), A::Width, side4),
        size(imageView4(), A::Height, side4),

        eq(centerLabel(), A::CenterX, imageView4(), A::CenterX),
        eq(centerLabel(), A::CenterY, imageView4(), A::CenterY),

        eq(testButton(), A::CenterX, me, A::CenterX),
        eq(testButton(), A::Bottom, moreButton(), A::Top, -20),
        size(testButton(), A::Width, W * 318 / 375),
        size(testButton(), A::Height, H * 76 / 667),

        eq(descriptionLabel(), A::CenterX, testButton(), A::CenterX),
        eq(descriptionLabel(), A::CenterY, testButton(), A::CenterY),
        eq(leftIconImageView(), A::CenterY, testButton(), A::CenterY),
        eq(leftIconImageView(), A::Right, descriptionLabel(), A::Left, -5),
        eq(rightIconImageView(), A::CenterY, testButton(), A::CenterY),
        eq(rightIconImageView(), A::Left, descriptionLabel(), A::Right, 5),

        eq(moreButton(), A::CenterX, me, A::CenterX),
        eq(moreButton(), A::Bottom, me, A::Bottom, -30),
    });
}
