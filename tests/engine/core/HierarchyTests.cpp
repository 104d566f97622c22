/*
 * Checks how transforms combine along a parent chain and how objects are moved, searched and
 * switched off within it. Local values are set on one object and world values read from another,
 * so each expectation is a small sum of scale, then rotation, then translation. The second fixture
 * repeats this with reads between the changes, which shows up stale cached placements, and covers
 * the watch lists through which transforms report that they moved.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "Recorder.h"

using engine::Angles::FromEuler;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;
using engine::World;
using enginetest::Recorder;

namespace {

// Compares each axis separately without stopping, so a failure shows all the wrong components. The
// tolerance absorbs the rounding of rotations by 90 degrees.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class HierarchyTest : public ::testing::Test {
protected:
    World world;
    // Must stay below world: members are initialised in declaration order, and this reference is
    // bound by a call on world.
    engine::Scene& scene = world.CreateScene("Test");
};

TEST_F(HierarchyTest, WorldPlacementFollowsTheParentChain) {
    SceneObject& parent = scene.CreateObject("Parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalRotation(FromEuler({0, 90, 0}));  // +z now points along +x
    parent.GetTransform().SetLocalScale({2, 2, 2});
    SceneObject& child = parent.CreateChild("Child");
    child.GetTransform().SetLocalPosition({0, 0, 1});

    // The child's (0,0,1) is scaled to (0,0,2), turned to (2,0,0) and moved by (10,0,0), giving
    // (12,0,0).
    ExpectNear(child.GetTransform().Position(), {12, 0, 0});
    ExpectNear(child.GetTransform().Forward(), {1, 0, 0});
    ExpectNear(child.GetTransform().LossyScale(), {2, 2, 2});

    // Setting a world position stores the matching local one: less the parent's place it is
    // (0,4,0), the yaw leaves y alone, and dividing by the scale of 2 gives (0,2,0).
    child.GetTransform().SetPosition({10, 4, 0});
    ExpectNear(child.GetTransform().LocalPosition(), {0, 2, 0});
    ExpectNear(parent.GetTransform().InverseTransformPoint({10, 4, 0}), {0, 2, 0});
}

TEST_F(HierarchyTest, ReparentingKeepsOrResetsWorldPlacement) {
    SceneObject& a = scene.CreateObject("A");
    a.GetTransform().SetPosition({5, 0, 0});
    a.GetTransform().SetRotation(FromEuler({0, 45, 0}));
    SceneObject& moved = scene.CreateObject("Moved");
    moved.GetTransform().SetPosition({1, 1, 1});

    // With true the world placement stays and the local values are rewritten: yaw remains 0 under
    // a parent turned by 45. The object also leaves the root list, so only A is left there.
    moved.GetTransform().SetParent(&a.GetTransform(), true);
    ExpectNear(moved.GetTransform().Position(), {1, 1, 1});
    EXPECT_NEAR(moved.GetTransform().EulerAngles().y, 0.0f, 1e-3f);
    EXPECT_EQ(scene.RootObjects().size(), 1u);

    SceneObject& other = scene.CreateObject("Other");
    // With false the local values stay and the world placement changes. Other's are still the
    // defaults, so it lands exactly on A.
    other.GetTransform().SetParent(&a.GetTransform(), false);
    ExpectNear(other.GetTransform().Position(), {5, 0, 0});
    EXPECT_NEAR(other.GetTransform().EulerAngles().y, 45.0f, 1e-3f);

    // A null parent makes the object a root again, here without moving it.
    moved.GetTransform().SetParent(nullptr, true);
    ExpectNear(moved.GetTransform().Position(), {1, 1, 1});
    EXPECT_EQ(moved.Parent(), nullptr);
}

TEST_F(HierarchyTest, ParentingUnderOwnDescendantIsRefused) {
    SceneObject& a = scene.CreateObject("A");
    SceneObject& b = a.CreateChild("B");
    // B is already below A, so this would close the parent chain into a loop, and a walk up it
    // would never end.
    EXPECT_THROW(a.GetTransform().SetParent(&b.GetTransform()), std::logic_error);
}

TEST_F(HierarchyTest, ReparentingUnderInactiveParentDisablesComponents) {
    world.AwakeScene(scene);
    SceneObject& off = scene.CreateObject("Off");
    off.SetActive(false);
    SceneObject& object = scene.CreateObject("O");
    auto& r = object.AddComponent<Recorder>();
    EXPECT_TRUE(r.IsActiveAndEnabled());
    // Neither the object nor the component is switched off itself; the inactive new parent alone
    // makes both inactive.
    object.GetTransform().SetParent(&off.GetTransform());
    EXPECT_FALSE(r.IsActiveAndEnabled());
    EXPECT_FALSE(object.ActiveInHierarchy());
}

TEST_F(HierarchyTest, EulerAnglesAreInTheGameConvention) {
    SceneObject& o = scene.CreateObject("O");
    Transform& t = o.GetTransform();
    t.SetEulerAngles({10, 0, 0});
    // Forward is +z at rest, and a pitch of 10 degrees gives it a y of about -0.17.
    EXPECT_LT(t.Forward().y, 0.0f) << "positive pitch tilts the view down";
    t.SetEulerAngles({0, 10, 0});
    EXPECT_GT(t.Forward().x, 0.0f) << "positive yaw turns right";
    t.SetEulerAngles({-5, 0, 0});
    EXPECT_NEAR(t.EulerAngles().x, 355.0f, 1e-3f) << "angles read back in 0..360";
}

TEST_F(HierarchyTest, LookupsOnSelfChildrenAndParents) {
    SceneObject& root = scene.CreateObject("Root");
    SceneObject& mid = root.CreateChild("Mid");
    SceneObject& leaf = mid.CreateChild("Leaf");
    auto& leafRecorder = leaf.AddComponent<Recorder>();
    auto& rootRecorder = root.AddComponent<Recorder>();

    EXPECT_EQ(root.GetComponent<Recorder>(), &rootRecorder);
    EXPECT_EQ(mid.GetComponent<Recorder>(), nullptr);
    // Both searches begin at Mid itself, which has no Recorder, then go down to Leaf or up to
    // Root.
    EXPECT_EQ(mid.GetComponentInChildren<Recorder>(), &leafRecorder);
    EXPECT_EQ(mid.GetComponentInParent<Recorder>(), &rootRecorder);
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>().size(), 2u);
    EXPECT_EQ(leafRecorder.GetComponentInParent<engine::Component>(), &leafRecorder) << "self first";

    // Leaf's own flag stays on, but it now counts as inactive through Mid. Searches skip both
    // unless true is passed, even when the search starts on one of them.
    mid.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(), &rootRecorder);
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>().size(), 1u) << "inactive objects skipped by default";
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>(true).size(), 2u);
    EXPECT_EQ(mid.GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(mid.GetComponentInChildren<Recorder>(true), &leafRecorder);
    EXPECT_EQ(leaf.GetComponentInParent<Recorder>(), &rootRecorder) << "inactive Leaf and Mid are passed over";
    EXPECT_EQ(leaf.GetComponentInParent<Recorder>(true), &leafRecorder);
    EXPECT_EQ(scene.FindAll<Recorder>(true).size(), 2u);
    // The path starts with the root's own name, and it is followed although Mid is still inactive.
    EXPECT_EQ(scene.Find("Root/Mid/Leaf"), &leaf);
}

}  // namespace

namespace {

// Cached world placements: a read after any change up the chain sees the change, however
// deep, and a change below never disturbs what is above.
class CachedPlacementTest : public ::testing::Test {
protected:
    World world;
    engine::Scene& scene = world.CreateScene("Test");
};

TEST_F(CachedPlacementTest, ADeepReadFollowsEveryChangeUpTheChain) {
    SceneObject& a = scene.CreateObject("A");
    SceneObject& b = a.CreateChild("B");
    SceneObject& c = b.CreateChild("C");
    b.GetTransform().SetLocalPosition({0, 0, 1});
    c.GetTransform().SetLocalPosition({0, 0, 1});
    ExpectNear(c.GetTransform().Position(), {0, 0, 2});  // cached from here on

    // Changes the top of the chain while the placement two levels below is already cached, so that
    // cached value has to be dropped.
    a.GetTransform().SetLocalRotation(FromEuler({0, 90, 0}));  // +z becomes +x
    ExpectNear(c.GetTransform().Position(), {2, 0, 0});
    ExpectNear(c.GetTransform().Forward(), {1, 0, 0});

    a.GetTransform().SetLocalScale({3, 3, 3});
    ExpectNear(c.GetTransform().Position(), {6, 0, 0});
    ExpectNear(c.GetTransform().LossyScale(), {3, 3, 3});

    b.GetTransform().SetLocalPosition({0, 1, 0});  // middle link: (0,3,0) plus c's 3 along +x
    ExpectNear(c.GetTransform().Position(), {3, 3, 0});
    ExpectNear(a.GetTransform().Position(), {0, 0, 0});

    // Moved to another parent with its local values kept: now under D's placement only.
    SceneObject& d = scene.CreateObject("D");
    d.GetTransform().SetPosition({0, 10, 0});
    // C keeps its local (0,0,1), which under D at (0,10,0) reads (0,10,1). Moving A afterwards
    // must no longer reach it, while moving D must.
    c.GetTransform().SetParent(&d.GetTransform(), false);
    ExpectNear(c.GetTransform().Position(), {0, 10, 1});
    a.GetTransform().SetLocalPosition({50, 0, 0});
    ExpectNear(c.GetTransform().Position(), {0, 10, 1});
    d.GetTransform().SetLocalPosition({0, 20, 0});
    ExpectNear(c.GetTransform().Position(), {0, 20, 1});
}

TEST_F(CachedPlacementTest, AWatchedTransformIsReportedOnceAndAgainAfterItIsTaken) {
    std::vector<Transform*> changed;
    SceneObject& root = scene.CreateObject("Root");
    SceneObject& leaf = root.CreateChild("Mid").CreateChild("Leaf");
    Transform& t = leaf.GetTransform();
    // The transform writes to this list later, both when it moves and when the watch ends, so the
    // list has to outlive the watch.
    t.Watch(changed);

    root.GetTransform().SetLocalPosition({1, 0, 0});
    root.GetTransform().SetLocalPosition({2, 0, 0});  // second change before anyone looked
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], &t);

    // Taking the change answers true once and readies the transform to report again. The test
    // empties the list itself.
    EXPECT_TRUE(t.TakeChange());
    EXPECT_FALSE(t.TakeChange());
    changed.clear();
    // Reads the position before the next change, so what follows shows a new report after a take
    // and a read, not after a take alone.
    ExpectNear(t.Position(), {2, 0, 0});
    root.GetTransform().SetLocalRotation(FromEuler({0, 90, 0}));
    ASSERT_EQ(changed.size(), 1u);

    // The last watch ending leaves a hole instead of a dangling entry, and no more reports.
    t.Unwatch();
    EXPECT_EQ(changed[0], nullptr);
    changed.clear();
    // Read again so that the empty list below comes from the ended watch, not from an earlier
    // change that nobody had looked at.
    ExpectNear(t.Position(), {2, 0, 0});
    root.GetTransform().SetLocalPosition({5, 0, 0});
    EXPECT_TRUE(changed.empty());
}

TEST_F(CachedPlacementTest, WatchedTransformsLeavingBeforeTheListIsReadLeaveHolesInTheirOwnPlaces) {
    std::vector<Transform*> changed;
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 6; ++i) {
        objects.push_back(&scene.CreateObject("O" + std::to_string(i)));
        objects.back()->GetTransform().Watch(changed);
    }
    // Moved in creation order, so entry i of the list belongs to object i.
    for (SceneObject* o : objects) o->GetTransform().SetLocalPosition({1, 0, 0});
    ASSERT_EQ(changed.size(), 6u);
    std::vector<Transform*> t;
    for (SceneObject* o : objects) t.push_back(&o->GetTransform());

    t[1]->Unwatch();
    t[4]->Unwatch();
    // The scene in this fixture is never awakened, which is what this call is for. From here t[3]
    // dangles and must not be dereferenced.
    world.DestroyBeforeAwake(*objects[3]);  // gone while still watched
    // Entries are nulled in place, not erased, so the others keep their index and whoever reads
    // the list has to skip nulls.
    EXPECT_EQ(changed, (std::vector<Transform*>{t[0], nullptr, t[2], nullptr, nullptr, t[5]}));

    // A list emptied without taking the changes: a later watcher's entry in the old place is
    // not mistaken for the one that left.
    changed.clear();
    SceneObject& late = scene.CreateObject("Late");
    late.GetTransform().Watch(changed);
    late.GetTransform().SetLocalPosition({2, 0, 0});
    ASSERT_EQ(changed.size(), 1u);
    // This transform was reported at index 0, where Late's entry now stands. Ending its watch must
    // check whose entry that is before clearing it.
    t[0]->Unwatch();
    EXPECT_EQ(changed, (std::vector<Transform*>{&late.GetTransform()}));
    // The watches end before the list does.
    for (Transform* w : {t[2], t[5], &late.GetTransform()}) w->Unwatch();
}

}  // namespace
