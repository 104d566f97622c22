/*
 * Carries a load's outcome from the thread that prepares it to the main one: the scene or error is
 * stored under the mutex, then the prepared flag is raised and waiters are woken.
 */
#include "engine/scene/SceneLoadOperation.h"

namespace engine {

SceneLoadOperation::SceneLoadOperation(std::string sceneName, std::string file, int buildIndex)
    : _sceneName(std::move(sceneName)), _file(std::move(file)), _buildIndex(buildIndex) {}

SceneLoadOperation::~SceneLoadOperation() { Join(); }

std::optional<std::string> SceneLoadOperation::Error() const {
    std::lock_guard lock(_mutex);
    return _error;
}

void SceneLoadOperation::FinishPreparation(PreparedScene prepared) {
    {
        std::lock_guard lock(_mutex);
        _scene = std::move(prepared);
    }
    _progress.store(0.9f);
    // Raised last, so whoever sees true finds the scene stored and progress at 0.9.
    _prepared.store(true);
    _prepared.notify_all();
}

void SceneLoadOperation::FailPreparation(std::string error) {
    {
        std::lock_guard lock(_mutex);
        _error = std::move(error);
    }
    _prepared.store(true);
    _prepared.notify_all();
}

void SceneLoadOperation::WaitUntilPrepared() const { _prepared.wait(false); }

void SceneLoadOperation::Join() {
    // A load prepared inline has no thread to join.
    if (_worker.joinable()) _worker.join();
}

}  // namespace engine
