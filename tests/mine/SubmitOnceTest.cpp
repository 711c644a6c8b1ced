/*
 * Checks that tapping a submit control a second time, while the first tap's request is still held
 * by the test service, sends no second request and moves the screen on only once. Two flows are
 * covered: the feedback form and the avatar picked from the photo library. tapTwice holds the
 * request path, taps, and waits until exactly one request is parked. It then taps again if the
 * control can still be found, and releases the path. held_ remembers the held path between the
 * hold and the release, so that TearDown can free it when a failed assertion ends tapTwice early.
 */
#include <memory>
#include <string>
#include <vector>

#include "core/session/QVMMyHandler.h"
#include "mine/personal/QVMAccountHeadCell.h"
#include "mine/personal/QVMAccountInfoViewController.h"
#include "mine/settings/QVMFeedBackViewController.h"
#include "mine/settings/QVMSettingViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/mine/MineScreenFixture.h"

namespace {

using harness::UIDriver;

// The submits of the mine pages, tapped twice while the stand-in holds the
// request of the first tap: one request, one step on.
class SubmitOnceTest : public MineScreenTest {
protected:
    // An ASSERT inside tapTwice returns before its own release, so held_ can still be set here;
    // releasing it first keeps the path from staying held when the base fixture tears down.
    void TearDown() override {
        if (held_) service().state().releasePath(held_);
        MineScreenTest::TearDown();
    }
    // Taps, holds the request, taps again, then lets it answer.
    void tapTwice(const std::function<ui::ViewPtr()>& control, const char* path) {
        // held_ is set before the hold so that every exit after this point, including a failed
        // assertion, leaves a path TearDown knows to release.
        held_ = path;
        service().state().holdPath(path);
        ASSERT_TRUE(UIDriver::tap(control()));
        // A held count of exactly 1 proves the first tap's request went out before the second tap
        // is tried.
        ASSERT_TRUE(waitFor([&] { return service().state().heldCount(path) == 1; }));
        runUntilIdle();
        // control() is called again rather than reusing the first view, because the tap may have
        // removed or replaced it.
        if (auto again = control()) UIDriver::tap(again);  // gone, masked or held back: never sent
        runUntilIdle();
        service().state().releasePath(path);
        held_ = nullptr;
        // settle lets the released answer be handled before the caller counts requests and
        // messages.
        settle();
    }

private:
    const char* held_ = nullptr;
};

TEST_F(SubmitOnceTest, FeedbackIsSentOnceAndLeavesOnce) {
    auto settings = push<QVMSettingViewController>();
    tapView(settings->tableView->cellForRowAtIndexPath({1, 0}));
    auto page = std::dynamic_pointer_cast<QVMFeedBackViewController>(top());
    ASSERT_TRUE(page);
    page->textView()->setText("页面很好用");
    page->textField()->setText("13800138000");
    // The lambda reads submitControl() on every call, so the second tap reaches the control as it
    // is after the first request.
    tapTwice([&] { return ui::ViewPtr(page->submitControl()); }, QVMMyHandler::kFeedbackPath);
    EXPECT_EQ(requests(QVMMyHandler::kFeedbackPath).size(), 1u);
    EXPECT_EQ(messages(), std::vector<std::string>{"提交成功"});
    // Only after this further run is the settings page on top again, so the feedback page leaves
    // some time after the success message.
    runFor(1.1);
    EXPECT_EQ(top(), settings);
}

TEST_F(SubmitOnceTest, APickedAvatarIsUploadedAndSavedOnce) {
    // The PNG is written into the picker's library directory so the library has a picture to
    // offer; photoView later finds it by the image name taken from the file name.
    auto photo = gfx::Image::withColor(gfx::Color::fromHex(0x3A7BD5), {40, 40});
    ASSERT_TRUE(photo->writePNG(fnd::FileManager::join(ui::ImagePickerController::photoLibraryDirectory(), "blue.png")));
    logIn();
    auto page = push<QVMAccountInfoViewController>();
    settle();
    tapView(page->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(UIDriver::tapAlertAction(QVMAccountInfoViewController::kLibraryTitle));
    runFor(1);
    auto photoView = [] {
        for (auto& v : UIDriver::findAll<ui::ImageView>())
            if (v->image() && v->image()->name() == "blue") return ui::ViewPtr(v);
        return ui::ViewPtr();
    };
    // Only the save path is held, so the second tap on the picture happens while the save request
    // is still waiting for its answer.
    tapTwice(photoView, QVMMyHandler::kSaveHeadPicPath);
    runFor(1);
    settle();
    EXPECT_EQ(requests(QVMMyHandler::kUploadPath).size(), 1u);
    EXPECT_EQ(requests(QVMMyHandler::kSaveHeadPicPath).size(), 1u);
    // No controller is left presented once the save has been answered.
    EXPECT_FALSE(stack->presentedViewController());
}

} // namespace
