// Navigation meshes come from Recast and agents are moved by Detour's crowd; this module
// adds what the game talks in: components as sources and agents, builds on request (also
// off the main thread), arrival within a stopping distance and turning towards the motion.
#include "engine/navigation/NavigationWorld.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Threads.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Angles.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/navigation/NavigationInternal.h"

namespace engine {

namespace {

// The crowd slows an agent in proportion to the distance left, so it only creeps up on the
// very end of its path; this close counts as there.
constexpr float ArrivalTolerance = 0.05f;
// A transform further than this from where the crowd last put it was moved by hand.
constexpr float HandMovedDistance = 1e-3f;
// Below this planar speed an agent has no direction to turn to, world units per second.
constexpr float TurnSpeedThreshold = 1e-3f;
// A crowd starts with room for at least 32 agents. AddAgent doubles the capacity when the list
// outgrows it, and a later rebuild keeps the larger figure.
constexpr int InitialCrowdCapacity = 32;
constexpr int MaxQueryNodes = 2048;
// Fixed limits let CalculatePath keep its buffers on the stack. A corridor longer than this is cut
// off and then handled like a path that stops short of its goal.
constexpr int MaxPathPolygons = 256;
constexpr int MaxPathCorners = 256;

dtCrowdAgentParams ParamsOf(const NavMeshAgent& agent) {
    dtCrowdAgentParams p{};
    p.radius = agent.Radius();
    p.height = agent.Height();
    p.maxAcceleration = agent.Acceleration();
    // A stopped agent stays in the crowd with its target and still counts as a neighbour to the
    // others; the top speed of 0 is what holds it.
    p.maxSpeed = agent.IsStopped() ? 0.0f : agent.Speed();
    // Neighbours and walls within a dozen radii steer the agent; its path is straightened
    // over thirty (the ranges Detour's own documentation suggests).
    p.collisionQueryRange = std::max(agent.Radius(), 0.1f) * 12.0f;
    // The floor of 0.1 keeps both ranges useful for tiny agents: a radius of 0.05 gives 1.2 and 3,
    // a radius of 0.5 gives 6 and 15.
    p.pathOptimizationRange = std::max(agent.Radius(), 0.1f) * 30.0f;
    // No separation: it keeps pushing agents off destinations that lie close together.
    p.separationWeight = 0.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE;
    // Slot 0 is the avoidance set that RecreateCrowd tunes, so the two places must name the same
    // slot.
    p.obstacleAvoidanceType = 0;
    // This selects the crowd's own filter 0, a different object from the engine's filter that the
    // point and path queries use.
    p.queryFilterType = 0;
    p.userData = nullptr;
    return p;
}

// Looks for the mesh point nearest to the given one inside a box of the given half extents. Detour
// can succeed and still leave the polygon at 0 when the box holds no mesh, so the status and the
// reference are both checked.
std::optional<Vector3> NearestOnMesh(const detail::NavigationEngine& engine, const Vector3& point,
                                     const Vector3& halfExtents, dtPolyRef& polygon) {
    polygon = 0;
    if (!engine.query) return std::nullopt;
    float nearest[3];
    if (dtStatusFailed(engine.query->findNearestPoly(detail::ToDetour(point), detail::ToDetour(halfExtents),
                                                     &engine.filter, &polygon, nearest)) ||
        polygon == 0) {
        return std::nullopt;
    }
    return detail::FromDetour(nearest);
}

// Length of what is left of the agent's path: through the corners the crowd steers by, then
// straight on to the end of its corridor when the corners stop short of it.
float RemainingOf(const dtCrowdAgent& ag) {
    // For an agent at x = 0 with corners at 3 and 7, the last one not flagged as the end, and a
    // corridor target at 12, the sum is 3 + 4 + 5 = 12. The last leg ignores bends, so the result
    // can be too short but not too long.
    Vector3 previous = detail::FromDetour(ag.npos);
    float length = 0.0f;
    for (int i = 0; i < ag.ncorners; ++i) {
        const Vector3 corner = detail::FromDetour(&ag.cornerVerts[i * 3]);
        length += glm::distance(previous, corner);
        previous = corner;
    }
    const bool reachesEnd = ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
    if (!reachesEnd) length += glm::distance(previous, detail::FromDetour(ag.corridor.getTarget()));
    return length;
}

// Covers the states between a move request and a usable path. While they last, MoveAgents leaves
// the remaining distance alone.
bool IsPending(unsigned char targetState) {
    return targetState == DT_CROWDAGENT_TARGET_REQUESTING || targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Clears the current, desired and avoidance-adjusted velocities together. Resetting a move target
// leaves the current velocity as it is, so without this the agent would glide on while it brakes.
void Halt(dtCrowdAgent& ag) {
    for (int i = 0; i < 3; ++i) {
        ag.vel[i] = 0.0f;
        ag.dvel[i] = 0.0f;
        ag.nvel[i] = 0.0f;
    }
}

}  // namespace

NavigationWorld::NavigationWorld(World& world)
    : WorldModule(world), _engine(std::make_unique<detail::NavigationEngine>()) {}

NavigationWorld::~NavigationWorld() {
    // A dropped build still has to end, so destroying the world can block for as long as the build
    // takes.
    WaitForPendingBuild(false);
    // Scenes go before modules, so agents are normally gone; any left must not call back.
    for (NavMeshAgent* agent : _agents) {
        agent->_navigation = nullptr;
        agent->_crowdIndex = -1;
        agent->_hasTarget = false;
    }
    // The crowd and the query refer to the mesh.
    _engine->crowd.reset();
    _engine->query.reset();
}

// --- Building ---------------------------------------------------------------------------------

NavMeshBuildInput NavigationWorld::CollectSources() const {
    NavMeshBuildInput input;
    for (NavMeshSource* source : GetWorld().FindAll<NavMeshSource>()) {
        if (source->IsActiveAndEnabled() && !source->IsBeingDestroyed()) source->AppendTo(input);
    }
    return input;
}

bool NavigationWorld::Build() { return Build(CollectSources()); }

bool NavigationWorld::Build(const NavMeshBuildInput& input) {
    // A background build still running is overtaken by this one.
    WaitForPendingBuild(false);
    return Install(detail::BuildNavMesh(input, _settings));
}

void NavigationWorld::BuildAsync() { BuildAsync(CollectSources()); }

void NavigationWorld::BuildAsync(NavMeshBuildInput input) {
    WaitForPendingBuild(false);
    auto pending = std::make_unique<detail::PendingBuild>();
    // Without threads the build runs when its result is taken (FinishBuild), on the main thread.
    const std::launch policy = Threads::Enabled() ? std::launch::async : std::launch::deferred;
    pending->result = std::async(policy, [input = std::move(input), settings = _settings] {
        return detail::BuildNavMesh(input, settings);
    });
    _pendingBuild = std::move(pending);
}

bool NavigationWorld::IsBuilding() const { return _pendingBuild != nullptr; }

bool NavigationWorld::FinishBuild() {
    WaitForPendingBuild(true);
    return IsBuilt();
}

void NavigationWorld::WaitForPendingBuild(bool install) {
    if (!_pendingBuild) return;
    // Taken out of the member first, so IsBuilding is already false if get() rethrows an exception
    // from the worker.
    std::unique_ptr<detail::PendingBuild> pending = std::move(_pendingBuild);
    if (install) {
        Install(pending->result.get());
        return;
    }
    // A build whose result is dropped may fail quietly.
    try {
        pending->result.get();
    } catch (...) {
    }
}

bool NavigationWorld::IsBuilt() const { return _engine->mesh != nullptr; }

int NavigationWorld::PolygonCount() const { return _engine->polygonCount; }

// Agents stay listed, and an index of -1 makes their calls return early until a new crowd places
// them. Because _hasTarget is cleared, the next build does not send them on again. The crowd's
// capacity and radius are kept for that build.
void NavigationWorld::Clear() {
    for (NavMeshAgent* agent : _agents) {
        agent->_crowdIndex = -1;
        agent->_hasTarget = false;
    }
    _engine->crowd.reset();
    _engine->query.reset();
    _engine->mesh.reset();
    _engine->polygonCount = 0;
}

bool NavigationWorld::Install(detail::BuiltNavMesh built) {
    if (!built.error.empty()) Log::Error("navigation mesh build failed: " + built.error);
    // A build without a mesh also removes the one in use, so a failed rebuild does not fall back
    // to the old mesh.
    if (!built.mesh) {
        Clear();
        return false;
    }
    detail::NavMeshQueryPtr query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(built.mesh.get(), MaxQueryNodes))) {
        Log::Error("navigation mesh build failed: could not make the query");
        Clear();
        return false;
    }
    // The crowd refers to the old mesh, so it goes first; the agents return in RecreateCrowd.
    _engine->crowd.reset();
    // The old query goes before the old mesh it points into. Moving built.mesh keeps the mesh at
    // its address, so the new query stays valid.
    _engine->query = std::move(query);
    _engine->mesh = std::move(built.mesh);
    _engine->polygonCount = built.polygonCount;
    RecreateCrowd(std::max(_engine->crowdCapacity, InitialCrowdCapacity),
                  std::max(_engine->crowdMaxRadius, _settings.agentRadius));
    // The result is true even if the crowd could not be made, since the mesh still answers
    // position and path queries.
    return true;
}

// Detour fixes a crowd's capacity and largest radius at init, so growing either means making a new
// crowd and moving every agent into it. A mesh must be installed. The arguments are lower bounds
// that the listed agents can raise.
void NavigationWorld::RecreateCrowd(int capacity, float maxRadius) {
    for (NavMeshAgent* agent : _agents) {
        capacity = std::max(capacity, static_cast<int>(_agents.size()));
        maxRadius = std::max(maxRadius, agent->Radius());
    }
    detail::CrowdPtr crowd(dtAllocCrowd());
    if (!crowd || !crowd->init(capacity, maxRadius, _engine->mesh.get())) {
        Log::Error("navigation: could not make the agent crowd");
        _engine->crowd.reset();
        // _hasTarget is left alone here, so a later crowd can still send these agents on their
        // way.
        for (NavMeshAgent* agent : _agents) agent->_crowdIndex = -1;
        return;
    }
    // Sampled avoidance of middling quality: a few rings of candidate velocities, refined twice.
    dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 2;
    // The set is a changed copy of the slot's defaults, so the fields not named above keep
    // Detour's values. Each new crowd starts from those defaults, which is why this is repeated
    // every time.
    crowd->setObstacleAvoidanceParams(0, &avoidance);
    _engine->crowd = std::move(crowd);
    _engine->crowdCapacity = capacity;
    _engine->crowdMaxRadius = maxRadius;

    for (NavMeshAgent* agent : _agents) {
        // The new crowd knows nothing of earlier targets. The flag is saved, cleared in case
        // placing fails, and used to request the destination again, which also snaps it to the
        // current mesh.
        const bool hadTarget = agent->_hasTarget;
        agent->_crowdIndex = -1;
        agent->_hasTarget = false;
        if (!PlaceInCrowd(*agent, agent->GetTransform().Position())) continue;
        if (hadTarget) RequestDestination(*agent, agent->_destination);
    }
}

// Needs a crowd, and an agent that holds no slot in it; adding one twice would leave the first
// slot occupied with nobody to free it.
bool NavigationWorld::PlaceInCrowd(NavMeshAgent& agent, const Vector3& position) {
    dtCrowd& crowd = *_engine->crowd;
    const dtCrowdAgentParams params = ParamsOf(agent);
    const int index = crowd.addAgent(detail::ToDetour(position), &params);
    agent._crowdIndex = index;
    // A negative index means the crowd is full. An agent with no mesh nearby still gets a slot,
    // but in the invalid state, so success here does not prove that it stands on the mesh.
    if (index < 0) return false;
    // Placing snaps the agent onto the mesh.
    const Vector3 placed = detail::FromDetour(crowd.getAgent(index)->npos);
    agent.GetTransform().SetPosition(placed);
    // MoveAgents compares the transform with this value; without the update, the snap itself would
    // look like a move by hand.
    agent._writtenPosition = placed;
    return true;
}

void NavigationWorld::TakeOutOfCrowd(NavMeshAgent& agent) {
    if (agent._crowdIndex >= 0 && _engine->crowd) _engine->crowd->removeAgent(agent._crowdIndex);
    agent._crowdIndex = -1;
}

// --- Agents -----------------------------------------------------------------------------------

void NavigationWorld::AddAgent(NavMeshAgent& agent) {
    // The list holds each agent once; a duplicate would be given two crowd slots by RecreateCrowd.
    if (std::find(_agents.begin(), _agents.end(), &agent) != _agents.end()) return;
    _agents.push_back(&agent);
    agent._crowdIndex = -1;
    agent._hasTarget = false;
    // Without a crowd the agent just waits in the list, and RecreateCrowd places it after the next
    // successful build.
    if (!_engine->crowd) return;
    if (static_cast<int>(_agents.size()) > _engine->crowdCapacity || agent.Radius() > _engine->crowdMaxRadius) {
        // The agent is already listed, so RecreateCrowd takes in its radius and places it with the
        // rest. The 33rd agent in a crowd of 32 raises the capacity to 64.
        RecreateCrowd(_engine->crowdCapacity * 2, _engine->crowdMaxRadius);
    } else {
        PlaceInCrowd(agent, agent.GetTransform().Position());
    }
}

void NavigationWorld::RemoveAgent(NavMeshAgent& agent) {
    TakeOutOfCrowd(agent);
    agent._hasTarget = false;
    _agents.erase(std::remove(_agents.begin(), _agents.end(), &agent), _agents.end());
}

void NavigationWorld::AgentParametersChanged(NavMeshAgent& agent) {
    if (agent._crowdIndex < 0 || !_engine->crowd) return;
    // Outgrowing the crowd's largest radius costs a new crowd and new path requests for all
    // agents; other changes are applied in place.
    if (agent.Radius() > _engine->crowdMaxRadius) {
        RecreateCrowd(_engine->crowdCapacity, agent.Radius());
        return;
    }
    const dtCrowdAgentParams params = ParamsOf(agent);
    _engine->crowd->updateAgentParameters(agent._crowdIndex, &params);
}

bool NavigationWorld::RequestDestination(NavMeshAgent& agent, const Vector3& point) {
    if (agent._crowdIndex < 0 || !_engine->crowd) return false;
    // An agent that holds a slot but is off the mesh has no polygon to start a path from.
    if (_engine->crowd->getAgent(agent._crowdIndex)->state == DT_CROWDAGENT_STATE_INVALID) return false;
    dtPolyRef polygon = 0;
    const std::optional<Vector3> target = NearestOnMesh(*_engine, point, _settings.searchExtents, polygon);
    if (!target) return false;
    if (!_engine->crowd->requestMoveTarget(agent._crowdIndex, polygon, detail::ToDetour(*target))) return false;
    agent._hasTarget = true;
    agent._hasDestination = true;
    // The point may be a reference to this very field when a destination is requested again, so it
    // must not be read after this write.
    agent._destination = *target;
    // The path is only found in later crowd updates, so the straight line stands in for now: from
    // (0, 0, 0) to (3, 0, 4) it reads 5, even if the way round a wall is longer.
    agent._remainingDistance = glm::distance(agent._writtenPosition, *target);
    return true;
}

void NavigationWorld::ResetAgentPath(NavMeshAgent& agent) {
    // Only the active target is dropped; _hasDestination and _destination keep their values,
    // unlike in WarpAgent.
    agent._hasTarget = false;
    agent._remainingDistance = 0.0f;
    if (agent._crowdIndex < 0 || !_engine->crowd) return;
    _engine->crowd->resetMoveTarget(agent._crowdIndex);
    Halt(*_engine->crowd->getEditableAgent(agent._crowdIndex));
}

bool NavigationWorld::WarpAgent(NavMeshAgent& agent, const Vector3& point) {
    if (!_engine->crowd) return false;
    dtPolyRef polygon = 0;
    const std::optional<Vector3> target = NearestOnMesh(*_engine, point, _settings.searchExtents, polygon);
    if (!target) return false;
    // The checks for a crowd and a mesh point come before this, so a warp they refuse leaves the
    // agent on its current path.
    TakeOutOfCrowd(agent);
    agent._hasTarget = false;
    agent._hasDestination = false;
    agent._remainingDistance = 0.0f;
    return PlaceInCrowd(agent, *target);
}

bool NavigationWorld::AgentPathPending(const NavMeshAgent& agent) const {
    if (agent._crowdIndex < 0 || !_engine->crowd || !agent._hasTarget) return false;
    return IsPending(_engine->crowd->getAgent(agent._crowdIndex)->targetState);
}

bool NavigationWorld::AgentHasPath(const NavMeshAgent& agent) const {
    if (agent._crowdIndex < 0 || !_engine->crowd || !agent._hasTarget) return false;
    // Pending and valid are separate states, so this and AgentPathPending are not true together.
    // Both are false for a failed target.
    return _engine->crowd->getAgent(agent._crowdIndex)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

Vector3 NavigationWorld::AgentVelocity(const NavMeshAgent& agent) const {
    if (agent._crowdIndex < 0 || !_engine->crowd) return Vector3(0.0f);
    return detail::FromDetour(_engine->crowd->getAgent(agent._crowdIndex)->vel);
}

bool NavigationWorld::AgentOnMesh(const NavMeshAgent& agent) const {
    if (agent._crowdIndex < 0 || !_engine->crowd) return false;
    return _engine->crowd->getAgent(agent._crowdIndex)->state != DT_CROWDAGENT_STATE_INVALID;
}

// --- Queries ----------------------------------------------------------------------------------

std::optional<Vector3> NavigationWorld::SamplePosition(const Vector3& point, float maxDistance) const {
    // Written as a negation so that NaN is refused along with negative distances.
    if (!(maxDistance >= 0.0f)) return std::nullopt;
    dtPolyRef polygon = 0;
    // With a maxDistance of 1 the box reaches about 1.73 units at its corners, so a hit offset by
    // (0.9, 0.9, 0) is found but then rejected at about 1.27.
    const std::optional<Vector3> nearest = NearestOnMesh(*_engine, point, Vector3(maxDistance), polygon);
    // The search box reaches into its corners; the answer must lie within the sphere.
    if (!nearest || glm::distance(*nearest, point) > maxDistance + 1e-4f) return std::nullopt;
    return nearest;
}

std::vector<Vector3> NavigationWorld::CalculatePath(const Vector3& from, const Vector3& to) const {
    std::vector<Vector3> corners;
    dtPolyRef startPolygon = 0;
    dtPolyRef endPolygon = 0;
    const std::optional<Vector3> start = NearestOnMesh(*_engine, from, _settings.searchExtents, startPolygon);
    const std::optional<Vector3> end = NearestOnMesh(*_engine, to, _settings.searchExtents, endPolygon);
    if (!start || !end) return corners;

    std::array<dtPolyRef, MaxPathPolygons> polygons{};
    int polygonCount = 0;
    // The query exists here, because NearestOnMesh finds nothing without one.
    dtNavMeshQuery& query = *_engine->query;
    if (dtStatusFailed(query.findPath(startPolygon, endPolygon, detail::ToDetour(*start), detail::ToDetour(*end),
                                      &_engine->filter, polygons.data(), &polygonCount, MaxPathPolygons)) ||
        polygonCount == 0) {
        return corners;
    }
    // A path that stops short ends at the point of its last polygon nearest the goal.
    Vector3 goal = *end;
    if (polygons[static_cast<std::size_t>(polygonCount - 1)] != endPolygon) {
        float closest[3];
        // If this lookup fails, the goal stays at the requested end and findStraightPath pulls it
        // to the last polygon itself.
        if (dtStatusSucceed(query.closestPointOnPoly(polygons[static_cast<std::size_t>(polygonCount - 1)],
                                                     detail::ToDetour(*end), closest, nullptr))) {
            goal = detail::FromDetour(closest);
        }
    }
    // Each corner takes three floats, so corner 2 is read from elements 6 to 8. Detour counts a
    // path with too many corners as a success and returns those that fit.
    std::array<float, MaxPathCorners * 3> points{};
    int pointCount = 0;
    if (dtStatusFailed(query.findStraightPath(detail::ToDetour(*start), detail::ToDetour(goal), polygons.data(),
                                              polygonCount, points.data(), nullptr, nullptr, &pointCount,
                                              MaxPathCorners))) {
        return corners;
    }
    corners.reserve(static_cast<std::size_t>(pointCount));
    for (int i = 0; i < pointCount; ++i) corners.push_back(detail::FromDetour(&points[static_cast<std::size_t>(i) * 3]));
    return corners;
}

// --- Frame ------------------------------------------------------------------------------------

void NavigationWorld::OnPhase(FramePhase phase, float deltaSeconds) {
    if (phase != FramePhase::Update) return;
    // A build deferred for want of threads is not "ready" until run: it runs here.
    if (_pendingBuild && _pendingBuild->result.wait_for(std::chrono::seconds(0)) != std::future_status::timeout) {
        WaitForPendingBuild(true);
    }
    MoveAgents(deltaSeconds);
}

void NavigationWorld::MoveAgents(float deltaSeconds) {
    // A zero delta also skips the check for moves by hand, so those made while time stands still
    // are picked up once it runs again.
    if (!_engine->crowd || deltaSeconds <= 0.0f) return;
    // The reference stays valid because PlaceInCrowd and RequestDestination work on the existing
    // crowd; a call to RecreateCrowd in this function would leave it dangling.
    dtCrowd& crowd = *_engine->crowd;

    // An agent whose transform was moved by hand starts again from there.
    for (NavMeshAgent* agent : _agents) {
        if (agent->_crowdIndex < 0) continue;
        const Vector3 position = agent->GetTransform().Position();
        if (glm::distance(position, agent->_writtenPosition) <= HandMovedDistance) continue;
        const bool hadTarget = agent->_hasTarget;
        TakeOutOfCrowd(*agent);
        agent->_hasTarget = false;
        if (PlaceInCrowd(*agent, position) && hadTarget) RequestDestination(*agent, agent->_destination);
    }

    // Agents moved by hand have to be placed again before this step. Otherwise the crowd would
    // advance them from their old positions and the loop below would overwrite the move.
    crowd.update(deltaSeconds, nullptr);

    for (NavMeshAgent* agent : _agents) {
        if (agent->_crowdIndex < 0) continue;
        dtCrowdAgent& ag = *crowd.getEditableAgent(agent->_crowdIndex);
        if (agent->_hasTarget) {
            // The crowd has no path to offer, so the agent stops counting as under way;
            // _destination is left unchanged.
            if (ag.targetState == DT_CROWDAGENT_TARGET_FAILED || ag.targetState == DT_CROWDAGENT_TARGET_NONE) {
                agent->_hasTarget = false;
                agent->_remainingDistance = 0.0f;
            } else if (ag.targetState == DT_CROWDAGENT_TARGET_VALID) {
                agent->_remainingDistance = RemainingOf(ag);
                // A stopping distance of 0 becomes 0.05 here, while one of 2 stays 2. Only a valid
                // path is tested, as the distance of a pending one is a straight-line estimate.
                if (agent->_remainingDistance <= std::max(agent->StoppingDistance(), ArrivalTolerance)) {
                    // Arrived: stop on the spot rather than coast past the stopping point.
                    crowd.resetMoveTarget(agent->_crowdIndex);
                    Halt(ag);
                    agent->_hasTarget = false;
                    agent->_remainingDistance = 0.0f;
                }
            }
        }

        Transform& transform = agent->GetTransform();
        const Vector3 position = detail::FromDetour(ag.npos);
        // The exact comparison leaves the transform unwritten when the crowd did not move the
        // agent.
        if (position != agent->_writtenPosition) {
            transform.SetPosition(position);
            agent->_writtenPosition = position;
        }

        // Turn about the world vertical towards the motion, no faster than the angular speed.
        const Vector2 planar{ag.vel[0], ag.vel[2]};
        // An agent halted above has no velocity left, so it keeps its facing on arrival.
        if (glm::length(planar) <= TurnSpeedThreshold) continue;
        const Vector3 forward = transform.Forward();
        const float currentYaw = glm::degrees(std::atan2(forward.x, forward.z));
        // The second component of planar is the z velocity, so yaw 0 faces +z and a velocity of
        // (1, 0, 0) gives 90 degrees.
        const float targetYaw = glm::degrees(std::atan2(planar.x, planar.y));
        // A negative angular speed counts as 0, which also keeps the bounds of std::clamp in
        // order, as it requires. At 120 degrees per second and a delta of 0.1, one step turns at
        // most 12 degrees.
        const float maxStep = std::max(0.0f, agent->AngularSpeed()) * deltaSeconds;
        const float turn = std::clamp(Angles::DeltaAngle(currentYaw, targetYaw), -maxStep, maxStep);
        if (turn == 0.0f) continue;
        // The rotation is rebuilt from yaw alone, so any pitch or roll is lost once the agent
        // turns.
        transform.SetRotation(Angles::AngleAxis(currentYaw + turn, Axis::Up));
    }
}

}  // namespace engine
