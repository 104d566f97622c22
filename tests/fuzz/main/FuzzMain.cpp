// libFuzzer's entry points for one harness, chosen when the target is built
// (LONGSHOT_FUZZ_TARGET, the harness's name in fuzz::Targets()).

#include <cstdio>
#include <cstdlib>

#include "FuzzHarness.h"
#include "engine/core/Log.h"

#ifndef LONGSHOT_FUZZ_TARGET
#error "LONGSHOT_FUZZ_TARGET must name the harness"
#endif

namespace {

const fuzz::Target* Harness() {
    static const fuzz::Target* target = fuzz::FindTarget(LONGSHOT_FUZZ_TARGET);
    return target;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (Harness() == nullptr) {
        std::fprintf(stderr, "no fuzz harness named '%s'\n", LONGSHOT_FUZZ_TARGET);
        std::abort();
    }
    // The readers' warnings about bad input are expected by the million; only faults count.
    engine::Log::SetSink([](const engine::LogEntry&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A broken promise escapes as an exception: libFuzzer records the input as a crash.
    Harness()->run(std::span<const std::uint8_t>(data, size));
    return 0;
}
