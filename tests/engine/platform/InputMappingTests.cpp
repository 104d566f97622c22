// Desktop input into pointer events: SDL's mouse, touch and key events, fed as the SDL
// event structs a window would deliver, reach the widgets through the EventSystem with
// positions in screen pixels from the bottom left.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/Keyboard.h"
#include "engine/platform/InputMapper.h"
#include "engine/platform/SdlInput.h"
#include "engine/ui/KeyPointer.h"
#include "engine/ui/UiTestSupport.h"

namespace {

using engine::InputMapper;
using engine::Key;
using engine::SdlInput;
using engine::Vector2;
using uitest::Names;

// Coordinates are window points from the top left, as SDL reports them. SDL sets `which` to
// SDL_TOUCH_MOUSEID for mouse events it makes up from touches; the default 0 passes for a real
// mouse.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The relative fields stay zero, so movement can only be worked out from successive positions.
SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Here x and y are fractions of the window, 0 to 1 from the top left, not points as for the mouse.
// The touch device defaults to 1, which keeps it apart from SDL_MOUSE_TOUCHID, SDL's mark for
// touches made up from the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A non-zero `repeat` marks the events a keyboard keeps sending while a key is held.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

// Window events share one SDL type; what happened is told by the inner `event` field.
SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// An 800 × 600 screen: a look area covering it and, on top, a 100 × 100 fire button whose
// bottom-left corner is at (650, 50), held by Space.
class InputMappingTest : public uitest::UiFixture {
protected:
    // The keyboard state is static and outlives a test, so it is cleared both here and in the
    // destructor. Look is added before Fire so that Fire lies on top where the two overlap. Window
    // and drawable sizes are equal, which makes one point one pixel.
    InputMappingTest() {
        engine::Keyboard::Reset();
        Handler(canvasObject, "Look", {0, 0}, {800, 600});
        Handler(canvasObject, "Fire", {650, 50}, {100, 100}).AddComponent<engine::KeyPointer>().key = Key::Space;
        input.SetSizes({800, 600}, {800, 600});
    }
    ~InputMappingTest() override { engine::Keyboard::Reset(); }

    SdlInput::Action Feed(const SDL_Event& e) { return input.Handle(e); }
    void Frame() { world.Step(0.02f); }
    // Searches backwards for the newest event of a kind. With none found it throws, which fails
    // the test, as there is nothing to refer to. The reference points into `log`, so it must not
    // be kept across log.clear().
    const engine::PointerEvent& Last(const std::string& kind) {
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (it->kind == kind) return it->event;
        }
        throw std::runtime_error("no " + kind + " event");
    }

    // The mapper must stay declared above the input, which is built from it: members are
    // initialised in order of declaration.
    InputMapper mapper{world};
    SdlInput input{mapper};
};

TEST_F(InputMappingTest, AMouseDragIsOnePointerWithYTurnedUp) {
    // SDL's (400, 100) from the top left is pixel (400.5, 499.5) from the bottom left.
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 400, 100));
    Feed(MouseMotion(460, 100));  // right by 60
    Feed(MouseMotion(460, 40));   // then up the screen by 60
    Feed(MouseButton(SDL_MOUSEBUTTONUP, 460, 40));
    Frame();

    // Both motions were fed before a single frame, yet each arrives as its own drag: they are not
    // merged. A pointer that has dragged ends with "end" and gets no click.
    EXPECT_EQ(Trace(), (Names{"down:Look", "begin:Look", "drag:Look", "drag:Look", "up:Look", "end:Look"}));
    EXPECT_EQ(log[0].event.position, Vector2(400.5f, 499.5f));
    EXPECT_EQ(log[0].event.kind, engine::PointerKind::MouseLeft);
    EXPECT_EQ(log[0].event.pointerId, InputMapper::MousePointerId);
    EXPECT_EQ(log[2].event.position, Vector2(460.5f, 499.5f));
    // Window y 40 becomes 600 - 40.5 = 559.5, where y 100 gave 499.5, hence the delta of +60.
    EXPECT_EQ(log[3].event.position, Vector2(460.5f, 559.5f));
    EXPECT_EQ(log[3].event.delta, Vector2(0.0f, 60.0f)) << "moving up the screen is a positive y";
    for (const auto& r : log) EXPECT_EQ(r.event.pointerId, InputMapper::MousePointerId);
}

// The half-point offset to the middle is scaled along with the point: 100.5 * 2 = 201 across, and
// 600 - 75.5 * 2 = 449 up.
TEST_F(InputMappingTest, HighDensityWindowsMapPointsToDrawablePixels) {
    input.SetSizes({400, 300}, {800, 600});  // two pixels per point
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 75));
    Frame();
    ASSERT_EQ(Trace(), (Names{"down:Look"}));
    // Point (100, 75) covers pixels 200..202 across and 150..152 down from the top: its
    // middle is 201 across and 151 down, 449 up from the bottom.
    EXPECT_EQ(log[0].event.position, Vector2(201.0f, 449.0f));
}

TEST_F(InputMappingTest, TwoFingersAreTwoPointersOneLookingWhileTheOtherHoldsFire) {
    Feed(Finger(SDL_FINGERDOWN, 11, 0.5f, 0.5f));                         // (400, 300): the look area
    // The event's y runs downwards: 1 - 100/600 of the height is 500 pixels from the top, so 100
    // from the bottom. Fingers get no half-pixel offset, unlike the mouse.
    Feed(Finger(SDL_FINGERDOWN, 22, 700.0f / 800.0f, 1.0f - 100.0f / 600.0f));  // (700, 100): the fire button
    Feed(Finger(SDL_FINGERMOTION, 11, 0.6f, 0.5f));                       // look finger right by 80
    Frame();
    // Events of different pointers keep the order they were fed in, and the second finger's press
    // does not disturb the first one's drag.
    EXPECT_EQ(Trace(), (Names{"down:Look", "down:Fire", "begin:Look", "drag:Look"}));
    const int lookId = log[0].event.pointerId;
    const int fireId = log[1].event.pointerId;
    EXPECT_NE(lookId, fireId);
    // Fractions of the window times its size: within float rounding of whole pixels.
    EXPECT_NEAR(log[1].event.position.x, 700.0f, 1e-3f);
    EXPECT_NEAR(log[1].event.position.y, 100.0f, 1e-3f);
    EXPECT_NEAR(Last("drag").position.x, 480.0f, 1e-3f);
    EXPECT_NEAR(Last("drag").position.y, 300.0f, 1e-3f);
    EXPECT_EQ(Last("drag").pointerId, lookId);
    EXPECT_TRUE(Events().IsPressed(fireId)) << "the fire finger stays down while the other drags";
    EXPECT_EQ(mapper.FingersDown(), 2u);

    log.clear();
    Feed(Finger(SDL_FINGERUP, 22, 700.0f / 800.0f, 1.0f - 100.0f / 600.0f));
    Feed(Finger(SDL_FINGERUP, 11, 0.6f, 0.5f));
    Frame();
    // The fire finger never moved, so its release counts as a click; the look finger had dragged,
    // so it gets "end" instead.
    EXPECT_EQ(Trace(), (Names{"up:Fire", "click:Fire", "up:Look", "end:Look"}));
    EXPECT_EQ(mapper.FingersDown(), 0u);
}

TEST_F(InputMappingTest, SpaceHoldsTheFireButtonAndTheMouseAimsWithIt) {
    // Gives the mouse a known resting place. While Space is held the mouse moves the key's pointer
    // by differences, not to its own position: from (100, 100) to (140, 80) is +40 across and +20
    // up, which takes the pointer from (700, 100) to (740, 120).
    Feed(MouseMotion(100, 100));  // where the mouse rests before the key
    Feed(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
    Feed(KeyEvent(SDL_KEYDOWN, SDLK_SPACE, 1));  // the keyboard's repeat changes nothing
    Frame();
    EXPECT_EQ(Trace(), (Names{"down:Fire"}));
    EXPECT_EQ(log[0].event.position, Vector2(700.0f, 100.0f)) << "the button's centre";
    EXPECT_EQ(log[0].event.pointerId, InputMapper::KeyPointerId);
    EXPECT_TRUE(engine::Keyboard::IsHeld(Key::Space));

    Feed(MouseMotion(140, 80));  // right 40, up 20: the held pointer slides the same way
    Frame();
    EXPECT_EQ(Trace(), (Names{"down:Fire", "begin:Fire", "drag:Fire"}));
    EXPECT_EQ(Last("drag").position, Vector2(740.0f, 120.0f));
    EXPECT_EQ(Last("drag").delta, Vector2(40.0f, 20.0f));

    Feed(KeyEvent(SDL_KEYUP, SDLK_SPACE));
    Frame();
    // The release at (740, 120) is still inside the button, which reaches to (750, 150), but no
    // click follows because the pointer has dragged.
    EXPECT_EQ(Trace(), (Names{"down:Fire", "begin:Fire", "drag:Fire", "up:Fire", "end:Fire"}));
    EXPECT_EQ(Last("up").position, Vector2(740.0f, 120.0f));
    EXPECT_FALSE(engine::Keyboard::IsHeld(Key::Space));
}

TEST_F(InputMappingTest, ArrowKeysDragALookPointerFromTheScreenCentre) {
    Feed(KeyEvent(SDL_KEYDOWN, SDLK_RIGHT));
    // The test passes the time for the look keys to the mapper itself, apart from the world's
    // step: 0.4 * 800 * 0.5 = 160, so x goes from 400 to 560.
    mapper.Update(0.5f);  // 0.4 screen widths a second: 160 pixels
    Frame();
    EXPECT_EQ(Trace(), (Names{"down:Look", "begin:Look", "drag:Look"}));
    EXPECT_EQ(log[0].event.position, Vector2(400.0f, 300.0f));
    EXPECT_EQ(Last("drag").position, Vector2(560.0f, 300.0f));
    EXPECT_EQ(Last("drag").pointerId, InputMapper::LookPointerId);

    Feed(KeyEvent(SDL_KEYDOWN, SDLK_w));  // up as well: diagonal
    // Each axis moves at the full speed, and the vertical one is also measured in screen widths:
    // 0.4 * 800 * 0.25 = 80 both ways, from (560, 300) to (640, 380).
    mapper.Update(0.25f);
    Feed(KeyEvent(SDL_KEYUP, SDLK_RIGHT));
    EXPECT_TRUE(mapper.IsLookPointerDown()) << "W still holds it";
    Feed(KeyEvent(SDL_KEYUP, SDLK_w));
    Frame();
    EXPECT_EQ(Last("drag").position, Vector2(640.0f, 380.0f));
    EXPECT_EQ(Trace().back(), "end:Look");
    EXPECT_FALSE(mapper.IsLookPointerDown());
}

// While the fire pointer is held, the arrows move that one and no look pointer is pressed: 0.4 *
// 800 * 0.1 = 32, from the button's centre at x 700 to 668.
TEST_F(InputMappingTest, ArrowKeysAimTheHeldFireButtonInsteadOfLooking) {
    Feed(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
    Feed(KeyEvent(SDL_KEYDOWN, SDLK_LEFT));
    mapper.Update(0.1f);  // 32 pixels left
    Frame();
    EXPECT_EQ(Trace(), (Names{"down:Fire", "begin:Fire", "drag:Fire"}));
    EXPECT_EQ(Last("drag").position, Vector2(668.0f, 100.0f));
    EXPECT_FALSE(mapper.IsLookPointerDown());
}

TEST_F(InputMappingTest, ALookMarkerMovesWhereTheLookKeysStart) {
    engine::SceneObject& pad = Handler(canvasObject, "Pad", {100, 100}, {200, 200});
    auto& marker = pad.AddComponent<engine::KeyPointer>();
    marker.look = true;  // its key (Space by default) is not held on it
    Feed(KeyEvent(SDL_KEYDOWN, SDLK_DOWN));
    mapper.Update(0.05f);
    Frame();
    EXPECT_EQ(log.at(0).object, "Pad");
    // The press lands on the centre of the pad, 100 + 200 / 2 on each axis, and not on the screen
    // centre; the downward movement from Update comes only after it.
    EXPECT_EQ(log.at(0).event.position, Vector2(200.0f, 200.0f));

    Feed(KeyEvent(SDL_KEYUP, SDLK_DOWN));
    Frame();
    // Drops the pad's events so that the trace below shows only what Space does.
    log.clear();
    Feed(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
    Frame();
    EXPECT_EQ(Trace(), (Names{"down:Fire"})) << "Space holds the fire button, not the look area";
}

// SDL can report one touch as a mouse event too, and one mouse press as a touch. Taking both would
// press the widgets twice, so the made-up copies are ignored, as is the right button.
TEST_F(InputMappingTest, MouseEventsMadeUpFromTouchesAndOtherButtonsAreDropped) {
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 400, 300, SDL_TOUCH_MOUSEID));
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 400, 300, 0, SDL_BUTTON_RIGHT));
    Feed(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    Frame();
    // The message is evaluated only when the check fails, when the log has a first entry to show.
    EXPECT_TRUE(log.empty()) << Trace().front();
}

TEST_F(InputMappingTest, LosingFocusLiftsEverythingThatIsDown) {
    Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 400, 300));
    Feed(Finger(SDL_FINGERDOWN, 3, 0.25f, 0.25f));
    Feed(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
    // No release events are fed for the mouse, the finger or the key: the loss of focus alone has
    // to lift all three pointers.
    EXPECT_EQ(Feed(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)), SdlInput::Action::FocusLost) << "the app pauses the game";
    Frame();
    int downs = 0;
    int ups = 0;
    for (const auto& r : log) {
        downs += r.kind == "down";
        ups += r.kind == "up";
    }
    EXPECT_EQ(downs, 3);
    EXPECT_EQ(ups, 3);
    EXPECT_FALSE(engine::Keyboard::IsHeld(Key::Space));
    EXPECT_FALSE(mapper.IsKeyPointerDown());
}

TEST_F(InputMappingTest, KeysReachTheKeyboardAndTheAppGetsItsOwnActions) {
    struct Row {
        SDL_Event event;
        SdlInput::Action action;
    } rows[] = {
        {KeyEvent(SDL_KEYDOWN, SDLK_F11), SdlInput::Action::ToggleFullscreen},
        {KeyEvent(SDL_KEYDOWN, SDLK_F11, 1), SdlInput::Action::None},
        {WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), SdlInput::Action::Resized},
        {WindowEvent(SDL_WINDOWEVENT_CLOSE), SdlInput::Action::Quit},
        {WindowEvent(SDL_WINDOWEVENT_MINIMIZED), SdlInput::Action::Hidden},
        {WindowEvent(SDL_WINDOWEVENT_HIDDEN), SdlInput::Action::Hidden},
        {WindowEvent(SDL_WINDOWEVENT_RESTORED), SdlInput::Action::Shown},
        {WindowEvent(SDL_WINDOWEVENT_SHOWN), SdlInput::Action::Shown},
        {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), SdlInput::Action::FocusGained},
        {KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE), SdlInput::Action::None},
    };
    for (const Row& row : rows) EXPECT_EQ(Feed(row.event), row.action) << "event type " << row.event.type;
    // SDL_QUIT is an event type of its own, apart from the window's close event in the table; both
    // lead to Quit.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(Feed(quit), SdlInput::Action::Quit);

    Feed(KeyEvent(SDL_KEYDOWN, SDLK_F12));
    Feed(KeyEvent(SDL_KEYDOWN, SDLK_n));
    Frame();
    // Escape was fed in the table above, and no frame has run between that and F12 and N, so all
    // three count as pressed in the same frame. F11 was taken as the fullscreen key and never
    // reached the keyboard.
    EXPECT_TRUE(engine::Keyboard::WasPressedThisFrame(Key::Escape));
    EXPECT_TRUE(engine::Keyboard::WasPressedThisFrame(Key::F12));
    EXPECT_TRUE(engine::Keyboard::WasPressedThisFrame(Key::N));
    EXPECT_FALSE(engine::Keyboard::WasPressedThisFrame(Key::F11)) << "the app's own key";
    EXPECT_TRUE(log.empty()) << "keys without a marker press nothing";
}

}  // namespace
