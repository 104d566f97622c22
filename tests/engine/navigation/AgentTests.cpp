/*
 * Drives navigation agents through whole walks in a stepped world and checks where they go, how
 * fast, and when they count as finished. The usual order is to place obstacles, build the mesh,
 * create an agent, set a destination and step the world until the agent no longer walks; some
 * tests break that order on purpose. Loops have a frame limit, so an agent that never arrives
 * fails a check instead of hanging the run. Positions are compared with a tolerance because agents
 * and destinations are fitted to the mesh.
 */
#include <cmath>
#include <vector>

#include "NavigationFixture.h"

namespace navigation_test {
namespace {

using engine::Vector3;

using AgentTests = NavigationFixture;

// Heading in degrees, 0 along +z and 90 along +x; -x gives -90. The result jumps between 180 and
// -180, so differences have to go through DeltaAngle.
float Yaw(const engine::Vector3& forward) { return glm::degrees(std::atan2(forward.x, forward.z)); }

TEST_F(AgentTests, WalksRoundTheWallAndArrives) {
    // Must stand before Build, so that the mesh leaves it out.
    Wall();
    ASSERT_TRUE(Navigation().Build());
    engine::NavMeshAgent& agent = Agent({-5.0f, 0.0f, 1.0f});
    agent.SetStoppingDistance(0.5f);
    const Vector3 goal{5.0f, 0.0f, -1.0f};
    ASSERT_TRUE(agent.SetDestination(goal));
    // Setting a destination only files the request; the path itself turns up during a later step.
    EXPECT_TRUE(agent.PathPending());
    EXPECT_NEAR(glm::distance(agent.Destination(), goal), 0.0f, 0.15f);

    // Guards the checks inside the loop: without it the test could pass although HasPath was never
    // true.
    bool sawPath = false;
    float widest = 0.0f;
    int frame = 0;
    // What a caller checks each frame: the walk is over once nothing is pending and there is
    // no path. Until the agent is within the stopping distance, that must not happen.
    for (; frame < 1000 && Walking(agent); ++frame) {
        world.Step(FrameSeconds);
        const Vector3 p = Position(agent);
        ASSERT_FALSE(InsideWall(p)) << "frame " << frame << " at " << p.x << ", " << p.z;
        widest = std::max(widest, std::abs(p.z));
        if (agent.HasPath()) {
            sawPath = true;
            EXPECT_FALSE(agent.PathPending());
            EXPECT_GT(agent.RemainingDistance(), 0.0f);
        }
    }
    EXPECT_TRUE(sawPath);
    // Start and goal lie at z 1 and -1, so a |z| above 4 can only come from the detour.
    EXPECT_GT(widest, 4.0f) << "went round an end of the wall";
    ASSERT_LT(frame, 1000) << "never arrived";
    // Measured to the agent's own destination, which may differ slightly from the requested goal,
    // with 0.05 to spare beyond the stopping distance of 0.5.
    EXPECT_LE(glm::distance(Position(agent), agent.Destination()), agent.StoppingDistance() + 0.05f);
    EXPECT_FALSE(agent.PathPending());
    EXPECT_FALSE(agent.HasPath());
    EXPECT_FLOAT_EQ(agent.RemainingDistance(), 0.0f);

    // Arrived agents stay put.
    const Vector3 arrived = Position(agent);
    world.StepFrames(25, FrameSeconds);
    EXPECT_NEAR(glm::distance(Position(agent), arrived), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(agent.Velocity()), 0.0f, 1e-4f);
}

TEST_F(AgentTests, DestinationWhereTheAgentStandsEndsAtOnce) {
    ASSERT_TRUE(Navigation().Build());
    engine::NavMeshAgent& agent = Agent({2.0f, 0.0f, 2.0f});
    ASSERT_TRUE(agent.SetDestination(Position(agent)));
    // Even a walk of no length counts as walking until a step has dealt with the request, so a
    // caller that polls sees it begin and end.
    EXPECT_TRUE(Walking(agent));
    world.Step(FrameSeconds);
    EXPECT_FALSE(Walking(agent));
}

TEST_F(AgentTests, NeverFasterThanItsSpeed) {
    ASSERT_TRUE(Navigation().Build());
    for (float speed : {1.0f, 3.5f, 7.0f}) {
        SCOPED_TRACE(speed);
        engine::NavMeshAgent& agent = Agent({-8.0f, 0.0f, -8.0f}, "Agent" + std::to_string(speed));
        agent.SetSpeed(speed);
        // Even the fastest agent needs only 7 / 20 = 0.35 s to reach its speed, which leaves most
        // of the diagonal to be walked at full speed.
        agent.SetAcceleration(20.0f);
        ASSERT_TRUE(agent.SetDestination({8.0f, 0.0f, 8.0f}));
        float fastest = 0.0f;
        Vector3 last = Position(agent);
        for (int frame = 0; frame < 200 && Walking(agent); ++frame) {
            world.Step(FrameSeconds);
            const float step = glm::distance(Position(agent), last);
            // Checks the distance really covered, besides the velocity the agent reports.
            EXPECT_LE(step, speed * FrameSeconds + 1e-3f) << "frame " << frame;
            EXPECT_LE(glm::length(agent.Velocity()), speed + 1e-3f);
            fastest = std::max(fastest, step);
            last = Position(agent);
        }
        // It does reach its speed on a long straight.
        EXPECT_GE(fastest, 0.95f * speed * FrameSeconds);
        // All three agents start at the same point. The finished one is taken out so that it
        // cannot hinder the next.
        agent.Owner().SetActive(false);
    }
}

TEST_F(AgentTests, TurnsTowardsItsMotionAtItsAngularSpeed) {
    ASSERT_TRUE(Navigation().Build());
    engine::NavMeshAgent& agent = Agent({5.0f, 0.0f, 0.0f});  // facing +z
    agent.SetAngularSpeed(90.0f);
    ASSERT_TRUE(agent.SetDestination({-5.0f, 0.0f, 0.0f}));  // due -x: a quarter turn left
    float previous = Yaw(agent.GetTransform().Forward());
    bool faced = false;
    for (int frame = 0; frame < 200 && Walking(agent); ++frame) {
        world.Step(FrameSeconds);
        const float yaw = Yaw(agent.GetTransform().Forward());
        // The limit for one frame: 90 degrees per second times the frame length, with 0.01 degrees
        // for rounding.
        EXPECT_LE(std::abs(engine::Angles::DeltaAngle(previous, yaw)), 90.0f * FrameSeconds + 0.01f);
        previous = yaw;
        const Vector3 v = agent.Velocity();
        // A quarter turn at 90 degrees per second takes 1 s, or 50 frames, so by frame 60 the
        // agent must face its motion. The speed limit avoids normalising a velocity near zero.
        if (glm::length(v) > 0.5f && frame > 60) {
            EXPECT_GT(glm::dot(agent.GetTransform().Forward(), glm::normalize(v)), 0.99f) << "frame " << frame;
            faced = true;
        }
    }
    // Fails if the facing check above never ran, for instance because the agent stopped too early.
    EXPECT_TRUE(faced);
    // Upright: only the yaw changed.
    EXPECT_NEAR(agent.GetTransform().Up().y, 1.0f, 1e-4f);
}

TEST_F(AgentTests, TimeScaleZeroHoldsAgentsStill) {
    ASSERT_TRUE(Navigation().Build());
    engine::NavMeshAgent& agent = Agent({-5.0f, 0.0f, 0.0f});
    ASSERT_TRUE(agent.SetDestination({5.0f, 0.0f, 0.0f}));
    // Lets the agent get going first, so that there is motion and turning for the time scale to
    // hold.
    world.StepFrames(10, FrameSeconds);
    const Vector3 before = Position(agent);
    const engine::Quaternion turned = agent.GetTransform().Rotation();
    world.GetClock().SetTimeScale(0.0f);
    world.StepFrames(50, FrameSeconds);
    // Exact equality is meant: with time stopped there may be no drift at all. The path stays, so
    // the walk resumes below without a new destination.
    EXPECT_EQ(Position(agent), before);
    EXPECT_TRUE(engine::Angles::SameRotation(agent.GetTransform().Rotation(), turned));
    EXPECT_TRUE(agent.HasPath());
    world.GetClock().SetTimeScale(1.0f);
    world.StepFrames(10, FrameSeconds);
    EXPECT_GT(Position(agent).x, before.x + 0.1f);
}

TEST_F(AgentTests, DisabledAgentDoesNothing) {
    ASSERT_TRUE(Navigation().Build());
    engine::NavMeshAgent& agent = Agent({-5.0f, 0.0f, 0.0f});
    ASSERT_TRUE(agent.SetDestination({5.0f, 0.0f, 0.0f}));
    world.StepFrames(10, FrameSeconds);
    agent.SetEnabled(false);
    // Disabling takes the agent out of the navigation altogether: its path is dropped and new
    // destinations are refused, rather than kept for later.
    EXPECT_EQ(Navigation().AgentCount(), 0);
    EXPECT_FALSE(Walking(agent));
    EXPECT_FALSE(agent.SetDestination({5.0f, 0.0f, 5.0f}));
    const Vector3 stopped = Position(agent);
    world.StepFrames(30, FrameSeconds);
    EXPECT_EQ(Position(agent), stopped);

    // Enabled again, it starts from where it stood, with no path.
    agent.SetEnabled(true);
    EXPECT_EQ(Navigation().AgentCount(), 1);
    EXPECT_FALSE(Walking(agent));
    world.StepFrames(5, FrameSeconds);
    // The tolerance leaves room for the agent being fitted to the mesh again when it rejoins.
    EXPECT_NEAR(glm::distance(Position(agent), stopped), 0.0f, 0.15f);
    EXPECT_TRUE(agent.SetDestination({5.0f, 0.0f, 5.0f}));
}

TEST_F(AgentTests, DestinationsThatCannotBeSetAreRefused) {
    // Created before any mesh exists. The agent is not lost: after Build it is on the mesh without
    // further calls.
    engine::NavMeshAgent& agent = Agent({-5.0f, 0.0f, 0.0f});
    EXPECT_FALSE(agent.SetDestination({5.0f, 0.0f, 0.0f})) << "no mesh yet";
    ASSERT_TRUE(Navigation().Build());
    EXPECT_TRUE(agent.IsOnNavMesh());
    ASSERT_TRUE(agent.SetDestination({5.0f, 0.0f, 0.0f}));
    // Read back from the agent rather than taken from the request, since it may have been adjusted
    // to the mesh; the later comparison is exact.
    const Vector3 kept = agent.Destination();
    EXPECT_FALSE(agent.SetDestination({60.0f, 0.0f, 60.0f})) << "off the mesh";
    EXPECT_FALSE(agent.SetDestination({5.0f, 10.0f, 0.0f})) << "far above the mesh";
    EXPECT_EQ(agent.Destination(), kept);
    EXPECT_TRUE(Walking(agent)) << "a refused destination leaves the old one";

    engine::NavMeshAgent& stray = Agent({60.0f, 0.0f, 60.0f}, "Stray");
    EXPECT_FALSE(stray.IsOnNavMesh());
    EXPECT_FALSE(stray.SetDestination({5.0f, 0.0f, 0.0f})) << "the agent is off the mesh";
}

TEST_F(AgentTests, StoppedAgentBrakesAndKeepsItsPath) {
    ASSERT_TRUE(Navigation().Build());
    engine::NavMeshAgent& agent = Agent({-8.0f, 0.0f, 0.0f});
    ASSERT_TRUE(agent.SetDestination({8.0f, 0.0f, 0.0f}));
    world.StepFrames(30, FrameSeconds);
    agent.SetIsStopped(true);
    // Braking takes 3.5 / 8 = 0.44 s, about 22 of these 50 frames, so the agent is at rest well
    // before its position is noted.
    world.StepFrames(50, FrameSeconds);  // 1 s of braking at 8 units/s² from 3.5 units/s
    const Vector3 held = Position(agent);
    world.StepFrames(10, FrameSeconds);
    EXPECT_NEAR(glm::distance(Position(agent), held), 0.0f, 1e-4f);
    EXPECT_TRUE(agent.HasPath());
    // The kept path is enough to go on; no new SetDestination is needed to reach x = 8.
    agent.SetIsStopped(false);
    for (int frame = 0; frame < 500 && Walking(agent); ++frame) world.Step(FrameSeconds);
    EXPECT_FALSE(Walking(agent));
    EXPECT_NEAR(Position(agent).x, 8.0f, 0.1f);
}

TEST_F(AgentTests, ResetPathAndWarp) {
    ASSERT_TRUE(Navigation().Build());
    engine::NavMeshAgent& agent = Agent({-5.0f, 0.0f, 0.0f});
    ASSERT_TRUE(agent.SetDestination({5.0f, 0.0f, 0.0f}));
    world.StepFrames(10, FrameSeconds);
    agent.ResetPath();
    EXPECT_FALSE(Walking(agent));
    const Vector3 left = Position(agent);
    world.StepFrames(10, FrameSeconds);
    EXPECT_NEAR(glm::distance(Position(agent), left), 0.0f, 1e-4f);

    ASSERT_TRUE(agent.SetDestination({5.0f, 0.0f, 0.0f}));
    // The target floats 0.5 above the ground, and the agent must land on the mesh at y 0.
    EXPECT_TRUE(agent.Warp({3.0f, 0.5f, 7.0f}));
    EXPECT_NEAR(glm::distance(Position(agent), Vector3(3.0f, 0.0f, 7.0f)), 0.0f, 0.15f);
    EXPECT_FALSE(Walking(agent)) << "a warp forgets the path";
    // A target off the mesh is refused and leaves the agent where the first warp put it.
    EXPECT_FALSE(agent.Warp({50.0f, 0.0f, 0.0f}));
    EXPECT_NEAR(glm::distance(Position(agent), Vector3(3.0f, 0.0f, 7.0f)), 0.0f, 0.15f);
}

TEST_F(AgentTests, MovedByHandItCarriesOnFromThere) {
    ASSERT_TRUE(Navigation().Build());
    engine::NavMeshAgent& agent = Agent({-5.0f, 0.0f, 0.0f});
    ASSERT_TRUE(agent.SetDestination({5.0f, 0.0f, 0.0f}));
    world.StepFrames(10, FrameSeconds);
    // Writes the transform directly, without telling the agent. The next step has to take over
    // this position instead of pulling the agent back to its old one.
    agent.GetTransform().SetPosition({4.0f, 0.0f, 6.0f});
    world.Step(FrameSeconds);
    EXPECT_NEAR(glm::distance(Position(agent), Vector3(4.0f, 0.0f, 6.0f)), 0.0f, 0.2f);
    // Unlike Warp, a move by hand keeps the destination, so the agent still ends at x = 5.
    for (int frame = 0; frame < 500 && Walking(agent); ++frame) world.Step(FrameSeconds);
    EXPECT_NEAR(Planar(Position(agent), Vector3(5.0f, 0.0f, 0.0f)), 0.0f, 0.1f);
}

TEST_F(AgentTests, AgentsWaitingForAMeshJoinWhenItIsBuiltAndRebuildsKeepThemGoing) {
    // Starts 0.3 above the ground with no mesh built, so joining later also has to set it down at
    // y 0.
    engine::NavMeshAgent& agent = Agent({-5.0f, 0.3f, 1.0f});
    EXPECT_FALSE(agent.IsOnNavMesh());
    ASSERT_TRUE(Navigation().Build());
    ASSERT_TRUE(agent.IsOnNavMesh());
    EXPECT_NEAR(Position(agent).y, 0.0f, 0.15f) << "placed on the mesh";
    ASSERT_TRUE(agent.SetDestination({5.0f, 0.0f, -1.0f}));
    world.StepFrames(5, FrameSeconds);
    // A wall appears across its way; the rebuilt mesh sends it round.
    Wall();
    // The agent is under way while the mesh is replaced. Its destination must survive and its
    // route be found anew, since the old straight one now runs through the wall.
    ASSERT_TRUE(Navigation().Build());
    EXPECT_TRUE(Walking(agent));
    int frame = 0;
    for (; frame < 1000 && Walking(agent); ++frame) {
        world.Step(FrameSeconds);
        ASSERT_FALSE(InsideWall(Position(agent))) << "frame " << frame;
    }
    ASSERT_LT(frame, 1000);
    EXPECT_NEAR(Planar(Position(agent), Vector3(5.0f, 0.0f, -1.0f)), 0.0f, 0.1f);
}

// Steps until no agent of `agents` walks (or `frames` pass); returns how many still walk.
int WalkAll(engine::World& world, const std::vector<engine::NavMeshAgent*>& agents, int frames) {
    // Starts at the full count, so with no frames to run all agents are reported as walking. An
    // empty list returns 0 without a step.
    int walking = static_cast<int>(agents.size());
    for (int frame = 0; frame < frames && walking > 0; ++frame) {
        world.Step(FrameSeconds);
        // Counted afresh after each step, so the result describes the state after the last one.
        walking = 0;
        for (const engine::NavMeshAgent* a : agents) walking += (a->PathPending() || a->HasPath()) ? 1 : 0;
    }
    return walking;
}

TEST_F(AgentTests, MoreAgentsThanTheCrowdFirstHoldsAllWalk) {
    ASSERT_TRUE(Navigation().Build());
    std::vector<engine::NavMeshAgent*> agents;
    for (int i = 0; i < 40; ++i) {
        // Lays out 8 columns and 5 rows, 2.5 apart, with x from -8.75 to 8.75 and z from -6 to 4.
        // Agent 11, for example, is in column 3 of row 1, at x -1.25 and z -3.5.
        const Vector3 start{-8.75f + static_cast<float>(i % 8) * 2.5f, 0.0f, -6.0f + static_cast<float>(i / 8) * 2.5f};
        agents.push_back(&Agent(start, "A" + std::to_string(i)));
    }
    EXPECT_EQ(Navigation().AgentCount(), 40);
    for (engine::NavMeshAgent* a : agents) {
        ASSERT_TRUE(a->IsOnNavMesh());
        // All move 2 units the same way, so the grid keeps its spacing and no agent has to give
        // way. The test is about the number of agents, not about avoidance.
        ASSERT_TRUE(a->SetDestination(Position(*a) + Vector3(0.0f, 0.0f, 2.0f)));
    }
    EXPECT_EQ(WalkAll(world, agents, 500), 0);
    for (const engine::NavMeshAgent* a : agents) EXPECT_NEAR(Planar(Position(*a), a->Destination()), 0.0f, 0.06f);
}

TEST_F(AgentTests, AgentsCrossingPathsGetPastEachOther) {
    ASSERT_TRUE(Navigation().Build());
    // Twelve agents on a circle, each sent to the opposite point: they all meet in the middle.
    std::vector<engine::NavMeshAgent*> agents;
    std::vector<Vector3> goals;
    for (int i = 0; i < 12; ++i) {
        const float angle = glm::radians(30.0f * static_cast<float>(i));
        // Agents stand 30 degrees apart on a circle of radius 7. Agent 3 is at 90 degrees, so it
        // starts at x = 7 and is sent to x = -7.
        const Vector3 onCircle{7.0f * std::sin(angle), 0.0f, 7.0f * std::cos(angle)};
        agents.push_back(&Agent(onCircle, "A" + std::to_string(i)));
        goals.push_back(-onCircle);
    }
    for (std::size_t i = 0; i < agents.size(); ++i) ASSERT_TRUE(agents[i]->SetDestination(goals[i]));
    bool overlapped = false;
    int walking = static_cast<int>(agents.size());
    for (int frame = 0; frame < 1500 && walking > 0; ++frame) {
        world.Step(FrameSeconds);
        walking = 0;
        for (std::size_t i = 0; i < agents.size(); ++i) {
            walking += Walking(*agents[i]) ? 1 : 0;
            // Starting at i + 1 compares each pair once and never an agent with itself.
            for (std::size_t j = i + 1; j < agents.size(); ++j) {
                // Two agents of radius 0.5 touch at a distance of 1, so this allows some squeezing
                // in the crowd but not one walking through another.
                if (Planar(Position(*agents[i]), Position(*agents[j])) < 0.5f) overlapped = true;
            }
        }
    }
    EXPECT_EQ(walking, 0);
    EXPECT_FALSE(overlapped) << "agents of radius 0.5 came within half a unit of each other";
    // Compared with the goals asked for, so being pushed aside in the middle must not leave an
    // agent short of its own end point.
    for (std::size_t i = 0; i < agents.size(); ++i) EXPECT_NEAR(Planar(Position(*agents[i]), goals[i]), 0.0f, 0.06f);
}

}  // namespace
}  // namespace navigation_test
