#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/WorldModule.h"

namespace engine {

class Canvas;

/// The enabled canvases of a world, kept in drawing order for the event system and the
/// renderer. Canvases list themselves when enabled and leave when disabled.
class CanvasRegistry final : public WorldModule {
public:
    /// Made by World::GetModule.
    explicit CanvasRegistry(World& world) : WorldModule(world) { _canvases.reserve(16); }
    /// Unhooks the canvases still listed (normally none: scenes unload first).
    ~CanvasRegistry() override;

    /// The enabled canvases, bottom first (ascending sort order, then enable order).
    const std::vector<Canvas*>& InDrawOrder();
    /// Number of enabled canvases.
    std::size_t Count() const { return _canvases.size(); }

private:
    friend class Canvas;

    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);
    void OrderChanged() { _sorted = false; }

    std::vector<Canvas*> _canvases;
    std::uint64_t _nextSequence = 1;
    bool _sorted = true;
};

}  // namespace engine
