#pragma once

#include <string>
#include <string_view>
#include <typeinfo>

namespace engine {

namespace detail {
/// The compiler's signature of this function, which spells out T.
template <class T>
constexpr std::string_view PrettySignature() {
    return __PRETTY_FUNCTION__;
}
/// The type spelled in a PrettySignature, without anonymous-namespace noise.
std::string TypeNameFromSignature(std::string_view signature);
}  // namespace detail

/// A readable name of T ("engine::Camera"), for messages. Computed once per type.
template <class T>
const std::string& TypeName() {
    static const std::string name = detail::TypeNameFromSignature(detail::PrettySignature<T>());
    return name;
}

/// A readable name of a run-time type (demangled), for messages about objects whose static
/// type is only an interface.
std::string TypeName(const std::type_info& type);

}  // namespace engine
