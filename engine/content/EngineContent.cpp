#include "engine/content/EngineContent.h"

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
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFile.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureSprite.h"
#include "engine/scene/AssetRegistry.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace engine {

namespace {

using Json = nlohmann::json;

/// Wraps a loader's own error in a content error naming the asset.
template <class F>
auto Guarded(const AssetRequest& request, F&& load) {
    try {
        return load();
    } catch (const ContentError&) {
        throw;
    } catch (const std::exception& error) {
        throw ContentError(request.path + ": " + error.what());
    }
}

float NumberOr(const Json& j, const char* key, float fallback, const std::string& where) {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_number()) throw ContentError(where + ": \"" + key + "\" must be a number");
    return j[key].get<float>();
}

std::string TextOf(const Json& j, const char* key, const std::string& where) {
    if (!j.contains(key) || !j[key].is_string()) throw ContentError(where + ": needs a \"" + key + "\" string");
    return j[key].get<std::string>();
}

void CheckKeys(const Json& j, const std::set<std::string>& allowed, const std::string& where) {
    if (!j.is_object()) throw ContentError(where + ": expected a dictionary");
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (allowed.count(it.key()) == 0) throw ContentError(where + ": unknown key \"" + it.key() + "\"");
    }
}

Vector3 VectorOf(const Json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3) throw ContentError(where + ": expected [x, y, z]");
    Vector3 v{0.0f};
    for (int i = 0; i < 3; ++i) {
        if (!j[static_cast<std::size_t>(i)].is_number()) throw ContentError(where + ": expected [x, y, z] of numbers");
        v[i] = j[static_cast<std::size_t>(i)].get<float>();
    }
    return v;
}

/// Reads a list of keys `[[time, [x, y, z]], ...]`, handing each to `add`.
template <class F>
void ReadKeys(const Json& keys, const std::string& where, F&& add) {
    if (!keys.is_array() || keys.empty()) throw ContentError(where + ": expected a list of [time, [x, y, z]] keys");
    for (const Json& key : keys) {
        if (!key.is_array() || key.size() != 2 || !key[0].is_number()) {
            throw ContentError(where + ": a key must be [time, [x, y, z]]");
        }
        add(key[0].get<float>(), VectorOf(key[1], where));
    }
}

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
    TextOf(j, "clip", path);
    auto clip = std::make_shared<AnimationClip>();
    if (!j.contains("length")) throw ContentError(path + ": needs a \"length\" in seconds");
    clip->length = NumberOr(j, "length", 0.0f, path);
    if (!(clip->length > 0.0f)) throw ContentError(path + ": \"length\" must be above 0");
    if (!j.contains("loop") || !j["loop"].is_boolean()) throw ContentError(path + ": needs a \"loop\" true or false");
    clip->loop = j["loop"].get<bool>();
    if (j.contains("events")) ReadEvents(j["events"], clip->events, path);
    if (j.contains("bones")) {
        if (!j["bones"].is_object()) throw ContentError(path + ": \"bones\" must be a dictionary of bone paths");
        for (auto it = j["bones"].begin(); it != j["bones"].end(); ++it) {
            const std::string where = path + ": bone '" + it.key() + "'";
            CheckKeys(it.value(), {"rotation", "position"}, where);
            BoneCurve curve;
            curve.path = it.key();
            if (it.value().contains("rotation")) {
                ReadKeys(it.value()["rotation"], where + " rotation", [&](float time, const Vector3& euler) {
                    curve.rotations.push_back(RotationKey{time, Angles::FromEuler(euler)});
                });
            }
            if (it.value().contains("position")) {
                ReadKeys(it.value()["position"], where + " position", [&](float time, const Vector3& position) {
                    curve.positions.push_back(PositionKey{time, position});
                });
            }
            for (const RotationKey& key : curve.rotations) {
                if (key.time < 0.0f || key.time > clip->length) throw ContentError(where + ": a key lies outside the clip");
            }
            for (const PositionKey& key : curve.positions) {
                if (key.time < 0.0f || key.time > clip->length) throw ContentError(where + ": a key lies outside the clip");
            }
            clip->bones.push_back(std::move(curve));
        }
    }
    for (const AnimationEvent& e : clip->events) {
        if (e.time < 0.0f || e.time > clip->length) throw ContentError(path + ": event '" + e.operation + "' lies outside the clip");
    }
    return clip;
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
    CheckKeys(j, {"animator", "parameters", "defaultState", "states", "transitions"}, path);
    AnimatorControllerBuilder builder(TextOf(j, "animator", path));
    for (const Json& p : j.value("parameters", Json::array())) {
        const std::string where = path + ": parameter";
        CheckKeys(p, {"name", "type", "default"}, where);
        const std::string type = TextOf(p, "type", where);
        if (type == "Float") {
            builder.AddFloat(TextOf(p, "name", where), NumberOr(p, "default", 0.0f, where));
        } else if (type == "Trigger") {
            builder.AddTrigger(TextOf(p, "name", where));
        } else {
            throw ContentError(where + " '" + TextOf(p, "name", where) + "': type must be \"Float\" or \"Trigger\"");
        }
    }
    for (const Json& s : j.value("states", Json::array())) {
        const std::string where = path + ": state";
        CheckKeys(s, {"name", "clip", "length", "loop", "speed", "speedParameter", "cycleOffsetParameter", "events"},
                  where);
        AnimatorState authored;
        authored.name = TextOf(s, "name", where);
        if (s.contains("clip")) {
            // The clip file brings length, loop, poses and events; the state may add events.
            if (s.contains("length") || s.contains("loop")) {
                throw ContentError(where + " '" + authored.name + "': takes \"length\" and \"loop\" from its clip");
            }
            authored.clip = *request.content.Load<AnimationClip>(TextOf(s, "clip", where));
        } else {
            if (!s.contains("loop") || !s["loop"].is_boolean()) throw ContentError(where + ": needs a \"loop\" true or false");
            authored.clip.length = NumberOr(s, "length", 0.0f, where);
            authored.clip.loop = s["loop"].get<bool>();
        }
        if (s.contains("events")) ReadEvents(s["events"], authored.clip.events, where);
        AnimatorStateBuilder state = builder.AddState(std::move(authored));
        if (s.contains("speed")) state.Speed(NumberOr(s, "speed", 1.0f, where));
        if (s.contains("speedParameter")) state.SpeedParameter(TextOf(s, "speedParameter", where));
        if (s.contains("cycleOffsetParameter")) state.CycleOffsetParameter(TextOf(s, "cycleOffsetParameter", where));
    }
    if (j.contains("defaultState")) builder.SetDefaultState(TextOf(j, "defaultState", path));
    for (const Json& t : j.value("transitions", Json::array())) {
        const std::string where = path + ": transition";
        CheckKeys(t, {"from", "to", "anyState", "trigger", "exitTime", "duration", "canTransitionToSelf"}, where);
        const bool any = t.value("anyState", false);
        AnimatorTransitionBuilder transition =
            any ? builder.AddAnyStateTransition(TextOf(t, "to", where)) : builder.AddTransition(TextOf(t, "from", where), TextOf(t, "to", where));
        if (t.contains("trigger")) transition.Trigger(TextOf(t, "trigger", where));
        if (t.contains("exitTime")) transition.ExitTime(NumberOr(t, "exitTime", 1.0f, where));
        if (t.contains("duration")) transition.Duration(NumberOr(t, "duration", 0.0f, where));
        if (t.contains("canTransitionToSelf")) transition.CanTransitionToSelf(t["canTransitionToSelf"].get<bool>());
    }
    try {
        return std::const_pointer_cast<AnimatorController>(builder.Build());
    } catch (const std::invalid_argument& error) {
        throw ContentError(path + ": " + error.what());
    }
}

}  // namespace

void EngineContent::RegisterAll() {
    // User interface.
    ComponentRegistry::Register<Canvas>();
    ComponentRegistry::Register<UiRect>();
    ComponentRegistry::Register<Image>();
    ComponentRegistry::Register<Text>();
    ComponentRegistry::Register<CanvasGroup>();
    ComponentRegistry::Register<Button>();
    ComponentRegistry::Register<ClipPlayer>();
    // Cameras and drawing.
    ComponentRegistry::Register<Camera>();
    ComponentRegistry::Register<MeshRenderer>();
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
            auto texture = r.content.Load<Texture>(r.path);
            return std::static_pointer_cast<Sprite>(std::make_shared<TextureSprite>(r.path, texture));
        });
    });
    AssetRegistry::Register<AudioClip>("AudioClip", [](const AssetRequest& r) {
        return Guarded(r, [&] { return std::const_pointer_cast<AudioClip>(AudioClip::LoadWav(r.file)); });
    });
    AssetRegistry::Register<AnimationClip>("AnimationClip", [](const AssetRequest& r) { return LoadClip(r); });
    AssetRegistry::Register<AnimatorController>("AnimatorController", [](const AssetRequest& r) { return LoadAnimator(r); });
    ConfigAssetRegistry::Register<Material>("Material");
    // One mesh file serves the renderer (Mesh) and the collider (ConvexHull).
    AssetRegistry::Register<Mesh>("Mesh", [](const AssetRequest& r) {
        return Guarded(r, [&] { return std::make_shared<Mesh>(MeshFile::FromJson(r.content.ReadJson(r.path), r.path)); });
    });
    AssetRegistry::Register<ConvexHull>("ConvexHull", [](const AssetRequest& r) {
        return Guarded(r, [&] { return std::make_shared<ConvexHull>(ConvexHull::FromJson(r.content.ReadJson(r.path), r.path)); });
    });
}

void EngineContent::LoadLayers(ContentLibrary& content, std::string_view path) {
    const Json j = content.ReadJson(path);
    const std::string where(path);
    CheckKeys(j, {"layers"}, where);
    if (!j.contains("layers") || !j["layers"].is_object()) throw ContentError(where + ": needs a \"layers\" dictionary");
    PhysicsLayers::Reset();
    for (auto it = j["layers"].begin(); it != j["layers"].end(); ++it) {
        int index = -1;
        try {
            std::size_t used = 0;
            index = std::stoi(it.key(), &used);
            if (used != it.key().size()) index = -1;
        } catch (const std::exception&) {
            index = -1;
        }
        if (index < 1 || index > 31) throw ContentError(where + ": layer index \"" + it.key() + "\" must be 1 to 31");
        if (!it.value().is_string() || it.value().get<std::string>().empty()) {
            throw ContentError(where + ": layer " + it.key() + " needs a name");
        }
        if (PhysicsLayers::IndexOf(it.value().get<std::string>()) >= 0) {
            throw ContentError(where + ": the name '" + it.value().get<std::string>() + "' is used twice");
        }
        PhysicsLayers::SetName(index, it.value().get<std::string>());
    }
    content.SetLayerResolver([](std::string_view name) { return PhysicsLayers::IndexOf(name); });
}

}  // namespace engine
