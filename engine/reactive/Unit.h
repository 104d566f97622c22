#pragma once

namespace engine {

/// The payload of a notification that carries nothing: what a payload-less signal and a
/// timer deliver, so they can flow through the same operators as any other value.
struct Unit {
    /// Every Unit equals every other, so values of Unit never count as a change.
    constexpr bool operator==(const Unit&) const = default;
};

}  // namespace engine
