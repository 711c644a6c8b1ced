#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

// Interface files as code: a builder registered under the file's name makes
// the file's top-level views with their subviews and outlets (the owner, when
// given, is the file's owner for outlets and actions). Loading runs the
// builder, then awakeFromNib on every view it made, subviews first. Plain
// construction of a view never calls awakeFromNib. Builders live for the
// process, like files in the bundle.
class InterfaceFile {
public:
    using Builder = std::function<std::vector<ViewPtr>(const std::shared_ptr<void>& owner)>;

    static void registerBuilder(const std::string& name, Builder builder);
    // The common case: the file holds one view of class T, made with
    // std::make_shared<T>() and filled by `build`.
    template <class T>
    static void registerView(const std::string& name, std::function<void(T&)> build = {}) {
        registerBuilder(name, [build](const std::shared_ptr<void>&) {
            auto v = std::make_shared<T>();
            if (build) build(*v);
            return std::vector<ViewPtr>{v};
        });
    }
    static bool exists(const std::string& name);

    // The top-level views, awakened; empty when no file has the name.
    static std::vector<ViewPtr> load(const std::string& name, const std::shared_ptr<void>& owner = nullptr);
    // The last top-level view as T (null when missing or of another class).
    template <class T>
    static std::shared_ptr<T> loadView(const std::string& name, const std::shared_ptr<void>& owner = nullptr) {
        auto views = load(name, owner);
        return views.empty() ? nullptr : std::dynamic_pointer_cast<T>(views.back());
    }
};

} // namespace ui
