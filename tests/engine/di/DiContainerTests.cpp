/*
 * Tests DiContainer on its own, without a scene: which container answers a request, when objects
 * are made, injected, called back and destroyed, and what the errors say. Containers are built by
 * hand from a parent and a label, get their bindings, and are then asked through Resolve,
 * TryResolve or Inject. Recorders append their steps to a bound list of lines, so order can be
 * compared as text, while small receivers just keep what they were given. No world drives the
 * containers, so the tests call InstantiateNonLazy, Initialize, Tick and Dispose themselves.
 */
#include "engine/di/DiContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/di/CompositionError.h"
#include "engine/di/IDisposable.h"
#include "engine/di/IInitializable.h"
#include "engine/di/IInjectable.h"
#include "engine/di/ITickable.h"
#include "engine/di/Injector.h"

namespace engine {
namespace {

using Lines = std::vector<std::string>;

struct Config {
    int value = 0;
};

struct IService {
    virtual ~IService() = default;
    virtual int Id() const = 0;
};
struct IOther {
    virtual ~IOther() = default;
    int otherPadding = 7;  // puts IOther at a different offset inside Service
};

// Numbers the services across all tests of the program, so a test that relies on exact counts sets
// it to 0 first.
int g_servicesMade = 0;

// With IOther as the first base, converting to IService shifts the address. A container that
// handed out one untyped address for each bound type would give some callers a wrong pointer.
class Service final : public IOther, public IService, public IInitializable {
public:
    // After a reset the first service gets id 1 and the next one 2, so different ids mean
    // different objects.
    Service() : _id(++g_servicesMade) {}
    int Id() const override { return _id; }
    void Initialize() override {}

private:
    int _id;
};

// Records what happens to it in a shared list.
class Recorder : public IInjectable, public IInitializable, public ITickable, public IDisposable {
public:
    explicit Recorder(std::string name = "recorder") : _name(std::move(name)) {}
    // Silent for a recorder that was never injected. For the others the list has to outlive the
    // container that destroys them.
    ~Recorder() override {
        if (_lines != nullptr) _lines->push_back(_name + " destroyed");
    }
    void Inject(Injector& injector) override {
        _lines = &injector.Resolve<Lines>();
        _lines->push_back(_name + " injected");
    }
    // This and the two methods below use the list unchecked, so they may be called only after
    // injection.
    void Initialize() override { _lines->push_back(_name + " initialize"); }
    void Tick() override { _lines->push_back(_name + " tick"); }
    void Dispose() override { _lines->push_back(_name + " dispose"); }
    bool Injected() const { return _lines != nullptr; }
    Lines* Log() const { return _lines; }

protected:
    std::string _name;
    Lines* _lines = nullptr;
};

// The container is given no constructor arguments, so each name the tests need comes as a type
// with a default constructor.
class First final : public Recorder {
public:
    First() : Recorder("first") {}
};
class Second final : public Recorder {
public:
    Second() : Recorder("second") {}
    void Initialize() override {
        Recorder::Initialize();
        // Thrown after the line is written, so the list shows both that this object was reached
        // and that those behind it still were.
        throw std::runtime_error("second cannot start");
    }
};
class Third final : public Recorder {
public:
    Third() : Recorder("third") {}
};

// A receiver that asks for a few things, optional and required.
struct Missing {};
struct View {
    int id = 0;
};

class Listener final : public IInjectable {
public:
    // Null stays in the field when no binding fits, so a test can read there whether this receiver
    // was served.
    void Inject(Injector& injector) override { view = injector.TryResolve<View>(); }
    View* view = nullptr;
};

// Asks exactly as Listener does; only the type differs, and that is what WhenInjectedInto goes by.
class Bystander final : public IInjectable {
public:
    void Inject(Injector& injector) override { view = injector.TryResolve<View>(); }
    View* view = nullptr;
};

class NeedsMissing final : public IInjectable {
public:
    void Inject(Injector& injector) override { injector.Resolve<Missing>(); }
};

class OptionalReceiver final : public IInjectable {
public:
    void Inject(Injector& injector) override {
        config = injector.TryResolve<Config>();
        // Set after the request returns. It tells a receiver that asked and got nothing from one
        // that was never injected, since both have a null config.
        injected = true;
    }
    Config* config = nullptr;
    bool injected = false;
};

// --- Contexts and lookups ------------------------------------------------------------------

TEST(DiContainer, InnerContextsSeeOuterBindingsButNeverTheReverse) {
    Config projectConfig{1};
    Config sceneConfig{2};
    View agentView{3};
    // Each parent is declared before its child. Locals are destroyed in reverse order, so no
    // container outlives the one it points to.
    DiContainer project(nullptr, "project");
    DiContainer scene(&project, "scene");
    DiContainer agent(&scene, "agent");
    project.Bind<Config>().FromInstance(&projectConfig);
    agent.Bind<View>().FromInstance(&agentView);

    EXPECT_EQ(&agent.Resolve<Config>(), &projectConfig);
    EXPECT_EQ(&agent.Resolve<View>(), &agentView);
    EXPECT_EQ(scene.TryResolve<View>(), nullptr);
    EXPECT_EQ(project.TryResolve<View>(), nullptr);
    // The same failed lookup, asked for as required: Resolve throws where TryResolve returned
    // null.
    EXPECT_THROW(scene.Resolve<View>(), CompositionError);

    // The nearest context answers first; the outer one keeps its own binding.
    scene.Bind<Config>().FromInstance(&sceneConfig);
    // The same request returned projectConfig before the scene had a binding, so an answer found
    // further out is not held on to.
    EXPECT_EQ(&agent.Resolve<Config>(), &sceneConfig);
    EXPECT_EQ(&project.Resolve<Config>(), &projectConfig);
}

TEST(DiContainer, OneObjectAnswersEveryTypeItIsBoundAs) {
    // The counts of 1 and 2 below are absolute, and other tests may have made services already.
    g_servicesMade = 0;
    DiContainer container(nullptr, "scene");
    container.Bind<IService, IOther, Service, IInitializable>().To<Service>().AsSingle();

    Service& service = container.Resolve<Service>();
    // The static_cast applies the compiler's own address adjustment, which the container's pointer
    // has to match.
    EXPECT_EQ(&container.Resolve<IService>(), static_cast<IService*>(&service));
    EXPECT_EQ(&container.Resolve<IOther>(), static_cast<IOther*>(&service));
    EXPECT_EQ(&container.Resolve<IInitializable>(), static_cast<IInitializable*>(&service));
    EXPECT_EQ(container.Resolve<IOther>().otherPadding, 7);
    // Runs before the count is checked, to show that the role pass uses the resolved object and
    // does not make another.
    container.Initialize();
    EXPECT_EQ(g_servicesMade, 1);

    // Single within its container: another context makes its own.
    DiContainer other(nullptr, "other");
    other.Bind<IService>().To<Service>();
    EXPECT_NE(other.Resolve<IService>().Id(), service.Id());
    EXPECT_EQ(g_servicesMade, 2);
}

TEST(DiContainer, FromInstanceHandsOutTheInstanceUntouched) {
    Lines lines;
    auto instance = std::make_unique<First>();
    {
        // The inner scope ends the container while the instance lives on, so anything its teardown
        // did to the instance can still be checked.
        DiContainer container(nullptr, "scene");
        container.Bind<Lines>().FromInstance(&lines);
        container.Bind<Recorder, IDisposable>().FromInstance(instance.get());
        EXPECT_EQ(&container.Resolve<Recorder>(), instance.get());
        // Bindings with a role are made in this pass. This one is bound as IDisposable but already
        // has its object, which is left alone.
        container.InstantiateNonLazy();
    }
    // Neither injected nor destroyed by the container: whoever made it keeps it.
    EXPECT_FALSE(instance->Injected());
    EXPECT_TRUE(lines.empty());

    DiContainer container(nullptr, "scene");
    Config* none = nullptr;
    // A null instance is refused while binding; no request is needed to bring the error out.
    EXPECT_THROW(container.Bind<Config>().FromInstance(none), CompositionError);
}

TEST(DiContainer, MadeObjectsAreInjectedThenCalledBackOnceThenDisposedThenDestroyed) {
    Lines lines;
    int callbacks = 0;
    {
        // The list is bound in the outer container and the recorder in the inner one, so injecting
        // a made object has to look outwards too.
        DiContainer project(nullptr, "project");
        project.Bind<Lines>().FromInstance(&lines);
        DiContainer scene(&project, "scene");
        scene.Bind<Recorder, IDisposable>()
            .To<First>()
            .AsSingle()
            .OnInstantiated([&callbacks, &lines](First& made) {
                // Asking from inside the callback turns the order into text: the expected line is
                // written only if injection came first.
                ++callbacks;
                lines.push_back(made.Injected() ? "callback after injection" : "callback before injection");
            });
        Recorder& a = scene.Resolve<Recorder>();
        Recorder& b = scene.Resolve<Recorder>();
        // Two requests and this pass all lead to the same object, so the callback count stays at
        // 1.
        scene.InstantiateNonLazy();
        EXPECT_EQ(&a, &b);
        scene.Dispose();
        scene.Dispose();  // once only
    }
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(lines, (Lines{"first injected", "callback after injection", "first dispose", "first destroyed"}));
}

TEST(DiContainer, MadeObjectsAreDestroyedLastMadeFirst) {
    // Declared outside the block because the destructors write to it when the container goes at
    // the closing brace.
    Lines lines;
    {
        DiContainer container(nullptr, "scene");
        container.Bind<Lines>().FromInstance(&lines);
        // Bound as third, first but requested as first, third. The expected result, third then
        // first, is therefore the reverse of the order of making; reversing the order of binding
        // would give first, third.
        container.Bind<Third>().To<Third>();
        container.Bind<First>().To<First>();
        container.Resolve<First>();
        container.Resolve<Third>();
        lines.clear();
    }
    EXPECT_EQ(lines, (Lines{"third destroyed", "first destroyed"}));
}

// --- Optional and conditional requests -----------------------------------------------------

TEST(DiContainer, OptionalInjectionIsEmptyWhenNothingIsBound) {
    DiContainer project(nullptr, "project");
    DiContainer scene(&project, "scene");
    OptionalReceiver unbound;
    // Fills in an object the test made itself. With nothing bound, an optional request leaves null
    // and raises no error.
    scene.Inject(unbound);
    EXPECT_TRUE(unbound.injected);
    EXPECT_EQ(unbound.config, nullptr);

    Config config;
    // Added to the outer container after the first receiver was filled; the next receiver finds it
    // from the inner one.
    project.Bind<Config>().FromInstance(&config);
    OptionalReceiver bound;
    scene.Inject(bound);
    EXPECT_EQ(bound.config, &config);
}

// Three rounds: the restricted binding alone, with a general one further out, and with a general
// one beside it. For other receivers a restricted binding counts as absent, so their request moves
// on outwards.
TEST(DiContainer, WhenInjectedIntoServesOnlyThatReceiver) {
    View special{1};
    View general{2};
    DiContainer scene(nullptr, "scene");
    DiContainer agent(&scene, "agent");
    agent.Bind<View>().FromInstance(&special).WhenInjectedInto<Listener>();

    Listener listener;
    Bystander bystander;
    agent.Inject(listener);
    agent.Inject(bystander);
    EXPECT_EQ(listener.view, &special);
    EXPECT_EQ(bystander.view, nullptr);
    EXPECT_EQ(agent.TryResolve<View>(), nullptr) << "a request without a receiver is no Listener";

    // Others fall through to the enclosing context; the listener still gets its own.
    scene.Bind<View>().FromInstance(&general);
    // New receivers for the round, so a pointer left from the one before cannot pass for an
    // answer.
    Listener listener2;
    Bystander bystander2;
    agent.Inject(listener2);
    agent.Inject(bystander2);
    EXPECT_EQ(listener2.view, &special);
    EXPECT_EQ(bystander2.view, &general);

    // Within one context the restricted binding wins for its receiver.
    DiContainer both(nullptr, "both");
    both.Bind<View>().FromInstance(&general);
    // Not a duplicate: Listener gets this one, and for Bystander only the general binding is left.
    // Two unrestricted bindings of one type are an error, as the error cases show.
    both.Bind<View>().FromInstance(&special).WhenInjectedInto<Listener>();
    Listener listener3;
    Bystander bystander3;
    both.Inject(listener3);
    both.Inject(bystander3);
    EXPECT_EQ(listener3.view, &special);
    EXPECT_EQ(bystander3.view, &general);
}

// --- Getters --------------------------------------------------------------------------------

TEST(DiContainer, FromMethodCallsItsGetterOnceOnTheFirstRequest) {
    Config config{5};
    int calls = 0;
    DiContainer project(nullptr, "project");
    project.Bind<Config>().FromInstance(&config);
    DiContainer scene(&project, "scene");
    scene.Bind<View>().FromMethod([&calls](DiContainer& c) -> View* {
        ++calls;
        // Static, so that the address stays valid after the getter has returned and the container
        // goes on handing it out.
        static View view;
        // Uses the container passed in, which finds the config in the enclosing project.
        view.id = c.Resolve<Config>().value;
        return &view;
    });
    scene.InstantiateNonLazy();
    scene.Initialize();
    EXPECT_EQ(calls, 0) << "a getter waits for the first request";

    EXPECT_EQ(scene.Resolve<View>().id, 5);
    // The getter copied 5 on the first request and is not run again, so the view keeps 5 although
    // the config now says 6.
    config.value = 6;
    EXPECT_EQ(scene.Resolve<View>().id, 5);
    Listener listener;
    scene.Inject(listener);
    EXPECT_EQ(listener.view, &scene.Resolve<View>());
    // Four requests came in, three direct and one through the listener, for a single call.
    EXPECT_EQ(calls, 1);
}

// --- Roles ----------------------------------------------------------------------------------

TEST(DiContainer, RolesRunInBindingOrderAndAFailingObjectDoesNotStopTheOthers) {
    Lines lines;
    // An exception from Initialize goes to the log and not to the caller, so capturing has to
    // start before the roles run.
    LogCapture log;
    DiContainer container(nullptr, "scene");
    container.Bind<Lines>().FromInstance(&lines);
    // The classes are bound as third, second, first, and the roles are listed in varying order.
    // The result follows the order of the Bind calls, not the names or the order within a list.
    container.Bind<IInitializable, ITickable, IDisposable>().To<Third>();
    // Recorder can tick, but ITickable is not listed here, so no line for a tick of second is
    // expected.
    container.Bind<IInitializable, IDisposable>().To<Second>();
    container.Bind<ITickable, IInitializable, IDisposable>().To<First>();
    container.InstantiateNonLazy();
    EXPECT_EQ(lines, (Lines{"third injected", "second injected", "first injected"}));

    lines.clear();
    container.Initialize();
    container.Initialize();  // once only
    container.Tick();
    container.Tick();
    container.Dispose();
    container.Tick();  // nothing ticks after teardown
    // Dispose follows binding order as well, unlike destruction, which goes backwards. The second
    // object is disposed although its Initialize threw.
    EXPECT_EQ(lines, (Lines{"third initialize", "second initialize", "first initialize", "third tick", "first tick",
                            "third tick", "first tick", "third dispose", "second dispose", "first dispose"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "second cannot start"));
}

TEST(DiContainer, OnlyBindingsThatListARoleTakeIt) {
    Lines lines;
    DiContainer container(nullptr, "scene");
    container.Bind<Lines>().FromInstance(&lines);
    container.Bind<First>().To<First>();  // initializable, but not bound as such
    container.InstantiateNonLazy();
    container.Initialize();
    container.Tick();
    EXPECT_TRUE(lines.empty()) << "a lazy binding without roles is not even made";
    container.Resolve<First>();
    // The object now exists and has a Dispose method, but it is not bound as IDisposable, so the
    // injection line stays the only one.
    container.Dispose();
    EXPECT_EQ(lines, (Lines{"first injected"}));
}

// --- Errors ---------------------------------------------------------------------------------

struct ErrorCase {
    const char* name;
    // Gets a fresh container and has to raise the error itself, through a request or a pass over
    // the bindings.
    std::function<void(DiContainer&)> run;
    std::vector<std::string> expected;  // parts of the message
};

class LoopingGetter {};

TEST(DiContainer, CompositionErrorsSayWhatIsWrongAndWhere) {
    const ErrorCase cases[] = {
        {"nothing bound, with a receiver",
         [](DiContainer& c) {
             // A request made during injection has a receiver to name. The next case asks
             // directly, so its message names the container alone.
             NeedsMissing receiver;
             c.Inject(receiver);
         },
         {"nothing bound for engine::Missing", "needed by engine::NeedsMissing", "scene 'Level'"}},
        {"nothing bound, asked directly", [](DiContainer& c) { c.Resolve<Missing>(); },
         {"nothing bound for engine::Missing", "requested from scene 'Level'"}},
        {"a binding without a provider",
         [](DiContainer& c) {
             c.Bind<Config>();
             // Nothing requests Config, so this pass is what makes the container look at the
             // unfinished binding.
             c.InstantiateNonLazy();
         },
         {"Bind<engine::Config>", "scene 'Level'", "nothing says what provides it"}},
        {"a getter that returns nothing",
         [](DiContainer& c) {
             c.Bind<View>().FromMethod([](DiContainer&) -> View* { return nullptr; });
             c.Resolve<View>();
         },
         {"getter of Bind<engine::View>", "returned nothing"}},
        {"a getter that needs itself",
         [](DiContainer& c) {
             // Requests its own type while its getter is still running. The container has to
             // notice this, or the two would call each other until the stack ran out.
             c.Bind<LoopingGetter>().FromMethod([](DiContainer& self) -> LoopingGetter& {
                 return self.Resolve<LoopingGetter>();
             });
             c.Resolve<LoopingGetter>();
         },
         {"circular", "Bind<engine::LoopingGetter>"}},
        {"the same type bound twice",
         [](DiContainer& c) {
             // Static because the container keeps pointers to both and lives longer than this
             // lambda.
             static Config a;
             static Config b;
             c.Bind<Config>().FromInstance(&a);
             c.Bind<Config>().FromInstance(&b);
             c.Resolve<Config>();
         },
         {"engine::Config is bound 2 times in scene 'Level'"}},
        {"a hierarchy binding without a hierarchy",
         [](DiContainer& c) {
             // The container was built from a parent and a label only, so there is no object whose
             // components it could search.
             c.Bind<IService>().FromFirstComponentInHierarchy();
             c.InstantiateNonLazy();
         },
         {"Bind<engine::IService>", "has none"}},
    };
    for (const ErrorCase& test : cases) {
        SCOPED_TRACE(test.name);
        // A new container for each case, so bindings do not add up. The label is the text that
        // messages quote as the place.
        DiContainer container(nullptr, "scene 'Level'");
        try {
            test.run(container);
            ADD_FAILURE() << "no CompositionError";
        } catch (const CompositionError& error) {
            const std::string message = error.what();
            for (const std::string& part : test.expected) {
                EXPECT_NE(message.find(part), std::string::npos) << "'" << part << "' missing from: " << message;
            }
        }
    }
}

TEST(TypeName, IsReadable) {
    EXPECT_EQ(TypeName<DiContainer>(), "engine::DiContainer");
    EXPECT_EQ(TypeName<Service>(), "engine::Service");  // anonymous namespace left out
    // Only the beginning is compared, as a library may spell out further template arguments after
    // the element type.
    EXPECT_EQ(TypeName<std::vector<Config>>().find("std::vector<engine::Config"), 0u);
    const Service service;
    const IService& asInterface = service;
    // Applied to a reference to a polymorphic type, typeid gives the type of the object itself, so
    // the name is Service and not IService.
    EXPECT_EQ(TypeName(typeid(asInterface)), "engine::Service");
}

}  // namespace
}  // namespace engine
