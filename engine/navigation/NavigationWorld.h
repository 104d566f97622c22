#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/WorldModule.h"
#include "engine/math/Vector.h"
#include "engine/navigation/NavMeshBuildInput.h"
#include "engine/navigation/NavMeshBuildSettings.h"

namespace engine {

class NavMeshAgent;
class NavMeshData;

namespace detail {
struct NavigationEngine;
struct BuiltNavMesh;
struct PendingBuild;
}  // namespace detail

/// The world's navigation: one navigation mesh built from the NavMeshSources of the loaded
/// scenes, path and position queries on it, and the crowd that moves every enabled
/// NavMeshAgent along its path.
///
/// The mesh is built on request only (Build or BuildAsync), never behind the caller's back;
/// a rebuild replaces the mesh and sends every agent with a destination on its way again.
/// Agents move in the frame's update step, after the components' OnUpdate, on scaled time:
/// a time scale of 0 holds them still. Moving agents allocates nothing.
class NavigationWorld final : public WorldModule {
public:
    /// Made by World::GetModule<NavigationWorld>().
    explicit NavigationWorld(World& world);
    ~NavigationWorld() override;

    // --- Settings --------------------------------------------------------------------------
    /// How meshes are built and searched; a change counts from the next build.
    const NavMeshBuildSettings& Settings() const { return _settings; }
    void SetSettings(const NavMeshBuildSettings& settings) { _settings = settings; }

    // --- Building --------------------------------------------------------------------------
    /// The geometry of every enabled, active NavMeshSource of the loaded scenes, as placed now.
    NavMeshBuildInput CollectSources() const;
    /// Builds the mesh from the scenes' sources now and puts it into use. Returns false (and
    /// leaves no mesh) when there is no walkable ground or the build failed (logged).
    bool Build();
    /// Builds the mesh from the given geometry now and puts it into use (as Build).
    bool Build(const NavMeshBuildInput& input);
    /// Puts a mesh baked when content was made into use, as Build would put the mesh it
    /// builds. Returns false (leaving the mesh in use as it was) when the mesh is unusable
    /// (logged as a warning).
    bool UseBakedMesh(const NavMeshData& baked);
    /// Takes a snapshot of the sources on this thread and builds from it on a background
    /// thread. The old mesh (if any) stays in use until the new one is put into use, in the
    /// first update step after the build ends or in FinishBuild. A second call while one
    /// runs waits for the first and discards it.
    void BuildAsync();
    /// As BuildAsync, from the given geometry.
    void BuildAsync(NavMeshBuildInput input);
    /// True while a background build runs or waits to be put into use.
    bool IsBuilding() const;
    /// Waits for a background build and puts its mesh into use; returns IsBuilt().
    bool FinishBuild();
    /// True while a mesh is in use.
    bool IsBuilt() const;
    /// Drops the mesh; agents stop where they are and lose their paths.
    void Clear();
    /// Polygons in the mesh in use (0 without one).
    int PolygonCount() const;
    /// The outline of every polygon of the installed mesh, as pairs of world points (each
    /// edge once per polygon it borders), for drawing it; empty without a mesh.
    std::vector<std::pair<Vector3, Vector3>> MeshEdges() const;

    // --- Queries ---------------------------------------------------------------------------
    /// The nearest point of the mesh within `maxDistance` world units of `point`, or nothing.
    std::optional<Vector3> SamplePosition(const Vector3& point, float maxDistance) const;
    /// The corners of the shortest path over the mesh from `from` to `to`, both ends
    /// included (each end snapped to the mesh within Settings().searchExtents). When `to`
    /// cannot be reached the path ends at the nearest reachable point; empty when either
    /// end is off the mesh or there is no mesh.
    std::vector<Vector3> CalculatePath(const Vector3& from, const Vector3& to) const;

    // --- Agents ----------------------------------------------------------------------------
    /// Enabled agents known to this world (on the mesh or waiting for one).
    int AgentCount() const { return static_cast<int>(_agents.size()); }

    // --- Frame -----------------------------------------------------------------------------
    /// In the update step: puts a finished background build into use, then moves the agents
    /// by the frame's scaled delta.
    void OnPhase(FramePhase phase, float deltaSeconds) override;

    /// Internal: the Detour objects behind this world (engine/navigation and its benchmark only).
    detail::NavigationEngine& Engine() const { return *_engine; }

private:
    friend class NavMeshAgent;

    // Called by agents.
    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    void AgentParametersChanged(NavMeshAgent& agent);
    bool RequestDestination(NavMeshAgent& agent, const Vector3& point);
    void ResetAgentPath(NavMeshAgent& agent);
    bool WarpAgent(NavMeshAgent& agent, const Vector3& point);
    bool AgentPathPending(const NavMeshAgent& agent) const;
    bool AgentHasPath(const NavMeshAgent& agent) const;
    Vector3 AgentVelocity(const NavMeshAgent& agent) const;
    bool AgentOnMesh(const NavMeshAgent& agent) const;

    bool Install(detail::BuiltNavMesh built);
    void WaitForPendingBuild(bool install);
    void RecreateCrowd(int capacity, float maxRadius);
    bool PlaceInCrowd(NavMeshAgent& agent, const Vector3& position);
    void TakeOutOfCrowd(NavMeshAgent& agent);
    void MoveAgents(float deltaSeconds);

    NavMeshBuildSettings _settings;
    std::unique_ptr<detail::NavigationEngine> _engine;
    std::unique_ptr<detail::PendingBuild> _pendingBuild;  // set while a background build runs
    std::vector<NavMeshAgent*> _agents;
};

}  // namespace engine
