#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Threads.h"
#include "engine/core/World.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace engine {

namespace {

/// Puts the calling thread (a preparing worker) below the main thread: sharing a processor
/// with the frame loop, it gives way to it instead of taking a time slice out of a frame, and
/// the system moves it to an idle processor where there is one.
void YieldToTheFrameLoop() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // How much lower than the main thread's the worker's priority is (a nice value).
    constexpr int WorkerNiceness = 10;
    // On Linux a thread has a niceness of its own; failing to change it costs only the hitch.
    const auto self = static_cast<id_t>(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, self, ::getpriority(PRIO_PROCESS, self) + WorkerNiceness);
#endif
}

}  // namespace

SceneManager::SceneManager(World& world) : WorldModule(world) {}

SceneManager::~SceneManager() {
    for (auto& op : _pending) op->Join();
}

ContentLibrary& SceneManager::Content() const {
    if (!_content) throw std::logic_error("the scene manager has no content library set");
    return *_content;
}

int SceneManager::BuildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < _buildList.size(); ++i) {
        if (_buildList[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

const BuildListEntry& SceneManager::EntryByName(std::string_view name) const {
    const int index = BuildIndexOf(name);
    if (index < 0) throw ContentError("no scene named '" + std::string(name) + "' is in the build list");
    return _buildList[static_cast<std::size_t>(index)];
}

const BuildListEntry& SceneManager::EntryByIndex(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(_buildList.size())) {
        throw ContentError("no scene has build index " + std::to_string(buildIndex) + " (the build list has " +
                           std::to_string(_buildList.size()) + ")");
    }
    return _buildList[static_cast<std::size_t>(buildIndex)];
}

Scene& SceneManager::LoadSceneNow(std::string_view name) {
    auto op = Start(EntryByName(name), false);
    if (auto error = op->Error()) throw ContentError(*error);
    _pending.erase(std::find(_pending.begin(), _pending.end(), op));
    Activate(*op);
    if (auto error = op->Error()) throw std::runtime_error(*error);
    return *op->Result();
}

Scene& SceneManager::LoadSceneNow(int buildIndex) { return LoadSceneNow(EntryByIndex(buildIndex).name); }

std::shared_ptr<SceneLoadOperation> SceneManager::LoadScene(std::string_view name) {
    return Start(EntryByName(name), false);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadScene(int buildIndex) {
    return Start(EntryByIndex(buildIndex), false);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    return Start(EntryByName(name), true);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    return Start(EntryByIndex(buildIndex), true);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name, PreparationStep step) {
    return Start(EntryByName(name), true, Preparation{{}, std::move(step)});
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name, Preparation preparation) {
    return Start(EntryByName(name), true, std::move(preparation));
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex, Preparation preparation) {
    return Start(EntryByIndex(buildIndex), true, std::move(preparation));
}

std::shared_ptr<SceneLoadOperation> SceneManager::Start(const BuildListEntry& entry, bool background,
                                                        Preparation preparation) {
    auto op = std::make_shared<SceneLoadOperation>(entry.name, entry.file, BuildIndexOf(entry.name));
    std::shared_ptr<ContentLibrary> content = _content;
    if (!content) throw std::logic_error("the scene manager has no content library set");
    SceneLoadOperation* raw = op.get();
    raw->_background = background;
    auto prepare = [content, raw, preparation = std::move(preparation)] {
        try {
            PreparedScene prepared = content->LoadScene(
                raw->_file, [raw](float f) { raw->SetProgress(0.9f * f); }, preparation.leaveOut);
            if (preparation.step) preparation.step(prepared);
            raw->FinishPreparation(std::move(prepared));
        } catch (const std::exception& error) {
            raw->FailPreparation(error.what());
        }
    };
    if (background && Threads::Enabled()) {
        // The worker only reads files and builds detached objects; the operation joins it.
        op->_worker = std::thread([prepare = std::move(prepare)] {
            YieldToTheFrameLoop();
            prepare();
        });
    } else {
        // Without threads a background load is prepared here and now; it still switches only
        // at the end of a later frame, as one prepared on a worker would.
        prepare();
    }
    _pending.push_back(op);
    return op;
}

void SceneManager::Abandon(const std::shared_ptr<SceneLoadOperation>& operation) {
    auto it = std::find(_pending.begin(), _pending.end(), operation);
    if (it == _pending.end()) return;
    _pending.erase(it);
    operation->Join();
    operation->_done.store(true);
}

void SceneManager::Activate(SceneLoadOperation& op) {
    op.Join();
    World& world = GetWorld();
    if (auto error = op.Error()) {
        _failed.push_back("scene '" + op.SceneName() + "' could not be loaded: " + *error);
        Log::Error(_failed.back());
        op._done.store(true);
        return;
    }
    PreparedScene prepared;
    {
        std::lock_guard lock(op._mutex);
        prepared = std::move(*op._scene);
        op._scene.reset();
    }
    world.UnloadAllScenes();
    Scene& scene = world.CreateScene(op.SceneName(), op._buildIndex);
    world.SetActiveScene(scene);
    for (auto& root : prepared.roots) scene.Adopt(std::move(root));
    try {
        world.AwakeScene(scene);
    } catch (const std::exception& error) {
        // A scene that cannot be composed is taken away whole.
        world.UnloadScene(scene);
        {
            std::lock_guard lock(op._mutex);
            op._error = "scene '" + op.SceneName() + "' could not be composed: " + error.what();
        }
        _failed.push_back(*op.Error());
        Log::Error(_failed.back());
        op._done.store(true);
        return;
    }
    op._result = &scene;
    op._progress.store(1.0f);
    op._done.store(true);
}

void SceneManager::ActivateDue() {
    // A load started by an activation (a new scene's first steps can start one) waits for
    // the next frame. So does a background load started during this frame: were it allowed
    // to switch as soon as its worker finished, the frame of the switch would depend on the
    // machine's speed, and a run on fixed frames (which waits for preparation before each
    // frame) would not take the same frames every time.
    // A load held back stays put, even when its preparation failed: it is judged once
    // released, so that a run on fixed frames reports the failure at the same frame however
    // long its worker took. Such a run (one that waits for preparation before its frames)
    // also waits here for a released load still being prepared, for the same reason.
    const auto due = [this](const std::shared_ptr<SceneLoadOperation>& op) {
        if (op->_background && !op->_pendingAtFrameStart) return false;
        if (!op->AllowSceneActivation()) return false;
        if (_waitsForPreparation) op->WaitUntilPrepared();
        return op->IsPrepared();
    };
    // A load held back (the next copy of the level, preloaded) waits frame after frame:
    // looking at it must not copy the list each time.
    if (std::none_of(_pending.begin(), _pending.end(), due)) return;
    const std::vector<std::shared_ptr<SceneLoadOperation>> waiting = _pending;
    for (const auto& op : waiting) {
        if (!due(op)) continue;
        auto it = std::find(_pending.begin(), _pending.end(), op);
        if (it == _pending.end()) continue;
        _pending.erase(it);
        Activate(*op);
    }
}

void SceneManager::WaitUntilPrepared() {
    _waitsForPreparation = true;
    // A load held back is left to its worker: it cannot switch before it is released, and
    // its release waits for it (ActivateDue), so the frames in between do not.
    for (const auto& op : _pending) {
        if (op->AllowSceneActivation()) op->WaitUntilPrepared();
    }
}

void SceneManager::OnPhase(FramePhase phase, float deltaSeconds) {
    (void)deltaSeconds;
    if (phase == FramePhase::Input) {
        for (const auto& op : _pending) op->_pendingAtFrameStart = true;
    }
    if (phase == FramePhase::Destruction) ActivateDue();
}

}  // namespace engine
