#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace enginetest {

/// Shared journal of lifecycle steps, as "<label>.<Step>" lines.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

/// A component that writes each of its lifecycle steps to the journal.
class Recorder : public engine::Component {
    LONGSHOT_COMPONENT(Recorder)
public:
    explicit Recorder(std::string label_ = "r") : label(std::move(label_)) {}

    std::string label;
    int updates = 0;

    static void DescribeFields(engine::FieldSet<Recorder>& f) { f.Field("label", &Recorder::label); }

protected:
    void OnCreate() override { Write("Create"); }
    void OnEnable() override { Write("Enable"); }
    void OnStart() override { Write("Start"); }
    void OnUpdate() override {
        ++updates;
        Write("Update");
    }
    void OnLateUpdate() override { Write("LateUpdate"); }
    void OnDisable() override { Write("Disable"); }
    void OnDestroy() override { Write("Destroy"); }

private:
    void Write(const char* step) { Journal().push_back(label + "." + step); }
};

}  // namespace enginetest
