#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace fnd {

// Root of the JSON-mapped models. A model declares its key map (server key →
// field) once; reading is tolerant and never throws:
//   - a number where text is expected becomes its text ("7", "2.5");
//   - numeric text where a number is expected becomes the number;
//   - null or a wrong type leaves the field empty (default);
//   - a key missing from the reply leaves the field as it was;
//   - an optional field (a boxed value) is none for null or an unusable value;
//   - nested models come from objects, arrays of models from arrays of objects
//     (other elements are skipped).
//
//   class QVMFundModel : public fnd::Mapped<QVMFundModel, BaseModel> {
//   public:
//       std::string fundCode;
//       double rate = 0;
//       std::vector<std::shared_ptr<QVMTagModel>> tags;
//       static void mapKeys(fnd::KeyMap<QVMFundModel>& m) {
//           m("fund_code", &QVMFundModel::fundCode)("rate", &QVMFundModel::rate)("tags", &QVMFundModel::tags);
//       }
//   };
//   auto fund = QVMFundModel::fromJSON(reply["data"]);
//
// A subclass that declares mapKeys replaces its parent's key map (the parent's
// keys are not read unless it calls m.include(Parent::keyMap())); a subclass
// without mapKeys reads with its parent's map.
class Model {
public:
    virtual ~Model() = default;

    // Reads the mapped keys of an object; anything else changes nothing.
    void update(const nlohmann::json& dictionary);
    // The mapped fields under their server keys.
    void writeTo(nlohmann::json& out) const;
    nlohmann::json toDictionary() const;

protected:
    virtual void readMapped(const nlohmann::json&) {}
    virtual void writeMapped(nlohmann::json&) const {}
};

namespace model_detail {
// Each read returns whether the value was usable; unusable values reset the field.
bool read(std::string& field, const nlohmann::json& v);
bool read(int& field, const nlohmann::json& v);
bool read(long& field, const nlohmann::json& v);
bool read(long long& field, const nlohmann::json& v);
bool read(double& field, const nlohmann::json& v);
bool read(float& field, const nlohmann::json& v);
bool read(bool& field, const nlohmann::json& v);
bool read(nlohmann::json& field, const nlohmann::json& v);

void write(const std::string& field, nlohmann::json& out);
void write(int field, nlohmann::json& out);
void write(long field, nlohmann::json& out);
void write(long long field, nlohmann::json& out);
void write(double field, nlohmann::json& out);
void write(float field, nlohmann::json& out);
void write(bool field, nlohmann::json& out);
void write(const nlohmann::json& field, nlohmann::json& out);

const nlohmann::json* find(const nlohmann::json& object, std::string_view key);
nlohmann::json& member(nlohmann::json& object, const std::string& key);
bool isObject(const nlohmann::json& v);
bool isArray(const nlohmann::json& v);
size_t arraySize(const nlohmann::json& v);
const nlohmann::json& arrayAt(const nlohmann::json& v, size_t i);
void setNull(nlohmann::json& out);
void setArray(nlohmann::json& out);
nlohmann::json& appendNull(nlohmann::json& array);

template <class M>
std::shared_ptr<M> make() {
    if constexpr (requires { { M::create() } -> std::convertible_to<std::shared_ptr<M>>; })
        return M::create();
    else
        return std::make_shared<M>();
}

template <class M>
    requires std::derived_from<M, Model>
bool read(std::shared_ptr<M>& field, const nlohmann::json& v) {
    if (!isObject(v)) {
        field = nullptr;
        return false;
    }
    field = make<M>();
    if (field) field->update(v);
    return field != nullptr;
}

template <class M>
    requires std::derived_from<M, Model>
void write(const std::shared_ptr<M>& field, nlohmann::json& out) {
    if (field)
        field->writeTo(out);
    else
        setNull(out);
}

// A nested model held by value: reset, then read from an object.
template <class M>
    requires std::derived_from<M, Model> && std::is_default_constructible_v<M> && std::is_copy_assignable_v<M>
bool read(M& field, const nlohmann::json& v) {
    field = M{};
    if (!isObject(v)) return false;
    field.update(v);
    return true;
}

template <class M>
    requires std::derived_from<M, Model>
void write(const M& field, nlohmann::json& out) {
    field.writeTo(out);
}

// Boxed values: none where the plain field would not take the value.
template <class T>
bool read(std::optional<T>& field, const nlohmann::json& v) {
    T value{};
    if (!read(value, v)) {
        field.reset();
        return false;
    }
    field = std::move(value);
    return true;
}

template <class T>
void write(const std::optional<T>& field, nlohmann::json& out) {
    if (field)
        write(*field, out);
    else
        setNull(out);
}

// Arrays: unusable elements are skipped.
template <class E>
bool read(std::vector<E>& field, const nlohmann::json& v) {
    field.clear();
    if (!isArray(v)) return false;
    const size_t n = arraySize(v);
    for (size_t i = 0; i < n; ++i) {
        E e{};
        if (read(e, arrayAt(v, i))) field.push_back(std::move(e));
    }
    return true;
}

template <class E>
void write(const std::vector<E>& field, nlohmann::json& out) {
    setArray(out);
    for (const auto& e : field) write(e, appendNull(out));
}
} // namespace model_detail

template <class T>
class KeyMap {
public:
    struct Entry {
        std::string key;
        std::function<void(T&, const nlohmann::json&)> read;
        std::function<void(const T&, nlohmann::json&)> write;
    };

    // Maps a server key to a field of T (or of a base of T).
    template <class F, class C>
        requires std::is_base_of_v<C, T>
    KeyMap& operator()(const std::string& key, F C::*field) {
        entries_.push_back({key,
                            [field](T& object, const nlohmann::json& v) { model_detail::read(object.*field, v); },
                            [field](const T& object, nlohmann::json& out) { model_detail::write(object.*field, out); }});
        return *this;
    }

    // A key read (and, given `write`, written) by the model's own code, for
    // values that need a conversion: milliseconds into a date, the "list" of
    // an object into models. A throwing reader leaves the field as it was.
    KeyMap& custom(const std::string& key, std::function<void(T&, const nlohmann::json&)> read,
                   std::function<void(const T&, nlohmann::json&)> write = {}) {
        entries_.push_back({key, std::move(read), std::move(write)});
        return *this;
    }

    // Adds the entries of a base class's map (the explicit way to keep them).
    template <class B>
        requires std::is_base_of_v<B, T>
    KeyMap& include(const KeyMap<B>& parent) {
        for (const auto& e : parent.entries()) {
            Entry copy{e.key, [r = e.read](T& o, const nlohmann::json& v) { r(o, v); }, {}};
            if (e.write) copy.write = [w = e.write](const T& o, nlohmann::json& out) { w(o, out); };
            entries_.push_back(std::move(copy));
        }
        return *this;
    }

    void read(T& object, const nlohmann::json& dictionary) const {
        for (const auto& e : entries_) {
            const nlohmann::json* v = model_detail::find(dictionary, e.key);
            if (!v || !e.read) continue;
            try {
                e.read(object, *v);
            } catch (...) {
                // Tolerant: one bad value never stops the others.
            }
        }
    }
    void write(const T& object, nlohmann::json& out) const {
        for (const auto& e : entries_)
            if (e.write) e.write(object, model_detail::member(out, e.key));
    }

    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<std::string> keys() const {
        std::vector<std::string> k;
        for (const auto& e : entries_) k.push_back(e.key);
        return k;
    }

private:
    std::vector<Entry> entries_;
};

// CRTP base that gives Self its key map, fromJSON and the array adapter.
template <class Self, class Base = Model>
class Mapped : public Base {
public:
    using Base::Base;

    static const KeyMap<Self>& keyMap() {
        static const KeyMap<Self> map = [] {
            KeyMap<Self> m;
            if constexpr (requires(KeyMap<Self>& km) { Self::mapKeys(km); })
                Self::mapKeys(m);
            else if constexpr (requires { Base::keyMap(); })
                m.include(Base::keyMap());
            return m;
        }();
        return map;
    }

    // A new model read from an object; nullptr for anything else.
    static std::shared_ptr<Self> fromJSON(const nlohmann::json& dictionary) {
        std::shared_ptr<Self> model;
        if (model_detail::read(model, dictionary)) return model;
        return nullptr;
    }

    // The array adapter: one model per object element; other elements are skipped.
    static std::vector<std::shared_ptr<Self>> arrayFromJSON(const nlohmann::json& array) {
        std::vector<std::shared_ptr<Self>> models;
        model_detail::read(models, array);
        return models;
    }

protected:
    void readMapped(const nlohmann::json& dictionary) override {
        keyMap().read(static_cast<Self&>(*this), dictionary);
    }
    void writeMapped(nlohmann::json& out) const override {
        keyMap().write(static_cast<const Self&>(*this), out);
    }
};

} // namespace fnd
