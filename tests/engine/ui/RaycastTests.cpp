/*
 * Checks which graphic EventSystem::Raycast reports for a point when boxes overlap. The tests
 * build full-screen or offset boxes through the fixture's Box, then compare the name from HitAt
 * with the box expected on top. The order under test comes from the hierarchy within one canvas
 * and from sort orders between canvases, and two tests also compare it with what ForEachGraphic
 * visits. The later tests cover what makes an element let a hit through, and what does not.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiTestSupport.h"

using engine::Canvas;
using engine::CanvasGroup;
using engine::Graphic;
using engine::Image;
using engine::PixelRect;
using engine::SceneObject;
using engine::Vector2;
using uitest::Names;
using uitest::UiFixture;

namespace {

class RaycastTest : public UiFixture {
protected:
    // Turns the hit into its owner's name so that a failure prints readable text. A null result
    // becomes "none", so no box in these tests may carry that name.
    std::string HitAt(Vector2 point) {
        Graphic* hit = Events().Raycast(point);
        return hit != nullptr ? hit->Owner().Name() : "none";
    }
};

TEST_F(RaycastTest, LaterSiblingsAndChildrenAreOnTop) {
    SceneObject& a = Box(canvasObject, "A", {0, 0}, {400, 400});
    Box(a, "A1", {0, 0}, {200, 200});
    Box(canvasObject, "B", {100, 100}, {400, 400});

    EXPECT_EQ(HitAt({150, 150}), "B");   // A, A1 and B overlap; B draws last
    EXPECT_EQ(HitAt({50, 50}), "A1");    // the child draws over its parent
    EXPECT_EQ(HitAt({50, 300}), "A");
    EXPECT_EQ(HitAt({450, 450}), "B");
    // B spans 100 to 500 on both axes and A ends at 400, so this point lies on the canvas but
    // outside the boxes.
    EXPECT_EQ(HitAt({700, 550}), "none");

    // Drawing order, which the hit test mirrors.
    Names drawn;
    canvas->ForEachGraphic([&drawn](Graphic& g, const PixelRect&, float) { drawn.push_back(g.Owner().Name()); });
    EXPECT_EQ(drawn, (Names{"A", "A1", "B"}));
}

TEST_F(RaycastTest, HigherCanvasSortOrderIsOnTopWhateverTheHierarchy) {
    Box(canvasObject, "Low", {0, 0}, {800, 600});
    SceneObject& otherRoot = scene.CreateObject("Other");
    auto& other = otherRoot.AddComponent<Canvas>();
    Box(otherRoot, "High", {0, 0}, {800, 600});

    other.SetSortOrder(1);
    EXPECT_EQ(HitAt({10, 10}), "High");
    other.SetSortOrder(-1);
    EXPECT_EQ(HitAt({10, 10}), "Low");
    // The other canvas is still at -1 here, so moving this one to -2 puts "High" on top again:
    // only the relative order counts.
    canvas->SetSortOrder(-2);
    EXPECT_EQ(HitAt({10, 10}), "High");
    canvas->SetEnabled(false);
    other.SetEnabled(false);
    EXPECT_EQ(HitAt({10, 10}), "none");
}

TEST_F(RaycastTest, NestedCanvasIsOrderedByItsOwnSortOrder) {
    Box(canvasObject, "Outer", {0, 0}, {800, 600});
    SceneObject& innerRoot = canvasObject.CreateChild("InnerRoot");  // after Outer in the hierarchy
    auto& inner = innerRoot.AddComponent<Canvas>();
    Box(innerRoot, "Inner", {0, 0}, {800, 600});

    // By hierarchy alone Inner would win, so a hit on Outer shows that the nested canvas's sort
    // order decides.
    inner.SetSortOrder(-1);
    EXPECT_EQ(HitAt({10, 10}), "Outer");
    inner.SetSortOrder(1);
    EXPECT_EQ(HitAt({10, 10}), "Inner");

    Names drawnByOuter;
    canvas->ForEachGraphic([&](Graphic& g, const PixelRect&, float) { drawnByOuter.push_back(g.Owner().Name()); });
    // The outer canvas's walk stops at the nested canvas, so Inner is not drawn a second time as
    // part of Outer.
    EXPECT_EQ(drawnByOuter, (Names{"Outer"}));
}

TEST_F(RaycastTest, TransparentElementsLetTheHitThroughToWhatIsBelow) {
    struct Case {
        const char* name;
        std::function<void(SceneObject& patch, SceneObject& holder)> change;
    };
    const Case cases[] = {
        {"raycast target off", [](SceneObject& p, SceneObject&) { p.GetComponent<Image>()->SetRaycastTarget(false); }},
        {"inactive object", [](SceneObject& p, SceneObject&) { p.SetActive(false); }},
        {"inactive parent", [](SceneObject&, SceneObject& h) { h.SetActive(false); }},
        {"disabled image", [](SceneObject& p, SceneObject&) { p.GetComponent<Image>()->SetEnabled(false); }},
        {"group not blocking", [](SceneObject& p, SceneObject&) { p.AddComponent<CanvasGroup>().SetBlocksRaycasts(false); }},
        {"parent group not blocking",
         [](SceneObject&, SceneObject& h) { h.AddComponent<CanvasGroup>().SetBlocksRaycasts(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& below = Box(canvasObject, "Below", {0, 0}, {800, 600});
        SceneObject& holder = canvasObject.CreateChild("Holder");
        SceneObject& patch = Box(holder, "Patch", {0, 0}, {800, 600});
        // Proves that the patch takes the hit before the change; without this, a patch that was
        // never hit would pass the check below.
        ASSERT_EQ(HitAt({400, 300}), "Patch");
        c.change(patch, holder);
        EXPECT_EQ(HitAt({400, 300}), "Below");
        // Both boxes go before the next case creates new ones with the same names, so a leftover
        // cannot answer for them.
        world.Destroy(below);
        world.Destroy(holder);
        world.Step(0.02f);
    }
}

TEST_F(RaycastTest, DisabledGroupAndAlphaDoNotChangeHits) {
    Box(canvasObject, "Below", {0, 0}, {800, 600});
    SceneObject& patch = Box(canvasObject, "Patch", {0, 0}, {800, 600});
    auto& group = patch.AddComponent<CanvasGroup>();
    group.SetBlocksRaycasts(false);
    // The group still holds "does not block", but a disabled group has no say, so the patch keeps
    // catching the hit even at alpha 0.
    group.SetEnabled(false);
    patch.GetComponent<Image>()->SetAlpha(0.0f);
    EXPECT_EQ(HitAt({400, 300}), "Patch");
}

}  // namespace
