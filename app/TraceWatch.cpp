/*
 * Finds out what changed in the running game and turns it into trace events. Watch polls the
 * windows, the HUD, breakable things and the main camera, compares them with what the last look
 * remembered, and writes through Trace::Write on a difference. Explosions, blocked writes of a
 * save and hits on the player do not wait for a poll: they come through listeners and are written
 * as they happen. Trace drives it, calling NewScene on a new scene serial before Watch runs, so
 * the remembered pointers and flags belong to one load.
 */
#include "app/TraceWatch.h"

#include <algorithm>
#include <cmath>

#include "app/Trace.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/di/DiContainer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/DestructionKit.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/environment/BasicExplodable.h"
#include "game/environment/BuildingExplodable.h"
#include "game/environment/ExplosionExecutor.h"
#include "game/environment/FragmentExplodable.h"
#include "game/environment/PreExplodeManager.h"
#include "game/player/PlayerController.h"
#include "game/progression/PPSerialization.h"
#include "game/progression/SaveManager.h"
#include "game/progression/UIGetWeaponProgress.h"
#include "game/progression/UIMoneyReward.h"
#include "game/ui/UIGamePlay.h"
#include "game/ui/UIMainMenu.h"
#include "game/ui/UINavigation.h"

namespace app {

namespace {

// OnExplosion is a free function without an object, so it reaches the trace through g_trace.
// g_watch tells the destructor whether these two pointers are still its own to clear.
TraceWatch* g_watch = nullptr;
Trace* g_trace = nullptr;

nlohmann::json Point(const engine::Vector3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

std::string PathOf(const engine::SceneObject* object) { return object != nullptr ? object->Path() : std::string("none"); }

std::string TextOf(const engine::Ref<engine::Text>& label) { return label ? label->GetText() : std::string(); }

// Turns the reported objects into path strings at once, so the event holds no pointers into the
// scene.
void OnExplosion(const game::ExplosionExecutor::Report& report) {
    if (g_trace == nullptr) return;
    nlohmann::json reached = nlohmann::json::array();
    for (const engine::SceneObject* object : report.reached) reached.push_back(PathOf(object));
    g_trace->Write("explosion", {{"object", PathOf(report.source)},
                                 {"position", Point(report.origin)},
                                 {"force", report.force},
                                 {"radius", report.radius},
                                 {"reached", std::move(reached)}});
}

const char* CauseName(int cause) {
    switch (static_cast<engine::PieceActivation>(cause)) {
        case engine::PieceActivation::Impact: return "hit";
        case engine::PieceActivation::Explosion: return "explosion";
        case engine::PieceActivation::Support: return "lost support";
        case engine::PieceActivation::External: return "external";
    }
    // Reached only by a value outside the enumerators, which the cast from int allows.
    return "external";
}

}  // namespace

TraceWatch::TraceWatch(engine::World& world, Trace& trace) : _world(world), _trace(trace) {
    g_watch = this;
    g_trace = &trace;
    game::ExplosionExecutor::SetListener(&OnExplosion);
    game::PPSerialization::SetBlockedListener([this](const std::string& key, const std::string& reason) {
        _trace.Write("save_blocked", {{"key", key}, {"reason", reason}, {"where", "write"}});
    });
}

// The blocked-save listener and the player subscription capture this, so both must go before the
// object does. Trace resets its watch early in its own destructor, while the trace referred to
// here can still be written to.
TraceWatch::~TraceWatch() {
    _playerSubscription.Clear();
    game::PPSerialization::SetBlockedListener(nullptr);
    game::ExplosionExecutor::SetListener(nullptr);
    if (g_watch == this) {
        g_watch = nullptr;
        g_trace = nullptr;
    }
}

// Trace calls this before it writes the scene event. A null _hud differs from any object WatchHud
// builds, so the first HUD of a load is written even if it equals the last one. Clearing _camera
// is enough to restart the view, because WatchCamera resets the rest when it sees a different
// camera.
void TraceWatch::NewScene() {
    _playerSubscription.Clear();
    _player = nullptr;
    _breakablesFound = false;
    _breakables.clear();
    _kits.clear();
    _hud = nlohmann::json();
    _newRifleShown = false;
    _menuWarned = false;
    _camera = nullptr;
}

// Called right after the victory window's event, so the reward and progress lines follow it.
// Without a save manager, coins_after falls back to the value before the reward and the stored
// field is left out.
void TraceWatch::VictoryOpened() {
    const game::SaveManager* save = game::SaveManager::Current();
    if (const game::UIMoneyReward* reward = game::UIMoneyReward::Current()) {
        _trace.Write("reward", {{"level_reward", reward->levelReward},
                                {"headshot_reward", reward->headshotReward},
                                {"coins_before", reward->currentCoinsValue},
                                {"coins_after", save != nullptr ? save->GetSaveData().coins : reward->currentCoinsValue}});
    }
    if (const game::UIGetWeaponProgress* progress = game::UIGetWeaponProgress::Current()) {
        const engine::SceneObject* group = progress->weaponProgressParent.Get();
        const bool shown = group == nullptr || group->ActiveSelf();
        nlohmann::json fields{{"shown", shown}};
        if (shown) {
            fields["rifle"] = TextOf(progress->nextWeaponText);
            fields["start"] = progress->startPercent;
            // Capped at a full bar: a start of 0.75 with 0.5 to add gives 1.0, not 1.25.
            fields["end"] = std::min(1.0f, progress->startPercent + progress->leftToAddPercent);
        }
        if (save != nullptr) fields["stored"] = save->GetSaveData().nextWeaponProgress;
        _trace.Write("progress", std::move(fields));
    }
}

void TraceWatch::Watch(bool afterStep) {
    if (!_world.HasActiveScene()) return;
    // The player of this load: every hit, however many come in one frame.
    if (_player == nullptr) {
        if (engine::DiContainer* scene = _world.GetModule<engine::Composition>().SceneContainer(_world.ActiveScene())) {
            if (game::PlayerController* player = scene->TryResolve<game::PlayerController>()) {
                _player = player;
                _playerSubscription.Add(player->OnDamaged.Subscribe([this](const game::PlayerController::Hit& hit) {
                    _trace.Write("player_hit", {{"damage", hit.damage}, {"from", Point(hit.from)}, {"health", hit.health}});
                }));
            }
        }
    }
    WatchWindows();
    WatchHud();
    WatchBreakables();
    // Trace calls Watch before and after each step. The camera is sampled only after it, because
    // WatchCamera takes two equal samples as a view that held for two frames, and two samples in
    // one frame would prove nothing.
    if (afterStep) WatchCamera();
}

void TraceWatch::WatchWindows() {
    if (const game::UIGetWeaponProgress* progress = game::UIGetWeaponProgress::Current()) {
        const engine::SceneObject* window = progress->getWeaponWindow.Get();
        const bool shown = window != nullptr && window->ActiveInHierarchy();
        // Written when the window goes from hidden to shown. The flag follows the window down
        // again, so a second opening in the same load is written too.
        if (shown && !_newRifleShown) _trace.Write("window", {{"window", "new_rifle"}, {"rifle", TextOf(progress->rewardWeaponName)}});
        _newRifleShown = shown;
    }
    if (!_menuWarned) {
        const game::UIMainMenu* menu = game::UIMainMenu::Current();
        const engine::SceneObject* warning = nullptr;
        // The warning object is preferred; the label's owner stands in when only the label is set.
        if (menu != nullptr) warning = menu->saveWarningUI ? menu->saveWarningUI.Get() : menu->saveWarningLabel ? &menu->saveWarningLabel->Owner() : nullptr;
        if (warning != nullptr && warning->ActiveInHierarchy()) {
            _menuWarned = true;
            const game::SaveManager* save = game::SaveManager::Current();
            // Shares its event name with the listener set in the constructor; the where field
            // tells the two apart. _menuWarned keeps it to one line a load.
            _trace.Write("save_blocked", {{"key", game::SaveManager::dataSaveName},
                                          {"reason", save != nullptr ? save->SaveProblem() : std::string()},
                                          {"where", "menu"}});
        }
    }
}

// Builds a full snapshot and compares it whole, so one changed field writes them all. A screen
// that does not exist leaves its keys out, which also counts as a change, but an empty snapshot is
// skipped and keeps the last one remembered.
void TraceWatch::WatchHud() {
    nlohmann::json hud = nlohmann::json::object();
    if (const game::UIGamePlay* play = game::UIGamePlay::Current()) {
        hud["kills"] = play->KillsShown();
        hud["health"] = play->HealthShown();
        hud["bullets"] = play->BulletsShown();
    }
    if (const game::UINavigation* navigation = game::UINavigation::Current()) {
        int reached = 0;
        for (const auto& dot : navigation->levelsItems) {
            // The done sprite is checked first, so an unset one cannot match a dot that has no
            // sprite either.
            if (dot && navigation->levelDoneSprite && dot->GetSprite() == navigation->levelDoneSprite) ++reached;
        }
        hud["dots"] = reached;
    }
    if (const game::UIMoneyReward* reward = game::UIMoneyReward::Current()) {
        hud["level_reward"] = TextOf(reward->levelRewardText);
        hud["headshot_reward"] = TextOf(reward->headShotRewardText);
        hud["coins"] = reward->totalMoneyTexts.empty() ? std::string() : TextOf(reward->totalMoneyTexts.front());
    }
    if (hud.empty() || hud == _hud) return;
    _hud = hud;
    _trace.Write("hud", std::move(hud));
}

void TraceWatch::FindBreakables() {
    // Props and buildings are loaded with the scene (inactive ones too) and stay for its life.
    engine::Scene& scene = _world.ActiveScene();
    // An entry holds either a prop or a building, and WatchBreakables branches on which is set.
    // The layer is noted now so that only later changes are written; -1 means no outline collider
    // was there.
    for (game::BasicExplodable* prop : scene.FindAll<game::BasicExplodable>(true)) _breakables.push_back(Breakable{prop, {}, false, -1});
    for (game::BuildingExplodable* building : scene.FindAll<game::BuildingExplodable>(true)) {
        const engine::Collider* outline = building->BigCollider.Get();
        _breakables.push_back(Breakable{{}, building, false, outline != nullptr ? outline->Owner().Layer() : -1});
    }
    for (engine::DestructionKit* kit : scene.FindAll<engine::DestructionKit>(true)) _kits.push_back(Kit{kit, 0, {0, 0, 0, 0}});
    _breakablesFound = true;
}

void TraceWatch::WatchBreakables() {
    if (!_breakablesFound) FindBreakables();
    for (Breakable& b : _breakables) {
        if (const game::BasicExplodable* prop = b.prop.Get()) {
            const engine::MeshRenderer* mesh = prop->MeshRenderer.Get();
            // A renderer switched off is the sign that the prop broke. The broken flag then keeps
            // it to one event for the load.
            if (b.broken || mesh == nullptr || mesh->Enabled()) continue;
            b.broken = true;
            _trace.Write("break", {{"object", prop->Owner().Path()}, {"cause", "explosion"}, {"pieces", prop->Fragments().size()}});
        } else if (const game::BuildingExplodable* building = b.building.Get()) {
            const engine::MeshRenderer* mesh = building->BigRenderer.Get();
            // No early continue here, unlike for props: the outline's layer is still followed
            // after the building has broken.
            if (!b.broken && mesh != nullptr && !mesh->Enabled()) {
                b.broken = true;
                const game::PreExplodeManager* manager = building->preExplodeManager.Get();
                _trace.Write("break", {{"object", building->Owner().Path()},
                                       {"cause", "explosion"},
                                       {"pieces", manager != nullptr ? manager->fragmentExplodables.size() : 0}});
            }
            const engine::Collider* outline = building->BigCollider.Get();
            if (outline != nullptr && outline->Owner().Layer() != b.layer) {
                b.layer = outline->Owner().Layer();
                _trace.Write("layer", {{"object", outline->Owner().Path()}, {"layer", engine::PhysicsLayers::NameOf(b.layer)}});
            }
        }
    }
    for (Kit& k : _kits) {
        const engine::DestructionKit* kit = k.kit.Get();
        // The total is a cheap gate: pieces are counted by cause only when it has moved.
        if (kit == nullptr || kit->ActivatedCount() == k.activated) continue;
        k.activated = kit->ActivatedCount();
        // Causes are used as indexes, so PieceActivation's values must stay within 0 to 3; another
        // cause needs larger arrays here and in Kit.
        int now[4] = {0, 0, 0, 0};
        for (const engine::FracturePiece* piece : kit->Pieces()) {
            if (const auto cause = kit->ActivationOf(*piece)) ++now[static_cast<int>(*cause)];
        }
        // Pieces a collapse made dynamic itself were reported with the building.
        for (int cause = 0; cause < 4; ++cause) {
            // With 2 pieces loosened by impact at the last count and 5 now, this writes one hit
            // event with 3 pieces. The remembered count is updated before the skip below, so it
            // stays right for external pieces and for counts that fell.
            const int loose = now[cause] - k.byCause[cause];
            k.byCause[cause] = now[cause];
            if (loose <= 0 || static_cast<engine::PieceActivation>(cause) == engine::PieceActivation::External) continue;
            _trace.Write("break", {{"object", kit->Owner().Path()}, {"cause", CauseName(cause)}, {"pieces", loose}});
        }
    }
}

void TraceWatch::WatchCamera() {
    engine::Camera* camera = engine::Camera::Main();
    if (camera == nullptr) return;
    // The camera looks along its local +Z. Yaw is therefore 0 towards world +Z and 90 towards +X,
    // and pitch is positive when looking down, as y is negated.
    const engine::Vector3 forward = camera->GetTransform().Rotation() * engine::Vector3(0.0f, 0.0f, 1.0f);
    // To a hundredth of a degree: the view's rotation comes through the C library's sine and
    // cosine, whose last bit differs between the desktop's library and the web build's, and the
    // trace must read the same in both builds.
    constexpr double Degrees = 180.0 / 3.14159265358979323846;
    const auto hundredths = [](double degrees) { return static_cast<float>(std::round(degrees * 100.0) / 100.0); };
    // Rounding can leave a unit vector's component slightly beyond 1, where asin gives NaN. A NaN
    // pitch equals nothing, itself included, so the view would never count as settled.
    const double y = std::clamp(static_cast<double>(-forward.y), -1.0, 1.0);
    const float view[3] = {hundredths(std::atan2(static_cast<double>(forward.x), static_cast<double>(forward.z)) * Degrees),
                           hundredths(std::asin(y) * Degrees), camera->FieldOfView()};
    // Must be worked out before _camera and _view are overwritten below, since it compares against
    // the previous sample.
    const bool changed = camera != _camera || !std::equal(view, view + 3, _view);
    if (camera != _camera) {
        _camera = camera;
        // NaN compares unequal to everything, so the first settled view of a new camera is written
        // whatever was written before.
        std::fill(_written, _written + 3, std::nanf(""));
    }
    std::copy(view, view + 3, _view);
    if (changed) {
        _viewMoving = true;
        return;
    }
    // Settled: the same view two frames running, and not the one written last.
    if (!_viewMoving) return;
    _viewMoving = false;
    // A view that moves from yaw 10 to 12 and comes back to rest at 10 writes nothing, as 10 is
    // already the last one in the trace.
    if (std::equal(view, view + 3, _written)) return;
    std::copy(view, view + 3, _written);
    // Rounded again as a double: 12.34 held as a float widens to about 12.34000015, and those
    // extra digits would show in the JSON.
    const auto printed = [](float degrees) { return std::round(static_cast<double>(degrees) * 100.0) / 100.0; };
    _trace.Write("camera", {{"yaw", printed(view[0])}, {"pitch", printed(view[1])}, {"fov", view[2]}});
}

}  // namespace app
