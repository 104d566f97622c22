// A header of engine/time naming Bullet, which only engine/physics declares.
#include <btBulletDynamicsCommon.h>
