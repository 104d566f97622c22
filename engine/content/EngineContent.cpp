#include "engine/content/EngineContent.h"

#include <set>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorControllerBuilder.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/di/ObjectContext.h"
#include "engine/di/ProjectContext.h"
#include "engine/di/SceneContext.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Billboard.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Material.h"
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

/// An animator controller file:
///   { "animator": "Agent",
///     "parameters": [ {"name": "Offset", "type": "Float", "default": 0}, {"name": "Shot", "type": "Trigger"} ],
///     "defaultState": "Idle",
///     "states": [ {"name": "Idle", "length": 1.0, "loop": true, "speed": 1, "speedParameter": "...",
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
        CheckKeys(s, {"name", "length", "loop", "speed", "speedParameter", "cycleOffsetParameter", "events"}, where);
        if (!s.contains("loop") || !s["loop"].is_boolean()) throw ContentError(where + ": needs a \"loop\" true or false");
        AnimatorStateBuilder state = builder.AddState(TextOf(s, "name", where), NumberOr(s, "length", 0.0f, where),
                                                     s["loop"].get<bool>());
        if (s.contains("speed")) state.Speed(NumberOr(s, "speed", 1.0f, where));
        if (s.contains("speedParameter")) state.SpeedParameter(TextOf(s, "speedParameter", where));
        if (s.contains("cycleOffsetParameter")) state.CycleOffsetParameter(TextOf(s, "cycleOffsetParameter", where));
        for (const Json& e : s.value("events", Json::array())) {
            CheckKeys(e, {"time", "operation"}, where + " event");
            state.Event(NumberOr(e, "time", 0.0f, where), TextOf(e, "operation", where + " event"));
        }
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
    AssetRegistry::Register<AnimatorController>("AnimatorController", [](const AssetRequest& r) { return LoadAnimator(r); });
    ConfigAssetRegistry::Register<Material>("Material");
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
