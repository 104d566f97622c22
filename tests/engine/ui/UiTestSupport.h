#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/Ui.h"

namespace uitest {

/// One event a PointerRecorder received.
struct Received {
    std::string kind;          ///< "down", "up", "click", "begin", "drag", "end"
    std::string object;        ///< name of the recorder's object
    engine::PointerEvent event;
    std::string pressed;       ///< name of event.pressedElement ("" for none)
};

/// Records every pointer event it gets into a log shared by the test.
class PointerRecorder : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IPointerClickHandler,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
    LONGSHOT_COMPONENT(PointerRecorder)

public:
    std::vector<Received>* log = nullptr;
    bool throwOnDown = false;

    void OnPointerDown(const engine::PointerEvent& e) override {
        Add("down", e);
        if (throwOnDown) throw std::runtime_error("handler broke");
    }
    void OnPointerUp(const engine::PointerEvent& e) override { Add("up", e); }
    void OnPointerClick(const engine::PointerEvent& e) override { Add("click", e); }
    void OnBeginDrag(const engine::PointerEvent& e) override { Add("begin", e); }
    void OnDrag(const engine::PointerEvent& e) override { Add("drag", e); }
    void OnEndDrag(const engine::PointerEvent& e) override { Add("end", e); }

private:
    void Add(const char* kind, const engine::PointerEvent& e) {
        if (log == nullptr) return;
        log->push_back({kind, Owner().Name(), e, e.pressedElement != nullptr ? e.pressedElement->Name() : ""});
    }
};

/// A world with an awake scene, an 800 × 600 screen and one canvas at scale 1, so layout
/// units are pixels.
class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        engine::Screen::SetSize(800, 600);
        world.AwakeScene(scene);
        canvas = &canvasObject.AddComponent<engine::Canvas>();
    }
    ~UiFixture() override { engine::Screen::SetSize(800, 600); }

    /// A child of `parent` covering [corner, corner + size) in pixels of its parent, with
    /// an Image.
    engine::SceneObject& Box(engine::SceneObject& parent, const std::string& name, engine::Vector2 corner,
                             engine::Vector2 size) {
        engine::SceneObject& box = parent.CreateChild(name);
        auto& rect = box.AddComponent<engine::UiRect>();
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetPivot({0, 0});
        rect.SetAnchoredPosition(corner);
        rect.SetSizeDelta(size);
        box.AddComponent<engine::Image>();
        return box;
    }
    /// A box with a PointerRecorder writing to `log`.
    engine::SceneObject& Handler(engine::SceneObject& parent, const std::string& name, engine::Vector2 corner,
                                 engine::Vector2 size) {
        engine::SceneObject& box = Box(parent, name, corner, size);
        box.AddComponent<PointerRecorder>().log = &log;
        return box;
    }

    engine::EventSystem& Events() { return world.GetModule<engine::EventSystem>(); }
    /// Names of the objects that received events, as "kind:object", in order.
    std::vector<std::string> Trace() const {
        std::vector<std::string> out;
        for (const Received& r : log) out.push_back(r.kind + ":" + r.object);
        return out;
    }

    engine::World world;
    engine::Scene& scene = world.CreateScene("UI");
    engine::SceneObject& canvasObject = scene.CreateObject("Canvas");
    engine::Canvas* canvas = nullptr;
    std::vector<Received> log;
};

using Names = std::vector<std::string>;

}  // namespace uitest
