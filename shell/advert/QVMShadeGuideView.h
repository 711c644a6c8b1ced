#pragma once

#include <array>
#include <functional>
#include <string>
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

enum QVMShadeGuideModule : long {
    QVMShadeGuideModuleHome = 0,
    QVMShadeGuideModuleMine = 1,
};

// A one-time coach mark over the tab-bar shell: the home marks (the tab bar
// stays undimmed) or the mine mark. The first touch anywhere closes it.
class QVMShadeGuideView : public ui::View {
public:
    static constexpr double kTabBarHeight = 49;
    static constexpr double kFadeDuration = 0.35;

    // Full main-screen frame.
    static std::shared_ptr<QVMShadeGuideView> initGuideViewModule(long module);
    QVMShadeGuideView(long module);

    // What the home and mine screens do when they load: unless the
    // preference says it was seen, a shown overlay whose first touch stores
    // YES under the key; else null.
    static std::shared_ptr<QVMShadeGuideView> showOnce(long module, const char* preferenceKey);

    long module() const { return module_; }
    std::function<void()> dismissBlock;

    // Over the application delegate's tab bar controller (the key window
    // when there is none).
    void show();
    void disMiss();

    void touchesBegan(const ui::TouchList& touches, const ui::Event& event) override;
    void layoutSubviews() override;

    const ui::ViewPtr& homeGuideBgView() const { return homeGuideBgView_; }
    const std::shared_ptr<ui::ImageView>& homeGuideIcon(int n) const { return homeIcons_.at(n - 1); }
    const std::shared_ptr<ui::ImageView>& mineGuideIcon() const { return mineGuideIcon_; }

private:
    void build();
    void layoutHomeGuidePageSubviews();
    void layoutMineGuidePageSubviews();

    long module_;
    bool dismissing_ = false;
    ui::ViewPtr homeGuideBgView_;
    std::array<std::shared_ptr<ui::ImageView>, 4> homeIcons_;
    std::shared_ptr<ui::ImageView> mineGuideIcon_;
};
