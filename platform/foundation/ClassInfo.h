#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace fnd {

// Stands for a class value of the platform: a name, a factory where the class
// can be made, identity comparison (two infos are the same class only when they
// are the same object) and kind-of tests through the parent link. Infos live
// for the whole process (never reset with the registry).
class ClassInfo {
public:
    // Makes an instance; the pointer is the instance as the class's own type.
    using Factory = std::function<std::shared_ptr<void>()>;
    // Converts an instance pointer of this class to its parent class.
    using Upcast = std::function<std::shared_ptr<void>(const std::shared_ptr<void>&)>;

    ClassInfo(std::string name, const ClassInfo* parent, Factory factory = {}, Upcast upcast = {});
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    const std::string& name() const { return name_; }
    const ClassInfo* superclass() const { return parent_; }
    // This class or a descendant of `other`.
    bool isSubclassOf(const ClassInfo& other) const;
    bool canCreate() const { return static_cast<bool>(factory_); }

    // A new instance as T (T's info must be this class or an ancestor);
    // nullptr when the class has no factory or is not a kind of T.
    template <class T>
    std::shared_ptr<T> create() const {
        return std::static_pointer_cast<T>(createAs(T::classInfo()));
    }
    // The instance pointer converted to `target` (an ancestor); nullptr if not one.
    std::shared_ptr<void> createAs(const ClassInfo& target) const;
    std::shared_ptr<void> castTo(const std::shared_ptr<void>& self, const ClassInfo& target) const;

    // Registers (or returns the one registered) class named `name`.
    static const ClassInfo& define(const std::string& name, const ClassInfo* parent = nullptr,
                                   Factory factory = {});
    // NSClassFromString: nullptr when no class of that name is known.
    static const ClassInfo* fromString(const std::string& name);
    static std::vector<std::string> registeredNames();

    bool operator==(const ClassInfo& other) const { return this == &other; }

private:
    static void registerInfo(const ClassInfo* info);
    std::string name_;
    const ClassInfo* parent_;
    Factory factory_;
    Upcast upcast_;
};

inline std::string NSStringFromClass(const ClassInfo* info) { return info ? info->name() : std::string(); }
inline const ClassInfo* NSClassFromString(const std::string& name) { return ClassInfo::fromString(name); }

// Root of classes that carry their class at run time (isKindOfClass).
class Object {
public:
    virtual ~Object() = default;
    static const ClassInfo& classInfo();
    virtual const ClassInfo& objectClass() const { return classInfo(); }
    bool isKindOfClass(const ClassInfo& info) const { return objectClass().isSubclassOf(info); }
    bool isMemberOfClass(const ClassInfo& info) const { return &objectClass() == &info; }
};

namespace class_detail {
template <class T>
ClassInfo::Factory factoryFor() {
    if constexpr (requires { { T::create() } -> std::convertible_to<std::shared_ptr<T>>; })
        return [] { return std::static_pointer_cast<void>(std::shared_ptr<T>(T::create())); };
    else if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        return [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    else
        return {};
}

template <class T, class Parent>
const ClassInfo& infoFor(const char* name) {
    static const ClassInfo info(
        name, &Parent::classInfo(), factoryFor<T>(), [](const std::shared_ptr<void>& p) {
            return std::static_pointer_cast<void>(std::static_pointer_cast<Parent>(std::static_pointer_cast<T>(p)));
        });
    return info;
}

template <class T>
const ClassInfo& rootInfoFor(const char* name) {
    static const ClassInfo info(name, nullptr, factoryFor<T>());
    return info;
}

template <class T>
struct Registrar {
    Registrar() { (void)T::classInfo(); }
};
} // namespace class_detail

} // namespace fnd

// Inside a class derived (directly or not) from fnd::Object or a root declared
// with FND_ROOT_CLASS (the macro leaves the access at private, as a class starts):
//   class QVMFundCell : public QVMBaseCell { FND_CLASS(QVMFundCell, QVMBaseCell) ... };
// gives QVMFundCell::classInfo() (the class value), objectClass() and a factory
// (static create() when the class has one, else its default constructor).
#define FND_CLASS_NAMED(NameText, Self, Parent)                                                       \
public:                                                                                               \
    static const ::fnd::ClassInfo& classInfo() { return ::fnd::class_detail::infoFor<Self, Parent>(NameText); } \
    const ::fnd::ClassInfo& objectClass() const override { return classInfo(); }                    \
                                                                                                      \
private:

#define FND_CLASS(Self, Parent) FND_CLASS_NAMED(#Self, Self, Parent)

// The root of a hierarchy that does not derive from fnd::Object (a base the
// platform layer already has): declares the virtual objectClass() and the
// kind-of tests; descendants then use FND_CLASS.
#define FND_ROOT_CLASS_NAMED(NameText, Self)                                                           \
public:                                                                                               \
    static const ::fnd::ClassInfo& classInfo() { return ::fnd::class_detail::rootInfoFor<Self>(NameText); } \
    virtual const ::fnd::ClassInfo& objectClass() const { return classInfo(); }                      \
    bool isKindOfClass(const ::fnd::ClassInfo& info) const { return objectClass().isSubclassOf(info); } \
    bool isMemberOfClass(const ::fnd::ClassInfo& info) const { return &objectClass() == &info; }     \
                                                                                                      \
private:

#define FND_ROOT_CLASS(Self) FND_ROOT_CLASS_NAMED(#Self, Self)

// At namespace scope in the class's .cpp: registers the name at start-up so
// NSClassFromString finds the class before its first use.
#define FND_REGISTER_CLASS(Self) \
    static const ::fnd::class_detail::Registrar<Self> fndClassRegistrar_##Self {}
