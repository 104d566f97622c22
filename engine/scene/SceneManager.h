#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/WorldModule.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/SceneLoadOperation.h"

namespace engine {

class Scene;

/// One entry of the build list: the scenes the game can load, by index and by name.
struct BuildListEntry {
    std::string name;  ///< the scene's name
    std::string file;  ///< its scene file under the content folder
};

/// Loads scenes into a world, in single-scene mode: the new scene replaces every loaded
/// scene; objects kept across scenes stay. Each load builds a fresh copy from the file.
///
/// Scene switches happen at the end of a frame (after deferred destruction), never in
/// the middle of one, so the code that asks for a load finishes its frame undisturbed.
class SceneManager : public WorldModule {
public:
    explicit SceneManager(World& world);
    ~SceneManager() override;

    // --- Set-up ---------------------------------------------------------------------------------
    /// The content the scenes are read from. Must be set before the first load.
    void SetContent(std::shared_ptr<ContentLibrary> content) { _content = std::move(content); }
    ContentLibrary& Content() const;
    /// The build list, in index order.
    void SetBuildList(std::vector<BuildListEntry> entries) { _buildList = std::move(entries); }
    const std::vector<BuildListEntry>& BuildList() const { return _buildList; }
    /// The build index of a scene name, or -1.
    int BuildIndexOf(std::string_view name) const;

    // --- Loading --------------------------------------------------------------------------------
    /// Builds the scene now and switches to it at once. For start-up and tools, not for
    /// code running inside a frame. Throws ContentError (nothing changes) or the
    /// composition's error (the old scenes are gone, nothing half-built stays).
    Scene& LoadSceneNow(std::string_view name);
    Scene& LoadSceneNow(int buildIndex);
    /// Builds the scene now and switches to it at the end of the current frame.
    std::shared_ptr<SceneLoadOperation> LoadScene(std::string_view name);
    std::shared_ptr<SceneLoadOperation> LoadScene(int buildIndex);
    /// Starts preparing the scene on a background thread; it switches at the end of the
    /// first frame after it is prepared with activation allowed.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);
    /// A last step of a scene's preparation, run where the scene is prepared (on the worker
    /// when threads are available, else in the call that starts the load) right after it is
    /// built: it may trim the detached objects (PreparedScene::Discard) so that the switch
    /// has less to take apart. It must touch nothing but the prepared scene; what it throws
    /// fails the load as a content error would.
    using PreparationStep = std::function<void(PreparedScene&)>;
    /// LoadSceneAsync, with `step` run at the end of the preparation (none when empty).
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name, PreparationStep step);
    /// What a background load does to its copy beyond building the file, both run where the
    /// copy is prepared: the objects it leaves out of the build (ContentLibrary::LoadScene's
    /// leaveOut: cheaper than building them and discarding them in a step), then the step.
    struct Preparation {
        ContentLibrary::LeaveOut leaveOut;  ///< none: every object is built
        PreparationStep step;               ///< none: the copy is kept as built
    };
    /// LoadSceneAsync, prepared as `preparation` says.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name, Preparation preparation);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex, Preparation preparation);
    /// Gives up a load that has not switched yet (a held-back copy made from files that have
    /// changed since, say): it never activates and is forgotten once its preparation ends.
    /// Nothing for a load that is done or not this manager's.
    void Abandon(const std::shared_ptr<SceneLoadOperation>& operation);
    /// Loads still waiting (preparing, or prepared but held back).
    std::size_t PendingLoads() const { return _pending.size(); }
    /// Blocks until every pending load that may switch has finished preparing. Runs on a fixed
    /// frame time (headless, tests) call it before each frame, so that a load takes the same
    /// number of frames however busy the machine is and a run replays the same. A load held
    /// back (a level's next copy, preloaded while it plays) is not waited for here: its worker
    /// goes on beside the frames, and once the manager has been asked to wait at all, the end
    /// of the frame that releases such a load waits for its preparation instead.
    void WaitUntilPrepared();

    /// Every load that failed so far, in order: why, naming the scene and, for content at
    /// fault, the file, object, component and field ("scene 'Game' could not be loaded:
    /// scenes/game.json: ..."). A run that waits for a scene reads it to stop waiting.
    const std::vector<std::string>& FailedLoads() const { return _failed; }

    /// Runs the switches that are due; called by the frame loop after destruction.
    void OnPhase(FramePhase phase, float deltaSeconds) override;

private:
    const BuildListEntry& EntryByName(std::string_view name) const;
    const BuildListEntry& EntryByIndex(int buildIndex) const;
    std::shared_ptr<SceneLoadOperation> Start(const BuildListEntry& entry, bool background, Preparation preparation = {});
    void Activate(SceneLoadOperation& operation);
    void ActivateDue();

    std::shared_ptr<ContentLibrary> _content;
    std::vector<BuildListEntry> _buildList;
    std::vector<std::shared_ptr<SceneLoadOperation>> _pending;
    std::vector<std::string> _failed;
    /// Set by WaitUntilPrepared: the run steps on fixed frames.
    bool _waitsForPreparation = false;
};

}  // namespace engine
