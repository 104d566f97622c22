/*
 * Defines the component and config types that scene tests load from content files. DescribeFields
 * ties the keys of a file to members through Field and Optional, and RegisterTestTypes must run
 * before content using these types is loaded. Members left out of DescribeFields, such as created
 * and shotsFired, are runtime state that a file cannot set.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"

namespace scenetest {

enum class FireMode { Single = 0, Burst = 1 };

}  // namespace scenetest

// Pairs each enumerator with its text. An enumerator added to FireMode needs a pair here as well.
// The macro is used outside the namespace, hence the fully qualified names.
LONGSHOT_ENUM_NAMES(scenetest::FireMode, {scenetest::FireMode::Single, "Single"}, {scenetest::FireMode::Burst, "Burst"});

namespace scenetest {

/// A record held by value inside a config asset's table.
struct TestSound {
    std::string clip;
    // Stays at 1.0 when a file leaves out the optional key.
    float volumeScale = 1.0f;
    static void DescribeFields(engine::FieldSet<TestSound>& f) {
        f.Field("clip", &TestSound::clip).Optional("volumeScale", &TestSound::volumeScale);
    }
};

/// A config asset.
struct TestTuning {
    float range = 0.0f;
    std::map<FireMode, int> damage;
    std::map<FireMode, TestSound> sounds;
    static void DescribeFields(engine::FieldSet<TestTuning>& f) {
        f.Field("range", &TestTuning::range).Field("damage", &TestTuning::damage).Optional("sounds", &TestTuning::sounds);
    }
};

class TestPartner : public engine::Component {
    LONGSHOT_COMPONENT(TestPartner)
public:
    engine::Ref<engine::SceneObject> tip;
    int created = 0;  // runtime only
    static void DescribeFields(engine::FieldSet<TestPartner>& f) { f.Optional("tip", &TestPartner::tip); }

protected:
    // Counts instead of setting a flag, so a component woken twice shows 2 and not just true.
    void OnCreate() override { ++created; }
};

/// Exercises every kind of authored field.
class TestTurret : public engine::Component {
    LONGSHOT_COMPONENT(TestTurret)
public:
    int ammo = 0;
    float speed = 0.0f;
    std::string label;
    bool armed = false;
    FireMode mode = FireMode::Single;
    engine::Vector3 aim{0.0f};
    engine::Color tint;
    // This and the next two members refer to an object, an engine component and a component
    // defined by the tests, three different kinds of target.
    engine::Ref<engine::SceneObject> muzzle;
    engine::Ref<engine::Transform> pivot;
    engine::Ref<TestPartner> partner;
    std::vector<engine::Ref<engine::SceneObject>> waypoints;
    std::map<FireMode, float> weights;
    // Config and projectile are held through shared pointers, unlike the TestSound records, which
    // live by value in their table.
    std::shared_ptr<TestTuning> config;
    std::shared_ptr<engine::Template> projectile;
    std::function<void()> onFire;  // declared, but no file can hold a function
    int shotsFired = 0;             // runtime only: not a field at all

    // The eleven entries from ammo to waypoints use Field; the last four use Optional, so a turret
    // can be authored without them. That includes onFire, which therefore causes no trouble until
    // a file names it.
    static void DescribeFields(engine::FieldSet<TestTurret>& f) {
        f.Field("ammo", &TestTurret::ammo)
            .Field("speed", &TestTurret::speed)
            .Field("label", &TestTurret::label)
            .Field("armed", &TestTurret::armed)
            .Field("mode", &TestTurret::mode)
            .Field("aim", &TestTurret::aim)
            .Field("tint", &TestTurret::tint)
            .Field("muzzle", &TestTurret::muzzle)
            .Field("pivot", &TestTurret::pivot)
            .Field("partner", &TestTurret::partner)
            .Field("waypoints", &TestTurret::waypoints)
            .Optional("weights", &TestTurret::weights)
            .Optional("config", &TestTurret::config)
            .Optional("projectile", &TestTurret::projectile)
            .Optional("onFire", &TestTurret::onFire);
    }
};

/// Registers the classes above with the content registries.
void RegisterTestTypes();

}  // namespace scenetest
