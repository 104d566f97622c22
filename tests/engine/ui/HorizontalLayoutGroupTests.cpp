/*
 * Checks where a horizontal layout group puts the children of a row, by comparing their screen
 * rectangles with positions worked out by hand. The fixture builds the row and three children, and
 * each test sets spacing, padding or alignment before arranging. Most tests call Arrange directly,
 * while one relies on stepping the world to do it.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "support/AllocationCounter.h"
#include "engine/ui/UiRect.h"

namespace {

using engine::HorizontalLayoutGroup;
using engine::Vector2;

// An 800 x 600 canvas at scale 1 holding a 600 x 100 row box at (100, 50), and children
// of 40, 60 and 40 layout units.
class HorizontalLayoutGroupTest : public uitest::UiFixture {
protected:
    HorizontalLayoutGroupTest() {
        canvas->SetScaleMode(engine::CanvasScaleMode::ConstantPixelSize);
        row = &Box(canvasObject, "Row", {100, 50}, {600, 100});
        layout = &row->AddComponent<HorizontalLayoutGroup>();
        // The children start at {300, 300}, a position no test expects, so a layout that moved
        // nothing would fail.
        for (float width : {40.0f, 60.0f, 40.0f}) {
            engine::SceneObject& child = Box(*row, "Child", {300, 300}, {width, 20});
            children.push_back(&child);
        }
    }
    float Left(int i) const { return engine::UiRect::ScreenRectOf(*children[i]).min.x; }
    float Bottom(int i) const { return engine::UiRect::ScreenRectOf(*children[i]).min.y; }

    engine::SceneObject* row = nullptr;
    HorizontalLayoutGroup* layout = nullptr;
    // Non-owning, in creation order. Left and Bottom index it unchecked, so a child must be pushed
    // here before it is measured.
    std::vector<engine::SceneObject*> children;
};

TEST_F(HorizontalLayoutGroupTest, LeftAlignedChildrenFollowOneAnotherAfterThePadding) {
    layout->SetSpacing(10.0f);
    layout->SetPadding(5.0f);
    layout->Arrange();
    EXPECT_FLOAT_EQ(Left(0), 105.0f);
    EXPECT_FLOAT_EQ(Left(1), 155.0f);  // 105 + 40 + 10
    EXPECT_FLOAT_EQ(Left(2), 225.0f);  // 155 + 60 + 10
    EXPECT_FLOAT_EQ(Bottom(1), 90.0f) << "vertically centred: 50 + (100 - 20) / 2";
}

TEST_F(HorizontalLayoutGroupTest, ACentredRowIsCentredAsAWholeAndHiddenChildrenLeaveNoGap) {
    layout->SetSpacing(20.0f);
    layout->SetChildAlignment(HorizontalLayoutGroup::Alignment::Center);
    // Were the hidden child counted, the row would be 40 + 20 + 60 + 20 + 40 = 180 wide and start
    // at 310, not 350.
    children[1]->SetActive(false);
    layout->Arrange();
    // Two children of 40 and a gap of 20: 100 wide, centred on x = 400.
    EXPECT_FLOAT_EQ(Left(0), 350.0f);
    EXPECT_FLOAT_EQ(Left(2), 410.0f);
}

TEST_F(HorizontalLayoutGroupTest, ARightAlignedRowEndsAtTheRightEdgeLessThePaddingInTheSameOrder) {
    layout->SetSpacing(10.0f);
    layout->SetPadding(5.0f);
    layout->SetChildAlignment(HorizontalLayoutGroup::Alignment::Right);
    layout->Arrange();
    // 40 + 10 + 60 + 10 + 40 = 160 wide, ending at 700 - 5.
    EXPECT_FLOAT_EQ(Left(0), 535.0f);
    EXPECT_FLOAT_EQ(Left(1), 585.0f);
    EXPECT_FLOAT_EQ(Left(2), 655.0f);
    EXPECT_FLOAT_EQ(engine::UiRect::ScreenRectOf(*children[2]).max.x, 695.0f);
}

TEST_F(HorizontalLayoutGroupTest, TheRowIsRedoneEveryFrameSoNewChildrenFindTheirPlace) {
    layout->SetSpacing(10.0f);
    // Lays out the first three children, so the next frame must redo a row that was already
    // arranged.
    world.StepFrames(1, 0.02f);
    engine::SceneObject& added = Box(*row, "Added", {0, 0}, {30, 20});
    children.push_back(&added);
    world.StepFrames(1, 0.02f);
    // Comes to 270, with padding and alignment left at their defaults.
    EXPECT_FLOAT_EQ(Left(3), 100.0f + 40 + 10 + 60 + 10 + 40 + 10);
}

TEST_F(HorizontalLayoutGroupTest, ArrangingARowItHasSeenAllocatesNothing) {
    // This first pass stays outside the count, since it may allocate; only the ten repeats must
    // not.
    layout->Arrange();
    testsupport::AllocationCounter counter;
    for (int i = 0; i < 10; ++i) layout->Arrange();
    EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
