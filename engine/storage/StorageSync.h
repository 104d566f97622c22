#pragma once

namespace engine {

/// Tells the platform that files in the data directory changed. On the desktop the operating
/// system keeps them and there is nothing to do. In the web build the data directory is a
/// folder in memory backed by the browser's IndexedDB: each call asks the page to write the
/// folder out (the page coalesces calls that come while a write is under way, and reports a
/// full or refused store as a warning), so a reload or a closed tab keeps what was saved.
class StorageSync {
public:
    /// The data directory changed: have it kept.
    static void Changed();
    /// Calls of Changed so far (for tests; it never resets).
    static int ChangeCount();
};

}  // namespace engine
