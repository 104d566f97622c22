/*
 * Checks the camera's mapping between world, viewport, screen and rays against values worked out
 * by hand, then against itself by going there and back. The fixture fixes the screen size and the
 * field of view, so expected pixels follow from simple ratios. Screen coordinates start at the
 * bottom left with y upwards, and the third component is the distance along the forward axis, not
 * along the ray. Later tests cover the matrices, limits on lens values, and cloning a camera from
 * a template.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "RenderTestSupport.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTarget.h"

using engine::Camera;
using engine::RenderTarget;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using engine::World;
using engine::test::ScopedScreenSize;

namespace {

// 800 × 600 has an aspect of 4/3; with a vertical field of view of 90 degrees the view at
// distance d spans d above and below the centre and d · 4/3 to each side.
constexpr float Aspect = 4.0f / 3.0f;

class CameraProjectionTest : public ::testing::Test {
protected:
    // The body runs after the member initialisers below, so the camera already exists when its
    // lens is set and the scene awakes.
    CameraProjectionTest() {
        camera.SetFieldOfView(90.0f);
        world.AwakeScene(scene);
    }

    // The order of these members matters: the scene needs the world, the object needs the scene
    // and the camera needs the object. The size is set anew for each test, so a test that resizes
    // the screen does not affect the next.
    ScopedScreenSize screenSize{800, 600};
    World world;
    engine::Scene& scene = world.CreateScene("Test");
    SceneObject& object = scene.CreateObject("Camera");
    Camera& camera = object.AddComponent<Camera>();
};

struct ProjectionCase {
    const char* name;
    Vector3 position;  // of the camera
    Vector3 euler;     // of the camera, degrees
    Vector3 world;     // the point projected
    Vector3 screen;    // where it lands: pixels, and distance in front
};

// Each row can be checked by ratios. For "off centre, further" the view at distance 20 spans 20 up
// and 26.67 sideways, so the point lies a quarter of the way to both edges: 400 + 0.25 · 400 = 500
// and 300 + 0.25 · 300 = 375. For "5 to the right" the share is 5 / 13.33 = 0.375, which gives 400
// + 150 = 550. Points behind the camera keep a negative distance.
TEST_F(CameraProjectionTest, WorldToScreenPointLandsWhereHandComputed) {
    const ProjectionCase cases[] = {
        // Camera at the origin looking along +z.
        {"centre", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {400, 300, 10}},
        {"right edge", {0, 0, 0}, {0, 0, 0}, {10 * Aspect, 0, 10}, {800, 300, 10}},
        {"left edge", {0, 0, 0}, {0, 0, 0}, {-10 * Aspect, 0, 10}, {0, 300, 10}},
        {"top edge", {0, 0, 0}, {0, 0, 0}, {0, 10, 10}, {400, 600, 10}},
        {"half way down", {0, 0, 0}, {0, 0, 0}, {0, -5, 10}, {400, 150, 10}},
        {"off centre, further", {0, 0, 0}, {0, 0, 0}, {20.0f / 3.0f, 5, 20}, {500, 375, 20}},
        {"behind", {0, 0, 0}, {0, 0, 0}, {0, 0, -10}, {400, 300, -10}},
        // Moved to (1, 2, 3) and turned right by 90 degrees: forward is +x, right is -z.
        {"turned right, centre", {1, 2, 3}, {0, 90, 0}, {11, 2, 3}, {400, 300, 10}},
        {"turned right, 5 to the right", {1, 2, 3}, {0, 90, 0}, {11, 2, -2}, {550, 300, 10}},
        {"turned right, top", {1, 2, 3}, {0, 90, 0}, {11, 12, 3}, {400, 600, 10}},
        {"turned right, behind", {1, 2, 3}, {0, 90, 0}, {-3, 2, 3}, {400, 300, -4}},
        // Turned round: forward is -z, right is -x.
        {"turned round", {0, 0, 0}, {0, 180, 0}, {5, 0, -10}, {250, 300, 10}},
        // At (0, 5, 0) tilted down by 30 degrees: forward (0, -1/2, √3/2), up (0, √3/2, 1/2).
        // 10 forward and 10 up from the camera is the top edge.
        {"tilted down, top", {0, 5, 0}, {30, 0, 0}, {0, 5 - 5 + 5 * std::sqrt(3.0f), 5 * std::sqrt(3.0f) + 5},
         {400, 600, 10}},
        {"tilted down, on the axis", {0, 5, 0}, {30, 0, 0}, {0, 5 - 2, 2 * std::sqrt(3.0f)}, {400, 300, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Position and rotation are both set for each row, so nothing carries over from the row
        // before.
        object.GetTransform().SetPosition(c.position);
        object.GetTransform().SetEulerAngles(c.euler);
        EXPECT_VEC3_NEAR(camera.WorldToScreenPoint(c.world), c.screen, 1e-2f);
        // Viewport coordinates are the pixels divided by the screen size, so 0 to 1 covers the
        // view. The distance is not scaled.
        const Vector3 viewport{c.screen.x / 800.0f, c.screen.y / 600.0f, c.screen.z};
        EXPECT_VEC3_NEAR(camera.WorldToViewportPoint(c.world), viewport, 1e-4f);
    }
}

TEST_F(CameraProjectionTest, ParentedCameraUsesItsWorldPlacement) {
    // The game's rig: a pivot turns, the camera sits 2 units behind it. The camera ends up
    // at (8, 0, 0) looking along +x.
    SceneObject& pivot = scene.CreateObject("Pivot");
    pivot.GetTransform().SetPosition({10, 0, 0});
    pivot.GetTransform().SetEulerAngles({0, 90, 0});
    // The false has to leave the local rotation alone, so that the camera inherits the pivot's
    // turn. If the world rotation were kept instead, the camera would still look along +z and the
    // checks below would fail.
    object.GetTransform().SetParent(&pivot.GetTransform(), false);
    object.GetTransform().SetLocalPosition({0, 0, -2});

    // The camera stands at x = 8, so x = 18 is 10 in front of it. Ten units up at that distance is
    // the top edge.
    EXPECT_VEC3_NEAR(camera.WorldToScreenPoint({18, 0, 0}), Vector3(400, 300, 10), 1e-2f);
    EXPECT_VEC3_NEAR(camera.WorldToScreenPoint({18, 10, 0}), Vector3(400, 600, 10), 1e-2f);
    const engine::Ray ray = camera.ViewportPointToRay(Vector2(0.5f, 0.5f));
    EXPECT_VEC3_NEAR(ray.origin, Vector3(8, 0, 0), 1e-5f);
    EXPECT_VEC3_NEAR(ray.direction, Vector3(1, 0, 0), 1e-5f);
}

TEST_F(CameraProjectionTest, ScaleOnTheTransformDoesNotChangeTheView) {
    object.GetTransform().SetPosition({1, 2, 3});
    object.GetTransform().SetEulerAngles({10, 20, 5});
    const Vector3 point{4, -1, 12};
    const Vector3 before = camera.WorldToScreenPoint(point);
    // Uneven on purpose of the check: a view matrix built by inverting the whole transform would
    // stretch the three axes differently and move the point.
    object.GetTransform().SetLocalScale({2, 3, 0.5f});
    EXPECT_VEC3_NEAR(camera.WorldToScreenPoint(point), before, 1e-3f);
}

TEST_F(CameraProjectionTest, AspectComesFromTheTargetTextureElseTheScreen) {
    EXPECT_EQ(camera.PixelWidth(), 800);
    EXPECT_EQ(camera.PixelHeight(), 600);
    EXPECT_FLOAT_EQ(camera.Aspect(), Aspect);

    // A tall 200 × 400 target: aspect 1/2, so at distance 10 the right edge is at x = 5.
    camera.SetTargetTexture(std::make_shared<RenderTarget>(200, 400));
    EXPECT_EQ(camera.PixelWidth(), 200);
    EXPECT_EQ(camera.PixelHeight(), 400);
    EXPECT_FLOAT_EQ(camera.Aspect(), 0.5f);
    // The field of view is vertical, so half the height at distance 10 is still 10, and only the
    // half width shrinks, to 5.
    EXPECT_VEC3_NEAR(camera.WorldToScreenPoint({5, 0, 10}), Vector3(200, 200, 10), 1e-2f);
    EXPECT_VEC3_NEAR(camera.WorldToScreenPoint({0, 10, 10}), Vector3(100, 400, 10), 1e-2f);

    // Back on the screen, which may have changed size meanwhile: 1000 × 500, aspect 2.
    camera.SetTargetTexture(nullptr);
    // The size changes after the camera has gone back to the screen, so an aspect stored at that
    // moment would be stale.
    engine::Screen::SetSize(1000, 500);
    EXPECT_FLOAT_EQ(camera.Aspect(), 2.0f);
    // Half the width at distance 10 is now 20, so x = 5 is a quarter of the way out: 500 + 0.25 ·
    // 500 = 625.
    EXPECT_VEC3_NEAR(camera.WorldToScreenPoint({5, 0, 10}), Vector3(625, 250, 10), 1e-2f);
    EXPECT_VEC3_NEAR(camera.WorldToScreenPoint({20, 10, 10}), Vector3(1000, 500, 10), 1e-2f);
}

TEST_F(CameraProjectionTest, ViewportRayThroughTheCentreIsTheForwardAxis) {
    // The last two include roll, so the camera's right and up differ from those of an unrolled
    // view, and the corner check below depends on using the rolled axes.
    const Vector3 eulers[] = {{0, 0, 0}, {0, 90, 0}, {30, 0, 0}, {-20, 135, 10}, {80, 300, 45}};
    for (const Vector3& euler : eulers) {
        SCOPED_TRACE(::testing::Message() << "euler " << euler.x << ", " << euler.y << ", " << euler.z);
        object.GetTransform().SetPosition({3, -1, 7});
        object.GetTransform().SetEulerAngles(euler);
        const engine::Ray ray = camera.ViewportPointToRay(Vector2(0.5f, 0.5f));
        // Rays start at the camera's position, not on the near plane.
        EXPECT_VEC3_NEAR(ray.origin, Vector3(3, -1, 7), 1e-5f);
        EXPECT_VEC3_NEAR(ray.direction, object.GetTransform().Forward(), 1e-5f);
        // The top right corner: (4/3, 1, 1) in the camera's axes, normalised.
        const Vector3 corner = glm::normalize(Aspect * object.GetTransform().Right() + object.GetTransform().Up() +
                                              object.GetTransform().Forward());
        EXPECT_VEC3_NEAR(camera.ViewportPointToRay(Vector3(1, 1, 0)).direction, corner, 1e-5f);
    }
}

TEST_F(CameraProjectionTest, ScreenPointToRayPassesThroughWhatProjectsOntoThatPixel) {
    object.GetTransform().SetPosition({-2, 4, 1});
    object.GetTransform().SetEulerAngles({15, 250, -8});
    // Opposite corners, the centre, a fractional position and a pixel close to an edge. The far
    // edges 800 and 600 are included, as they are the ends of the range.
    const Vector2 pixels[] = {{0, 0}, {800, 600}, {400, 300}, {123.5f, 456.25f}, {799, 1}, {0, 600}};
    const float distances[] = {0.5f, 7.5f, 250.0f};
    for (const Vector2& pixel : pixels) {
        const engine::Ray ray = camera.ScreenPointToRay(pixel);
        // Unit length is what makes GetPoint(d) land at distance d, which the depth below relies
        // on.
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        for (float d : distances) {
            SCOPED_TRACE(::testing::Message() << "pixel " << pixel.x << ", " << pixel.y << " at " << d);
            const Vector3 onRay = ray.GetPoint(d);
            // Turns distance along the ray into distance along the forward axis. At pixel (0, 0)
            // the direction is (-4/3, -1, 1) normalised, its forward part is 1 / 1.944 = 0.514,
            // and so d = 7.5 has a depth of about 3.86.
            const float depth = d * glm::dot(ray.direction, object.GetTransform().Forward());
            // The tolerance grows with distance because float error does: 0.002 up to a distance
            // of 1, and 0.5 at 250.
            EXPECT_VEC3_NEAR(camera.WorldToScreenPoint(onRay), Vector3(pixel, depth), 2e-3f * std::max(1.0f, d));
            // And back: the pixel at that depth is the same world point.
            EXPECT_VEC3_NEAR(camera.ScreenToWorldPoint(Vector3(pixel, depth)), onRay, 1e-4f * std::max(1.0f, d));
        }
    }
}

TEST_F(CameraProjectionTest, WorldPointsLieOnTheRayThroughTheirPixel) {
    object.GetTransform().SetPosition({5, 1, -3});
    object.GetTransform().SetEulerAngles({-10, 40, 0});
    const Vector3 points[] = {{5, 1, 10}, {20, 6, 9}, {-1, -3, 30}, {12, 1, 2}};
    for (const Vector3& point : points) {
        SCOPED_TRACE(::testing::Message() << "point " << point.x << ", " << point.y << ", " << point.z);
        const Vector3 screen = camera.WorldToScreenPoint(point);
        // A point behind the camera also projects to a pixel, but the ray through that pixel leads
        // away from it, so the check below makes sense only for points in front.
        ASSERT_GT(screen.z, 0.0f);
        const engine::Ray ray = camera.ScreenPointToRay(Vector2(screen));
        const Vector3 toPoint = point - ray.origin;
        const float along = glm::dot(toPoint, ray.direction);
        EXPECT_GT(along, 0.0f);
        // Subtracting the part that runs along the ray leaves the sideways offset, whose length is
        // the point's distance from the ray.
        EXPECT_NEAR(glm::length(toPoint - along * ray.direction), 0.0f, 1e-3f);
    }
}

TEST_F(CameraProjectionTest, MatricesFollowTheDocumentedConvention) {
    object.GetTransform().SetPosition({1, 2, 3});
    object.GetTransform().SetEulerAngles({20, 70, 10});
    camera.SetNearClipPlane(0.5f);
    camera.SetFarClipPlane(200.0f);
    const engine::Transform& t = object.GetTransform();
    const glm::mat4 view = camera.ViewMatrix();
    // The w of 1 makes the translation apply. The view matrix does not change w, so no division is
    // needed here.
    auto viewOf = [&view](const Vector3& p) { return Vector3(view * glm::vec4(p, 1.0f)); };
    EXPECT_VEC3_NEAR(viewOf(t.Position()), Vector3(0, 0, 0), 1e-5f);
    EXPECT_VEC3_NEAR(viewOf(t.Position() + t.Right()), Vector3(1, 0, 0), 1e-5f);
    EXPECT_VEC3_NEAR(viewOf(t.Position() + t.Up()), Vector3(0, 1, 0), 1e-5f);
    // Forward becomes +z in view space, so visible points have a positive z there.
    EXPECT_VEC3_NEAR(viewOf(t.Position() + t.Forward()), Vector3(0, 0, 1), 1e-5f);

    // The projection puts a perspective term in w, and dividing by it gives normalised device
    // coordinates.
    auto ndcOf = [this](const Vector3& p) {
        const glm::vec4 clip = camera.ViewProjectionMatrix() * glm::vec4(p, 1.0f);
        return Vector3(clip) / clip.w;
    };
    // Depth runs from -1 at the near plane to 1 at the far plane, so a change to a 0 to 1 range
    // breaks this line first.
    EXPECT_VEC3_NEAR(ndcOf(t.Position() + 0.5f * t.Forward()), Vector3(0, 0, -1), 1e-4f);
    EXPECT_VEC3_NEAR(ndcOf(t.Position() + 200.0f * t.Forward()), Vector3(0, 0, 1), 1e-4f);
    // The top right corner of the view at distance 10. Its depth must equal that of the point
    // straight ahead, because depth depends on the distance along forward and not on the position
    // across the view.
    EXPECT_VEC3_NEAR(ndcOf(t.Position() + 10.0f * t.Forward() + 10.0f * Aspect * t.Right() + 10.0f * t.Up()),
                     Vector3(1, 1, ndcOf(t.Position() + 10.0f * t.Forward()).z), 1e-4f);
}

// Values outside the range are brought to the nearest limit rather than refused: an angle of 0
// becomes the minimum and 200 the maximum. In "far before near" the near plane must stay at 5. The
// far plane has no expected value of its own; it only has to leave a finite matrix.
TEST_F(CameraProjectionTest, LensValuesAreKeptUsable) {
    struct Case {
        const char* name;
        float fov, nearPlane, farPlane;
        float expectedFov, expectedNear;
    };
    const Case cases[] = {
        {"ordinary", 60, 0.3f, 1000, 60, 0.3f},
        {"no angle", 0, 0.3f, 1000, Camera::MinFieldOfView, 0.3f},
        {"wider than a half turn", 200, 0.3f, 1000, Camera::MaxFieldOfView, 0.3f},
        {"near behind the camera", 60, -1, 1000, 60, Camera::MinClipDistance},
        {"far before near", 60, 5, 1, 60, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        camera.SetFieldOfView(c.fov);
        // One camera serves every row, so all three values are set each time, near before far.
        camera.SetNearClipPlane(c.nearPlane);
        camera.SetFarClipPlane(c.farPlane);
        EXPECT_FLOAT_EQ(camera.FieldOfView(), c.expectedFov);
        EXPECT_FLOAT_EQ(camera.NearClipPlane(), c.expectedNear);
        const glm::mat4 projection = camera.ProjectionMatrix();
        for (int column = 0; column < 4; ++column) {
            // glm stores matrices by column, hence the column index first.
            for (int row = 0; row < 4; ++row) EXPECT_TRUE(std::isfinite(projection[column][row]));
        }
        // A point on the axis lands in the centre whatever the angle is, so the same expectation
        // fits every row, even the one that asks for a far plane closer than the point.
        const Vector3 screen = camera.WorldToScreenPoint({0, 0, 10});
        EXPECT_VEC3_NEAR(screen, Vector3(400, 300, 10), 1e-2f);
    }
}

// The point has a depth of 0, where a plain perspective division would divide by zero. The pixel
// has no meaningful value there, so the test asks only that it is finite, while the distance is
// exactly 0.
TEST_F(CameraProjectionTest, PointOnTheCameraPlaneStaysFinite) {
    const Vector3 screen = camera.WorldToScreenPoint({1, 0, 0});
    EXPECT_TRUE(std::isfinite(screen.x));
    EXPECT_TRUE(std::isfinite(screen.y));
    EXPECT_FLOAT_EQ(screen.z, 0.0f);
}

}  // namespace

namespace {

// The values are set on the template's own camera and read from the instance. None of them may
// fall back to a default, so a new lens or drawing setting belongs in this list too.
TEST(CameraClone, CopiesLensDrawingSettingsAndTarget) {
    World world;
    world.AwakeScene(world.CreateScene("Level"));
    engine::Template rig("Rig");
    Camera& original = rig.Root().AddComponent<Camera>();
    original.SetFieldOfView(35.0f);
    original.SetNearClipPlane(0.1f);
    original.SetFarClipPlane(500.0f);
    original.SetDepth(3.0f);
    original.SetBackgroundColor(engine::Color::Grey());
    original.SetTargetTexture(std::make_shared<RenderTarget>(64, 64));

    const Camera* clone = world.Instantiate(rig).GetComponent<Camera>();
    ASSERT_NE(clone, nullptr);
    EXPECT_FLOAT_EQ(clone->FieldOfView(), 35.0f);
    EXPECT_FLOAT_EQ(clone->NearClipPlane(), 0.1f);
    EXPECT_FLOAT_EQ(clone->FarClipPlane(), 500.0f);
    EXPECT_FLOAT_EQ(clone->Depth(), 3.0f);
    EXPECT_EQ(clone->BackgroundColor(), engine::Color::Grey());
    // The target is shared: the clone refers to the same one instead of getting another of equal
    // size.
    EXPECT_EQ(clone->TargetTexture(), original.TargetTexture());
}

}  // namespace
