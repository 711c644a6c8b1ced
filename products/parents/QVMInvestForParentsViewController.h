#pragma once

#include <memory>

#include "platform/ui/View.h"
#include "shell/base/KKTableViewController.h"

namespace ui {
class Button;
class ImageView;
} // namespace ui

// "爸妈理财": the table framework's empty table. No screen opens it.
class QVMInvestForParentsViewController : public KKTableViewController {
    FND_CLASS(QVMInvestForParentsViewController, KKTableViewController)

public:
    static constexpr const char* kTitle = "爸妈理财";

    QVMInvestForParentsViewController() = default;
    void viewDidLoad() override;
};

// Two pictures and a close button, from the interface file of its name.
// Nothing shows it.
class QVMInvestForParentsView : public ui::View {
public:
    QVMInvestForParentsView() = default;

    // Outlets into the interface file.
    std::weak_ptr<ui::ImageView> leftImageView;
    std::weak_ptr<ui::ImageView> rightImageView;
    std::weak_ptr<ui::Button> closeButton;
};
