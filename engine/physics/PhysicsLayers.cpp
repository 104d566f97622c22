/*
 * Keeps one process-wide array of layer names and builds bit masks by looking names up in it.
 * Masks are plain ints computed at the call, so renaming a layer later leaves earlier masks
 * unchanged. An undefined slot is an empty string.
 */
#include "engine/physics/PhysicsLayers.h"

#include <stdexcept>

namespace engine {

std::array<std::string, PhysicsLayers::Count>& PhysicsLayers::Names() {
    // Built on the first call, so other static initialisers can use it.
    static std::array<std::string, Count> names = [] {
        std::array<std::string, Count> initial;
        initial[Default] = "Default";
        return initial;
    }();
    return names;
}

void PhysicsLayers::SetName(int index, std::string name) {
    if (index < 0 || index >= Count) throw std::out_of_range("physics layer " + std::to_string(index) + " is out of 0..31");
    if (index == Default) {
        if (name == "Default") return;
        throw std::invalid_argument("physics layer 0 is always \"Default\"");
    }
    Names()[static_cast<std::size_t>(index)] = std::move(name);
}

const std::string& PhysicsLayers::NameOf(int index) {
    static const std::string none;
    if (index < 0 || index >= Count) return none;
    return Names()[static_cast<std::size_t>(index)];
}

int PhysicsLayers::IndexOf(std::string_view name) {
    // Undefined slots are empty too, so without this an empty name would match one.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < Count; ++i) {
        // With duplicate names the lowest index wins.
        if (names[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

void PhysicsLayers::Reset() {
    auto& names = Names();
    for (std::size_t i = 1; i < names.size(); ++i) names[i].clear();
}

int PhysicsLayers::MaskOf(std::string_view name) {
    const int index = IndexOf(name);
    if (index < 0) return 0;
    // Shifted unsigned because layer 31 lands on the sign bit; layer 3 gives 8.
    return static_cast<int>(1u << static_cast<unsigned>(index));
}

int PhysicsLayers::GetMask(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    for (std::string_view name : names) mask |= static_cast<unsigned>(MaskOf(name));
    return static_cast<int>(mask);
}

int PhysicsLayers::GetMask(const std::vector<std::string>& names) {
    unsigned mask = 0;
    for (const std::string& name : names) mask |= static_cast<unsigned>(MaskOf(name));
    return static_cast<int>(mask);
}

}  // namespace engine
