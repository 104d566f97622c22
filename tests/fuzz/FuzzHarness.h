#pragma once

// The fuzz harnesses: one function per reader, fed arbitrary bytes, each checking the
// reader's own promises. libFuzzer drives them through tests/fuzz/main/FuzzMain.cpp (built by
// scripts/fuzz.sh); the replay test runs the committed inputs through the same functions in
// the normal debug build, so a regression shows up without a fuzzer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

/// A promise a reader broke on some input. Never caught by a harness: libFuzzer records it
/// as a crash, the replay test as a failure naming the input.
class BrokenPromise : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// Throws BrokenPromise with `what` unless `holds`.
inline void Check(bool holds, const std::string& what) {
    if (!holds) throw BrokenPromise(what);
}

/// One harness: a name (the folder of its inputs) and the function that takes one input.
struct Target {
    const char* name;
    void (*run)(std::span<const std::uint8_t> input);
};

/// Every harness, in a fixed order.
const std::vector<Target>& Targets();
/// The harness named `name`, or nullptr.
const Target* FindTarget(std::string_view name);

// --- The harnesses (see each file for what it checks) ---------------------------------------
/// The content loader: the input as a scene, a template, each config asset class, an
/// animator controller and a layer table, with every engine and game type registered.
void ContentFiles(std::span<const std::uint8_t> input);
/// A scene file loaded and, when it loads, activated and run for a few frames.
void SceneActivation(std::span<const std::uint8_t> input);
/// The WAV decoder.
void WavDecoder(std::span<const std::uint8_t> input);
/// The PNG decoder.
void PngDecoder(std::span<const std::uint8_t> input);
/// The saved-progress reader (the save library with the progress record).
void SavedProgress(std::span<const std::uint8_t> input);
/// The key-value store's reader.
void KeyValueFile(std::span<const std::uint8_t> input);
/// The input script reader (and the first frames of playing what it reads).
void InputScriptText(std::span<const std::uint8_t> input);
/// The animation clip loader (and a few long frames of playing what it loads).
void AnimationClipFile(std::span<const std::uint8_t> input);

}  // namespace fuzz
