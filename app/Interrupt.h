#pragma once

namespace app {

/// SIGINT and SIGTERM for a run of the game: the first one asks the run to end (the frame
/// loop sees Requested() and stops, saving and flushing as it always does), and whatever the
/// game is waiting on then (a write to a stalled pipe, a load), the process ends within
/// GraceSeconds. A second signal ends it at once. On a platform without signals (the web
/// build) nothing is installed and Requested() stays false.
class Interrupt {
public:
    /// Seconds between the first signal and the end of the process, at the latest.
    static constexpr unsigned GraceSeconds = 1;
    /// Exit status of a run that a signal ended before its frame loop could.
    static constexpr int ForcedStatus = 1;

    /// Installs the handlers and forgets any earlier request.
    static void Install();
    /// Puts the default handlers back and cancels a pending watchdog.
    static void Uninstall();
    /// True once a signal asked the run to end.
    static bool Requested();
    /// The signal that asked (SIGINT, SIGTERM), or 0.
    static int Signal();
    /// "SIGINT", "SIGTERM", or "a signal".
    static const char* SignalName();
};

}  // namespace app
