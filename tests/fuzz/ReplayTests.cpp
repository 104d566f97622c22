// Every committed fuzz input, run through its harness in the normal build under the
// sanitizers: the seeds, and the inputs that once broke a reader (tests/fuzz/crashes). A
// regression fails here without running a fuzzer; scripts/fuzz.sh runs the fuzzers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzHarness.h"
#include "engine/core/Log.h"

#if defined(__SANITIZE_ADDRESS__)
// As under the fuzzer, an input that makes a reader ask for a gigabyte is a failure, not a
// slow pass: the address sanitizer refuses allocations above this and stops the test.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=1024"; }
#endif

namespace {

const std::filesystem::path kInputs = std::filesystem::path(LONGSHOT_TEST_SOURCE_DIR) / "fuzz";

/// The committed inputs of a harness, seeds first, each in name order.
std::vector<std::filesystem::path> InputsOf(const std::string& target) {
    std::vector<std::filesystem::path> inputs;
    for (const char* kind : {"corpus", "crashes"}) {
        const std::filesystem::path folder = kInputs / kind / target;
        if (!std::filesystem::is_directory(folder)) continue;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    return inputs;
}

class FuzzReplay : public ::testing::TestWithParam<fuzz::Target> {};

TEST_P(FuzzReplay, EveryCommittedInputKeepsTheReadersPromises) {
    const fuzz::Target& target = GetParam();
    const std::vector<std::filesystem::path> inputs = InputsOf(target.name);
    ASSERT_FALSE(inputs.empty()) << "no committed inputs for " << target.name;
    for (const std::filesystem::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Bad input is what these are: the readers' warnings and the errors a scene's own
        // components raise while it runs are expected here; only broken promises count.
        engine::LogCapture expectedWarningsAndErrors;
        try {
            target.run(bytes);
        } catch (const fuzz::BrokenPromise& broken) {
            ADD_FAILURE() << input.filename() << ": " << broken.what();
        } catch (const std::exception& error) {
            ADD_FAILURE() << input.filename() << ": escaped the reader: " << error.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Harness, FuzzReplay, ::testing::ValuesIn(fuzz::Targets()),
                         [](const ::testing::TestParamInfo<fuzz::Target>& param) { return std::string(param.param.name); });

}  // namespace
