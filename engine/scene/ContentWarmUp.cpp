#include "engine/scene/ContentWarmUp.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <exception>
#include <set>
#include <utility>

#include "engine/core/Template.h"
#include "engine/core/Threads.h"

namespace engine {

#if LONGSHOT_CONTENT_THREADS

namespace {

using Json = nlohmann::json;

/// Collects the "instance" paths below `object` (at `parentPath`), skipping left-out paths.
void CollectInstances(const Json& object, const std::string& parentPath, const std::set<std::string>& leftOut,
                      std::vector<std::string>& instances) {
    if (!object.is_object() || !object.contains("name") || !object["name"].is_string()) return;
    const std::string name = object["name"].get<std::string>();
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    if (leftOut.count(path) != 0) return;
    if (object.contains("instance") && object["instance"].is_string()) instances.push_back(object["instance"].get<std::string>());
    if (object.contains("children") && object["children"].is_array()) {
        for (const Json& child : object["children"]) CollectInstances(child, path, leftOut, instances);
    }
}

}  // namespace

/// The templates still to read and load, shared by the warm-up's threads.
struct ContentWarmUp::Work {
    /// One step: read a template file (and queue what it instances) or load it.
    struct Step {
        std::string file;
        bool load = false;
    };

    std::shared_ptr<ContentLibrary> library;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Step> steps;
    std::set<std::string> seen;
    int busy = 0;  // threads doing a step (which may queue more)

    /// Queues the templates a scene or template file instances, to be read next.
    void QueueReads(const std::vector<std::string>& files) {
        std::lock_guard lock(mutex);
        for (auto it = files.rbegin(); it != files.rend(); ++it) {
            if (seen.insert(*it).second) steps.push_front(Step{*it, false});
        }
        changed.notify_all();
    }

    /// Reads a scene file, keeps its JSON for its load and queues the templates it instances.
    void ReadScene(const std::string& path, const ContentLibrary::LeaveOut& leaveOut) {
        std::vector<std::string> instances;
        try {
            Json j = library->ReadJson(path);
            if (j.is_object() && j.contains("objects") && j["objects"].is_array()) {
                const Json& objects = j["objects"];
                std::set<std::string> leftOut;
                if (leaveOut) {
                    for (std::string& left : leaveOut(SceneOutline(objects))) leftOut.insert(std::move(left));
                }
                for (const Json& object : objects) CollectInstances(object, "", leftOut, instances);
                library->KeepRead(path, std::move(j));
            }
        } catch (const std::exception&) {
            instances.clear();  // the real load reads the file again and reports what is wrong with it
        }
        QueueReads(instances);
    }

    /// Does one step.
    void Do(const Step& step) {
        if (step.load) {
            try {
                (void)library->Load<Template>(step.file);
            } catch (const std::exception&) {
                // Not kept: the real load meets the same problem and is the one to report it.
            }
            return;
        }
        std::vector<std::string> instances;
        try {
            Json j = library->ReadJson(step.file);
            if (j.is_object() && j.contains("template")) CollectInstances(j["template"], "", {}, instances);
            library->KeepRead(step.file, std::move(j));
        } catch (const std::exception&) {
            // Loaded all the same: the load fails, and is not kept.
        }
        {
            // Loaded once what it instances has been taken up (by other threads, side by side).
            std::lock_guard lock(mutex);
            steps.push_back(Step{step.file, true});
        }
        QueueReads(instances);
    }

    /// Takes steps until none is left and no thread can queue more.
    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return !steps.empty() || busy == 0; });
            if (steps.empty()) return;
            const Step step = std::move(steps.front());
            steps.pop_front();
            ++busy;
            lock.unlock();
            Do(step);
            lock.lock();
            --busy;
            changed.notify_all();
        }
    }
};

ContentWarmUp::ContentWarmUp(std::shared_ptr<ContentLibrary> library, std::string path, ContentLibrary::LeaveOut leaveOut,
                             unsigned threads) {
    if (!library || !Threads::Enabled()) return;
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 2u, 5u) - 1;
    auto work = std::make_shared<Work>();
    work->library = std::move(library);
    work->busy = 1;  // the scene's reading, on the first thread
    _workers.emplace_back([work, path = std::move(path), leaveOut = std::move(leaveOut)] {
        work->ReadScene(path, leaveOut);
        {
            std::lock_guard lock(work->mutex);
            --work->busy;
        }
        work->changed.notify_all();
        work->Run();
    });
    for (unsigned t = 1; t < threads; ++t) _workers.emplace_back([work] { work->Run(); });
    _started = true;
}

#else

// Without threads there is nothing to read ahead with: every file is read by its load.
ContentWarmUp::ContentWarmUp(std::shared_ptr<ContentLibrary>, std::string, ContentLibrary::LeaveOut, unsigned) {}

#endif

ContentWarmUp::~ContentWarmUp() { Join(); }

void ContentWarmUp::Join() {
    for (std::thread& worker : _workers) {
        if (worker.joinable()) worker.join();
    }
}

}  // namespace engine
