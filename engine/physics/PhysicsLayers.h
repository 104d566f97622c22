#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The project's table of up to 32 named physics layers and the masks built from their
/// names. A scene object's layer is an index into this table; queries take a mask with
/// one bit per layer. The table is process-wide because masks are computed once, by
/// code that has no world at hand, and the names come from project content.
class PhysicsLayers {
public:
    // --- Limits and well-known values --------------------------------------------------------
    /// Number of layers a project can have.
    static constexpr int Count = 32;
    /// The layer every object starts on; always named "Default".
    static constexpr int Default = 0;
    /// A mask that takes in every layer.
    static constexpr int AllLayers = -1;

    // --- The table ---------------------------------------------------------------------------
    /// Names layer `index` (1 to 31); an empty name leaves the slot undefined. Layer 0 stays
    /// "Default". Throws std::out_of_range or std::invalid_argument on a bad index.
    static void SetName(int index, std::string name);
    /// The name of layer `index`, empty when the slot is undefined or out of range.
    static const std::string& NameOf(int index);
    /// The index of the layer named `name`, or -1 when no layer has that name.
    static int IndexOf(std::string_view name);
    /// Forgets every name but "Default" (tests and content reloads start from here).
    static void Reset();

    // --- Masks -------------------------------------------------------------------------------
    /// The mask of the named layers; a name that is no layer adds nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    /// The mask of the named layers; a name that is no layer adds nothing.
    static int GetMask(const std::vector<std::string>& names);
    /// True when `layer` (0 to 31) is in `mask`.
    static bool Contains(int mask, int layer) {
        return layer >= 0 && layer < Count && ((static_cast<unsigned>(mask) >> static_cast<unsigned>(layer)) & 1u) != 0;
    }

private:
    static std::array<std::string, Count>& Names();
    static int MaskOf(std::string_view name);
};

}  // namespace engine
