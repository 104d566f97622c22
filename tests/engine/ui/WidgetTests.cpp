/*
 * Exercises the widgets on a live canvas: buttons, canvas groups, images, text labels and the clip
 * player. Most tests set a state, drive it by a direct call such as Click or Play, or by pointer
 * events and world steps, and read the result back through getters, counters captured by
 * listeners, or captured log messages. Two tests instantiate a hand-built object under the canvas
 * to check that its component fields reach the copy. The clip tests depend on the fixed 0.02 s
 * step, from which their expected times are worked out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/reactive/SubscriptionBag.h"

using engine::Button;
using engine::CanvasGroup;
using engine::ClipPlayer;
using engine::Color;
using engine::Graphic;
using engine::Image;
using engine::LogCapture;
using engine::LogLevel;
using engine::PixelRect;
using engine::SceneObject;
using engine::Sprite;
using engine::Text;
using engine::UiClip;
using engine::UiRect;
using uitest::UiFixture;

namespace {

class WidgetTest : public UiFixture {};

// --- Button ---------------------------------------------------------------------------------

TEST_F(WidgetTest, ButtonRunsListenersInOrderAndRemovesThemById) {
    SceneObject& object = Box(canvasObject, "Button", {0, 0}, {100, 100});
    auto& button = object.AddComponent<Button>();
    std::vector<int> calls;
    const Button::ListenerId first = button.AddListener([&calls] { calls.push_back(1); });
    const Button::ListenerId second = button.AddListener([&calls] { calls.push_back(2); });
    button.AddListener([&calls] { calls.push_back(3); });
    // Only the difference between the ids matters; the removal below relies on it to pick out the
    // second listener.
    EXPECT_NE(first, second);

    EXPECT_TRUE(button.Click());
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));

    calls.clear();
    EXPECT_TRUE(button.RemoveListener(second));
    // The id was used up by the first removal, so a repeated one reports false and leaves the
    // other two listeners alone.
    EXPECT_FALSE(button.RemoveListener(second));
    EXPECT_EQ(button.ListenerCount(), 2u);
    button.Click();
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));

    calls.clear();
    button.RemoveAllListeners();
    button.Click();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(button.ListenerCount(), 0u);
}

TEST_F(WidgetTest, ButtonListenerMayRemoveItselfOrAddAnotherDuringAClick) {
    auto& button = Box(canvasObject, "Button", {0, 0}, {100, 100}).AddComponent<Button>();
    int once = 0;
    int added = 0;
    // Declared before the listener exists because the lambda captures it by reference: AddListener
    // returns the id only after the lambda is made, and the value is read later, during the click.
    Button::ListenerId self = 0;
    self = button.AddListener([&] {
        ++once;
        // The listener leaves the list while the button is running it, so Click has to cope with
        // its listeners changing in the middle of a call.
        button.RemoveListener(self);
        button.AddListener([&added] { ++added; });
    });
    button.Click();
    EXPECT_EQ(once, 1);
    EXPECT_EQ(added, 0);  // added during the click: runs from the next one
    // The first listener is gone, so nothing adds a further one and only the listener from the
    // first click runs: once stays at 1 and added becomes 1.
    button.Click();
    EXPECT_EQ(once, 1);
    EXPECT_EQ(added, 1);
}

TEST_F(WidgetTest, ButtonListenerThatThrowsIsLoggedAndTheOthersStillRun) {
    auto& button = Box(canvasObject, "Restart", {0, 0}, {100, 100}).AddComponent<Button>();
    int after = 0;
    // The thrower is registered first, so the counter after it moves only if the click carries on
    // past the exception.
    button.AddListener([] { throw std::runtime_error("no scene"); });
    button.AddListener([&after] { ++after; });
    // Holds the subscription to the click signal. Clearing it ends that subscription but leaves
    // the listeners, which is why the second click raises after to 2 while signalled stays at 1.
    engine::SubscriptionBag bag;
    int signalled = 0;
    button.OnClick().Subscribe([&signalled] { ++signalled; }).AddTo(bag);

    // The capture must exist before the click, since it is there to collect the error that the
    // click logs.
    LogCapture capture;
    button.Click();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(signalled, 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Button on 'Canvas/Restart' click listener failed: no scene"));

    bag.Clear();
    button.Click();
    EXPECT_EQ(signalled, 1);
    EXPECT_EQ(after, 2);
}

TEST_F(WidgetTest, ButtonIgnoresClicksUnlessInteractable) {
    SceneObject& panel = canvasObject.CreateChild("Panel");
    auto& group = panel.AddComponent<CanvasGroup>();
    SceneObject& object = Box(panel, "Button", {0, 0}, {100, 100});
    auto& button = object.AddComponent<Button>();
    int clicks = 0;
    button.AddListener([&clicks] { ++clicks; });

    struct Case {
        const char* name;
        bool own, groupInteractable, groupEnabled, enabled, clicks;
    };
    // The columns are the button's own flag, the group's flag, whether the group is enabled,
    // whether the button is enabled, and whether a click is expected to arrive. Only the disabled
    // group turns a "false" in its flag into a working button.
    const Case cases[] = {
        {"all on", true, true, true, true, true},
        {"own flag off", false, true, true, true, false},
        {"group not interactable", true, false, true, true, false},
        {"disabled group has no say", true, false, false, true, true},
        {"button disabled", true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same button and group serve each case, so the four switches are set each time and
        // nothing carries over from the case before.
        button.SetInteractable(c.own);
        group.SetInteractable(c.groupInteractable);
        group.SetEnabled(c.groupEnabled);
        button.SetEnabled(c.enabled);
        clicks = 0;
        EXPECT_EQ(button.IsInteractable(), c.clicks);
        // A press and a release at one point inside the 100 by 100 box make a click. This goes
        // through the event system rather than Click, so the whole path from pointer to listener
        // is covered.
        Events().PointerDown(0, {50, 50});
        Events().PointerUp(0, {50, 50});
        world.Step(0.02f);
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
    }
}

// --- Canvas groups and colour ---------------------------------------------------------------

TEST_F(WidgetTest, EffectiveAlphaIsTheProductOfTheEnabledGroupsAbove) {
    SceneObject& outer = canvasObject.CreateChild("Outer");
    auto& outerGroup = outer.AddComponent<CanvasGroup>();
    outerGroup.SetAlpha(0.5f);
    SceneObject& inner = outer.CreateChild("Inner");
    auto& innerGroup = inner.AddComponent<CanvasGroup>();
    innerGroup.SetAlpha(0.4f);
    SceneObject& leaf = Box(inner, "Leaf", {0, 0}, {10, 10});
    auto& image = *leaf.GetComponent<Image>();
    image.SetColor({1.0f, 0.0f, 0.0f, 0.5f});

    // The groups multiply: 0.5 * 0.4 = 0.2. The drawn alpha also takes in the image's own 0.5,
    // giving 0.1, while the red channel and the stored colour stay as they were set.
    EXPECT_FLOAT_EQ(image.GroupAlpha(), 0.2f);
    EXPECT_FLOAT_EQ(image.DrawColor().a, 0.1f);
    EXPECT_FLOAT_EQ(image.DrawColor().r, 1.0f);
    EXPECT_FLOAT_EQ(image.GetColor().a, 0.5f);

    // Starts at a value that no group alpha can have, so a walk that never reaches the image fails
    // the check.
    float visited = -1.0f;
    canvas->ForEachGraphic([&visited](Graphic&, const PixelRect&, float groupAlpha) { visited = groupAlpha; });
    EXPECT_FLOAT_EQ(visited, 0.2f);

    // A disabled group drops out of the product, which leaves only the outer 0.5.
    innerGroup.SetEnabled(false);
    EXPECT_FLOAT_EQ(image.GroupAlpha(), 0.5f);
    outerGroup.SetAlpha(3.0f);  // clamped
    EXPECT_FLOAT_EQ(outerGroup.Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(image.GroupAlpha(), 1.0f);
}

TEST_F(WidgetTest, ImageFillAmountIsClampedAndTextKeepsItsContent) {
    auto& image = *Box(canvasObject, "Bar", {0, 0}, {10, 10}).GetComponent<Image>();
    image.SetImageType(engine::ImageType::Filled);
    // Paired by index with the expected values: -0.5 is raised to 0, 7 is cut to 1, and values
    // from 0 to 1 pass through unchanged.
    const float inputs[] = {-0.5f, 0.0f, 0.25f, 1.0f, 7.0f};
    const float expected[] = {0.0f, 0.0f, 0.25f, 1.0f, 1.0f};
    for (int i = 0; i < 5; ++i) {
        image.SetFillAmount(inputs[i]);
        EXPECT_FLOAT_EQ(image.FillAmount(), expected[i]);
    }
    SceneObject& label = canvasObject.CreateChild("Label");
    auto& text = label.AddComponent<Text>();
    text.SetText("2 / 5");
    EXPECT_EQ(text.GetText(), "2 / 5");
    EXPECT_TRUE(text.RaycastTarget());  // an empty label still catches touches
}

TEST_F(WidgetTest, EmptyTextLabelCatchesTouches) {
    Handler(canvasObject, "Below", {0, 0}, {800, 600});
    SceneObject& touchable = canvasObject.CreateChild("Touchable");
    // The label gets neither text nor an explicit rectangle, so the touch goes to the centre of
    // the 800 by 600 screen. It comes after Below in the hierarchy and therefore lies on top; the
    // trace shows that Below receives nothing.
    touchable.AddComponent<Text>();
    touchable.AddComponent<uitest::PointerRecorder>().log = &log;
    Events().PointerDown(0, {400, 300});
    world.Step(0.02f);
    EXPECT_EQ(Trace(), (uitest::Names{"down:Touchable"}));
}

TEST_F(WidgetTest, CloneCopiesEveryWidgetField) {
    // The original is built outside any scene and gets values chosen to be told apart, such as 7,
    // 8, 9 and 10 for size and position, so that a skipped or swapped field shows up in the copy.
    engine::SceneObject original("Widget");
    auto& rect = original.AddComponent<UiRect>();
    rect.SetAnchors({0.1f, 0.2f}, {0.3f, 0.4f});
    rect.SetPivot({0, 1});
    rect.SetSizeDelta({7, 8});
    rect.SetAnchoredPosition({9, 10});
    auto& image = original.AddComponent<Image>();
    auto sprite = std::make_shared<const Sprite>("sprites/bullet.png", engine::Vector2Int{32, 64});
    image.SetSprite(sprite);
    image.SetColor({0.1f, 0.2f, 0.3f, 0.4f});
    image.SetRaycastTarget(false);
    image.SetImageType(engine::ImageType::Filled);
    image.SetFillMethod(engine::FillMethod::Radial360);
    image.SetFillOrigin(2);
    image.SetFillClockwise(false);
    image.SetFillAmount(0.3f);
    auto& text = original.AddComponent<Text>();
    text.SetText("x5");
    text.SetFontSize(40);
    text.SetAlignment(engine::TextAlignment::LowerRight);
    original.AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
    original.AddComponent<Button>().SetInteractable(false);
    original.AddComponent<ClipPlayer>().AddClip({"On", 0.25f, true});

    SceneObject& copy = world.Instantiate(original, &canvasObject.GetTransform());
    const auto& r = *copy.GetComponent<UiRect>();
    EXPECT_EQ(r.AnchorMin(), engine::Vector2(0.1f, 0.2f));
    EXPECT_EQ(r.AnchorMax(), engine::Vector2(0.3f, 0.4f));
    EXPECT_EQ(r.Pivot(), engine::Vector2(0, 1));
    EXPECT_EQ(r.SizeDelta(), engine::Vector2(7, 8));
    EXPECT_EQ(r.AnchoredPosition(), engine::Vector2(9, 10));
    const auto& i = *copy.GetComponent<Image>();
    // Shared pointers compare by address, so this demands that the copy refers to the same sprite
    // and not to an equal duplicate.
    EXPECT_EQ(i.GetSprite(), sprite);
    EXPECT_EQ(i.GetColor(), (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_FALSE(i.RaycastTarget());
    EXPECT_EQ(i.GetImageType(), engine::ImageType::Filled);
    EXPECT_EQ(i.GetFillMethod(), engine::FillMethod::Radial360);
    EXPECT_EQ(i.FillOrigin(), 2);
    EXPECT_FALSE(i.FillClockwise());
    EXPECT_FLOAT_EQ(i.FillAmount(), 0.3f);
    const auto& t = *copy.GetComponent<Text>();
    EXPECT_EQ(t.GetText(), "x5");
    EXPECT_EQ(t.FontSize(), 40);
    EXPECT_EQ(t.Alignment(), engine::TextAlignment::LowerRight);
    // The label's colour was never set above, so the copy is expected to show the default, black.
    EXPECT_EQ(t.GetColor(), Color::Black());
    EXPECT_FALSE(copy.GetComponent<CanvasGroup>()->BlocksRaycasts());
    EXPECT_FALSE(copy.GetComponent<Button>()->Interactable());
    // Asserted rather than expected, because the next line indexes the first clip and would read
    // past the end of an empty list.
    ASSERT_EQ(copy.GetComponent<ClipPlayer>()->Clips().size(), 1u);
    EXPECT_TRUE(copy.GetComponent<ClipPlayer>()->Clips()[0].loop);
}

// A widget the game derives from a label, adding no fields of its own.
class DerivedLabel : public Text {
    LONGSHOT_COMPONENT(DerivedLabel)
};

TEST_F(WidgetTest, WidgetsDerivedFromALabelOrImageKeepItsEditorFields) {
    std::vector<std::string> names;
    for (const auto& field : DerivedLabel::StaticType().Fields()) names.push_back(field.name);
    // The comparison includes the order: colour and raycast flag come first, then the label's own
    // three fields. The derived type reports them although it declares none, yet goes by its own
    // name.
    EXPECT_EQ(names, (std::vector<std::string>{"color", "raycastTarget", "text", "fontSize", "alignment"}));
    EXPECT_EQ(DerivedLabel::StaticType().Name(), "DerivedLabel");

    engine::SceneObject original("Area");
    original.AddComponent<DerivedLabel>().SetText("tap");
    original.GetComponent<DerivedLabel>()->SetRaycastTarget(false);
    SceneObject& copy = world.Instantiate(original, &canvasObject.GetTransform());
    EXPECT_EQ(copy.GetComponent<DerivedLabel>()->GetText(), "tap");
    EXPECT_FALSE(copy.GetComponent<DerivedLabel>()->RaycastTarget());
}

// --- Clip player ----------------------------------------------------------------------------

class ClipPlayerTest : public UiFixture {
protected:
    // Creates a player that has clips but is not started: two of 0.1 s that stop at their end and
    // one of 0.05 s that loops. The reference stays usable only as long as the "Dot" object lives.
    ClipPlayer& MakePlayer() {
        auto& player = canvasObject.CreateChild("Dot").AddComponent<ClipPlayer>();
        player.AddClip({"On", 0.1f, false});
        player.AddClip({"Off", 0.1f, false});
        player.AddClip({"Pulse", 0.05f, true});
        return player;
    }
};

TEST_F(ClipPlayerTest, PlayRecordsTheClipAndItsStartAndRunsToItsEnd) {
    ClipPlayer& player = MakePlayer();
    // Three frames of 0.02 s put the world clock at 0.06 before the play, so a start time taken
    // from the clock differs from a default of zero.
    world.StepFrames(3, 0.02f);
    EXPECT_TRUE(player.Play("On"));
    EXPECT_EQ(player.CurrentClip(), "On");
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_FLOAT_EQ(player.Time(), 0.0f);
    EXPECT_NEAR(player.StartTime(), 0.06, 1e-6);

    world.StepFrames(2, 0.02f);
    EXPECT_NEAR(player.Time(), 0.04f, 1e-5f);
    // Twelve frames since the play make 0.24 s, well past the 0.1 s clip. Its time stops at the
    // length instead of running on, and the finished clip remains the current one.
    world.StepFrames(10, 0.02f);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FLOAT_EQ(player.Time(), 0.1f);
    EXPECT_EQ(player.CurrentClip(), "On");

    // Playing again restarts; each successful play counts.
    EXPECT_TRUE(player.Play("On"));
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_FLOAT_EQ(player.Time(), 0.0f);
    EXPECT_EQ(player.PlayCount(), 2);
}

TEST_F(ClipPlayerTest, UnknownClipIsAWarningAndChangesNothing) {
    ClipPlayer& player = MakePlayer();
    // Gives the player a state worth keeping: one frame into "Off", its clip, time and play count
    // must survive the failed call unchanged.
    player.Play("Off");
    world.Step(0.02f);
    LogCapture capture;
    EXPECT_FALSE(player.Play("Sideways"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "ClipPlayer on 'Canvas/Dot' has no clip named 'Sideways'"));
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
    EXPECT_EQ(player.CurrentClip(), "Off");
    EXPECT_NEAR(player.Time(), 0.02f, 1e-6f);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.PlayCount(), 1);
}

TEST_F(ClipPlayerTest, LoopingClipWrapsAndTimeStandsStillAtTimeScaleZero) {
    ClipPlayer& player = MakePlayer();
    player.Play("Pulse");
    world.StepFrames(3, 0.02f);  // 0.06 s into a 0.05 s loop
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_NEAR(player.Time(), 0.01f, 1e-5f);
    // World steps go on at scale zero but add no scaled time, so the clip stays at 0.01 while
    // still being the one in play.
    world.GetClock().SetTimeScale(0.0f);
    world.StepFrames(3, 0.02f);
    EXPECT_NEAR(player.Time(), 0.01f, 1e-5f);
}

}  // namespace
