#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <span>
#include <utility>

namespace engine {

/// The authored names of an enumeration's values. Specialise it (with
/// LONGSHOT_ENUM_NAMES) for every enum that content files spell by name.
template <class E>
struct EnumNames;

/// True when EnumNames<E> has been specialised.
template <class E>
concept HasEnumNames = requires { EnumNames<E>::Entries; EnumNames<E>::TypeName; };

/// The value named `name`, if any.
template <class E>
    requires HasEnumNames<E>
std::optional<E> EnumFromName(std::string_view name) {
    for (const auto& [value, entryName] : EnumNames<E>::Entries) {
        if (entryName == name) return value;
    }
    return std::nullopt;
}

/// The name of `value`, or its number in decimal when it has no name.
template <class E>
    requires HasEnumNames<E>
std::string EnumName(E value) {
    for (const auto& [entryValue, entryName] : EnumNames<E>::Entries) {
        if (entryValue == value) return std::string(entryName);
    }
    return std::to_string(static_cast<long long>(value));
}

/// Every name, comma separated, for messages.
template <class E>
    requires HasEnumNames<E>
std::string EnumNameList() {
    std::string out;
    for (const auto& [value, entryName] : EnumNames<E>::Entries) {
        if (!out.empty()) out += ", ";
        out += entryName;
    }
    return out;
}

}  // namespace engine

/// Declares the authored names of an enum, at namespace scope outside any namespace:
///     LONGSHOT_ENUM_NAMES(game::EWeapon, {game::EWeapon::None, "None"}, {game::EWeapon::SniperRifle_1, "SniperRifle_1"})
#define LONGSHOT_ENUM_NAMES(EnumType, ...)                                                        \
    template <>                                                                                   \
    struct engine::EnumNames<EnumType> {                                                          \
        static constexpr std::string_view TypeName = #EnumType;                                   \
        static constexpr std::pair<EnumType, std::string_view> EntriesArray[] = {__VA_ARGS__};    \
        static constexpr std::span<const std::pair<EnumType, std::string_view>> Entries{EntriesArray}; \
    }
