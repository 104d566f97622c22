/*
 * Looks up the physics module of the world current at each call.
 */
#include "engine/physics/Physics.h"

#include "engine/core/World.h"

namespace engine {

PhysicsWorld& Physics::Current() { return World::Current().GetModule<PhysicsWorld>(); }

}  // namespace engine
