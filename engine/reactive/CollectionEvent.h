#pragma once

#include <cstddef>

namespace engine {

/// What an ObservableCollection reports when an element comes or goes.
template <typename T>
struct CollectionEvent {
    std::size_t index;  ///< position of the element: where it now is (added) or where it was (removed)
    T value;            ///< a copy of the element

    /// Events are equal when index and value are.
    bool operator==(const CollectionEvent&) const = default;
};

}  // namespace engine
