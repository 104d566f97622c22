/*
 * Each factory call takes a pooled record from the current world's TweenManager, fills in its
 * target, duration and body, and returns a handle holding the record's id. No value is read or
 * moved here: the start value is captured later, in the manager's Tweens phase, which leaves the
 * caller time to chain setters on the handle. Value tweens go through MakeValue and transform
 * tweens through MakeTransform. The kill functions look the manager up and pass the request on.
 */
#include "engine/tween/Tween.h"

#include <stdexcept>
#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Angles.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRecord.h"

namespace engine {

using detail::TransformProperty;

template <class T>
TweenHandle Tween::MakeValue(const void* target, TweenGetter<T> getter, TweenSetter<T> setter,
                             const T& endValue, float duration) {
    // Checked before Acquire, which already lists the record as Pending; throwing after it would
    // leave a record without a body for the next frame to start.
    if (!getter || !setter) throw std::invalid_argument("a tween needs both a getter and a setter");
    TweenManager& manager = TweenManager::Current();
    detail::TweenRecord& record = manager.Acquire();
    record.target = target;
    // Kept as given: whether it means seconds or a speed depends on SetSpeedBased, which can still
    // be called on the handle, so Capture settles it.
    record.durationSetting = duration;
    detail::ValueBody<T> body;
    body.getter = std::move(getter);
    body.setter = std::move(setter);
    body.configured = endValue;
    record.body = std::move(body);
    return manager.HandleOf(record);
}

// Takes both kinds of end value but the property decides which one is used; callers pass a neutral
// value for the other.
TweenHandle Tween::MakeTransform(Transform& transform, TransformProperty property, const Vector3& endVector,
                                 const Quaternion& endRotation, float duration) {
    TweenManager& manager = TweenManager::Current();
    detail::TweenRecord& record = manager.Acquire();
    record.target = &transform;
    record.durationSetting = duration;
    detail::TransformBody body;
    body.transform = &transform;
    // The body holds a raw transform pointer, so the owner's anchor is kept beside it. LinksAlive
    // looks at the anchor before the pointer is used, and a destroyed object then ends the tween.
    body.anchor = transform.Owner().Anchor();
    body.property = property;
    body.configuredVector = endVector;
    // An absolute rotation is written unchanged by the final step, so it has to be of unit length
    // from the start.
    body.configuredRotation = glm::normalize(endRotation);
    record.body = std::move(body);
    return manager.HandleOf(record);
}

// --- Values ----------------------------------------------------------------------------------

TweenHandle Tween::To(TweenGetter<float> getter, TweenSetter<float> setter, float endValue,
                      float duration) {
    // Without a target, Kill(target) cannot find this tween; its handle, KillAll or a later
    // SetTarget still reach it.
    return MakeValue<float>(nullptr, std::move(getter), std::move(setter), endValue, duration);
}

TweenHandle Tween::To(TweenGetter<Color> getter, TweenSetter<Color> setter, Color endValue,
                      float duration) {
    return MakeValue<Color>(nullptr, std::move(getter), std::move(setter), endValue, duration);
}

TweenHandle Tween::To(TweenGetter<Vector3> getter, TweenSetter<Vector3> setter, const Vector3& endValue,
                      float duration) {
    return MakeValue<Vector3>(nullptr, std::move(getter), std::move(setter), endValue, duration);
}

TweenHandle Tween::To(TweenGetter<Quaternion> getter, TweenSetter<Quaternion> setter,
                      const Quaternion& endValue, float duration) {
    // MakeValue stores end values of every type as they come, so the rotation is normalized before
    // it gets there.
    return MakeValue<Quaternion>(nullptr, std::move(getter), std::move(setter), glm::normalize(endValue), duration);
}

TweenHandle Tween::To(const void* target, TweenGetter<float> getter, TweenSetter<float> setter,
                      float endValue, float duration) {
    return MakeValue<float>(target, std::move(getter), std::move(setter), endValue, duration);
}

TweenHandle Tween::To(const void* target, TweenGetter<Color> getter, TweenSetter<Color> setter,
                      Color endValue, float duration) {
    return MakeValue<Color>(target, std::move(getter), std::move(setter), endValue, duration);
}

TweenHandle Tween::To(const void* target, TweenGetter<Vector3> getter, TweenSetter<Vector3> setter,
                      const Vector3& endValue, float duration) {
    return MakeValue<Vector3>(target, std::move(getter), std::move(setter), endValue, duration);
}

TweenHandle Tween::To(const void* target, TweenGetter<Quaternion> getter, TweenSetter<Quaternion> setter,
                      const Quaternion& endValue, float duration) {
    return MakeValue<Quaternion>(target, std::move(getter), std::move(setter), glm::normalize(endValue), duration);
}

TweenHandle Tween::Float(const void* target, TweenGetter<float> getter, TweenSetter<float> setter,
                         float endValue, float duration) {
    // Builds the same record as To with a target and a float.
    return MakeValue<float>(target, std::move(getter), std::move(setter), endValue, duration);
}

// --- Transforms ------------------------------------------------------------------------------

TweenHandle Tween::Move(Transform& transform, const Vector3& endPosition, float duration) {
    return MakeTransform(transform, TransformProperty::Position, endPosition, IdentityRotation(), duration);
}

TweenHandle Tween::MoveLocal(Transform& transform, const Vector3& endPosition, float duration) {
    return MakeTransform(transform, TransformProperty::LocalPosition, endPosition, IdentityRotation(), duration);
}

TweenHandle Tween::Rotate(Transform& transform, const Quaternion& endRotation, float duration) {
    return MakeTransform(transform, TransformProperty::Rotation, Vector3(0.0f), endRotation, duration);
}

TweenHandle Tween::Rotate(Transform& transform, const Vector3& endEulerDegrees, float duration) {
    // The angles become a quaternion at once, so whole turns are lost: 270 degrees about one axis
    // is the same orientation as -90 and is reached by the shorter turn.
    return MakeTransform(transform, TransformProperty::Rotation, Vector3(0.0f), Angles::FromEuler(endEulerDegrees),
                         duration);
}

TweenHandle Tween::RotateLocal(Transform& transform, const Quaternion& endRotation, float duration) {
    return MakeTransform(transform, TransformProperty::LocalRotation, Vector3(0.0f), endRotation, duration);
}

TweenHandle Tween::RotateLocal(Transform& transform, const Vector3& endEulerDegrees, float duration) {
    return MakeTransform(transform, TransformProperty::LocalRotation, Vector3(0.0f),
                         Angles::FromEuler(endEulerDegrees), duration);
}

TweenHandle Tween::LocalScale(Transform& transform, const Vector3& endScale, float duration) {
    // When speed-based, the distance is the length of the scale difference: from (1,1,1) to
    // (2,2,2) is about 1.73, so a speed of 1 takes about 1.73 seconds.
    return MakeTransform(transform, TransformProperty::LocalScale, endScale, IdentityRotation(), duration);
}

// --- Sequences and killing -------------------------------------------------------------------

SequenceHandle Tween::Sequence() {
    TweenManager& manager = TweenManager::Current();
    detail::TweenRecord& record = manager.Acquire();
    detail::SequenceBody body;
    // Storage left by a finished sequence is reused when there is some. A sequence that gets no
    // steps completes when it starts.
    body.steps = manager.TakeStepList();
    record.body = std::move(body);
    return SequenceHandle(manager.HandleOf(record));
}

int Tween::Kill(const void* target, bool complete) {
    // Without a world or a manager there is nothing to kill, so the answer is 0 and not an error.
    if (!World::HasCurrent()) return 0;
    TweenManager* manager = World::Current().FindModule<TweenManager>();
    return manager != nullptr ? manager->Kill(target, complete) : 0;
}

int Tween::KillAll(bool complete) {
    // The count takes a sequence as one, whatever the number of its steps.
    if (!World::HasCurrent()) return 0;
    TweenManager* manager = World::Current().FindModule<TweenManager>();
    return manager != nullptr ? manager->KillAll(complete) : 0;
}

}  // namespace engine
