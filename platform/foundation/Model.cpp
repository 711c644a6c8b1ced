/*
 * Turns JSON values into model fields and back. Model::update and writeTo wrap the subclass's
 * readMapped and writeMapped in a catch-all. The model_detail overloads do the per-field work:
 * each read converts a value through the Json helpers, resets the field when the value is
 * unusable, and reports whether it was usable. Each write sets a JSON slot that member or
 * appendNull has first created inside an object or array.
 */
#include "platform/foundation/Model.h"

#include <climits>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"

namespace fnd {

void Model::update(const nlohmann::json& dictionary) {
    // Arrays, strings and null are ignored here, so every field keeps its value.
    if (!dictionary.is_object()) return;
    try {
        readMapped(dictionary);
    } catch (...) {
        // Reading is tolerant: a failure leaves the fields read so far.
    }
}

void Model::writeTo(nlohmann::json& out) const {
    // Starts from an empty object, so a writer that throws still leaves an object holding the keys
    // written before the throw.
    out = nlohmann::json::object();
    try {
        writeMapped(out);
    } catch (...) {
    }
}

nlohmann::json Model::toDictionary() const {
    nlohmann::json out;
    writeTo(out);
    return out;
}

namespace model_detail {

namespace {
template <class I>
bool readInteger(I& field, const nlohmann::json& v) {
    const auto n = jsonToInteger(v);
    if (!n) {
        field = 0;
        return false;
    }
    // Out-of-range values clamp rather than wrap: 3000000000 read into an int gives INT_MAX and
    // still counts as usable.
    if (*n > static_cast<long long>(std::numeric_limits<I>::max()))
        field = std::numeric_limits<I>::max();
    else if (*n < static_cast<long long>(std::numeric_limits<I>::min()))
        field = std::numeric_limits<I>::min();
    else
        field = static_cast<I>(*n);
    return true;
}
} // namespace

bool read(std::string& field, const nlohmann::json& v) {
    auto s = jsonToString(v);
    field = s ? std::move(*s) : std::string();
    return s.has_value();
}

bool read(int& field, const nlohmann::json& v) { return readInteger(field, v); }
bool read(long& field, const nlohmann::json& v) { return readInteger(field, v); }
bool read(long long& field, const nlohmann::json& v) { return readInteger(field, v); }

bool read(double& field, const nlohmann::json& v) {
    const auto d = jsonToDouble(v);
    field = d.value_or(0.0);
    return d.has_value();
}

bool read(float& field, const nlohmann::json& v) {
    const auto d = jsonToDouble(v);
    field = static_cast<float>(d.value_or(0.0));
    return d.has_value();
}

bool read(bool& field, const nlohmann::json& v) {
    const auto b = jsonToBool(v);
    field = b.value_or(false);
    return b.has_value();
}

bool read(nlohmann::json& field, const nlohmann::json& v) {
    // Any JSON value is kept as it is; a null is stored too, but reports unusable.
    field = v;
    return !v.is_null();
}

void write(const std::string& field, nlohmann::json& out) { out = field; }
void write(int field, nlohmann::json& out) { out = field; }
void write(long field, nlohmann::json& out) { out = field; }
void write(long long field, nlohmann::json& out) { out = field; }
// Infinity and NaN become null.
void write(double field, nlohmann::json& out) { out = std::isfinite(field) ? nlohmann::json(field) : nlohmann::json(); }
void write(float field, nlohmann::json& out) { write(static_cast<double>(field), out); }
void write(bool field, nlohmann::json& out) { out = field; }
void write(const nlohmann::json& field, nlohmann::json& out) { out = field; }

const nlohmann::json* find(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

nlohmann::json& member(nlohmann::json& object, const std::string& key) {
    // A slot that is not an object is replaced by an empty one so the key can be added, and
    // whatever it held is lost.
    if (!object.is_object()) object = nlohmann::json::object();
    return object[key];
}

bool isObject(const nlohmann::json& v) { return v.is_object(); }
bool isArray(const nlohmann::json& v) { return v.is_array(); }
size_t arraySize(const nlohmann::json& v) { return v.is_array() ? v.size() : 0; }
const nlohmann::json& arrayAt(const nlohmann::json& v, size_t i) { return v.at(i); }
void setNull(nlohmann::json& out) { out = nullptr; }
void setArray(nlohmann::json& out) { out = nlohmann::json::array(); }

nlohmann::json& appendNull(nlohmann::json& array) {
    // A slot that is not an array is likewise replaced. The returned null element is the slot that
    // the element's write then fills.
    if (!array.is_array()) array = nlohmann::json::array();
    array.push_back(nullptr);
    return array.back();
}

} // namespace model_detail

} // namespace fnd
