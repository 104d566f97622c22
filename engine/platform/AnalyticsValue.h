#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace engine {

/// One parameter value of an analytics or app event: an integer, a string or a boolean.
/// The three kinds stay distinct all the way to the wire, so a boolean never turns into
/// the text "true" or the number 1, and a string that reads like a number stays a string.
class AnalyticsValue {
public:
    /// The kinds a value can have.
    enum class Kind { Integer, String, Boolean };

    // --- Making values -------------------------------------------------------------------
    /// An integer value.
    AnalyticsValue(int value) : _value(value) {}
    /// A boolean value.
    AnalyticsValue(bool value) : _value(value) {}
    /// A string value.
    AnalyticsValue(std::string value) : _value(std::move(value)) {}
    /// A string value (spelled out so a literal does not decay to a pointer and become a bool).
    AnalyticsValue(const char* value) : _value(std::string(value)) {}
    /// A string value.
    AnalyticsValue(std::string_view value) : _value(std::string(value)) {}
    /// Any other type would pick a surprising conversion (a long, a double, a pointer).
    template <class T>
    AnalyticsValue(T) = delete;

    // --- Reading values ------------------------------------------------------------------
    /// Which of the three kinds this value is.
    Kind GetKind() const { return static_cast<Kind>(_value.index()); }
    /// True for an integer value.
    bool IsInteger() const { return GetKind() == Kind::Integer; }
    /// True for a string value.
    bool IsString() const { return GetKind() == Kind::String; }
    /// True for a boolean value.
    bool IsBoolean() const { return GetKind() == Kind::Boolean; }
    /// The integer. Throws std::bad_variant_access for another kind.
    int AsInteger() const { return std::get<int>(_value); }
    /// The string. Throws std::bad_variant_access for another kind.
    const std::string& AsString() const { return std::get<std::string>(_value); }
    /// The boolean. Throws std::bad_variant_access for another kind.
    bool AsBoolean() const { return std::get<bool>(_value); }

    /// Equal when both kind and value match (the integer 1 is not the boolean true).
    friend bool operator==(const AnalyticsValue& a, const AnalyticsValue& b) { return a._value == b._value; }

private:
    // The order matches Kind.
    std::variant<int, std::string, bool> _value;
};

}  // namespace engine
