/*
 * Turns the first SIGINT or SIGTERM into a flag that the run polls, and sets an alarm as its
 * deadline; that alarm or a second signal ends the process from inside a handler. Handlers and
 * polling functions share only g_signal. Install clears it before setting the handlers, while
 * Uninstall leaves it, so the signal can still be read afterwards.
 */
#include "app/Interrupt.h"

#include <csignal>

#if !defined(__EMSCRIPTEN__)
#include <unistd.h>
#endif

namespace app {

namespace {

volatile std::sig_atomic_t g_signal = 0;

#if !defined(__EMSCRIPTEN__)
/// Writes a fixed text from a signal handler (write(2) is safe there, stdio is not).
void Say(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    const ssize_t ignored = ::write(STDERR_FILENO, text, length);
    (void)ignored;
}

// _exit skips exit handlers and stdio flushing, neither of which may run inside a signal handler.
extern "C" void OnWatchdog(int) {
    Say("longshot: the game did not end within a second of the signal; stopped now\n");
    ::_exit(Interrupt::ForcedStatus);
}

extern "C" void OnInterrupt(int signal) {
    if (g_signal != 0) {
        Say("longshot: stopped by a second signal\n");
        ::_exit(Interrupt::ForcedStatus);
    }
    g_signal = signal;
    ::alarm(Interrupt::GraceSeconds);
}

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking call returns EINTR and the run moves on
    ::sigaction(signal, &action, nullptr);
}
#endif

}  // namespace

void Interrupt::Install() {
    g_signal = 0;
#if !defined(__EMSCRIPTEN__)
    // Goes in before SIGINT and SIGTERM, whose handler starts the alarm: SIGALRM's default action
    // would end the process without the message.
    Handle(SIGALRM, OnWatchdog);
    Handle(SIGINT, OnInterrupt);
    Handle(SIGTERM, OnInterrupt);
#endif
}

void Interrupt::Uninstall() {
#if !defined(__EMSCRIPTEN__)
    ::alarm(0);
    Handle(SIGINT, SIG_DFL);
    Handle(SIGTERM, SIG_DFL);
    Handle(SIGALRM, SIG_DFL);
#endif
}

bool Interrupt::Requested() { return g_signal != 0; }

int Interrupt::Signal() { return static_cast<int>(g_signal); }

const char* Interrupt::SignalName() {
    switch (g_signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "a signal";
    }
}

}  // namespace app
