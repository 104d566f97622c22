#include "engine/di/Composition.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/AllocationCounter.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/di/CompositionError.h"
#include "engine/di/DiContainer.h"
#include "engine/di/IDisposable.h"
#include "engine/di/IInitializable.h"
#include "engine/di/IInjectable.h"
#include "engine/di/ITickable.h"
#include "engine/di/Injector.h"
#include "engine/di/Installer.h"
#include "engine/di/ObjectContext.h"
#include "engine/di/ProjectContext.h"
#include "engine/di/SceneContext.h"

namespace engine {
namespace {

// Every stand-in writes what happens to it here; the project context hands it out.
struct Journal {
    // Kept in call order, so comparing the whole vector checks order, repeats and gaps at once.
    // Tests clear it to look at one phase alone.
    std::vector<std::string> lines;
    void Write(std::string line) { lines.push_back(std::move(line)); }
    // Matches the whole line. Both agents of a level write the same text, so their calls add up
    // under one count.
    int Count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
};

// An installer whose bindings a test writes in place. Its one editor field survives cloning,
// so it serves templates (the project, agents) as well as scene objects.
class LambdaInstaller final : public Installer {
    LONGSHOT_COMPONENT(LambdaInstaller)
public:
    // Templates are cloned before their installers run. Listing the field here carries the
    // function into the clone, which would otherwise have nothing to bind.
    static void DescribeFields(FieldSet<LambdaInstaller>& fields) { fields.Field("install", &LambdaInstaller::install); }
    void InstallBindings(DiContainer& container) override {
        // Calling an empty std::function throws, so an installer that was given none simply binds
        // nothing.
        if (install) install(container);
    }
    std::function<void(DiContainer&)> install;
};

// --- Application-wide stand-ins ---------------------------------------------------------------

struct IGameControllerStandIn {
    virtual ~IGameControllerStandIn() = default;
    virtual int Level() const = 0;
};

// The later steps use the stored journal unchecked, so Inject has to come before each of them. The
// fixture binds this class in the project, so one instance serves each scene that is loaded.
class GameControllerStandIn final : public IGameControllerStandIn,
                                    public IInitializable,
                                    public IDisposable,
                                    public IInjectable {
public:
    void Inject(Injector& injector) override {
        _journal = &injector.Resolve<Journal>();
        _journal->Write("GameController.Inject");
    }
    // Belongs to no interface: it runs because the fixture's binding passes a callback that calls
    // it.
    void OnInstantiated() { _journal->Write("GameController.OnInstantiated"); }
    void Initialize() override { _journal->Write("GameController.Initialize"); }
    void Dispose() override { _journal->Write("GameController.Dispose"); }
    // A fixed value that the unload test reads back, to show that the object still answers once
    // the scene is gone.
    int Level() const override { return 3; }

private:
    Journal* _journal = nullptr;
};

// Sits on a child of the project template and is bound nowhere, so its lines show that a component
// is injected for being in the hierarchy, not for being bound.
class ProjectComponentStandIn final : public Component, public IInjectable {
    LONGSHOT_COMPONENT(ProjectComponentStandIn)
public:
    void Inject(Injector& injector) override {
        _journal = &injector.Resolve<Journal>();
        _journal->Write("ProjectComponent.Inject");
    }

protected:
    // Needs the journal already set: if creation ran before injection, this would dereference
    // null.
    void OnCreate() override { _journal->Write("ProjectComponent.OnCreate"); }

private:
    Journal* _journal = nullptr;
};

// --- Scene stand-ins ----------------------------------------------------------------------------

class GunStandIn final : public Component, public IInjectable, public IInitializable {
    LONGSHOT_COMPONENT(GunStandIn)
public:
    void Inject(Injector& injector) override {
        _journal = &injector.Resolve<Journal>();
        // Bound in the project, so the request leaves the scene's container and is answered
        // further out. The address is kept so that tests can compare identity across scene loads.
        gameController = &injector.Resolve<IGameControllerStandIn>();
        _journal->Write("Gun.Inject");
    }
    // Runs because the level also binds the gun as IInitializable; implementing the interface is
    // not enough to be called.
    void Initialize() override { _journal->Write("Gun.Initialize"); }
    IGameControllerStandIn* gameController = nullptr;

protected:
    void OnCreate() override { _journal->Write("Gun.OnCreate"); }
    void OnStart() override { _journal->Write("Gun.OnStart"); }

private:
    Journal* _journal = nullptr;
};

// A plain class the scene context makes.
class PlayerControllerStandIn final : public IInjectable, public IInitializable, public IDisposable {
public:
    // The journal has to outlive this object, since destruction is recorded too. The null check
    // covers an instance that goes before it was ever injected.
    ~PlayerControllerStandIn() override {
        if (_journal != nullptr) _journal->Write("PlayerController destroyed");
    }
    void Inject(Injector& injector) override {
        _journal = &injector.Resolve<Journal>();
        _journal->Write("PlayerController.Inject");
    }
    void Initialize() override { _journal->Write("PlayerController.Initialize"); }
    void Dispose() override { _journal->Write("PlayerController.Dispose"); }

private:
    Journal* _journal = nullptr;
};

// Bound only inside each agent's context.
class AnimatorStandIn final : public Component {
    LONGSHOT_COMPONENT(AnimatorStandIn)
};

class AgentViewStandIn final : public Component, public IInjectable {
    LONGSHOT_COMPONENT(AgentViewStandIn)
public:
    void Inject(Injector& injector) override {
        _journal = &injector.Resolve<Journal>();
        // Bound in the agent's own container alone, so this throws if the view is injected through
        // the scene's container instead.
        animator = &injector.Resolve<AnimatorStandIn>();
        // The owner is the child that AddAgent names Body, so the line reads the same for each
        // agent and does not tell them apart.
        _journal->Write("AgentView(" + Owner().Name() + ").Inject");
    }
    AnimatorStandIn* animator = nullptr;

protected:
    void OnCreate() override { _journal->Write("AgentView(" + Owner().Name() + ").OnCreate"); }
    void OnStart() override { _journal->Write("AgentView(" + Owner().Name() + ").OnStart"); }

private:
    Journal* _journal = nullptr;
};

// A plain class each agent's context makes; it names the view it was given.
class AgentControllerStandIn final : public IInjectable, public IInitializable, public IDisposable, public ITickable {
public:
    ~AgentControllerStandIn() override {
        if (_journal != nullptr) _journal->Write("AgentController(" + _name + ") destroyed");
    }
    // One receiver draws on three levels: the view comes from the agent's container, the gun from
    // the scene's, the journal and the game controller from the project's.
    void Inject(Injector& injector) override {
        _journal = &injector.Resolve<Journal>();
        // Copied into a string of its own, so that Dispose and the destructor can name the agent
        // without touching the view.
        _name = injector.Resolve<AgentViewStandIn>().Owner().Name();
        gun = &injector.Resolve<GunStandIn>();
        // Gives null instead of throwing when nothing is bound. With this fixture the project's
        // binding answers.
        gameController = injector.TryResolve<IGameControllerStandIn>();
        _journal->Write("AgentController(" + _name + ").Inject");
    }
    void Initialize() override { _journal->Write("AgentController(" + _name + ").Initialize"); }
    void Dispose() override { _journal->Write("AgentController(" + _name + ").Dispose"); }
    // Counts instead of writing to the journal, as a line per frame would turn up in the expected
    // start-up order.
    void Tick() override { ++ticks; }
    GunStandIn* gun = nullptr;
    IGameControllerStandIn* gameController = nullptr;
    int ticks = 0;

private:
    Journal* _journal = nullptr;
    std::string _name;
};

// Takes no injection: the test makes it, binds it as an existing instance and reads the counter
// even after the scene has gone.
class SceneTickerStandIn final : public ITickable {
public:
    void Tick() override { ++ticks; }
    int ticks = 0;
};

// No installer here binds it, so a request for it has to fail.
class CameraStandIn {};

class HudStandIn final : public Component, public IInjectable {
    LONGSHOT_COMPONENT(HudStandIn)
public:
    // The result is dropped; the call matters for the CompositionError it raises.
    void Inject(Injector& injector) override { injector.Resolve<CameraStandIn>(); }
};

// --- Fixture ------------------------------------------------------------------------------------

// A small game: an application-wide context with a game controller, and a level scene with a
// gun, a player controller and agents that each carry a context of their own.
class CompositionTest : public ::testing::Test {
protected:
    // The template has to be registered before a scene wakes, because the journal and the game
    // controller that scene objects request are bound nowhere else.
    CompositionTest() : _project("Project") {
        _project.Root().AddComponent<ProjectContext>();
        // Captures the address of the member, not the fixture, so copies of the function made with
        // the template still write to this test's journal.
        _project.Root().AddComponent<LambdaInstaller>().install = [journal = &journal](DiContainer& c) {
            // An instance stays with its maker: the container hands the journal out but neither
            // injects nor destroys it.
            c.Bind<Journal>().FromInstance(journal);
            // One object answers all three types. Listing the two roles is what puts it into the
            // Initialize and Dispose passes.
            c.Bind<IGameControllerStandIn, IInitializable, IDisposable>()
                .To<GameControllerStandIn>()
                .AsSingle()
                .OnInstantiated([](GameControllerStandIn& g) { g.OnInstantiated(); });
        };
        _project.Root().CreateChild("Services").AddComponent<ProjectComponentStandIn>();
        world.GetModule<Composition>().SetProjectTemplate(_project);
    }

    // Runs once in each agent's own container. Both hierarchy bindings search the object with the
    // context and its children, so they find the animator on the root and the view on Body, but
    // never those of a sibling agent.
    static void InstallAgent(DiContainer& c) {
        c.Bind<AgentViewStandIn>().FromComponentInHierarchy();
        c.Bind<AnimatorStandIn>().FromComponentInHierarchy();
        // Bound by its roles and not by its class, so it is made without anyone asking for it, and
        // a test reaches it through ITickable.
        c.Bind<IInitializable, IDisposable, ITickable>().To<AgentControllerStandIn>();
    }

    // Works on a template's root as well as on a scene object, so an agent instantiated later has
    // the same shape as those built with the level.
    static void AddAgent(SceneObject& agent) {
        agent.AddComponent<ObjectContext>();
        agent.AddComponent<LambdaInstaller>().install = &InstallAgent;
        agent.AddComponent<AnimatorStandIn>();
        agent.CreateChild("Body").AddComponent<AgentViewStandIn>();
    }

    // The level scene, built but not awake.
    Scene& BuildLevel(const std::function<void(DiContainer&)>& extraBindings = {}, bool withGun = true) {
        // Each call makes another scene with the same name, which lets a test load the level
        // twice. The error cases expect this name in their messages.
        Scene& scene = world.CreateScene("Level");
        SceneObject& context = scene.CreateObject("Context");
        context.AddComponent<SceneContext>();
        // Captured by value: the installer runs when the scene wakes, after this function has
        // returned, and a reference to the default argument would dangle by then.
        context.AddComponent<LambdaInstaller>().install = [extraBindings](DiContainer& c) {
            // Needs exactly one gun in the scene. With none or two, waking throws, which the error
            // cases bring about through withGun or a second gun.
            c.Bind<GunStandIn, IInitializable>().FromComponentInHierarchy();
            // Follows the gun's binding, so Initialize reaches the player controller second.
            c.Bind<PlayerControllerStandIn, IInitializable, IDisposable>().To<PlayerControllerStandIn>();
            if (extraBindings) extraBindings(c);
        };
        if (withGun) scene.CreateObject("Gun").AddComponent<GunStandIn>();
        // A common parent lets tests find an agent by path, such as Agents/Enemy1, and place new
        // objects beside it.
        SceneObject& agents = scene.CreateObject("Agents");
        AddAgent(agents.CreateChild("Enemy1"));
        AddAgent(agents.CreateChild("Enemy2"));
        return scene;
    }

    // Declared before world: members are destroyed in reverse order, so objects that write while
    // the world is torn down still find a live journal.
    Journal journal;
    World world;
    // Initialised from world, so it has to be declared after it.
    Composition& composition = world.GetModule<Composition>();

private:
    Template _project;
};

// Compares the whole journal without clearing it first, so a missing, repeated or misplaced step
// fails. The two agents write equal lines, so their order among themselves stays open.
TEST_F(CompositionTest, StartUpRunsInTheOrderTheGameReliesOn) {
    Scene& scene = BuildLevel();
    world.AwakeScene(scene);
    // The three OnStart lines belong to this frame; waking ends with the Initialize calls.
    world.Step(0.02f);

    // Each phase covers the scene and both agents before the next begins. OnCreate can therefore
    // count on the scene's injection being complete, and Initialize on its creation steps.
    const std::vector<std::string> expected = {
        // The application-wide context, once, before anything of the scene.
        "ProjectComponent.Inject",
        "GameController.Inject",
        "GameController.OnInstantiated",
        "ProjectComponent.OnCreate",
        "GameController.Initialize",
        // The scene's components are injected before any creation step...
        "Gun.Inject",
        "AgentView(Body).Inject",
        "AgentView(Body).Inject",
        // ...and each context makes what must exist from the start.
        "PlayerController.Inject",
        "AgentController(Body).Inject",
        "AgentController(Body).Inject",
        // Creation steps.
        "Gun.OnCreate",
        "AgentView(Body).OnCreate",
        "AgentView(Body).OnCreate",
        // Initializables: the scene context's, then each agent's.
        "Gun.Initialize",
        "PlayerController.Initialize",
        "AgentController(Body).Initialize",
        "AgentController(Body).Initialize",
        // The first frame.
        "Gun.OnStart",
        "AgentView(Body).OnStart",
        "AgentView(Body).OnStart",
    };
    EXPECT_EQ(journal.lines, expected);

    // The application-wide object lives in the persistent scene, under its own context.
    ASSERT_NE(composition.ProjectContainer(), nullptr);
    EXPECT_EQ(world.PersistentScene().FindAll<ProjectContext>().size(), 1u);
    // A null parent marks the outermost container, where a lookup that found nothing on its way
    // ends.
    EXPECT_EQ(composition.ProjectContainer()->Parent(), nullptr);
    EXPECT_EQ(composition.SceneContainer(scene)->Parent(), composition.ProjectContainer());
}

TEST_F(CompositionTest, AgentsGetTheirOwnContextAndLookOutwardsOnly) {
    Scene& scene = BuildLevel();
    world.AwakeScene(scene);

    std::vector<ObjectContext*> agents = scene.FindAll<ObjectContext>();
    // Stops the test on a wrong count, because the code below indexes views[0] and views[1].
    ASSERT_EQ(agents.size(), 2u);
    DiContainer* sceneContainer = composition.SceneContainer(scene);
    GunStandIn* gun = scene.FindFirst<GunStandIn>();
    std::vector<AgentViewStandIn*> views;
    for (ObjectContext* agent : agents) {
        DiContainer* container = agent->Container();
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->Parent(), sceneContainer);
        views.push_back(&container->Resolve<AgentViewStandIn>());
        EXPECT_TRUE(views.back()->Owner().GetTransform().IsChildOf(agent->GetTransform()));
        // The animator sits on the agent's root and the view on its child, so a match shows that
        // the view was injected through its own agent's container.
        EXPECT_EQ(views.back()->animator, agent->GetComponent<AnimatorStandIn>()) << "each view gets its own agent's";
    }
    EXPECT_NE(views[0], views[1]);
    // Outer contexts never see inner bindings.
    EXPECT_EQ(sceneContainer->TryResolve<AgentViewStandIn>(), nullptr);
    EXPECT_EQ(composition.ProjectContainer()->TryResolve<GunStandIn>(), nullptr);
    // The scene gets the very object that the project hands out, not one of its own.
    EXPECT_EQ(gun->gameController, &composition.ProjectContainer()->Resolve<IGameControllerStandIn>());
}

// Teardown goes from the inside out: an agent's controller points at the scene's gun, while
// nothing in the scene points into an agent. All Dispose calls come before the first destruction,
// so a Dispose may still use its neighbours.
TEST_F(CompositionTest, UnloadingDisposesTheAgentsThenTheSceneButNeverTheProject) {
    Scene& scene = BuildLevel();
    world.AwakeScene(scene);
    world.Step(0.02f);
    // Drops the start-up lines, so the expected list covers teardown alone.
    journal.lines.clear();

    world.UnloadScene(scene);
    const std::vector<std::string> expected = {
        "AgentController(Body).Dispose",
        "AgentController(Body).Dispose",
        "PlayerController.Dispose",
        // Made objects go with their containers, after every disposable has run.
        "AgentController(Body) destroyed",
        "AgentController(Body) destroyed",
        "PlayerController destroyed",
    };
    EXPECT_EQ(journal.lines, expected);
    EXPECT_EQ(composition.SceneContainer(scene), nullptr);
    ASSERT_NE(composition.ProjectContainer(), nullptr);
    // Calls through the interface, which needs a live object and not just a binding that is still
    // listed.
    EXPECT_EQ(composition.ProjectContainer()->Resolve<IGameControllerStandIn>().Level(), 3);
    world.Step(0.02f);
    EXPECT_EQ(journal.Count("GameController.Dispose"), 0);
}

// The journal is never cleared here, so the counts are totals over two loads: project steps stay
// at 1, the gun's Initialize reaches 2, and two agents times two loads give 4.
TEST_F(CompositionTest, ASecondLoadReusesTheApplicationWideContext) {
    Scene& first = BuildLevel();
    world.AwakeScene(first);
    // Only this pointer is carried over. The gun it is read from goes with the first scene, while
    // the controller lives on in the project.
    IGameControllerStandIn* firstController = first.FindFirst<GunStandIn>()->gameController;
    world.Step(0.02f);
    world.UnloadScene(first);

    Scene& second = BuildLevel();
    world.AwakeScene(second);
    world.Step(0.02f);

    EXPECT_EQ(journal.Count("GameController.Inject"), 1);
    EXPECT_EQ(journal.Count("GameController.OnInstantiated"), 1);
    EXPECT_EQ(journal.Count("GameController.Initialize"), 1);
    EXPECT_EQ(journal.Count("ProjectComponent.OnCreate"), 1);
    EXPECT_EQ(journal.Count("Gun.Initialize"), 2);
    EXPECT_EQ(journal.Count("AgentController(Body).Initialize"), 4);
    EXPECT_EQ(second.FindFirst<GunStandIn>()->gameController, firstController);
    EXPECT_EQ(world.PersistentScene().FindAll<ProjectContext>().size(), 1u);
}

TEST_F(CompositionTest, TickablesAreTickedEveryFrameUntilTheirContextGoes) {
    // Shared, because the lambda that uses it is stored in the scene's installer. The container
    // gets a raw pointer, and the copy held here keeps the counter readable after the unload.
    auto ticker = std::make_shared<SceneTickerStandIn>();
    Scene& scene = BuildLevel([ticker](DiContainer& c) { c.Bind<ITickable>().FromInstance(ticker.get()); });
    world.AwakeScene(scene);
    EXPECT_EQ(ticker->ticks, 0) << "nothing ticks before the first frame";
    world.StepFrames(3, 0.02f);
    EXPECT_EQ(ticker->ticks, 3);
    // The agent's container binds ITickable itself, so the nearest answer is its controller and
    // not the scene's ticker. The cast is needed because the class is not bound under its own
    // name.
    auto* agent = dynamic_cast<AgentControllerStandIn*>(
        &scene.FindFirst<ObjectContext>()->Container()->Resolve<ITickable>());
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->ticks, 3);

    // Destroys the agent's controller as well, so from here on only the ticker may be read.
    world.UnloadScene(scene);
    world.StepFrames(2, 0.02f);
    // Two more frames have run; a binding that outlived its context would have brought this to 5.
    EXPECT_EQ(ticker->ticks, 3);
}

TEST_F(CompositionTest, DestroyingAnAgentDisposesItsContextAlone) {
    Scene& scene = BuildLevel();
    world.AwakeScene(scene);
    SceneObject* enemy1 = scene.Find("Agents/Enemy1");
    ASSERT_NE(enemy1, nullptr);
    world.Step(0.02f);
    journal.lines.clear();

    world.Destroy(*enemy1);
    // The checks wait for a frame, so they hold whether destruction happens at once or at the end
    // of the frame.
    world.Step(0.02f);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"AgentController(Body).Dispose", "AgentController(Body) destroyed"}));
    ASSERT_EQ(scene.FindAll<ObjectContext>().size(), 1u);
    EXPECT_NE(scene.FindFirst<ObjectContext>()->Container(), nullptr);

    // Cleared again, so the count of 1 below is the remaining agent's; 2 would mean that Enemy1
    // was disposed a second time.
    journal.lines.clear();
    world.UnloadScene(scene);
    EXPECT_EQ(journal.Count("AgentController(Body).Dispose"), 1);
    EXPECT_EQ(journal.Count("PlayerController.Dispose"), 1);
}

// An agent added to a running scene goes through injection, creation and Initialize inside the
// Instantiate call itself: the four lines are checked before any further frame.
TEST_F(CompositionTest, AnAgentInstantiatedThroughTheSceneContainerGetsComposedToo) {
    Scene& scene = BuildLevel();
    world.AwakeScene(scene);
    world.Step(0.02f);
    Template enemy("Enemy3");
    AddAgent(enemy.Root());
    journal.lines.clear();

    // Going through the scene's container makes it the parent of the new agent's container, which
    // is how the controller finds the gun.
    SceneObject& clone = composition.SceneContainer(scene)->Instantiate(enemy.Root(), &scene.Find("Agents")->GetTransform());
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"AgentView(Body).Inject", "AgentController(Body).Inject",
                                                        "AgentView(Body).OnCreate", "AgentController(Body).Initialize"}));
    DiContainer* own = clone.GetComponent<ObjectContext>()->Container();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Parent(), composition.SceneContainer(scene));
    // Body is the clone's first child, so this shows that the view came from the clone and not
    // from the template.
    EXPECT_EQ(&own->Resolve<AgentViewStandIn>().Owner(), clone.Children().at(0).get());

    journal.lines.clear();
    world.UnloadScene(scene);
    // Two agents built with the level and the one added later.
    EXPECT_EQ(journal.Count("AgentController(Body).Dispose"), 3);
}

// Clones the same bullet once through the world and once through the container. Equal allocation
// counts mean that looking for receivers costs no heap memory per shot.
TEST_F(CompositionTest, AnObjectMadeThroughTheContainerAllocatesNoMoreThanTheWorldsOwnClone) {
    Scene& scene = BuildLevel();
    world.AwakeScene(scene);
    world.Step(0.02f);
    // A bullet as enemies fire them: a template without a context of its own, made through
    // the scene's container (a factory's path) a shot at a time.
    Template bullet("Bullet");
    // AnimatorStandIn takes no injection, so the count covers the container's own work and not
    // that of some Inject body.
    bullet.Root().AddComponent<AnimatorStandIn>();
    bullet.Root().CreateChild("Trail").AddComponent<AnimatorStandIn>();
    DiContainer& container = *composition.SceneContainer(scene);
    Transform& parent = scene.Find("Agents")->GetTransform();
    world.Destroy(world.Instantiate(bullet.Root(), &parent));  // warm-up: scratch storage of both paths
    world.Destroy(container.Instantiate(bullet.Root(), &parent));
    // Lets a frame pass before measuring, so that cleaning up the warm-up clones falls into
    // neither count.
    world.Step(0.02f);

    testsupport::AllocationCounter plain;
    SceneObject& direct = world.Instantiate(bullet.Root(), &parent);
    // Stored at once, before the second clone can add to the number.
    const std::uint64_t plainCount = plain.Count();
    testsupport::AllocationCounter composed;
    SceneObject& made = container.Instantiate(bullet.Root(), &parent);
    const std::uint64_t composedCount = composed.Count();
    // Two zeros would also be equal, so this rules out a comparison that passes because nothing
    // was counted.
    EXPECT_GT(plainCount, 0u) << "the clone's own objects";
    EXPECT_EQ(composedCount, plainCount) << "composing adds nothing to the clone's own objects";
    EXPECT_EQ(made.Children().size(), 1u);
    EXPECT_NE(made.GetComponent<AnimatorStandIn>(), nullptr);
    world.Destroy(direct);
    world.Destroy(made);
    world.Step(0.02f);
}

// The spoil function alters a built level before it wakes. The message is matched in parts, so the
// wording between them is free to change.
struct SceneErrorCase {
    const char* name;
    bool withGun;
    std::function<void(Scene&)> spoil;
    std::vector<std::string> expected;  // parts of the message
};

// The broken levels share one world, with a good level at the end, so state left behind by one
// case would upset those after it.
TEST_F(CompositionTest, CompositionErrorsEscapeAwakeSceneAndLeaveNothingBehind) {
    const SceneErrorCase cases[] = {
        {"the gun is missing", false, [](Scene&) {},
         {"expected exactly one engine::GunStandIn in scene 'Level', found none"}},
        {"two guns", true, [](Scene& scene) { scene.CreateObject("Gun2").AddComponent<GunStandIn>(); },
         {"engine::GunStandIn", "found 2 (on 'Gun', 'Gun2')"}},
        {"a receiver needs something nobody binds", true,
         [](Scene& scene) { scene.CreateObject("Hud").AddComponent<HudStandIn>(); },
         {"nothing bound for engine::CameraStandIn", "needed by HudStandIn on 'Hud'", "scene 'Level'"}},
        {"an agent lacks its view", true,
         [](Scene& scene) {
             // Has a context and an installer but neither view nor animator. The view's binding
             // comes first in InstallAgent, and it is the one the message names.
             SceneObject& lone = scene.CreateObject("Lone");
             lone.AddComponent<ObjectContext>();
             lone.AddComponent<LambdaInstaller>().install = &InstallAgent;
         },
         {"engine::AgentViewStandIn in 'Lone' and its children (object context on 'Lone'), found none"}},
        {"two scene contexts", true,
         [](Scene& scene) { scene.CreateObject("Context2").AddComponent<SceneContext>(); },
         {"scene 'Level' holds 2 SceneContexts"}},
    };
    for (const SceneErrorCase& test : cases) {
        SCOPED_TRACE(test.name);
        journal.lines.clear();
        Scene& scene = BuildLevel({}, test.withGun);
        test.spoil(scene);
        try {
            // The failure line after this is reached only when nothing was thrown; an exception of
            // another type leaves the test and fails it.
            world.AwakeScene(scene);
            ADD_FAILURE() << "no CompositionError";
        } catch (const CompositionError& error) {
            for (const std::string& part : test.expected) {
                EXPECT_NE(std::string(error.what()).find(part), std::string::npos) << error.what();
            }
        }
        // The scene object still exists after the failure, but it is not awake and has no
        // container, and the caller has to unload it.
        EXPECT_FALSE(scene.IsAwake());
        EXPECT_EQ(composition.SceneContainer(scene), nullptr);
        world.UnloadScene(scene);
        EXPECT_EQ(journal.Count("PlayerController.Dispose"), 0) << "nothing was initialised, so nothing is disposed";
        EXPECT_EQ(journal.Count("Gun.OnCreate"), 0);
    }

    // The world is none the worse: a good scene still loads.
    journal.lines.clear();
    world.AwakeScene(BuildLevel());
    // One gun and two agents: leftovers from the broken levels would push these counts up.
    EXPECT_EQ(journal.Count("Gun.Initialize"), 1);
    EXPECT_EQ(journal.Count("AgentController(Body).Initialize"), 2);
}

}  // namespace
}  // namespace engine
