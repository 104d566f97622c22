#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/scene/PreparedScene.h"

namespace engine {

class Scene;

/// A scene being loaded in the background. Preparation (reading and building the file)
/// runs on a worker thread; activation (the switch to the new scene) happens on the main
/// thread at the end of a frame once preparation is done and activation is allowed.
///
/// Progress: 0 to 0.9 while preparing, 0.9 while prepared and held back, 1 once the scene
/// is active (IsDone). A load that fails reports its error, never activates, and leaves the
/// running scenes alone.
class SceneLoadOperation {
public:
    SceneLoadOperation(std::string sceneName, std::string file, int buildIndex);
    ~SceneLoadOperation();
    SceneLoadOperation(const SceneLoadOperation&) = delete;
    SceneLoadOperation& operator=(const SceneLoadOperation&) = delete;

    /// The name of the scene being loaded.
    const std::string& SceneName() const { return _sceneName; }
    /// 0 to 1, as above.
    float Progress() const { return _progress.load(); }
    /// True once the new scene is active (or the load failed).
    bool IsDone() const { return _done.load(); }
    /// True once the preparation has finished (successfully or not).
    bool IsPrepared() const { return _prepared.load(); }
    /// Whether the scene may switch as soon as it is prepared (default true).
    bool AllowSceneActivation() const { return _allowActivation.load(); }
    void SetAllowSceneActivation(bool allow) { _allowActivation.store(allow); }
    /// The reason the load failed, if it did.
    std::optional<std::string> Error() const;
    /// The scene it activated, once done (nullptr before, or after a failure).
    Scene* Result() const { return _result; }

private:
    friend class SceneManager;

    void SetProgress(float p) { _progress.store(p); }
    void FinishPreparation(PreparedScene prepared);
    void FailPreparation(std::string error);
    void Join();
    /// Blocks until the preparation has finished (at once when it has).
    void WaitUntilPrepared() const;

    std::string _sceneName;
    std::string _file;
    int _buildIndex;
    std::atomic<float> _progress{0.0f};
    std::atomic<bool> _prepared{false};
    std::atomic<bool> _done{false};
    std::atomic<bool> _allowActivation{true};
    mutable std::mutex _mutex;
    std::optional<std::string> _error;
    std::optional<PreparedScene> _scene;
    std::thread _worker;
    Scene* _result = nullptr;
    /// Prepared on a worker (LoadSceneAsync), not in the call that started it.
    bool _background = false;
    /// Main thread: the load was pending when a frame began, so it may switch at that
    /// frame's end (a background load started inside a frame waits for the next one).
    bool _pendingAtFrameStart = false;
};

}  // namespace engine
