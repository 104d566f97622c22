#pragma once

#include <string>
#include <utility>
#include <variant>

#include "engine/animation/AnimationEventReceiver.h"
#include "engine/animation/AnimationEventTable.h"

namespace engine {

/// What a component class fills in its static `DescribeAnimationEvents`: the operations
/// clips may call on it by name. An operation takes nothing, a float, an int, a string or
/// the whole event. A number argument converts to the number type asked for; an event
/// without a fitting argument passes 0 or the empty string.
template <class C>
class AnimationEventSet {
public:
    /// Registers into `table`.
    explicit AnimationEventSet(AnimationEventTable& table) : _table(table) {}

    /// Answers `operation` by calling `method()`.
    AnimationEventSet& On(std::string operation, void (C::*method)()) {
        _table.Add(std::move(operation),
                   [method](AnimationEventReceiver& r, const AnimationEvent&) { (Self(r).*method)(); });
        return *this;
    }
    /// Answers `operation` by calling `method(the event's number)`.
    AnimationEventSet& On(std::string operation, void (C::*method)(float)) {
        _table.Add(std::move(operation), [method](AnimationEventReceiver& r, const AnimationEvent& e) {
            (Self(r).*method)(AsFloat(e.argument));
        });
        return *this;
    }
    /// Answers `operation` by calling `method(the event's number)`.
    AnimationEventSet& On(std::string operation, void (C::*method)(int)) {
        _table.Add(std::move(operation), [method](AnimationEventReceiver& r, const AnimationEvent& e) {
            (Self(r).*method)(AsInt(e.argument));
        });
        return *this;
    }
    /// Answers `operation` by calling `method(the event's string)`.
    AnimationEventSet& On(std::string operation, void (C::*method)(const std::string&)) {
        _table.Add(std::move(operation), [method](AnimationEventReceiver& r, const AnimationEvent& e) {
            static const std::string empty;
            const std::string* text = std::get_if<std::string>(&e.argument);
            (Self(r).*method)(text != nullptr ? *text : empty);
        });
        return *this;
    }
    /// Answers `operation` by calling `method(the event)`.
    AnimationEventSet& On(std::string operation, void (C::*method)(const AnimationEvent&)) {
        _table.Add(std::move(operation),
                   [method](AnimationEventReceiver& r, const AnimationEvent& e) { (Self(r).*method)(e); });
        return *this;
    }

private:
    static C& Self(AnimationEventReceiver& receiver) { return static_cast<C&>(receiver); }
    static float AsFloat(const AnimationEventArgument& a) {
        if (const float* f = std::get_if<float>(&a)) return *f;
        if (const int* i = std::get_if<int>(&a)) return static_cast<float>(*i);
        return 0.0f;
    }
    static int AsInt(const AnimationEventArgument& a) {
        if (const int* i = std::get_if<int>(&a)) return *i;
        if (const float* f = std::get_if<float>(&a)) return static_cast<int>(*f);
        return 0;
    }

    AnimationEventTable& _table;
};

}  // namespace engine
