/*
 * Converts a value that holds one of several types into numbers, booleans, text or containers, so
 * that readers of parsed data can ask without testing the type first. Where no conversion exists,
 * the const accessors give 0, false, "" or a shared empty container. The non-const container
 * accessors instead turn the value itself into the type asked for and discard what it held.
 */
#include "engine/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

// Handed out by reference when the type does not match, so they must outlive the call.
static const ValueVector kEmptyVector;
static const ValueMap kEmptyMap;

Value::Value(const Value& other) = default;
Value::Value(Value&& other) noexcept = default;
Value& Value::operator=(const Value& other) = default;
Value& Value::operator=(Value&& other) noexcept = default;
Value::~Value() = default;

int64_t Value::asInt64() const {
    switch (getType()) {
    case Type::INTEGER:
        return std::get<int64_t>(data_);
    case Type::REAL: {
        double d = std::get<double>(data_);
        // Casting NaN or a double outside the int64 range is undefined in C++, so NaN becomes 0
        // and values from 9.2e18 up, just below the true limit, saturate; likewise on the negative
        // side.
        if (std::isnan(d)) return 0;
        if (d >= 9.2e18) return INT64_MAX;
        if (d <= -9.2e18) return INT64_MIN;
        return static_cast<int64_t>(d);
    }
    case Type::BOOLEAN:
        return std::get<bool>(data_) ? 1 : 0;
    case Type::STRING: {
        const std::string& s = std::get<std::string>(data_);
        const char* p = s.c_str();
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        char* end = nullptr;
        // Reads the leading number and ignores the rest, "12.7px" giving 12. Passing through a
        // double keeps whole numbers exact only up to 2^53.
        double d = std::strtod(p, &end);
        if (end == p) return 0;
        // The REAL case above deals with the range, so "1e30" gives INT64_MAX.
        return Value(d).asInt64();
    }
    default:
        return 0;
    }
}

int Value::asInt() const {
    int64_t v = asInt64();
    // Clamped instead of wrapped: 3000000000 gives 2147483647, not a negative number.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}

double Value::asDouble() const {
    switch (getType()) {
    case Type::INTEGER:
        return double(std::get<int64_t>(data_));
    case Type::REAL:
        return std::get<double>(data_);
    case Type::BOOLEAN:
        return std::get<bool>(data_) ? 1.0 : 0.0;
    case Type::STRING:
        return std::strtod(std::get<std::string>(data_).c_str(), nullptr);
    default:
        return 0;
    }
}

bool Value::asBool() const {
    switch (getType()) {
    case Type::INTEGER:
        return std::get<int64_t>(data_) != 0;
    case Type::REAL:
        return std::get<double>(data_) != 0;
    case Type::BOOLEAN:
        return std::get<bool>(data_);
    case Type::STRING: {
        const std::string& s = std::get<std::string>(data_);
        // Only these spellings count as words; other text is true when it starts with a number
        // other than 0, so "0.5" is true and "True" is false.
        if (s == "true" || s == "yes" || s == "TRUE" || s == "YES") return true;
        return std::strtod(s.c_str(), nullptr) != 0;
    }
    default:
        return false;
    }
}

namespace {
// The shortest text that reads back as the same double.
std::string shortestText(double v) {
    char buf[64];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the end comes from r.ptr.
    return std::string(buf, r.ptr);
#else
    // The browser build's C++ library has no floating-point to_chars.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        // 0.1 stops at one digit, while 0.1 + 0.2 needs all 17, which are enough for any double.
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
#endif
}
} // namespace

std::string Value::asString() const {
    switch (getType()) {
    case Type::INTEGER:
        return std::to_string(std::get<int64_t>(data_));
    case Type::REAL:
        // A whole number loses its fraction: 3.0 becomes "3".
        return shortestText(std::get<double>(data_));
    case Type::BOOLEAN:
        return std::get<bool>(data_) ? "true" : "false";
    case Type::STRING:
        return std::get<std::string>(data_);
    default:
        return "";
    }
}

const ValueVector& Value::asValueVector() const {
    return getType() == Type::VECTOR ? std::get<ValueVector>(data_) : kEmptyVector;
}
// addFrames relies on the empty map: a frame that is no dictionary simply lacks its x and is
// skipped.
const ValueMap& Value::asValueMap() const {
    return getType() == Type::MAP ? std::get<ValueMap>(data_) : kEmptyMap;
}
// On a non-const Value this overload is chosen even for reading, and it replaces a value of
// another type with an empty vector.
ValueVector& Value::asValueVector() {
    if (getType() != Type::VECTOR) data_ = ValueVector{};
    return std::get<ValueVector>(data_);
}
ValueMap& Value::asValueMap() {
    if (getType() != Type::MAP) data_ = ValueMap{};
    return std::get<ValueMap>(data_);
}

} // namespace engine
