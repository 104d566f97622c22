#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine {

/// Atomic file replacements (SafeFile::WriteAtomically) taken off the main thread. A save
/// waits for the disk twice (the file's flush and its folder's), which costs milliseconds on
/// a phone's flash; a game that saves as its level ends or starts would pay for it in that
/// frame. Once a run turns the queue on, each write goes to one background thread that does
/// them in order, and what was asked is visible at once to SafeFile::Read.
///
/// Off (the default, and always where engine::Threads says no thread may run) every write is
/// done in the call that asks for it, exactly as SafeFile::WriteAtomically does it.
///
/// A write of a file that still waits behind another is folded into it: only the newest
/// bytes are written, and both callers hear the outcome of that one write. Outcomes are told
/// on the main thread, at the next Write, Poll or Flush (the engine log and the game's
/// listeners belong to it).
class AtomicWriteQueue {
public:
    /// What a caller hears of its write: empty when the bytes are on the disk, else why not
    /// (SafeFile's message naming the path and the system's reason).
    using Done = std::function<void(const std::string& error)>;

    /// Turns the queue on or off. On starts the background thread: the caller turns it on only
    /// where threads may run (engine::Threads, a floor above this one); off first finishes every
    /// queued write and tells their outcomes.
    static void SetEnabled(bool enabled);
    /// True while writes go to the background thread.
    static bool Enabled();

    /// Replaces the file at `path` with `bytes` atomically, now (queue off: `done` is called
    /// before this returns) or on the background thread.
    static void Write(const std::filesystem::path& path, std::string bytes, Done done = {});
    /// The bytes of a write of `path` that is queued or under way, newest first; nothing
    /// when none is. SafeFile::Read answers with them, so a file reads as last written.
    static std::optional<std::string> Pending(const std::filesystem::path& path);
    /// Tells the outcomes of the writes finished so far. Cheap when there are none: the
    /// frame loop calls it once a frame.
    static void Poll();
    /// Waits until every write asked so far is done, then tells the outcomes.
    static void Flush();

    /// Holds the background thread back while `held` (writes queue up and fold), as a slow
    /// disk would; releasing lets it go on. For tests.
    static void Hold(bool held);
};

}  // namespace engine
