#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene/ContentLibrary.h"

namespace engine {

/// Reads, on threads of its own, the templates a scene file instances before anybody asks for
/// the scene: they (and every asset they name) go into the library's cache, so that the scene's
/// real load, later, finds them loaded and has little left to read. A program starts one as
/// soon as its content library exists, to overlap the first load's file reading with its own
/// start-up; the templates load side by side, a few threads at a time.
///
/// It changes nothing anybody sees: it loads only templates that a load of the same scene,
/// leaving out the same objects, would load (the library's shared objects, the very ones that
/// load would have made), and it never fails: a file it cannot read is left to the real load,
/// which reads it again and reports it as it would have without the warm-up. Without threads
/// (Threads::Enabled() false) there is no warm-up at all and every file is read by the load
/// that needs it.
class ContentWarmUp {
public:
    /// Starts warming `library` with the templates the scene file `path` instances, leaving out
    /// the objects `leaveOut` names (ContentLibrary::LoadScene's), on up to `threads` threads
    /// (0: one fewer than the machine's processors, at most four). Nothing without threads.
    ContentWarmUp(std::shared_ptr<ContentLibrary> library, std::string path, ContentLibrary::LeaveOut leaveOut = {},
                  unsigned threads = 0);
    /// Waits for the warm-up to end.
    ~ContentWarmUp();

    ContentWarmUp(const ContentWarmUp&) = delete;
    ContentWarmUp& operator=(const ContentWarmUp&) = delete;

    /// True when threads were started (threads enabled when it was made).
    bool Started() const { return _started; }
    /// Waits for the warm-up to end; nothing when it has already ended or never started.
    void Join();

private:
    struct Work;

    std::vector<std::thread> _workers;
    bool _started = false;
};

}  // namespace engine
