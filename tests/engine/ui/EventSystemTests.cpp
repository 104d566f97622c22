/*
 * Feeds pointer presses, moves and releases into the event system and checks which elements hear
 * of them, and in what order. Input waits in a queue until a world step or a call to Process
 * delivers it. Recorders attached by Handler add each call to the shared log, and Trace turns that
 * log into "kind:name" entries for comparing whole sequences. Each pointer id has a press of its
 * own, and the element pressed decides who gets the later release, click and drag.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"

using engine::Button;
using engine::CanvasGroup;
using engine::Image;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using engine::Vector2;
using uitest::Names;
using uitest::PointerRecorder;
using uitest::UiFixture;

namespace {

// Down, Move and Up only queue their input. A test has to call Frame, or Process on the event
// system, before it looks at the log.
class EventSystemTest : public UiFixture {
protected:
    void Down(int id, Vector2 p) { Events().PointerDown(id, p); }
    void Move(int id, Vector2 p) { Events().PointerMove(id, p); }
    void Up(int id, Vector2 p) { Events().PointerUp(id, p); }
    void Frame() { world.Step(0.02f); }
};

TEST_F(EventSystemTest, InputIsQueuedUntilTheNextFrameThenPressAndReleaseReachTheElement) {
    Handler(canvasObject, "Left", {0, 0}, {400, 600});
    Handler(canvasObject, "Right", {400, 0}, {400, 600});

    Down(0, {500, 300});
    Up(0, {510, 310});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Events().PendingCount(), 2u);
    Frame();
    EXPECT_EQ(Trace(), (Names{"down:Right", "up:Right", "click:Right"}));

    const engine::PointerEvent& up = log[1].event;
    EXPECT_EQ(up.position, Vector2(510, 310));
    EXPECT_EQ(up.pressPosition, Vector2(500, 300));
    // No move was queued, so the release itself carries the distance from the pointer's last
    // position. It lies 14.1 px from the press and still gives a click: a drag begins with a move,
    // not with a release.
    EXPECT_EQ(up.delta, Vector2(10, 10));
    EXPECT_EQ(log[1].pressed, "Right");
    ASSERT_NE(up.currentElement, nullptr);
    EXPECT_EQ(up.currentElement->Name(), "Right");

    // Process delivers without a frame.
    log.clear();
    // A pointer id that has not been used before, to show that ids need neither start at 0 nor
    // follow one another.
    Down(3, {100, 100});
    Events().Process();
    EXPECT_EQ(Trace(), (Names{"down:Left"}));
    EXPECT_EQ(log[0].event.pointerId, 3);
    EXPECT_TRUE(Events().IsPressed(3));
}

TEST_F(EventSystemTest, PressGoesToTheNearestAncestorWithAHandler) {
    SceneObject& panel = Handler(canvasObject, "Panel", {0, 0}, {800, 600});
    SceneObject& group = panel.CreateChild("Group");  // no rect, no handler: covers the panel
    Box(group, "Icon", {100, 100}, {50, 50});

    // The point hits Icon. Neither Icon nor Group has a handler, so the search climbs to Panel,
    // which receives all three events.
    Down(0, {120, 120});
    Up(0, {120, 120});
    Frame();
    EXPECT_EQ(Trace(), (Names{"down:Panel", "up:Panel", "click:Panel"}));
    EXPECT_EQ(log[0].pressed, "Icon");  // the element hit, not the handler's object
}

TEST_F(EventSystemTest, EachKindGoesToItsOwnNearestHandler) {
    // The panel takes presses; the button inside it takes clicks.
    Handler(canvasObject, "Panel", {0, 0}, {800, 600});
    // The panel made above is the canvas's first child, so the button lies inside it.
    SceneObject& buttonObject = Box(*canvasObject.Children()[0], "Button", {100, 100}, {200, 100});
    int clicks = 0;
    buttonObject.AddComponent<Button>().AddListener([&clicks] { ++clicks; });

    Down(0, {150, 150});
    Up(0, {160, 150});
    Frame();
    // There is no "click:Panel" although the panel's recorder takes clicks too: the search for a
    // click handler starts at the button and ends there, while the search for a press handler goes
    // on up to the panel.
    EXPECT_EQ(Trace(), (Names{"down:Panel", "up:Panel"}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ClickNeedsTheReleaseOverTheSameClickableElement) {
    SceneObject& a = Handler(canvasObject, "A", {0, 0}, {400, 600});
    Box(a, "ALabel", {0, 0}, {100, 100});
    Handler(canvasObject, "B", {400, 0}, {400, 600});

    struct Case {
        const char* name;
        Vector2 press, release;
        Names expected;
    };
    // A click compares the handlers that press and release lead to, not the elements hit. (50, 50)
    // lies on ALabel, which leads up to A, so it counts as the same element. x = 900 is outside
    // the 800 wide canvas and hits nothing.
    const Case cases[] = {
        {"released elsewhere", {200, 300}, {600, 300}, {"down:A", "up:A"}},
        {"released on nothing", {200, 300}, {900, 300}, {"down:A", "up:A"}},
        {"released on a child of the same element", {200, 300}, {50, 50}, {"down:A", "up:A", "click:A"}},
        {"small move, same element", {200, 300}, {205, 303}, {"down:A", "up:A", "click:A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so each has to start from an empty log.
        log.clear();
        Down(0, c.press);
        Up(0, c.release);
        Frame();
        EXPECT_EQ(Trace(), c.expected);
    }
}

TEST_F(EventSystemTest, DragStaysWithTheElementItBeganOnAndEndsOnRelease) {
    Handler(canvasObject, "Area", {0, 0}, {400, 600});
    Handler(canvasObject, "Other", {400, 0}, {400, 600});

    Down(0, {100, 300});
    Move(0, {105, 300});  // under the threshold: nothing yet
    Frame();
    EXPECT_EQ(Trace(), (Names{"down:Area"}));
    EXPECT_FALSE(Events().IsDragging(0));

    // The move that crosses the threshold produces two calls, begin and then drag. With the two
    // moves after it that makes one begin and three drags.
    Move(0, {112, 300});  // 12 px from the press
    Move(0, {500, 300});  // over Other now
    Move(0, {900, 300});  // off every element
    Up(0, {900, 300});
    Frame();
    // Everything after the press goes to Area, even over Other or over nothing. The release comes
    // before the end of the drag, and there is no click.
    EXPECT_EQ(Trace(), (Names{"down:Area", "begin:Area", "drag:Area", "drag:Area", "drag:Area", "up:Area", "end:Area"}));

    EXPECT_EQ(log[2].event.delta, Vector2(7, 0));  // since the previous move, not the press
    EXPECT_EQ(log[3].event.delta, Vector2(388, 0));
    EXPECT_TRUE(log[3].event.dragging);
    // currentElement follows the pointer while delivery stays with Area: it is Other at x = 500
    // and null at x = 900. A handler has to expect null here.
    ASSERT_NE(log[3].event.currentElement, nullptr);
    EXPECT_EQ(log[3].event.currentElement->Name(), "Other");
    EXPECT_EQ(log[4].event.currentElement, nullptr);
    EXPECT_EQ(log[6].event.position, Vector2(900, 300));
    EXPECT_FALSE(Events().IsPressed(0));
}

TEST_F(EventSystemTest, DragThresholdIsMeasuredFromThePress) {
    Handler(canvasObject, "Area", {0, 0}, {800, 600});
    // Raises the threshold so that a 17 px move, sqrt(12^2 + 12^2), stays below it.
    Events().SetDragThreshold(20.0f);
    Down(0, {100, 100});
    Move(0, {112, 112});  // 17 px away
    Frame();
    EXPECT_EQ(Trace(), (Names{"down:Area"}));
    // The way travelled is now well over 20 px, but only the distance from the press counts, and
    // that is 0 again.
    Move(0, {100, 100});  // back: still no drag
    Move(0, {100, 121});  // 21 px away
    Frame();
    EXPECT_EQ(Trace(), (Names{"down:Area", "begin:Area", "drag:Area"}));
    EXPECT_EQ(log[2].event.delta, Vector2(0, 21));
}

TEST_F(EventSystemTest, DragGoesToTheNearestDragHandlerAndCancelsTheClick) {
    SceneObject& area = Handler(canvasObject, "Area", {0, 0}, {800, 600});
    SceneObject& buttonObject = Box(area, "Button", {100, 100}, {200, 200});
    int clicks = 0;
    buttonObject.AddComponent<Button>().AddListener([&clicks] { ++clicks; });

    // Pressed on the button, which takes clicks but no drags. The drag therefore climbs to Area,
    // as the press does.
    Down(0, {150, 150});
    Move(0, {200, 150});
    // Back over the button and just 10 px from the press, yet no click follows: once a drag has
    // begun, returning does not undo it.
    Up(0, {160, 150});
    Frame();
    EXPECT_EQ(Trace(), (Names{"down:Area", "begin:Area", "drag:Area", "up:Area", "end:Area"}));
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, MovingAPressWithNothingToDragKeepsTheClick) {
    SceneObject& buttonObject = Box(canvasObject, "Button", {100, 100}, {200, 200});
    int clicks = 0;
    buttonObject.AddComponent<Button>().AddListener([&clicks] { ++clicks; });
    Down(0, {110, 110});
    // About 198 px, far over the threshold. No drag begins because neither the button nor anything
    // above it takes drags, and the release is still inside the button's box, which reaches to
    // 300.
    Move(0, {250, 250});
    Up(0, {250, 250});
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, TwoPointersAreIndependent) {
    Handler(canvasObject, "Look", {0, 0}, {400, 600});
    Handler(canvasObject, "Fire", {400, 0}, {400, 600});

    Down(0, {100, 300});  // finger 0 starts dragging the look area
    Down(1, {600, 300});  // finger 1 holds the fire button
    Move(0, {150, 300});
    Move(0, {650, 300});  // finger 0 slides over the fire button: still a look drag
    Up(1, {600, 300});
    Frame();
    // Events arrive in the order they were queued, with the two pointers interleaved. Finger 1
    // still gets its click on Fire although finger 0 was dragged across it.
    EXPECT_EQ(Trace(), (Names{"down:Look", "down:Fire", "begin:Look", "drag:Look", "drag:Look", "up:Fire", "click:Fire"}));
    EXPECT_TRUE(Events().IsDragging(0));
    EXPECT_FALSE(Events().IsPressed(1));

    Up(0, {650, 300});
    Frame();
    EXPECT_EQ(Trace().back(), "end:Look");
    EXPECT_EQ(log[log.size() - 2].kind, "up");
    EXPECT_EQ(log[log.size() - 2].object, "Look");
    // Each record has to carry the id of the pointer that pressed its object: 0 for Look, 1 for
    // Fire.
    for (const auto& r : log) EXPECT_EQ(r.event.pointerId, r.object == "Look" ? 0 : 1) << r.kind << ":" << r.object;
}

TEST_F(EventSystemTest, FullScreenPatchWithoutHandlersBlocksEverythingBelow) {
    SceneObject& buttonObject = Handler(canvasObject, "Button", {100, 100}, {200, 200});
    int clicks = 0;
    buttonObject.AddComponent<Button>().AddListener([&clicks] { ++clicks; });
    SceneObject& patchRoot = scene.CreateObject("Fade");
    // The higher sort order puts this canvas in front of the fixture's, so the patch is the first
    // thing a pointer hits.
    patchRoot.AddComponent<engine::Canvas>().SetSortOrder(100);
    SceneObject& patch = patchRoot.CreateChild("BlackPatch");
    auto& rect = patch.AddComponent<engine::UiRect>();
    // Anchors at opposite corners with no extra size stretch the patch over the whole screen.
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    auto& image = patch.AddComponent<Image>();
    image.SetColor(engine::Color::Black());

    Down(0, {150, 150});
    Move(0, {250, 250});
    Up(0, {150, 150});
    Frame();
    // The patch is hit and neither it nor its parent has a handler. The search goes up through the
    // parents of the element hit and never falls through to what lies behind it.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(clicks, 0);

    image.SetRaycastTarget(false);  // the fade has begun: input reaches the game
    Down(0, {150, 150});
    Up(0, {150, 150});
    Frame();
    EXPECT_EQ(Trace(), (Names{"down:Button", "up:Button", "click:Button"}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ReleaseOnlyReachesHandlersThatAreStillLive) {
    SceneObject& a = Handler(canvasObject, "A", {0, 0}, {400, 600});
    SceneObject& b = Handler(canvasObject, "B", {400, 0}, {400, 600});

    Down(0, {100, 100});
    Down(1, {500, 100});
    Frame();
    // Two ways for a handler to drop out between press and release: A's recorder is disabled while
    // its object lives on, and B is destroyed altogether.
    a.GetComponent<PointerRecorder>()->SetEnabled(false);
    world.Destroy(b);
    Frame();
    Up(0, {100, 100});
    Up(1, {100, 100});
    Frame();
    EXPECT_EQ(Trace(), (Names{"down:A", "down:B"}));
    // The press is forgotten even when nobody is left to hear of the release; otherwise the
    // pointer would stay down for good.
    EXPECT_FALSE(Events().IsPressed(0));
    EXPECT_FALSE(Events().IsPressed(1));
}

TEST_F(EventSystemTest, HandlerExceptionIsLoggedAndDeliveryGoesOn) {
    SceneObject& a = Handler(canvasObject, "A", {0, 0}, {800, 600});
    // This recorder logs the press and then throws, so its entry still appears in the trace.
    a.GetComponent<PointerRecorder>()->throwOnDown = true;
    a.AddComponent<PointerRecorder>().log = &log;  // a second handler on the same object

    LogCapture capture;
    Down(0, {100, 100});
    Up(0, {100, 100});
    Frame();
    // Both recorders get each event. The exception costs neither the second handler its press nor
    // the first one its later release and click.
    EXPECT_EQ(Trace(), (Names{"down:A", "down:A", "up:A", "up:A", "click:A", "click:A"}));
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    // The message names the handler's type, the object's path, the method and the text of the
    // exception.
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "PointerRecorder on 'Canvas/A' OnPointerDown failed: handler broke"));
}

TEST_F(EventSystemTest, PressingAPointerThatIsAlreadyDownReleasesItWithoutAClick) {
    Handler(canvasObject, "A", {0, 0}, {400, 600});
    Handler(canvasObject, "B", {400, 0}, {400, 600});
    Down(0, {100, 100});
    Move(0, {150, 100});
    // A second press of pointer 0 with no release between. The old press is closed first, with up
    // and end for A, so A is not left in a drag that never finishes; then B gets a normal press of
    // its own.
    Down(0, {500, 100});
    Up(0, {500, 100});
    Frame();
    EXPECT_EQ(Trace(), (Names{"down:A", "begin:A", "drag:A", "up:A", "end:A", "down:B", "up:B", "click:B"}));
}

TEST_F(EventSystemTest, EventsQueuedByAHandlerWaitForTheNextDelivery) {
    // Queues its own release and asks for delivery while it is still being called.
    class Repeater : public engine::Component, public engine::IPointerDownHandler {
        LONGSHOT_COMPONENT(Repeater)

    public:
        int presses = 0;
        void OnPointerDown(const engine::PointerEvent& e) override {
            ++presses;
            GetWorld().GetModule<engine::EventSystem>().PointerUp(e.pointerId, e.position);
            GetWorld().GetModule<engine::EventSystem>().Process();  // ignored inside a delivery
        }
    };
    SceneObject& a = Box(canvasObject, "A", {0, 0}, {800, 600});
    auto& repeater = a.AddComponent<Repeater>();
    Down(0, {100, 100});
    Frame();
    // One call, and one event left waiting: the delivery under way does not take in the release
    // that the handler queued. A handler that queues input on each call therefore cannot keep a
    // single frame busy for ever.
    EXPECT_EQ(repeater.presses, 1);
    EXPECT_TRUE(Events().IsPressed(0));
    EXPECT_EQ(Events().PendingCount(), 1u);
    Frame();
    EXPECT_FALSE(Events().IsPressed(0));
}

TEST_F(EventSystemTest, InputIsDeliveredWhileTheTimeScaleIsZero) {
    Handler(canvasObject, "Restart", {0, 0}, {800, 600});
    // Steps carry no scaled time now. Delivery must not depend on it, or a button shown while the
    // game stands still could not be pressed.
    world.GetClock().SetTimeScale(0.0f);
    Down(0, {10, 10});
    Up(0, {10, 10});
    Frame();
    EXPECT_EQ(Trace(), (Names{"down:Restart", "up:Restart", "click:Restart"}));
}

}  // namespace
