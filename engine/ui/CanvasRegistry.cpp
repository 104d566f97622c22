#include "engine/ui/CanvasRegistry.h"

#include <algorithm>

#include "engine/ui/Canvas.h"

namespace engine {

CanvasRegistry::~CanvasRegistry() {
    // Scenes go before modules, so normally nothing is left; never leave a canvas pointing here.
    for (Canvas* canvas : _canvases) canvas->_registry = nullptr;
}

const std::vector<Canvas*>& CanvasRegistry::InDrawOrder() {
    if (!_sorted) {
        // Insertion sort: the list is short, nearly sorted, and this must not allocate.
        for (std::size_t i = 1; i < _canvases.size(); ++i) {
            Canvas* moving = _canvases[i];
            std::size_t j = i;
            auto before = [](const Canvas* a, const Canvas* b) {
                return a->_sortOrder != b->_sortOrder ? a->_sortOrder < b->_sortOrder
                                                      : a->_enableSequence < b->_enableSequence;
            };
            while (j > 0 && before(moving, _canvases[j - 1])) {
                _canvases[j] = _canvases[j - 1];
                --j;
            }
            _canvases[j] = moving;
        }
        _sorted = true;
    }
    return _canvases;
}

void CanvasRegistry::Add(Canvas& canvas) {
    if (canvas._registry == this) return;
    canvas._registry = this;
    canvas._enableSequence = _nextSequence++;
    _canvases.push_back(&canvas);
    _sorted = false;
}

void CanvasRegistry::Remove(Canvas& canvas) {
    if (canvas._registry != this) return;
    canvas._registry = nullptr;
    auto it = std::find(_canvases.begin(), _canvases.end(), &canvas);
    if (it != _canvases.end()) _canvases.erase(it);  // keeps the others in order
}

}  // namespace engine
