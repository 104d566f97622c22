/*
 * Checks how a DiContainer finds components inside a scene or below one object, and how template
 * factories produce injected objects. A container first gets its hierarchy, then its bindings, and
 * is then either started with InstantiateNonLazy or asked directly with Resolve. Composition
 * mistakes surface as CompositionError, and the tests compare fragments of its text rather than
 * the whole message. The factory tests add a parent container that owns the injected object, so a
 * product has to reach it through the container that made it. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/di/CompositionError.h"
#include "engine/di/DiContainer.h"
#include "engine/di/IInjectable.h"
#include "engine/di/Injector.h"
#include "engine/di/TemplateFactory.h"

namespace engine {
namespace {

struct IGun {
    virtual ~IGun() = default;
};

// Can be bound as its own class or as IGun. The IGun part of the object may lie at another address
// than the object itself, which is why the tests cast to IGun* before comparing addresses.
class GunStandIn final : public Component, public IGun {
    LONGSHOT_COMPONENT(GunStandIn)
};

class SoundPlayerStandIn final : public Component {
    LONGSHOT_COMPONENT(SoundPlayerStandIn)
public:
    // Tells several instances apart, so a test can see which one a search picked.
    int id = 0;
};

// --- FromComponentInHierarchy ----------------------------------------------------------------

TEST(HierarchyBindings, FromComponentInHierarchyFindsTheOneComponentOnAnInactiveObject) {
    World world;
    Scene& scene = world.CreateScene("Level");
    SceneObject& rig = scene.CreateObject("Rig");
    // The gun hangs below an inactive parent, so a search that skipped inactive objects would find
    // nothing here.
    rig.SetActive(false);
    GunStandIn& gun = rig.CreateChild("Gun").AddComponent<GunStandIn>();
    // A component of another type must not disturb the search for exactly one gun.
    scene.CreateObject("Other").AddComponent<SoundPlayerStandIn>();

    DiContainer byClass(nullptr, "scene 'Level'");
    byClass.SetHierarchy(scene);
    // One binding serves two contracts, and both must lead to the gun already in the scene rather
    // than to a new object.
    byClass.Bind<GunStandIn, IGun>().FromComponentInHierarchy();
    byClass.InstantiateNonLazy();
    EXPECT_EQ(&byClass.Resolve<GunStandIn>(), &gun);
    EXPECT_EQ(&byClass.Resolve<IGun>(), static_cast<IGun*>(&gun));

    // An interface that a component implements is found too.
    DiContainer byInterface(nullptr, "scene 'Level'");
    byInterface.SetHierarchy(scene);
    byInterface.Bind<IGun>().FromComponentInHierarchy();
    EXPECT_EQ(&byInterface.Resolve<IGun>(), static_cast<IGun*>(&gun));
}

struct HierarchyErrorCase {
    const char* name;
    // Called outside the try block below, so a case must bind without throwing: only an error
    // raised by InstantiateNonLazy counts as the expected one.
    std::function<void(Scene&, DiContainer&)> build;  // fills the scene, binds, sets the hierarchy
    // Each part is searched for on its own, so a case can pin the start and the end of a message
    // and leave the middle open.
    std::vector<std::string> expected;                // parts of the message
};

// No case calls Resolve: a missing or duplicate component has to be noticed by InstantiateNonLazy
// alone, before anybody asks for it.
TEST(HierarchyBindings, AMissingOrDuplicateComponentIsReportedWhenTheContextStarts) {
    const HierarchyErrorCase cases[] = {
        {"none in the scene",
         [](Scene& scene, DiContainer& c) {
             scene.CreateObject("Empty");
             c.SetHierarchy(scene);
             c.Bind<GunStandIn>().FromComponentInHierarchy();
         },
         {"expected exactly one engine::GunStandIn in scene 'Level', found none"}},
        {"two in the scene",
         [](Scene& scene, DiContainer& c) {
             scene.CreateObject("A").AddComponent<GunStandIn>();
             SceneObject& b = scene.CreateObject("B");
             // The second gun sits on a child of an inactive object, so a count of 2 proves that
             // inactive objects are searched, and 'B/Gun' proves that the message gives the path
             // from the root object.
             b.SetActive(false);
             b.CreateChild("Gun").AddComponent<GunStandIn>();
             c.SetHierarchy(scene);
             c.Bind<GunStandIn>().FromComponentInHierarchy();
         },
         {"expected exactly one engine::GunStandIn", "found 2 (on 'A', 'B/Gun')"}},
        {"an object's hierarchy leaves the rest of the scene out",
         [](Scene& scene, DiContainer& c) {
             scene.CreateObject("Elsewhere").AddComponent<GunStandIn>();
             // The hierarchy is one object here, not the scene. The gun on 'Elsewhere' is in the
             // same scene but outside 'Agent', so the search must come back empty.
             c.SetHierarchy(scene.CreateObject("Agent"));
             c.Bind<IGun>().FromComponentInHierarchy();
         },
         {"engine::IGun in 'Agent' and its children (scene 'Level'), found none"}},
        {"no first one either",
         [](Scene& scene, DiContainer& c) {
             scene.CreateObject("A").AddComponent<GunStandIn>();
             c.SetHierarchy(scene);
             // This form accepts several matches but not zero. The gun on 'A' is of another type
             // and does not help.
             c.Bind<SoundPlayerStandIn>().FromFirstComponentInHierarchy();
         },
         {"expected at least one engine::SoundPlayerStandIn in scene 'Level', found none"}},
    };
    for (const HierarchyErrorCase& test : cases) {
        SCOPED_TRACE(test.name);
        // A new world per case keeps components of earlier cases out of the count.
        World world;
        Scene& scene = world.CreateScene("Level");
        DiContainer container(nullptr, "scene 'Level'");
        test.build(scene, container);
        try {
            container.InstantiateNonLazy();
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no CompositionError";
        } catch (const CompositionError& error) {
            const std::string message = error.what();
            for (const std::string& part : test.expected) {
                EXPECT_NE(message.find(part), std::string::npos) << "'" << part << "' missing from: " << message;
            }
        }
    }
}

// The ids follow depth-first order: 1 on Menu/Sound, 2 on Level, 3 on Level/Sound. A search level
// by level would meet the root object Level before Menu/Sound and return 2 for the whole scene,
// and one that skipped inactive objects would return 2 as well.
TEST(HierarchyBindings, FromFirstComponentInHierarchyTakesTheFirstDepthFirstInactiveIncluded) {
    World world;
    Scene& scene = world.CreateScene("Level");
    SceneObject& menu = scene.CreateObject("Menu");
    menu.SetActive(false);
    menu.CreateChild("Sound").AddComponent<SoundPlayerStandIn>().id = 1;
    SceneObject& level = scene.CreateObject("Level");
    level.AddComponent<SoundPlayerStandIn>().id = 2;
    level.CreateChild("Sound").AddComponent<SoundPlayerStandIn>().id = 3;

    DiContainer sceneContext(nullptr, "scene 'Level'");
    sceneContext.SetHierarchy(scene);
    sceneContext.Bind<SoundPlayerStandIn>().FromFirstComponentInHierarchy();
    EXPECT_EQ(sceneContext.Resolve<SoundPlayerStandIn>().id, 1);

    // The child container has its own binding for the same type, which must win over the parent's.
    // Its search begins at the object itself, so 2 on 'Level' comes before 3 on the child.
    DiContainer objectContext(&sceneContext, "object context on 'Level'");
    objectContext.SetHierarchy(level);
    objectContext.Bind<SoundPlayerStandIn>().FromFirstComponentInHierarchy();
    EXPECT_EQ(objectContext.Resolve<SoundPlayerStandIn>().id, 2);
}

TEST(HierarchyBindings, ABoundComponentThatWasDestroyedIsReportedNotHandedOut) {
    World world;
    Scene& scene = world.CreateScene("Level");
    SceneObject& gunObject = scene.CreateObject("Gun");
    gunObject.AddComponent<GunStandIn>();
    world.AwakeScene(scene);
    DiContainer container(nullptr, "scene 'Level'");
    container.SetHierarchy(scene);
    container.Bind<IGun>().FromComponentInHierarchy();
    // The gun is still alive at this point, so the binding starts without error. The later failure
    // therefore has to come from the destroyed gun and not from a search that never had a match.
    container.InstantiateNonLazy();

    world.Destroy(gunObject);
    // Gives the world a frame to finish the destruction before the container is asked again.
    world.Step(0.02f);
    try {
        container.Resolve<IGun>();
        ADD_FAILURE() << "no CompositionError";
    } catch (const CompositionError& error) {
        EXPECT_NE(std::string(error.what()).find("has been destroyed"), std::string::npos) << error.what();
    }
}

// --- Template factories ------------------------------------------------------------------------

struct PlayerStandIn {
    int id = 0;
};

class BulletStandIn final : public Component, public IInjectable {
    LONGSHOT_COMPONENT(BulletStandIn)
public:
    // Adds nothing to its base; being a type of its own, it is what the container binds and
    // resolves for this product.
    class Factory : public TemplateFactory<BulletStandIn> {};

    // Keeps only the address, so the PlayerStandIn has to outlive the component.
    void Inject(Injector& injector) override { player = &injector.Resolve<PlayerStandIn>(); }
    PlayerStandIn* player = nullptr;
    bool injectedAtCreate = false;

protected:
    // Records whether Inject had already run. If creation came first, player would still be null
    // here and the flag would stay false for good.
    void OnCreate() override { injectedAtCreate = player != nullptr; }
};

// Repeats the same recording on a child object, to show that injection reaches the whole product
// and not just its root.
class TrailStandIn final : public Component, public IInjectable {
    LONGSHOT_COMPONENT(TrailStandIn)
public:
    void Inject(Injector& injector) override { player = &injector.Resolve<PlayerStandIn>(); }
    PlayerStandIn* player = nullptr;
    bool injectedAtCreate = false;

protected:
    void OnCreate() override { injectedAtCreate = player != nullptr; }
};

TEST(TemplateFactory, ProductsAreInjectedThroughoutBeforeTheirCreationStep) {
    World world;
    Scene& scene = world.CreateScene("Level");
    // The scene is awake before the factory is used; the checks below expect OnCreate to have run
    // by the time Create returns.
    world.AwakeScene(scene);
    Template bullet("Bullet");
    bullet.Root().AddComponent<BulletStandIn>();
    bullet.Root().CreateChild("Trail").AddComponent<TrailStandIn>();
    PlayerStandIn player{4};

    DiContainer project(nullptr, "project");
    // Bound in the parent only, so a product made through the scene container must have its
    // request passed on to the project container. The container gets the address of a local
    // variable that is declared earlier and so outlives it.
    project.Bind<PlayerStandIn>().FromInstance(&player);
    DiContainer container(&project, "scene 'Level'");
    // The factory's products are expected in this scene, as the GetScene check below confirms.
    container.SetHierarchy(scene);
    container.BindFactory<BulletStandIn, BulletStandIn::Factory>().FromTemplate(&bullet.Root());
    auto& factory = container.Resolve<BulletStandIn::Factory>();

    BulletStandIn& first = factory.Create();
    // This overload also places the product; the y of 2 is checked further down.
    BulletStandIn& second = factory.Create(Vector3(1.0f, 2.0f, 3.0f), IdentityRotation());
    EXPECT_NE(&first, &second);
    for (BulletStandIn* product : {&first, &second}) {
        EXPECT_EQ(product->Owner().GetScene(), &scene);
        EXPECT_TRUE(product->injectedAtCreate);
        EXPECT_EQ(product->player, &player);
        const auto* trail = product->Owner().Children().at(0)->GetComponent<TrailStandIn>();
        ASSERT_NE(trail, nullptr);
        EXPECT_TRUE(trail->injectedAtCreate);
    }
    EXPECT_FLOAT_EQ(second.GetTransform().Position().y, 2.0f);
    // The factory must inject the copies, never the template. A player set here would be carried
    // over into later copies.
    EXPECT_EQ(bullet.Root().GetComponent<BulletStandIn>()->player, nullptr) << "the template itself stays untouched";

    // The same template named through its product or its Template.
    DiContainer byProduct(&project, "other");
    byProduct.SetHierarchy(scene);
    byProduct.BindFactory<BulletStandIn, BulletStandIn::Factory>().FromTemplate(bullet.Root().GetComponent<BulletStandIn>());
    EXPECT_TRUE(byProduct.Resolve<BulletStandIn::Factory>().Create().injectedAtCreate);
    DiContainer byTemplate(&project, "other");
    byTemplate.SetHierarchy(scene);
    byTemplate.BindFactory<BulletStandIn, BulletStandIn::Factory>().FromTemplate(&bullet);
    EXPECT_TRUE(byTemplate.Resolve<BulletStandIn::Factory>().Create().injectedAtCreate);
}

// The mistake must show up in FromTemplate, when the binding is declared, and not at the first
// Create. The message names both the template and the component it lacks.
TEST(TemplateFactory, ATemplateWithoutTheProductIsRefusedWhenBound) {
    Template wrong("Barrel");
    wrong.Root().AddComponent<TrailStandIn>();
    DiContainer container(nullptr, "scene 'Level'");
    try {
        container.BindFactory<BulletStandIn, BulletStandIn::Factory>().FromTemplate(&wrong);
        ADD_FAILURE() << "no CompositionError";
    } catch (const CompositionError& error) {
        EXPECT_NE(std::string(error.what()).find("'Barrel' has no engine::BulletStandIn"), std::string::npos)
            << error.what();
    }
}

}  // namespace
}  // namespace engine
