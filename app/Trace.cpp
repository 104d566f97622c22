#include "app/Trace.h"

#include "app/TraceWatch.h"

#include <utility>

#include "engine/core/EnumNames.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/di/DiContainer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RaycastHit.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/AnalyticsJson.h"
#include "engine/platform/IAnalyticsClient.h"
#include "game/ui/GamePause.h"
#include "game/agents/AgentView.h"
#include "game/audio/SoundPlayer.h"
#include "game/core/BodyPartMono.h"
#include "game/core/EGunState.h"
#include "game/core/IGameController.h"
#include "game/gun/GunController.h"
#include "game/player/PlayerController.h"
#include "game/progression/PPSerialization.h"
#include "game/ui/DefeatScreenView.h"
#include "game/ui/UINavigation.h"

namespace app {

namespace {

/// Passes every event on to the client installed before it, and writes it to the trace.
class TracingAnalyticsClient final : public engine::IAnalyticsClient {
public:
    TracingAnalyticsClient(Trace& trace, std::shared_ptr<engine::IAnalyticsClient> next)
        : _trace(trace), _next(std::move(next)) {}
    void ReportEvent(const std::string& name, const engine::AnalyticsParams& params) override {
        _trace.Write("analytics", {{"name", name}, {"params", engine::AnalyticsJson::Params(params)}});
        if (_next) _next->ReportEvent(name, params);
    }

private:
    Trace& _trace;
    std::shared_ptr<engine::IAnalyticsClient> _next;
};

Trace* g_current = nullptr;

/// The reason the defeat window gives.
std::string DefeatText(const game::UINavigation& navigation) {
    const engine::SceneObject* window = navigation.defeatWindowObj.Get();
    const game::DefeatScreenView* view = window != nullptr ? window->GetComponent<game::DefeatScreenView>() : nullptr;
    return view != nullptr ? view->Message() : std::string();
}

nlohmann::json Point(const engine::Vector3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

/// The body part a collider covers, "none" for none.
std::string PartName(const engine::Collider* collider) {
    if (collider == nullptr) return "none";
    if (const auto* tag = collider->Owner().GetComponent<game::BodyPartMono>()) return engine::EnumName(tag->BodyPart);
    return "none";
}

}  // namespace

Trace::Trace(engine::World& world, std::FILE* out, bool realTime)
    : _world(world), _out(out), _realTime(realTime), _start(std::chrono::steady_clock::now()) {
    // Events go on to the client installed before (the desktop's, in a run of the game).
    _previousAnalytics = engine::Analytics::SetClient(nullptr);
    engine::Analytics::SetClient(std::make_shared<TracingAnalyticsClient>(*this, _previousAnalytics));
    game::PPSerialization::SetSaveListener([this](const std::string& key, std::string_view text) {
        Write("save", {{"key", key}, {"bytes", text.size()}});
    });
    game::SoundPlayer::SetPlayListener([this](game::ESound sound, float volume) {
        Write("sound", {{"key", engine::EnumName(sound)}, {"volume", volume}});
    });
    _watch = std::make_unique<TraceWatch>(world, *this);
    g_current = this;
}

void Trace::Captured(const std::string& file, int width, int height) {
    if (g_current != nullptr) g_current->Write("capture", {{"file", file}, {"width", width}, {"height", height}});
}

Trace::~Trace() {
    if (g_current == this) g_current = nullptr;
    _watch.reset();
    _countSubscription.Clear();
    _gunSubscriptions.Clear();
    _agentSubscriptions.Clear();
    game::PPSerialization::SetSaveListener(nullptr);
    game::SoundPlayer::SetPlayListener(nullptr);
    engine::Analytics::SetClient(_previousAnalytics);
    if (_out != nullptr) std::fflush(_out);
}

void Trace::Write(const std::string& type, nlohmann::json fields) {
    nlohmann::ordered_json line;
    line["frame"] = _frame;
    line["time"] = _world.GetClock().Time();
    if (_realTime) line["real"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
    line["event"] = type;
    for (auto& [key, value] : fields.items()) line[key] = value;
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (_out != nullptr) {
        std::fwrite(text.data(), 1, text.size(), _out);
        std::fputc('\n', _out);
    }
    if (_listener) _listener(text);
    ++_lines;
}

void Trace::BeginFrame(int frame) {
    // Set before watching, so changes made between frames are written under the new number.
    _frame = frame;
    // Windows opened by a scene handed over between frames are caught before the next step.
    Watch();
}

void Trace::EndFrame() {
    _afterStep = true;
    Watch();
    _afterStep = false;
    // A frame's lines are out when it ends: a page reads them while the game runs, and a run
    // that is killed keeps its trace up to its last whole frame.
    if (_lines != _linesFlushed) {
        if (_out != nullptr) std::fflush(_out);
        _linesFlushed = _lines;
    }
}

// Each frame, in this order (the order of the lines a frame writes): the scene, the level's
// enemy count, the gun, the figures, the player's health, the windows, what TraceWatch follows,
// the pause and the time scale.
void Trace::Watch() {
    WatchScene();
    WatchEnemyCount();
    WatchGun();
    WatchAgents();
    WatchPlayerHealth();
    WatchWindows();
    _watch->Watch(_afterStep);
    WatchPause();
    WatchTimeScale();
}

// The scene: a new serial is a new load; the same build index again is a reload.
void Trace::WatchScene() {
    if (_world.HasActiveScene() && _world.ActiveScene().Serial() != _sceneSerial) {
        const engine::Scene& scene = _world.ActiveScene();
        _sceneSerial = scene.Serial();
        const bool reload = scene.BuildIndex() == _lastBuildIndex;
        _lastBuildIndex = scene.BuildIndex();
        // A new scene's gun and windows may take the memory of the old ones: watched afresh.
        _gunSubscriptions.Clear();
        _gun = nullptr;
        _navigation = nullptr;
        _agentSubscriptions.Clear();
        _agents.clear();
        _nextAgentId = 0;
        _playerHealth = -1;
        _victoryShown = false;
        _defeatShown = false;
        _watch->NewScene();
        Write("scene", {{"name", scene.Name()}, {"build_index", scene.BuildIndex()}, {"reload", reload}});
    }
}

// The level-run controller lives as long as the application; its count is watched once.
void Trace::WatchEnemyCount() {
    if (_enemyCount == -1) {
        if (engine::DiContainer* project = _world.GetModule<engine::Composition>().ProjectContainer()) {
            if (game::IGameController* controller = project->TryResolve<game::IGameController>()) {
                _enemyCount = controller->EnemyCount().Value();
                _countSubscription.Add(controller->EnemyCount().Subscribe([this](const int& count) {
                    if (count == _enemyCount) return;
                    _enemyCount = count;
                    Write("enemy_count", {{"count", count}});
                }));
                Write("enemy_count", {{"count", _enemyCount}});
            }
        }
    }
}

// The gun of this level load.
void Trace::WatchGun() {
    game::GunController* gun = game::GunController::Current();
    if (gun != _gun) {
        _gun = gun;
        _gunSubscriptions.Clear();
        if (gun != nullptr) {
            _gunSubscriptions.Add(gun->State().Subscribe([this](const game::EGunState& state) {
                Write("gun_state", {{"state", engine::EnumName(state)}});
            }));
            _gunSubscriptions.Add(gun->OnShot.Subscribe([this] { Write("shot"); }));
            _gunSubscriptions.Add(gun->OnMiss.Subscribe([this](const std::pair<engine::RaycastHit, engine::Ray>& miss) {
                nlohmann::json fields{{"point", Point(miss.first.point)}};
                fields["collider"] = miss.first.collider != nullptr ? miss.first.collider->Owner().Path() : std::string("none");
                Write("miss", std::move(fields));
            }));
        }
    }
}

// The player's health in this load.
void Trace::WatchPlayerHealth() {
    if (_world.HasActiveScene()) {
        if (engine::DiContainer* scene = _world.GetModule<engine::Composition>().SceneContainer(_world.ActiveScene())) {
            if (const game::PlayerController* player = scene->TryResolve<game::PlayerController>()) {
                if (player->Health() != _playerHealth) {
                    _playerHealth = player->Health();
                    Write("player_health", {{"health", _playerHealth}});
                }
            }
        }
    }
}

// The victory and defeat windows of this load.
void Trace::WatchWindows() {
    game::UINavigation* navigation = game::UINavigation::Current();
    if (navigation != _navigation) {
        _navigation = navigation;
        _victoryShown = false;
        _defeatShown = false;
    }
    if (navigation != nullptr) {
        if (navigation->IsVictoryShown() != _victoryShown) {
            _victoryShown = navigation->IsVictoryShown();
            if (_victoryShown) {
                Write("window", {{"window", "victory"}});
                _watch->VictoryOpened();
            }
        }
        if (navigation->IsDefeatShown() != _defeatShown) {
            _defeatShown = navigation->IsDefeatShown();
            if (_defeatShown) Write("window", {{"window", "defeat"}, {"text", DefeatText(*navigation)}});
        }
    }
}

// The game clock's time scale.
void Trace::WatchTimeScale() {
    if (_world.GetClock().TimeScale() != _timeScale) {
        _timeScale = _world.GetClock().TimeScale();
        Write("time_scale", {{"scale", _timeScale}});
    }
}

void Trace::WatchPause() {
    int reasons = 0;
    for (const auto& [reason, name] : engine::EnumNames<game::EPauseReason>::Entries) {
        if (game::GamePause::IsHeld(_world, reason)) reasons |= 1 << static_cast<int>(reason);
    }
    if (reasons == _pauseReasons) return;
    _pauseReasons = reasons;
    nlohmann::json names = nlohmann::json::array();
    for (const auto& [reason, name] : engine::EnumNames<game::EPauseReason>::Entries) {
        if ((reasons & (1 << static_cast<int>(reason))) != 0) names.push_back(std::string(name));
    }
    Write("pause", {{"paused", reasons != 0}, {"reasons", std::move(names)}});
}

nlohmann::json Trace::AgentFields(const TrackedAgent& agent) const {
    return {{"agent", agent.id}, {"name", agent.view->Owner().Name()}};
}

// Looks through the whole scene on each call, so agents created in mid-level are picked up too.
void Trace::WatchAgents() {
    if (!_world.HasActiveScene()) return;
    // Found in the scene's own order (creation order), numbered as first seen.
    for (game::AgentView* view : _world.ActiveScene().FindAll<game::AgentView>()) {
        bool known = false;
        for (const TrackedAgent& tracked : _agents) known = known || tracked.view == view;
        if (known) continue;
        const TrackedAgent agent{view, _nextAgentId++};
        _agents.push_back(agent);
        nlohmann::json fields = AgentFields(agent);
        fields["civil"] = view->IsCivil();
        fields["state"] = engine::EnumName(view->lastState);
        Write("agent", std::move(fields));
        // The callback holds its own copy of the agent, as a reference into the list would go
        // stale when the list grows.
        _agentSubscriptions.Add(view->OnStateChanged.Subscribe([this, agent](const game::EAgentState& state) {
            nlohmann::json f = AgentFields(agent);
            f["state"] = engine::EnumName(state);
            Write("agent_state", std::move(f));
        }));
        _agentSubscriptions.Add(view->OnDamaged.Subscribe([this, agent](const game::AgentView::DamageTaken& hit) {
            nlohmann::json f = AgentFields(agent);
            f["damage"] = hit.damage;
            f["part"] = PartName(hit.part);
            // Takes the damage off here, which gives the health left only as long as OnDamaged
            // fires before currentHealth is lowered: 100 with a hit of 30 is written as 70.
            // Nothing stops it at 0, so 20 with 30 gives -10.
            f["health"] = agent.view->currentHealth - hit.damage;
            Write("hit", std::move(f));
        }));
    }
}

}  // namespace app
