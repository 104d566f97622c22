#pragma once

#include <string>
#include <utility>

#include "engine/math/Vector.h"

namespace engine {

/// A picture that images show, shared by every image that shows it (hold it as
/// `std::shared_ptr<const Sprite>`). Here it is a handle with a name and a size; the
/// renderer's loader attaches the pixels when it reads the picture's file.
class Sprite {
public:
    /// A sprite called `name` (its content path, say) of `sizePixels` pixels.
    Sprite(std::string name, Vector2Int sizePixels) : _name(std::move(name)), _size(sizePixels) {}
    virtual ~Sprite() = default;

    /// The sprite's name, as content refers to it.
    const std::string& Name() const { return _name; }
    /// Width and height of the picture, in pixels.
    Vector2Int Size() const { return _size; }

private:
    std::string _name;
    Vector2Int _size;
};

}  // namespace engine
