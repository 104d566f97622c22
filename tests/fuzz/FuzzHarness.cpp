/*
 * Holds the one table pairing harness names with functions, shared by the fuzzer's entry point and
 * the replay test, and a linear search that turns a name into its entry.
 */
#include "FuzzHarness.h"

namespace fuzz {

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"content", &ContentFiles},        {"scene_activation", &SceneActivation},
        {"wav", &WavDecoder},              {"png", &PngDecoder},
        {"saved_progress", &SavedProgress}, {"key_value", &KeyValueFile},
        {"input_script", &InputScriptText}, {"clip", &AnimationClipFile},
    };
    return targets;
}

const Target* FindTarget(std::string_view name) {
    for (const Target& target : Targets()) {
        if (name == target.name) return &target;
    }
    return nullptr;
}

}  // namespace fuzz
