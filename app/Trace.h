#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/reactive/SubscriptionBag.h"

namespace engine {
class IAnalyticsClient;
class World;
}  // namespace engine

namespace game {
class AgentView;
class GunController;
class UINavigation;
}  // namespace game

namespace app {

class TraceWatch;

/// The game's events as JSON lines, for `--trace FILE`: one object a line, each with the
/// frame, the game time and (unless left out) the real time, an "event" naming what
/// happened and its own fields (the README lists them). It observes from outside: the gun's
/// state and signals, the agents' signals, the level-run counts, the player's health, the
/// windows, the clock's time scale, the active scene, the records saved and the analytics
/// events sent (through a client that passes each on to the one installed before).
///
/// Events follow the order they happen in; what is read once a frame (counts, health,
/// windows, time scale, scenes) is compared after each step and written when it changed.
/// Nothing in a line depends on memory addresses, so one seed and one input give the same
/// trace, byte for byte, when the real time is left out.
class Trace {
public:
    /// Writes to `out` (kept open by the caller; nullptr writes no file, for a run that only
    /// shows its events); `realTime` adds the "real" field.
    Trace(engine::World& world, std::FILE* out, bool realTime);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    /// Call before World::Step with the number of the frame about to run (1 for the first).
    void BeginFrame(int frame);
    /// Call after World::Step: picks up new scenes, guns and agents, and what changed.
    void EndFrame();
    /// Writes one event of `type` with `fields` (an object) at the current frame and time.
    void Write(const std::string& type, nlohmann::json fields = nlohmann::json::object());
    /// Hands every line written (without its newline) to `listener` too; empty stops it.
    void SetLineListener(std::function<void(const std::string&)> listener) { _listener = std::move(listener); }
    /// Lines written so far.
    std::int64_t Lines() const { return _lines; }
    /// Writes a `capture` event to the trace being written, if any: a picture of `width` ×
    /// `height` pixels went to `file`.
    static void Captured(const std::string& file, int width, int height);

private:
    struct TrackedAgent {
        game::AgentView* view = nullptr;
        int id = 0;
    };
    void Watch();
    void WatchScene();
    void WatchEnemyCount();
    void WatchGun();
    void WatchAgents();
    void WatchPlayerHealth();
    void WatchWindows();
    void WatchPause();
    void WatchTimeScale();
    nlohmann::json AgentFields(const TrackedAgent& agent) const;

    engine::World& _world;
    std::FILE* _out;
    bool _realTime;
    std::chrono::steady_clock::time_point _start;
    int _frame = 0;
    std::int64_t _lines = 0;
    std::int64_t _linesFlushed = 0;  // lines handed to the file at the last frame end

    std::shared_ptr<engine::IAnalyticsClient> _previousAnalytics;

    std::uint64_t _sceneSerial = 0;
    int _lastBuildIndex = -1;
    game::GunController* _gun = nullptr;
    game::UINavigation* _navigation = nullptr;
    engine::SubscriptionBag _countSubscription;
    engine::SubscriptionBag _gunSubscriptions;
    engine::SubscriptionBag _agentSubscriptions;
    std::vector<TrackedAgent> _agents;
    int _nextAgentId = 0;

    int _enemyCount = -1;
    int _playerHealth = -1;
    bool _victoryShown = false;
    bool _defeatShown = false;
    float _timeScale = 1.0f;
    int _pauseReasons = 0;  // a bit for each game::EPauseReason holding the game
    std::unique_ptr<TraceWatch> _watch;
    std::function<void(const std::string&)> _listener;
    bool _afterStep = false;
};

}  // namespace app
