#include "engine/core/Object.h"

namespace engine {

Object::Object() : _anchor(std::make_shared<detail::ObjectAnchor>()) { _anchor->target = this; }

Object::~Object() { _anchor->target = nullptr; }

}  // namespace engine
