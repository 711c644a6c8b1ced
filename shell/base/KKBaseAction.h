#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/IndexPath.h"

// The callbacks attached to one cell class of a table. Both take
// (source, value, index path), any of which may be empty: the framework's tap
// passes (the row's BaseViewModelPtr, nothing, the row); a cell passes what it
// chooses (its source or a product dictionary, a number, its index path).
class KKBaseAction {
public:
    using Block = std::function<void(const std::any& source, const std::any& value,
                                     const std::optional<ui::IndexPath>& indexPath)>;

    KKBaseAction() = default;
    explicit KKBaseAction(std::weak_ptr<void> target) : target_(std::move(target)) {}
    static std::shared_ptr<KKBaseAction> initWithTarget(const std::shared_ptr<void>& target) {
        return std::make_shared<KKBaseAction>(target);
    }

    Block tapBlock;
    Block detailBlock;
    std::shared_ptr<void> target() const { return target_.lock(); }
    void setTarget(const std::shared_ptr<void>& target) { target_ = target; }

    // Runs detailBlock when it is set; false when there is none.
    bool callDetail(const std::any& source, const std::any& value,
                    const std::optional<ui::IndexPath>& indexPath) const;

    // A number passed as a value (int, long, size_t, float or double); none otherwise.
    static std::optional<double> numberValue(const std::any& value);

private:
    std::weak_ptr<void> target_;
};

using KKBaseActionPtr = std::shared_ptr<KKBaseAction>;
