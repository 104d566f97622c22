/*
 * Registers the engine's component types and asset loaders, and reads the project's layer table
 * and build list. Registration only stores functions; a loader runs later, when content asks for
 * an asset, and turns a file into a shared object. The JSON readers check each value's presence,
 * type and range before taking it, and report trouble as a ContentError that says where it lies.
 * Loaders may load other assets through the request's content library, as an animator state does
 * with its clip. LoadLayers is the function here that changes shared engine state while reading a
 * file, since it replaces the physics layer names.
 */
#include "engine/content/EngineContent.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorControllerBuilder.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/di/ObjectContext.h"
#include "engine/di/ProjectContext.h"
#include "engine/di/SceneContext.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/ConvexHull.h"
#include "engine/physics/ConvexHullCollider.h"
#include "engine/physics/DestructionKit.h"
#include "engine/physics/FracturePiece.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Billboard.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFile.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/ScopeOverlay.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureSprite.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/AssetRegistry.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyPointer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace engine {

namespace {

using Json = nlohmann::json;

/// Wraps a loader's own error in a content error naming the asset.
template <class F>
auto Guarded(const AssetRequest& request, F&& load) {
    // A ContentError already says where the trouble is, so it passes through untouched. Catching
    // it first keeps an asset loaded from within another loader from having a second path put in
    // front of its message.
    try {
        return load();
    } catch (const ContentError&) {
        throw;
    } catch (const std::exception& error) {
        throw ContentError(request.path + ": " + error.what());
    }
}

// Unknown keys are errors so that a misspelt optional key is reported instead of quietly leaving
// its default in force. Anything but a dictionary is refused too, so callers may look up keys
// afterwards.
void CheckKeys(const Json& j, const std::set<std::string>& allowed, const std::string& where) {
    if (!j.is_object()) throw ContentError(where + ": expected a dictionary");
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (allowed.count(it.key()) == 0) throw ContentError(where + ": unknown key \"" + it.key() + "\"");
    }
}

float NumberOr(const Json& j, const char* key, float fallback, const std::string& where) {
    // Only an absent key gives the fallback. A key that is present with null fails the number test
    // below.
    if (!j.contains(key)) return fallback;
    if (!j[key].is_number()) throw ContentError(where + ": \"" + key + "\" must be a number");
    const double value = j[key].get<double>();
    // Converting a double beyond float's range is undefined, so the test comes before the cast.
    // For example 1e39 is refused, as the largest float is about 3.4e38, while a tiny value such
    // as 1e-60 passes and becomes 0.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
        throw ContentError(where + ": \"" + key + "\" is out of range");
    }
    return static_cast<float>(value);
}

std::string TextOf(const Json& j, const char* key, const std::string& where) {
    if (!j.contains(key) || !j[key].is_string()) throw ContentError(where + ": needs a \"" + key + "\" string");
    return j[key].get<std::string>();
}

/// A JSON number as a float, refused when no float holds it.
float FloatOf(const Json& number, const std::string& where) {
    // The caller must have checked that this is a number; otherwise get would throw the JSON
    // library's own error in place of a ContentError.
    const double value = number.get<double>();
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
        throw ContentError(where + ": a number is out of range");
    }
    return static_cast<float>(value);
}

Vector3 VectorOf(const Json& j, const std::string& where) {
    // Exactly three elements are required, so a short list is refused rather than filled up with
    // zeros.
    if (!j.is_array() || j.size() != 3) throw ContentError(where + ": expected [x, y, z]");
    Vector3 v{0.0f};
    for (int i = 0; i < 3; ++i) {
        if (!j[static_cast<std::size_t>(i)].is_number()) throw ContentError(where + ": expected [x, y, z] of numbers");
        v[i] = FloatOf(j[static_cast<std::size_t>(i)], where);
    }
    return v;
}

/// Reads a list of keys `[[time, [x, y, z]], ...]`, handing each to `add`.
template <class F>
void ReadKeys(const Json& keys, const std::string& where, F&& add) {
    // An empty list is refused: a bone without rotation or position keys leaves that field out
    // instead.
    if (!keys.is_array() || keys.empty()) throw ContentError(where + ": expected a list of [time, [x, y, z]] keys");
    // Counted before the loop, so an oversized list is refused before any of its keys is
    // converted.
    if (keys.size() > AnimationClip::MaxKeysPerCurve) {
        throw ContentError(where + ": " + std::to_string(keys.size()) + " keys; a curve holds at most " +
                           std::to_string(AnimationClip::MaxKeysPerCurve));
    }
    for (const Json& key : keys) {
        if (!key.is_array() || key.size() != 2 || !key[0].is_number()) {
            throw ContentError(where + ": a key must be [time, [x, y, z]]");
        }
        // The time is only checked to fit a float here. The clip's length is not known to this
        // function, so LoadClip compares the two once the keys are in.
        add(FloatOf(key[0], where), VectorOf(key[1], where));
    }
}

// Both ends are allowed. NaN fails both comparisons and so counts as out of bounds.
bool ClipLengthInBounds(double length) { return length >= AnimationClip::MinLength && length <= AnimationClip::MaxLength; }

std::string Seconds(double value) {
    char text[32];
    // %g drops trailing zeros and keeps at most six significant digits, so a half reads 0.5 where
    // std::to_string would give 0.500000. Such a text fits easily in 32 characters.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

/// Why a clip's length is refused, after the field's name.
std::string ClipLengthProblem(double length) {
    return "is " + Seconds(length) + " s; a clip lasts from " + Seconds(AnimationClip::MinLength) + " to " +
           Seconds(AnimationClip::MaxLength) + " s";
}

// Like ClipLengthProblem, returns only the end of a sentence. LoadClip and LoadAnimator each put
// their own place and field name in front, so both refuse a clip in the same words.
std::string ClipEventsProblem(std::size_t count) {
    return "holds " + std::to_string(count) + " events; a clip carries at most " + std::to_string(AnimationClip::MaxEvents);
}

// Appends to `out` and leaves two checks to the caller: how many events there are, and whether
// their times lie within the clip. A missing time means 0, but the operation is required.
void ReadEvents(const Json& events, std::vector<AnimationEvent>& out, const std::string& where) {
    if (!events.is_array()) throw ContentError(where + ": \"events\" must be a list");
    for (const Json& e : events) {
        CheckKeys(e, {"time", "operation"}, where + " event");
        out.push_back(AnimationEvent{NumberOr(e, "time", 0.0f, where), TextOf(e, "operation", where + " event"), {}});
    }
}

/// A clip file (poses and events on a timeline):
///   { "clip": "EnemyShoot", "length": 0.8, "loop": true,
///     "events": [ {"time": 0.3, "operation": "OnShot"} ],
///     "bones": { "Hips/Spine": { "rotation": [[0, [0, 0, 0]], [0.4, [10, 0, 0]]],
///                                "position": [[0, [0, 1, 0]]] } } }
/// Rotations are local Euler angles in degrees, positions local, times in seconds.
std::shared_ptr<AnimationClip> LoadClip(const AssetRequest& request) {
    const Json j = request.content.ReadJson(request.path);
    const std::string& path = request.path;
    CheckKeys(j, {"clip", "length", "loop", "events", "bones"}, path);
    // Called for its check alone: the file must carry a clip name, though the returned text is not
    // stored in the clip.
    TextOf(j, "clip", path);
    auto clip = std::make_shared<AnimationClip>();
    if (!j.contains("length")) throw ContentError(path + ": needs a \"length\" in seconds");
    // The fallback is never used, because the line above has already refused a file without a
    // length.
    clip->length = NumberOr(j, "length", 0.0f, path);
    // Zero and negative lengths get this plainer message; the next line handles positive lengths
    // that are too short or too long.
    if (!(clip->length > 0.0f)) throw ContentError(path + ": \"length\" must be above 0");
    if (!ClipLengthInBounds(clip->length)) throw ContentError(path + ": \"length\" " + ClipLengthProblem(clip->length));
    if (!j.contains("loop") || !j["loop"].is_boolean()) throw ContentError(path + ": needs a \"loop\" true or false");
    clip->loop = j["loop"].get<bool>();
    if (j.contains("events")) {
        ReadEvents(j["events"], clip->events, path);
        // Checked once the events are in the vector. A refusal throws, so the half-built clip is
        // simply dropped.
        if (clip->events.size() > AnimationClip::MaxEvents) throw ContentError(path + ": \"events\" " + ClipEventsProblem(clip->events.size()));
    }
    if (j.contains("bones")) {
        if (!j["bones"].is_object()) throw ContentError(path + ": \"bones\" must be a dictionary of bone paths");
        // The JSON library's default dictionary sorts its keys, so the curves come out in order of
        // bone path, not in the order the file lists them.
        for (auto it = j["bones"].begin(); it != j["bones"].end(); ++it) {
            const std::string where = path + ": bone '" + it.key() + "'";
            CheckKeys(it.value(), {"rotation", "position"}, where);
            // A bone with neither rotation nor position still adds a curve, with both key lists
            // empty.
            BoneCurve curve;
            curve.path = it.key();
            if (it.value().contains("rotation")) {
                ReadKeys(it.value()["rotation"], where + " rotation", [&](float time, const Vector3& euler) {
                    // Angles are converted once, at load, so the clip holds rotations and no
                    // longer the Euler degrees of the file.
                    curve.rotations.push_back(RotationKey{time, Angles::FromEuler(euler)});
                });
            }
            if (it.value().contains("position")) {
                ReadKeys(it.value()["position"], where + " position", [&](float time, const Vector3& position) {
                    curve.positions.push_back(PositionKey{time, position});
                });
            }
            // A key exactly at the end is allowed: with a length of 0.8, a key at 0.8 passes and
            // one at 0.81 is refused. Both numbers went through the same cast to float, so equal
            // numbers in the file still compare equal here.
            for (const RotationKey& key : curve.rotations) {
                if (key.time < 0.0f || key.time > clip->length) throw ContentError(where + ": a key lies outside the clip");
            }
            for (const PositionKey& key : curve.positions) {
                if (key.time < 0.0f || key.time > clip->length) throw ContentError(where + ": a key lies outside the clip");
            }
            clip->bones.push_back(std::move(curve));
        }
    }
    // Events follow the same rule as keys: time 0 and the clip's full length are both inside.
    for (const AnimationEvent& e : clip->events) {
        if (e.time < 0.0f || e.time > clip->length) throw ContentError(path + ": event '" + e.operation + "' lies outside the clip");
    }
    return clip;
}

/// One dictionary of an animator file, read with every error naming the file, the entry
/// ("transitions[2]") and the key. Values are checked before they are taken, so the JSON
/// library's own type errors never reach the author.
class AnimatorEntry {
public:
    // Keeps a reference to the dictionary, not a copy, so the parsed document must outlive the
    // entry. LoadAnimator holds the document in a local variable for its whole run.
    AnimatorEntry(const Json& j, std::string where) : _j(j), _where(std::move(where)) {
        if (!_j.is_object()) throw ContentError(_where + ": expected a dictionary, found " + JsonKind(_j));
    }

    [[noreturn]] void Fail(const std::string& key, const std::string& problem) const {
        // An empty key leaves out the field part. With the place "a.json: transitions[2]" and the
        // key "to", a missing value reads "a.json: transitions[2], field 'to': missing".
        throw ContentError(_where + (key.empty() ? "" : ", field '" + key + "'") + ": " + problem);
    }
    void CheckKeys(std::initializer_list<const char*> allowed) const {
        for (auto it = _j.begin(); it != _j.end(); ++it) {
            bool known = false;
            // Compares with every allowed name; the lists are a handful of words, so no set is
            // built as in the free CheckKeys.
            for (const char* key : allowed) known = known || it.key() == key;
            if (!known) Fail("", "unknown key \"" + it.key() + "\"");
        }
    }
    bool Has(const char* key) const { return _j.contains(key); }
    /// A required string.
    std::string Text(const char* key) const {
        // Presence must be tested first: the entry is const, and the library's const operator[]
        // may not be used with a key that is not there.
        if (!_j.contains(key)) Fail(key, "missing");
        const Json& v = _j[key];
        if (!v.is_string()) Fail(key, "expected a string, found " + JsonKind(v));
        return v.get<std::string>();
    }
    /// An optional number that a float holds.
    float Number(const char* key, float fallback) const {
        // As in NumberOr, the fallback stands for an absent key only; a value of the wrong kind is
        // refused, and the message says what was found.
        if (!_j.contains(key)) return fallback;
        const Json& v = _j[key];
        if (!v.is_number()) Fail(key, "expected a number, found " + JsonKind(v));
        const double value = v.get<double>();
        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
            Fail(key, "the number is out of range");
        }
        return static_cast<float>(value);
    }
    /// An optional boolean.
    bool Boolean(const char* key, bool fallback) const {
        if (!_j.contains(key)) return fallback;
        const Json& v = _j[key];
        if (!v.is_boolean()) Fail(key, "expected true or false, found " + JsonKind(v));
        return v.get<bool>();
    }
    /// An optional list (empty when absent).
    const Json& List(const char* key) const {
        // The function returns a reference, so an absent list needs an object that outlives the
        // call. One constant empty array serves every entry, and callers can loop over it without
        // a special case.
        static const Json empty = Json::array();
        if (!_j.contains(key)) return empty;
        const Json& v = _j[key];
        if (!v.is_array()) Fail(key, "expected a list, found " + JsonKind(v));
        return v;
    }
    const std::string& Where() const { return _where; }

private:
    const Json& _j;
    std::string _where;
};

// The index counts from 0, so "states[0]" in a message is the first state in the file.
std::string Indexed(const std::string& path, const char* list, std::size_t index) {
    return path + ": " + list + "[" + std::to_string(index) + "]";
}

/// An animator controller file:
///   { "animator": "Agent",
///     "parameters": [ {"name": "Offset", "type": "Float", "default": 0}, {"name": "Shot", "type": "Trigger"} ],
///     "defaultState": "Idle",
///     "states": [ {"name": "Idle", "clip": "clips/idle.json", "speed": 1, "speedParameter": "...",
///                  "cycleOffsetParameter": "Offset"},
///                 {"name": "Wait", "length": 1.0, "loop": true, "speed": 1, "speedParameter": "...",
///                  "cycleOffsetParameter": "Offset", "events": [ {"time": 0.5, "operation": "OnShot"} ]} ],
///     "transitions": [ {"from": "Idle", "to": "Run", "trigger": "Run", "exitTime": 0.9, "duration": 0.2},
///                      {"anyState": true, "to": "Dead", "trigger": "Death", "duration": 0.1} ] }
std::shared_ptr<AnimatorController> LoadAnimator(const AssetRequest& request) {
    const Json j = request.content.ReadJson(request.path);
    const std::string& path = request.path;
    // Refuses a file whose top level is not a dictionary before any key is looked up.
    const AnimatorEntry file(j, path);
    file.CheckKeys({"animator", "parameters", "defaultState", "states", "transitions"});
    AnimatorControllerBuilder builder(file.Text("animator"));
    const Json& parameters = file.List("parameters");
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const AnimatorEntry p(parameters[i], Indexed(path, "parameters", i));
        p.CheckKeys({"name", "type", "default"});
        const std::string type = p.Text("type");
        if (type == "Float") {
            builder.AddFloat(p.Text("name"), p.Number("default", 0.0f));
        } else if (type == "Trigger") {
            builder.AddTrigger(p.Text("name"));
        } else {
            // Fail throws, so a parameter of another type never reaches the builder.
            p.Fail("type", "must be \"Float\" or \"Trigger\", not \"" + type + "\"");
        }
    }
    const Json& states = file.List("states");
    for (std::size_t i = 0; i < states.size(); ++i) {
        const AnimatorEntry s(states[i], Indexed(path, "states", i));
        s.CheckKeys({"name", "clip", "length", "loop", "speed", "speedParameter", "cycleOffsetParameter", "events"});
        AnimatorState authored;
        authored.name = s.Text("name");
        if (s.Has("clip")) {
            // The clip file brings length, loop, poses and events; the state may add events.
            if (s.Has("length") || s.Has("loop")) s.Fail("clip", "the state takes \"length\" and \"loop\" from its clip");
            const std::string clipPath = s.Text("clip");
            try {
                // Copies the loaded clip into the state, so the events added below belong to this
                // state and do not change the clip object the content library handed out.
                authored.clip = *request.content.Load<AnimationClip>(clipPath);
            } catch (const ContentError& error) {
                // Wraps the clip's own error, so the message names the state as well as the clip
                // file and its problem.
                s.Fail("clip", "cannot load '" + clipPath + "': " + error.what());
            }
        } else {
            // Without a clip file the state must say whether it loops. The fallback passed to
            // Boolean below is therefore never used.
            if (!s.Has("loop")) s.Fail("loop", "missing (true or false)");
            authored.clip.length = s.Number("length", 0.0f);
            authored.clip.loop = s.Boolean("loop", false);
            // Only positive lengths are held against the bounds here. A missing, zero or negative
            // one goes on to the builder as it stands.
            if (s.Has("length") && authored.clip.length > 0.0f && !ClipLengthInBounds(authored.clip.length)) {
                s.Fail("length", ClipLengthProblem(authored.clip.length));
            }
        }
        const Json& events = s.List("events");
        // The limit covers both sources together: a clip file with 3 events and a state adding 2
        // count as 5. It is checked before the first of the state's events is appended.
        if (authored.clip.events.size() + events.size() > AnimationClip::MaxEvents) {
            s.Fail("events", ClipEventsProblem(authored.clip.events.size() + events.size()));
        }
        for (std::size_t e = 0; e < events.size(); ++e) {
            // Extends the state's own place, giving for example "a.json: states[1].events[0]".
            const AnimatorEntry event(events[e], s.Where() + ".events[" + std::to_string(e) + "]");
            event.CheckKeys({"time", "operation"});
            authored.clip.events.push_back(AnimationEvent{event.Number("time", 0.0f), event.Text("operation"), {}});
        }
        // Moves the state away, so `authored` must not be read after this; the remaining settings
        // go through the returned builder.
        AnimatorStateBuilder state = builder.AddState(std::move(authored));
        // A setter is called only when its key is present, so for an absent key the builder's own
        // default stands and the fallback given to Number is not used.
        if (s.Has("speed")) state.Speed(s.Number("speed", 1.0f));
        if (s.Has("speedParameter")) state.SpeedParameter(s.Text("speedParameter"));
        if (s.Has("cycleOffsetParameter")) state.CycleOffsetParameter(s.Text("cycleOffsetParameter"));
    }
    if (file.Has("defaultState")) builder.SetDefaultState(file.Text("defaultState"));
    const Json& transitions = file.List("transitions");
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorEntry t(transitions[i], Indexed(path, "transitions", i));
        t.CheckKeys({"from", "to", "anyState", "trigger", "exitTime", "duration", "canTransitionToSelf"});
        const bool any = t.Boolean("anyState", false);
        AnimatorTransitionBuilder transition =
            any ? builder.AddAnyStateTransition(t.Text("to")) : builder.AddTransition(t.Text("from"), t.Text("to"));
        // As with states, absent keys leave the builder's settings alone, so a transition without
        // a trigger or an exit time differs from one that gives a value.
        if (t.Has("trigger")) transition.Trigger(t.Text("trigger"));
        if (t.Has("exitTime")) transition.ExitTime(t.Number("exitTime", 1.0f));
        if (t.Has("duration")) transition.Duration(t.Number("duration", 0.0f));
        if (t.Has("canTransitionToSelf")) transition.CanTransitionToSelf(t.Boolean("canTransitionToSelf", false));
    }
    try {
        // Build returns a pointer to a const controller; the cast only makes it fit this loader's
        // return type.
        return std::const_pointer_cast<AnimatorController>(builder.Build());
    } catch (const std::invalid_argument& error) {
        // The builder knows nothing of files, so its complaint gets the path put in front here.
        throw ContentError(path + ": " + error.what());
    }
}

}  // namespace

// Reads no files: each asset type is tied to a function that runs when such an asset is requested.
// Loaders whose helpers throw other exceptions are wrapped in Guarded, while LoadClip and
// LoadAnimator build their own ContentErrors. `r.file` is what gets opened directly, and `r.path`
// is what content lookups and messages use.
void EngineContent::RegisterAll() {
    // User interface.
    ComponentRegistry::Register<Canvas>();
    ComponentRegistry::Register<UiRect>();
    ComponentRegistry::Register<Image>();
    ComponentRegistry::Register<Text>();
    ComponentRegistry::Register<CanvasGroup>();
    ComponentRegistry::Register<Button>();
    ComponentRegistry::Register<ClipPlayer>();
    ComponentRegistry::Register<KeyPointer>();
    ComponentRegistry::Register<HorizontalLayoutGroup>();
    // Cameras and drawing.
    ComponentRegistry::Register<Camera>();
    ComponentRegistry::Register<MeshRenderer>();
    ComponentRegistry::Register<DirectionalLight>();
    ComponentRegistry::Register<SceneLighting>();
    ComponentRegistry::Register<ParticleBurst>();
    ComponentRegistry::Register<Billboard>();
    ComponentRegistry::Register<TrailRenderer>();
    ComponentRegistry::Register<ScopeOverlay>();
    // Sound.
    ComponentRegistry::Register<AudioSource>();
    // Physics.
    ComponentRegistry::Register<BoxCollider>();
    ComponentRegistry::Register<SphereCollider>();
    ComponentRegistry::Register<CapsuleCollider>();
    ComponentRegistry::Register<MeshCollider>();
    ComponentRegistry::Register<Rigidbody>();
    ComponentRegistry::Register<HingeJoint>();
    ComponentRegistry::Register<ConeTwistJoint>();
    // Navigation.
    ComponentRegistry::Register<NavMeshAgent>();
    ComponentRegistry::Register<NavMeshSource>();
    ComponentRegistry::Register<NavMeshSurface>();
    ComponentRegistry::Register<ConvexHullCollider>();
    ComponentRegistry::Register<FracturePiece>();
    ComponentRegistry::Register<DestructionKit>();
    // Animation.
    ComponentRegistry::Register<Animator>();
    // Composition.
    ComponentRegistry::Register<ProjectContext>();
    ComponentRegistry::Register<SceneContext>();
    ComponentRegistry::Register<ObjectContext>();

    AssetRegistry::Register<Texture>("Texture", [](const AssetRequest& r) {
        return Guarded(r, [&] { return std::make_shared<Texture>(Texture::LoadPng(r.file)); });
    });
    AssetRegistry::Register<Sprite>("Sprite", [](const AssetRequest& r) -> std::shared_ptr<Sprite> {
        return Guarded(r, [&] {
            // A sprite has the same path as its image. The texture is requested through the
            // content library under its own type, and the sprite holds on to it.
            auto texture = r.content.Load<Texture>(r.path);
            return std::static_pointer_cast<Sprite>(std::make_shared<TextureSprite>(r.path, texture));
        });
    });
    AssetRegistry::Register<AudioClip>("AudioClip", [](const AssetRequest& r) {
        // LoadWav returns a pointer to a const clip; the cast fits it to the registered type.
        return Guarded(r, [&] { return std::const_pointer_cast<AudioClip>(AudioClip::LoadWav(r.file)); });
    });
    // Not wrapped in Guarded, since LoadClip already puts the path in the errors it raises.
    AssetRegistry::Register<AnimationClip>("AnimationClip", [](const AssetRequest& r) { return LoadClip(r); });
    AssetRegistry::Register<AnimatorController>("AnimatorController", [](const AssetRequest& r) { return LoadAnimator(r); });
    ConfigAssetRegistry::Register<Material>("Material");
    // One mesh file serves the renderer (Mesh) and the collider (ConvexHull).
    AssetRegistry::Register<Mesh>("Mesh", [](const AssetRequest& r) {
        // Passes the path along with the JSON, so the parser is told which file the data came
        // from.
        return Guarded(r, [&] { return std::make_shared<Mesh>(MeshFile::FromJson(r.content.ReadJson(r.path), r.path)); });
    });
    // A baked navigation mesh that cannot be used is no reason to refuse the level: it keeps
    // its problem, the surface rebuilds with a warning, and the validator reports it.
    AssetRegistry::Register<NavMeshData>("NavMeshData", [](const AssetRequest& r) {
        std::ifstream file(r.file, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration. These iterators take the bytes raw, without skipping white space,
        // and a file that could not be opened gives an empty vector.
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        auto data = std::make_shared<NavMeshData>(file.bad() ? NavMeshData() : NavMeshData::FromBytes(bytes));
        // Set whatever came of the bytes, so that data with a problem can still be traced to its
        // file.
        data->SetPath(r.path);
        return data;
    });
    AssetRegistry::Register<ConvexHull>("ConvexHull", [](const AssetRequest& r) {
        // Reads the same kind of file as the Mesh loader above; the requested type decides which
        // of the two objects is made from it.
        return Guarded(r, [&] { return std::make_shared<ConvexHull>(ConvexHull::FromJson(r.content.ReadJson(r.path), r.path)); });
    });
}

// Works in two stages: the whole table is checked into a local map, and only then are the global
// names replaced.
void EngineContent::LoadLayers(ContentLibrary& content, std::string_view path) {
    const Json j = content.ReadJson(path);
    const std::string where(path);
    CheckKeys(j, {"layers"}, where);
    if (!j.contains("layers") || !j["layers"].is_object()) throw ContentError(where + ": needs a \"layers\" dictionary");
    // Read whole before anything changes, so a refused table leaves the layers as they were.
    std::map<int, std::string> names{{PhysicsLayers::Default, "Default"}};
    for (auto it = j["layers"].begin(); it != j["layers"].end(); ++it) {
        const std::string& key = it.key();
        int index = -1;
        // Accepts one or two digits without a leading zero, so each index has a single spelling:
        // "7" gives 7, while "07", "-1" and "abc" leave the index at -1 and fail the range test
        // below. "32" is converted and then refused as too large. The length limit also keeps
        // std::stoi from overflowing.
        if (!key.empty() && key.size() <= 2 && key.find_first_not_of("0123456789") == std::string::npos && key[0] != '0') {
            index = std::stoi(key);
        }
        if (index < 1 || index > 31) throw ContentError(where + ": layer index \"" + key + "\" must be 1 to 31");
        if (!it.value().is_string() || it.value().get<std::string>().empty()) {
            throw ContentError(where + ": layer " + key + " needs a name");
        }
        const std::string name = it.value().get<std::string>();
        // The map starts out with "Default" in it, so no other layer can take that name. The
        // comparison is exact, so names that differ only in case are two names.
        for (const auto& [other, taken] : names) {
            if (taken == name) throw ContentError(where + ": the name '" + name + "' is used twice");
        }
        // emplace would keep an existing entry, but the spelling rule above means that no two keys
        // of the table share an index.
        names.emplace(index, name);
    }
    // Comes after the last check that can throw and before the first SetName, so names from an
    // earlier table are cleared without losing the new ones.
    PhysicsLayers::Reset();
    for (const auto& [index, name] : names) {
        // The default layer is in the map only for the duplicate check, so it is not set again.
        if (index != PhysicsLayers::Default) PhysicsLayers::SetName(index, name);
    }
    // Asks PhysicsLayers at each call and captures nothing, so it does not depend on the local
    // map, which is gone once this function returns.
    content.SetLayerResolver([](std::string_view name) { return PhysicsLayers::IndexOf(name); });
}

// An entry's place in the returned list is its build index, so file order is kept. The list is
// never empty, and one bad entry refuses the whole of it.
std::vector<BuildListEntry> EngineContent::LoadBuildList(ContentLibrary& content, std::string_view path) {
    const Json j = content.ReadJson(path);
    const std::string where(path);
    CheckKeys(j, {"scenes"}, where);
    if (!j.contains("scenes") || !j["scenes"].is_array() || j["scenes"].empty()) {
        throw ContentError(where + ": needs a \"scenes\" list, the scene of build index 0 first");
    }
    std::vector<BuildListEntry> entries;
    std::set<std::string> names;
    for (std::size_t i = 0; i < j["scenes"].size(); ++i) {
        const Json& e = j["scenes"][i];
        // Messages count scenes from 0, the same number as the build index.
        const std::string at = where + ": scene " + std::to_string(i);
        if (!e.is_object()) throw ContentError(at + " must be a dictionary with \"name\" and \"file\"");
        CheckKeys(e, {"name", "file"}, at);
        if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty()) {
            throw ContentError(at + " needs a \"name\"");
        }
        if (!e.contains("file") || !e["file"].is_string()) throw ContentError(at + " needs a \"file\"");
        BuildListEntry entry{e["name"].get<std::string>(), e["file"].get<std::string>()};
        // insert reports false when the name is already in the set, which catches a repeat at its
        // second use.
        if (!names.insert(entry.name).second) throw ContentError(at + ": the name '" + entry.name + "' is used twice");
        std::filesystem::path file;
        try {
            file = content.Resolve(entry.file);
        } catch (const ContentError& error) {
            // Adds the scene's number to the error, because Resolve is given only the file name
            // and cannot tell which entry it came from.
            throw ContentError(at + ": " + error.what());
        }
        // Checks only that an ordinary file is there, so a folder is refused too; the scene itself
        // is not opened or parsed here.
        if (!std::filesystem::is_regular_file(file)) throw ContentError(at + ": no scene file '" + entry.file + "'");
        // Moved last, as the messages above still read the entry's name and file.
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace engine
