// A dynamically typed value as found in property lists: integers, reals, strings, booleans,
// arrays and dictionaries.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
  public:
    enum class Type { NONE, INTEGER, REAL, BOOLEAN, STRING, VECTOR, MAP };

    Value() = default;
    Value(int v) : data_(int64_t(v)) {}
    Value(int64_t v) : data_(v) {}
    Value(double v) : data_(v) {}
    Value(float v) : data_(double(v)) {}
    Value(bool v) : data_(v) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(ValueVector v) : data_(std::move(v)) {}
    Value(ValueMap v) : data_(std::move(v)) {}
    // Out of line: inlined into a caller, GCC 12 reads the moved variant as maybe uninitialised.
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Type getType() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return getType() == Type::NONE; }

    /// Conversions are lenient: a string "12" reads as 12, a bool as 0/1, anything else as 0.
    int asInt() const;
    int64_t asInt64() const;
    double asDouble() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    /// "true"/"yes"/non-zero numbers read as true.
    bool asBool() const;
    /// Numbers are written in their shortest exact decimal form.
    std::string asString() const;

    /// Empty containers when the value has another type.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    bool operator==(const Value& o) const { return data_ == o.data_; }

  private:
    std::variant<std::monostate, int64_t, double, bool, std::string, ValueVector, ValueMap> data_;
};

} // namespace engine
