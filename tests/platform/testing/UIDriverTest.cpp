/*
 * Tests UIDriver, which finds views by shown text, class or type, taps and types as a user would,
 * drags tables, works alerts and answers text commands. The fixture puts ListScreen, a 50-row
 * table, and a plain screen each in a navigation controller under a tab bar. FormScreen adds a
 * digit-filtered phone field, a button, and a hidden label with the button's title. The tests
 * cover which of several matches a tap picks, how views in front hide or cover those below, and
 * how running transitions hold back finding and tapping.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/testing/HarvestTest.h"
#include "platform/testing/UIDriver.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

using namespace ui;
using harness::UIDriver;
using ::testing::HasSubstr;

namespace {

// Acts as its own table's data source and delegate. Each row's label reads the prefix plus its row
// number, and selections are recorded.
class ListScreen : public ViewController, public TableViewDataSource, public TableViewDelegate {
    FND_CLASS(ListScreen, ViewController)
public:
    std::shared_ptr<TableView> table;
    std::vector<int> selected;
    void viewDidLoad() override {
        table = TableView::create(view()->bounds(), TableViewStyle::Plain);
        table->registerClass(TableViewCell::classInfo(), "cell");
        // self() gives the controller's shared pointer, cast to each interface the table holds it
        // by.
        table->setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(self()));
        table->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(self()));
        view()->addSubview(table);
        table->reloadData();
    }
    // Fifty rows of 44 points each, so only the first rows fit in the window and later ones get no
    // cell.
    int numberOfRowsInSection(TableView&, int) override { return 50; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
        auto c = t.dequeueReusableCellWithIdentifier("cell", ip);
        c->textLabel()->setText("基金 " + std::to_string(ip.row));
        return c;
    }
    // Collects the selected rows so tests can see which one a tap reached.
    void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override { selected.push_back(ip.row); }
};

class FormScreen : public ViewController, public TextFieldDelegate {
    FND_CLASS(FormScreen, ViewController)
public:
    std::shared_ptr<TextField> field;
    std::shared_ptr<Button> button;
    std::shared_ptr<Label> hidden;
    int taps = 0;
    void viewDidLoad() override {
        view()->setBackgroundColor(Color::whiteColor());
        field = TextField::create(Rect(20, 100, 300, 40));
        field->setPlaceholder("请输入手机号");
        field->setDelegate(std::dynamic_pointer_cast<TextFieldDelegate>(self()));
        view()->addSubview(field);
        button = Button::create(Rect(20, 200, 300, 44));
        button->setTitle("登录", ControlStateNormal);
        // Each touch-up inside the button adds one to taps.
        button->addTarget(nullptr, "", ControlEventTouchUpInside, [this] { ++taps; });
        view()->addSubview(button);
        // Carries the button's title but stays hidden, so finders that skip hidden views must not
        // return it.
        hidden = Label::create(Rect(20, 300, 100, 20));
        hidden->setText("登录");
        hidden->setHidden(true);
        view()->addSubview(hidden);
    }
    // Digits only, at most 11, as a phone field does.
    bool shouldChangeCharactersInRange(TextField& f, Range, const std::string& s) override {
        // Accepts one character per change, only a digit, and only while the field holds fewer
        // than 11 characters.
        return s.size() == 1 && isdigit(static_cast<unsigned char>(s[0])) && f.text().size() < 11;
    }
};

class UIDriverTest : public harness::HarvestTest {
protected:
    // Each screen sits in its own navigation controller under the tabs. The tab titles are the
    // texts that later taps select tabs by.
    void SetUp() override {
        HarvestTest::SetUp();
        window = Window::create();
        list = std::make_shared<ListScreen>();
        list->setTabBarItem(std::make_shared<TabBarItem>("理财", nullptr, nullptr));
        auto mine = std::make_shared<ViewController>();
        mine->setTabBarItem(std::make_shared<TabBarItem>("我的", nullptr, nullptr));
        tabs = TabBarController::create();
        tabs->setViewControllers({NavigationController::create(list), NavigationController::create(mine)});
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<ListScreen> list;
    std::shared_ptr<TabBarController> tabs;
};

TEST_F(UIDriverTest, FindsTheFrontMostVisibleMatchAndSkipsHiddenOnes) {
    auto form = std::make_shared<FormScreen>();
    auto plain = Label::create(Rect(10, 500, 100, 20));
    plain->setText("登录");
    list->view()->addSubview(plain);
    // With the list in front, the plain label is the only shown match, since it sits at y 500
    // clear of the table rows.
    EXPECT_EQ(UIDriver::findByText("登录"), plain);
    // Presenting the form covers the list, which drops the plain label. The form's hidden label is
    // skipped as well.
    list->presentViewController(NavigationController::create(form), false);
    // The presented screen covers the list: only its button is found.
    auto all = UIDriver::findAllByText("登录");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], form->button);
    EXPECT_EQ(UIDriver::findAllByClass(FormScreen::classInfo()).size(), 1u);
    // The rows under the presented screen count as not shown.
    EXPECT_EQ(UIDriver::findByText("基金 0"), nullptr);
}

TEST_F(UIDriverTest, TapsCellsButtonsAndTabsAsAUser) {
    ASSERT_TRUE(UIDriver::tapText("基金 3"));
    EXPECT_EQ(list->selected, std::vector<int>{3});
    // Row 40 would sit at y 1760, far below the 667-high window, so the table has no cell for it.
    EXPECT_FALSE(UIDriver::tapText("基金 40"));  // out of view: no cell
    // A label inside a view with a tap recogniser: the recogniser fires.
    int gestures = 0;
    auto banner = View::create(Rect(0, 300, 375, 100));
    auto caption = Label::create(Rect(10, 10, 200, 30));
    caption->setText("广告");
    banner->addSubview(caption);
    // The label has no handler of its own, so the tap reaches the banner's recogniser.
    banner->addGestureRecognizer(TapGestureRecognizer::create([&](GestureRecognizer&) { ++gestures; }));
    list->view()->addSubview(banner);
    EXPECT_TRUE(UIDriver::tapText("广告"));
    EXPECT_EQ(gestures, 1);
    // Removed so the banner cannot catch the later tab taps.
    banner->removeFromSuperview();
    ASSERT_TRUE(UIDriver::tapText("我的"));
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_TRUE(UIDriver::tapText("理财"));

    auto form = std::make_shared<FormScreen>();
    list->presentViewController(form, false);
    EXPECT_TRUE(UIDriver::tapText("登录"));
    EXPECT_EQ(form->taps, 1);
    // The filter drops 'a', keeps digits, and stops at 11 characters: 13800138000 stays and the
    // trailing 099 is refused.
    EXPECT_TRUE(UIDriver::typeInto("请输入手机号", "138a0013800099"));
    EXPECT_EQ(form->field->text(), "13800138000");
    // The presented form, not the list beneath it, counts as the top controller.
    EXPECT_EQ(UIDriver::topViewController(), form);
}

TEST_F(UIDriverTest, ATapPrefersAControlOrACellToALabelOfTheSameText) {
    // A label in front showing a cell's text: the row is chosen.
    auto caption = Label::create(Rect(10, 500, 100, 20));
    caption->setText("基金 3");
    list->view()->addSubview(caption);
    ASSERT_TRUE(UIDriver::tapText("基金 3"));
    EXPECT_EQ(list->selected, std::vector<int>{3});

    // The bar title "登录" sits in front of the button "登录".
    auto form = std::make_shared<FormScreen>();
    form->setTitle("登录");
    list->presentViewController(NavigationController::create(form), false);
    // Both the bar title and the button show the text, and the tappable lookup picks the button.
    ASSERT_EQ(UIDriver::findAllByText("登录").size(), 2u);
    EXPECT_EQ(UIDriver::findTappableByText("登录"), form->button);
    EXPECT_TRUE(UIDriver::tapText("登录"));
    EXPECT_EQ(form->taps, 1);
}

TEST_F(UIDriverTest, DragsTablesAndTapsAlertActions) {
    auto table = UIDriver::find<TableView>();
    ASSERT_EQ(table, list->table);
    // Dragging up by 880 points moves the content offset to 880, twenty 44-point rows. Row 25, at
    // 1100, now shows at about 220, and row 0 has scrolled off.
    UIDriver::drag(table, {0, -44 * 20});
    EXPECT_EQ(table->contentOffset().y, 44 * 20);
    EXPECT_NE(UIDriver::findByText("基金 25"), nullptr);
    EXPECT_EQ(UIDriver::findByText("基金 0"), nullptr);

    std::string chosen;
    auto alert = AlertController::create("提示", "确认退出？", AlertControllerStyle::Alert);
    alert->addAction(AlertAction::create("取消", AlertActionStyle::Cancel, [&](AlertAction& a) { chosen = a.title(); }));
    alert->addAction(AlertAction::create("退出", AlertActionStyle::Destructive, [&](AlertAction& a) { chosen = a.title(); }));
    tabs->presentViewController(alert, false);
    EXPECT_EQ(UIDriver::visibleAlert(), alert);
    // No action has that title, so nothing is tapped.
    EXPECT_FALSE(UIDriver::tapAlertAction("确定"));
    EXPECT_TRUE(UIDriver::tapAlertAction("退出"));
    // The handler's result and the alert's removal are checked only after one second of clock
    // time.
    runFor(1);
    EXPECT_EQ(chosen, "退出");
    EXPECT_EQ(UIDriver::visibleAlert(), nullptr);
}

TEST_F(UIDriverTest, TextAnswersForTheTerminal) {
    auto dump = UIDriver::dumpScreen();
    // The window line gives its level, whether it is key, and its frame.
    EXPECT_THAT(dump, HasSubstr("Window level=0 key (0,0,375,667)"));
    // Each level of the tree indents two spaces. A cell holds a content view with its label and a
    // 0.5-high view at y 43.5.
    EXPECT_THAT(dump, HasSubstr("          UITableViewCell (0,44,375,44)\n"
                                "            View (0,0,375,44)\n"
                                "              Label (15,0,345,44) \"基金 1\"\n"
                                "            View (15,43.5,360,0.5)\n"
                                "          UITableViewCell (0,88,375,44)\n"));
    EXPECT_THAT(dump, HasSubstr("[ListScreen]"));
    // Rows out of view do not appear in the dump.
    EXPECT_THAT(dump, ::testing::Not(HasSubstr("基金 30")));
    auto form = std::make_shared<FormScreen>();
    form->setTitle("登录页");
    list->presentViewController(NavigationController::create(form), false);
    // The selected tab is marked with * and the others with -. Stack entries are numbered, and a
    // presented controller follows with any title in brackets.
    EXPECT_EQ(UIDriver::navigationStack(),
              "UITabBarController selected=0\n"
              "  * UINavigationController\n"
              "    [0] ListScreen\n"
              "  - UINavigationController\n"
              "    [0] UIViewController\n"
              "presents UINavigationController\n"
              "  [0] FormScreen(登录页)\n");
    EXPECT_EQ(UIDriver::presentedScreens(), "UINavigationController\n");
    // Commands answer with ok or failed followed by the command, and type names the field by its
    // placeholder after the word.
    EXPECT_EQ(UIDriver::run("tap 登录"), "ok: tap 登录\n");
    EXPECT_EQ(form->taps, 1);
    EXPECT_EQ(UIDriver::run("type 请输入手机号 = 139"), "ok: type 请输入手机号 = 139\n");
    EXPECT_EQ(form->field->text(), "139");
    EXPECT_EQ(UIDriver::run("tap 没有"), "failed: tap 没有\n");
    EXPECT_THAT(UIDriver::run("find 139"), HasSubstr("TextField"));
    // Typed phone and card numbers are masked in the dump, and still found by text.
    for (const auto& [typed, shown] : std::vector<std::pair<std::string, std::string>>{
             {"13800138000", "\"138****8000\""}, {"6222 0202 0000 1234", "\"****1234\""}, {"139", "\"139\""}}) {
        form->field->setText(typed);
        const std::string dump = UIDriver::run("dump");
        EXPECT_THAT(dump, HasSubstr(shown)) << typed;
        // Short text is shown unmasked, so the absence check applies only to the longer values.
        if (typed.size() > 3) {
            EXPECT_THAT(dump, ::testing::Not(HasSubstr(typed)));
        }
    }
    form->field->setText("13800138000");
    // find matches the field's real text although the dump masks it.
    EXPECT_THAT(UIDriver::run("find 13800138000"), HasSubstr("TextField"));
    EXPECT_EQ(UIDriver::run("bogus"), "unknown command: bogus\n");
    form->navigationController()->pushViewController(std::make_shared<FormScreen>(), false);
    // back pops the pushed form and leaves the earlier form on top.
    EXPECT_EQ(UIDriver::run("back"), "ok: back\n");
    EXPECT_EQ(form->navigationController()->topViewController(), form);
    EXPECT_FALSE(UIDriver::tapBarItem(false));
}

TEST_F(UIDriverTest, ATextShownTwiceIsTappedWhereItShowsFirstInReadingOrder) {
    // Two rows' buttons: the lower one is added last, so it is the front-most.
    std::vector<int> bought;
    for (int row : {0, 1}) {
        // Row 0's button sits at y 300 and row 1's at y 200. The tap goes to the higher one on
        // screen, not the one added last, and findAllByText lists it first.
        auto b = Button::create(Rect(200, 300 - 100 * row, 100, 30));
        b->setTitle("购买", ControlStateNormal);
        b->addTarget(nullptr, "", ControlEventTouchUpInside, [&bought, row] { bought.push_back(row); });
        list->view()->addSubview(b);
    }
    ASSERT_TRUE(UIDriver::tapText("购买"));
    EXPECT_EQ(bought, std::vector<int>{1});  // the one at the top
    ASSERT_EQ(UIDriver::findAllByText("购买").size(), 2u);
    EXPECT_EQ(UIDriver::findAllByText("购买")[0]->frame().y(), 200);

    // A label laid over a button lets the finger through to it.
    int taps = 0;
    auto under = Button::create(Rect(20, 400, 150, 40));
    under->addTarget(nullptr, "", ControlEventTouchUpInside, [&taps] { ++taps; });
    auto caption = Label::create(Rect(30, 410, 100, 20));
    caption->setText("去看看");
    list->view()->addSubview(under);
    // The caption sits over the button, so tapping its text reaches the button underneath.
    list->view()->addSubview(caption);
    EXPECT_TRUE(UIDriver::tapText("去看看"));
    EXPECT_EQ(taps, 1);

    // A band's name under the band's own button that draws nothing shows
    // through it, and a tap at it is the button's; a button that draws over
    // the name hides it.
    auto band = View::create(Rect(0, 460, 375, 60));
    auto name = Label::create(Rect(10, 20, 120, 20));
    name->setText("安享计划");
    auto target = Button::create(band->bounds());
    target->addTarget(nullptr, "", ControlEventTouchUpInside, [&taps] { ++taps; });
    // The button is added after the name and covers the whole band, but it draws nothing, so the
    // name still shows and a tap on it counts for the button.
    for (const ViewPtr& v : std::vector<ViewPtr>{name, target}) band->addSubview(v);
    list->view()->addSubview(band);
    ASSERT_NE(UIDriver::findByText("安享计划"), nullptr);
    EXPECT_TRUE(UIDriver::tapText("安享计划"));
    EXPECT_EQ(taps, 2);
    // Once the button draws a colour, the name is hidden behind it: it is neither found nor
    // tapped, and taps stays at 2.
    target->setBackgroundColor(Color::fromHex(0xFF0000));
    EXPECT_EQ(UIDriver::findByText("安享计划"), nullptr);
    EXPECT_FALSE(UIDriver::tapText("安享计划"));
    EXPECT_EQ(taps, 2);
}

TEST_F(UIDriverTest, WhatAViewInFrontTakesIsNotShownAndAFailedTapTouchesNothing) {
    int shown = 0, covered = 0;
    auto button = Button::create(Rect(20, 200, 300, 44));
    button->setTitle("登录/注册", ControlStateNormal);
    button->addTarget(nullptr, "", ControlEventTouchUpInside, [&shown] { ++shown; });
    list->view()->addSubview(button);
    // A dimming advert over the whole screen, tabs included, that opens a page when touched.
    auto advert = View::create(window->bounds());
    // The half-transparent view covers the whole tab controller view, tab bar included.
    advert->setBackgroundColor(Color(0, 0, 0, 0.5));
    advert->addGestureRecognizer(TapGestureRecognizer::create([&](GestureRecognizer&) { ++covered; }));
    tabs->view()->addSubview(advert);

    // The button is still drawn, yet text finders treat it as covered, and none of the failed taps
    // below reach the advert's recogniser.
    EXPECT_TRUE(UIDriver::isVisible(button));  // drawn, under the dimming
    EXPECT_TRUE(UIDriver::findAllByText("登录/注册").empty());
    // The tab title is covered too.
    for (auto& shown : UIDriver::shownTexts()) EXPECT_NE(shown.text, "我的");
    EXPECT_FALSE(UIDriver::tapText("登录/注册"));
    EXPECT_FALSE(UIDriver::tap(button));
    EXPECT_FALSE(UIDriver::tapOrCoveringButton(button));
    EXPECT_EQ(UIDriver::run("tap 登录/注册"), "failed: tap 登录/注册\n");
    EXPECT_EQ(covered, 0);
    EXPECT_EQ(shown, 0);

    advert->removeFromSuperview();
    // With the advert gone, the same tap reaches the button.
    EXPECT_TRUE(UIDriver::tapText("登录/注册"));
    EXPECT_EQ(shown, 1);
}

TEST_F(UIDriverTest, AScreenOnItsWayOutShowsNothingAndCountsAsATransition) {
    auto form = std::make_shared<FormScreen>();
    list->presentViewController(form, false);
    ASSERT_NE(UIDriver::findByText("登录"), nullptr);
    EXPECT_FALSE(UIDriver::transitionRunning());
    // An animated dismissal removes the form's texts at once and holds back taps until
    // kModalTransitionDuration has passed.
    form->dismissViewControllerAnimated(true);
    EXPECT_TRUE(UIDriver::transitionRunning());
    EXPECT_EQ(UIDriver::findByText("登录"), nullptr);
    EXPECT_FALSE(UIDriver::tapText("基金 1"));  // touches wait for the dismissal
    runFor(kModalTransitionDuration);
    EXPECT_FALSE(UIDriver::transitionRunning());
    EXPECT_NE(UIDriver::findByText("基金 1"), nullptr);

    // A push: the list leaves while the pushed screen comes.
    list->navigationController()->pushViewController(std::make_shared<FormScreen>(), true);
    // During an animated push the list's rows are not shown until the push finishes.
    EXPECT_TRUE(UIDriver::transitionRunning());
    EXPECT_EQ(UIDriver::findByText("基金 1"), nullptr);
    runFor(kPushTransitionDuration);
    EXPECT_FALSE(UIDriver::transitionRunning());
    EXPECT_NE(UIDriver::findByText("登录"), nullptr);

    // A view animating counts until its animation ends.
    auto fading = View::create(Rect(0, 0, 10, 10));
    list->navigationController()->topViewController()->view()->addSubview(fading);
    // An animation counts as a transition until its 0.25 seconds have run.
    View::animateWithDuration(0.25, [&] { fading->setAlpha(0.5); });
    EXPECT_TRUE(UIDriver::transitionRunning());
    runFor(0.25);
    EXPECT_FALSE(UIDriver::transitionRunning());

    // So does a window fading out, though it already shows no alpha.
    auto front = Window::create();
    front->setWindowLevel(window->windowLevel() + 1);
    front->makeKeyAndVisible();
    // The fade still counts as a transition until its completion hides the window.
    View::animateWithDuration(
        0.25, [&] { front->setAlpha(0); }, [&](bool) { front->setHidden(true); });
    EXPECT_TRUE(UIDriver::transitionRunning());
    runFor(0.25);
    EXPECT_FALSE(UIDriver::transitionRunning());
}

TEST_F(UIDriverTest, BackTapsOnlyABackItem) {
    int more = 0;
    // A left item titled something other than back is not taken for a back item, so neither
    // tapBackItem nor the back command touches it.
    list->navigationItem()->setLeftBarButtonItem(BarButtonItem::initWithTitle(
        "更多", BarButtonItemStyle::Plain, nullptr, "more", [&more](BarButtonItem&) { ++more; }));
    EXPECT_FALSE(UIDriver::tapBackItem());
    EXPECT_EQ(UIDriver::run("back"), "failed: back\n");
    EXPECT_EQ(more, 0);

    // The bar's own back button, or a left item showing the "back" picture.
    auto nav = list->navigationController();
    nav->pushViewController(std::make_shared<FormScreen>(), false);
    // The bar's own back button pops the pushed form, which is checked after one second of clock
    // time.
    EXPECT_TRUE(UIDriver::tapBackItem());
    runFor(1);
    EXPECT_EQ(nav->topViewController(), list);
    auto form = std::make_shared<FormScreen>();
    form->navigationItem()->setHidesBackButton(true);
    // With the bar's back button hidden, a left item showing the back image counts as a back item.
    // Its handler pops without animation, so no wait is needed.
    form->navigationItem()->setLeftBarButtonItem(BarButtonItem::initWithImage(
        gfx::Image::named("back"), BarButtonItemStyle::Plain, nullptr, "back",
        [nav](BarButtonItem&) { nav->popViewControllerAnimated(false); }));
    nav->pushViewController(form, false);
    EXPECT_TRUE(UIDriver::tapBackItem());
    EXPECT_EQ(nav->topViewController(), list);
    EXPECT_EQ(more, 0);
}

} // namespace
