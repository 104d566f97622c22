#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Ref.h"
#include "engine/reactive/SubscriptionBag.h"

namespace engine {
class Camera;
class DestructionKit;
class World;
}  // namespace engine

namespace game {
class BasicExplodable;
class BuildingExplodable;
class PlayerController;
}  // namespace game

namespace app {

class Trace;

/// The part of the event trace that reads what a player reads and sees change: the reward
/// and its counting labels, the next-rifle bar and its window, the HUD's counters and the
/// level dots, the hits on the player, explosions, props and buildings breaking, the view
/// settling, and saves that could not be made. Owned by Trace, which calls it once a
/// frame and on each new scene; it writes through Trace::Write.
class TraceWatch {
public:
    TraceWatch(engine::World& world, Trace& trace);
    ~TraceWatch();
    TraceWatch(const TraceWatch&) = delete;
    TraceWatch& operator=(const TraceWatch&) = delete;

    /// A new scene became active: what was watched belongs to the old one.
    void NewScene();
    /// After a victory window opened: the reward and the next-rifle bar it started.
    void VictoryOpened();
    /// Compares what is shown with the last look and writes what changed; `afterStep` is
    /// true for the look after a frame's step (the view is judged settled only then).
    void Watch(bool afterStep);

private:
    struct Breakable {
        engine::Ref<game::BasicExplodable> prop;
        engine::Ref<game::BuildingExplodable> building;
        bool broken = false;
        int layer = -1;
    };
    struct Kit {
        engine::Ref<engine::DestructionKit> kit;
        int activated = 0;
        int byCause[4] = {0, 0, 0, 0};
    };
    void FindBreakables();
    void WatchBreakables();
    void WatchCamera();
    void WatchHud();
    void WatchWindows();

    engine::World& _world;
    Trace& _trace;

    game::PlayerController* _player = nullptr;
    engine::SubscriptionBag _playerSubscription;
    bool _breakablesFound = false;
    std::vector<Breakable> _breakables;
    std::vector<Kit> _kits;
    nlohmann::json _hud;
    bool _newRifleShown = false;
    bool _menuWarned = false;

    engine::Camera* _camera = nullptr;
    float _view[3] = {0.0f, 0.0f, 0.0f};  // yaw, pitch, field of view last frame
    float _written[3] = {0.0f, 0.0f, 0.0f};
    bool _viewMoving = false;
};

}  // namespace app
