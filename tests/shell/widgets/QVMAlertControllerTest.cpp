/*
 * Checks the QVMAlertController factories in two forms: a one-button alert with a plain block, and
 * alerts or sheets whose first button passes the word "cancel" to a word callback while each
 * choice passes its index to an index callback. The fixture's word() and index() callbacks append
 * to words and indices. Each test compares those vectors after running actions by title or by
 * action object.
 */
#include <gtest/gtest.h>

#include "platform/testing/HarvestTest.h"
#include "shell/widgets/QVMAlertController.h"

namespace {

class AlertFactoryTest : public harness::HarvestTest {
protected:
    // Callbacks from any alert made in a test append here, so a loop must clear these between
    // cases.
    std::vector<std::string> words;
    std::vector<long> indices;
    QVMAlertController::WordClick word() {
        return [this](const std::string& w) { words.push_back(w); };
    }
    QVMAlertController::IndexClick index() {
        return [this](long i) { indices.push_back(i); };
    }
    static std::vector<std::string> titles(const std::vector<std::shared_ptr<ui::AlertAction>>& actions) {
        std::vector<std::string> out;
        for (auto& a : actions) out.push_back(a->title());
        return out;
    }
};

TEST_F(AlertFactoryTest, OneButtonAlert) {
    int clicks = 0;
    auto alert = QVMAlertController::alertWithTitle("提示", "内容", "我知道了", [&clicks] { ++clicks; });
    EXPECT_EQ(alert->preferredStyle(), ui::AlertControllerStyle::Alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "内容");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Default);
    EXPECT_TRUE(alert->tapActionWithTitle("我知道了"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(AlertFactoryTest, ChoicesPassCancelOrTheirIndexAndOnlyTheSheetHasACancelStyle) {
    struct Case {
        bool sheet;
        ui::AlertControllerStyle style;
        ui::AlertActionStyle firstStyle;
    } cases[] = {{false, ui::AlertControllerStyle::Alert, ui::AlertActionStyle::Default},
                 {true, ui::AlertControllerStyle::ActionSheet, ui::AlertActionStyle::Cancel}};
    for (const auto& c : cases) {
        // The duplicate title means the two runs differ only by index. The action at position 2
        // reports 1 and the one at position 3 reports 2, so the index is the choice's place in the
        // list, not a lookup by title.
        const std::vector<std::string> choices{"拍照", "从相册选择", "拍照"};
        auto make = [&] {
            return c.sheet ? QVMAlertController::sheetWithTitle("", "", "取消", word(), choices, index())
                           : QVMAlertController::alertWithTitle("", "", "取消", word(), choices, index());
        };
        auto alert = make();
        EXPECT_EQ(alert->preferredStyle(), c.style);
        ASSERT_EQ(alert->actions().size(), 4u);
        EXPECT_EQ(titles(alert->actions()), (std::vector<std::string>{"取消", "拍照", "从相册选择", "拍照"}));
        EXPECT_EQ(alert->actions()[0]->style(), c.firstStyle);
        for (size_t i = 1; i < 4; ++i) EXPECT_EQ(alert->actions()[i]->style(), ui::AlertActionStyle::Default);

        // Each alert acts once: one per tap.
        alert->runAction(alert->actions()[2]);
        // Takes the fourth action from one freshly made alert and runs it through another. It
        // still reports index 2, so each action carries its own handler.
        make()->runAction(make()->actions()[3]);
        make()->tapActionWithTitle("取消");
        EXPECT_EQ(indices, (std::vector<long>{1, 2})) << c.sheet;
        EXPECT_EQ(words, (std::vector<std::string>{"cancel"}));
        // Empties the recorders so the sheet case starts from nothing.
        indices.clear();
        words.clear();
    }
}

TEST_F(AlertFactoryTest, EmptyChoicesLeaveTheFirstButtonAndMissingCallbacksAreSkipped) {
    auto alert = QVMAlertController::alertWithTitle("t", "m", "好", word(), {}, index());
    // With no choices only the first button remains, and it still reports "cancel".
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_TRUE(alert->tapActionWithTitle("好"));
    EXPECT_EQ(words, (std::vector<std::string>{"cancel"}));

    // Null callbacks and an empty Click. The test only requires that running a choice and tapping
    // the lone button return.
    auto bare = QVMAlertController::sheetWithTitle("t", "m", "取消", nullptr, {"a"}, nullptr);
    bare->runAction(bare->actions()[1]);
    QVMAlertController::alertWithTitle("t", "m", "x", QVMAlertController::Click())->tapActionWithTitle("x");
}

} // namespace
