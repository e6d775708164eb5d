#include "engine/navigation.hpp"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <glm/gtc/quaternion.hpp>

#include "engine/log.hpp"

namespace engine {
namespace {

constexpr unsigned short kWalkableFlag = 1;
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
constexpr int kQueryNodes = 4096;
// The largest floor sampled in one piece, in cells; guards memory against a mistyped size.
constexpr long long kMaxCells = 4096LL * 4096LL;
// An agent this close to its destination has arrived even with no stopping distance: the crowd
// slows agents down as they near the end, so the last millimetres would take forever.
constexpr float kArrivalTolerance = 0.02f;
constexpr float kMovedByOthers = 1e-3f;  // a gap between object and agent that counts as a move
// The crowd steers at this rate; between its steps the agents coast along their velocity, which
// looks the same on screen and costs a fraction.
constexpr float kCrowdStep = 1.0f / 20.0f;
constexpr float kAtRestSpeed = 1e-3f;     // m/s below which an agent without a target stands still

struct RecastDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
  void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
template <class T>
using Owned = std::unique_ptr<T, RecastDeleter>;

glm::vec3 ToVec(const float* v) { return {v[0], v[1], v[2]}; }

// Logs what the mesh builder reports as an error, under the navigation's name.
class BuildContext : public rcContext {
 public:
  BuildContext() : rcContext(true) {}

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int) override {
    if (category == RC_LOG_ERROR) LogWarningf("[Navigation] {}", msg);
  }
};

float Wrap180(float degrees) {
  degrees = std::fmod(degrees + 180.0f, 360.0f);
  if (degrees < 0) degrees += 360.0f;
  return degrees - 180.0f;
}

}  // namespace

float NavPath::Length() const {
  float length = 0;
  for (std::size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
  return length;
}

struct Navigation::Impl {
  NavMeshSettings settings;
  Owned<dtNavMesh> mesh;
  Owned<dtNavMeshQuery> query;
  Owned<dtCrowd> crowd;
  int crowd_capacity = 0;
  float crowd_radius = 0;
  dtQueryFilter filter;
  float snap_extents[3] = {0, 0, 0};
  std::vector<int> components;  // per polygon of the one tile: which connected piece it is in
  int polygons = 0;
  float unstepped = 0;  // seconds since the crowd's last step

  Impl() {
    filter.setIncludeFlags(kWalkableFlag);
    filter.setExcludeFlags(0);
  }

  // The polygon nearest to `p` and the nearest point on it; 0 when there is none.
  dtPolyRef Nearest(const glm::vec3& p, glm::vec3& on_mesh) const {
    if (!query) return 0;
    dtPolyRef ref = 0;
    float nearest[3];
    const float at[3] = {p.x, p.y, p.z};
    if (dtStatusFailed(query->findNearestPoly(at, snap_extents, &filter, &ref, nearest)) ||
        ref == 0)
      return 0;
    on_mesh = ToVec(nearest);
    return ref;
  }

  int Component(dtPolyRef ref) const {
    unsigned int salt = 0, tile = 0, poly = 0;
    mesh->decodePolyId(ref, salt, tile, poly);
    return poly < components.size() ? components[poly] : -1;
  }
  bool Connected(dtPolyRef a, dtPolyRef b) const {
    return a != 0 && b != 0 && Component(a) == Component(b);
  }

  // Labels each polygon with the connected piece of the mesh it belongs to, so that whether a
  // destination can be reached is answered without searching.
  void LabelComponents() {
    components.clear();
    const dtNavMesh& nav = *mesh;
    const dtMeshTile* tile = nav.getTile(0);
    if (tile == nullptr || tile->header == nullptr) return;
    const int count = tile->header->polyCount;
    components.assign(static_cast<std::size_t>(count), -1);
    std::vector<int> stack;
    int next = 0;
    for (int start = 0; start < count; ++start) {
      if (components[start] >= 0) continue;
      components[start] = next;
      stack.push_back(start);
      while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        for (unsigned int k = tile->polys[at].firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
          unsigned int salt = 0, t = 0, neighbour = 0;
          nav.decodePolyId(tile->links[k].ref, salt, t, neighbour);
          if (t == 0 && static_cast<int>(neighbour) < count && components[neighbour] < 0) {
            components[neighbour] = next;
            stack.push_back(static_cast<int>(neighbour));
          }
        }
      }
      ++next;
    }
  }

  // The corners of the straight path from `start` to `end` through `polys`.
  std::vector<glm::vec3> Straighten(const glm::vec3& start, const glm::vec3& end,
                                    const dtPolyRef* polys, int count) const {
    std::vector<glm::vec3> corners;
    if (count <= 0) return corners;
    float points[kMaxCorners * 3];
    int found = 0;
    const float a[3] = {start.x, start.y, start.z};
    const float b[3] = {end.x, end.y, end.z};
    if (dtStatusFailed(query->findStraightPath(a, b, polys, count, points, nullptr, nullptr,
                                               &found, kMaxCorners)))
      return corners;
    corners.reserve(static_cast<std::size_t>(found));
    for (int i = 0; i < found; ++i) corners.push_back(ToVec(points + 3 * i));
    return corners;
  }

  dtCrowdAgentParams ParamsOf(NavMeshAgent& agent) const {
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof p);
    p.radius = std::max(agent.radius, 0.01f);
    p.height = std::max(agent.height, 0.01f);
    p.maxAcceleration = std::max(agent.acceleration, 0.0f);
    p.maxSpeed = std::max(agent.speed, 0.0f);
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    // No separation: it pushes agents apart across the whole neighbourhood and would hold one
    // off its destination while another stands a few metres away. Avoidance and the crowd's
    // collisions keep them apart.
    p.separationWeight = 0.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = &agent;
    agent.run_.pushed_speed = agent.speed;
    agent.run_.pushed_acceleration = agent.acceleration;
    agent.run_.pushed_radius = agent.radius;
    agent.run_.pushed_height = agent.height;
    return p;
  }
};

Navigation::Navigation() : impl_(std::make_unique<Impl>()) {}
Navigation::~Navigation() {
  for (NavMeshAgent* agent : agents_) agent->run_.crowd_index = -1;
}

bool Navigation::has_mesh() const { return impl_->mesh != nullptr; }
int Navigation::polygon_count() const { return impl_->mesh ? impl_->polygons : 0; }

bool Navigation::Build(const NavMeshSettings& s) {
  // The floor as triangles, every one walkable.
  std::vector<float> verts;
  std::vector<int> tris;
  for (const NavFloor& floor : s.floors) {
    if (!(floor.size.x > 0 && floor.size.y > 0)) {
      LogWarningf("[Navigation] a floor of size ({}, {}) is left out", floor.size.x, floor.size.y);
      continue;
    }
    const float x0 = floor.center.x - floor.size.x / 2, x1 = floor.center.x + floor.size.x / 2;
    const float z0 = floor.center.z - floor.size.y / 2, z1 = floor.center.z + floor.size.y / 2;
    const int base = static_cast<int>(verts.size() / 3);
    // Half a cell low: the builder puts a surface on top of the cell it falls in, which then
    // lies at the floor's own height (see bmin below).
    const float y = floor.center.y - s.cell_height * 0.5f;
    for (const float v : {x0, y, z0, x1, y, z0, x1, y, z1, x0, y, z1})
      verts.push_back(v);
    // Wound so that the triangles face up.
    for (const int i : {0, 2, 1, 0, 3, 2}) tris.push_back(base + i);
  }
  if (tris.empty()) {
    LogWarning("[Navigation] no walkable floor: the navigation mesh is not built");
    return false;
  }
  if (!(s.cell_size > 0 && s.cell_height > 0 && s.agent_height > 0 && s.agent_radius >= 0 &&
        s.agent_climb >= 0)) {
    LogWarning("[Navigation] cell sizes and agent height must be positive: the mesh is not built");
    return false;
  }

  rcConfig cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.cs = s.cell_size;
  cfg.ch = s.cell_height;
  cfg.walkableSlopeAngle = 45.0f;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agent_climb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(verts.data(), static_cast<int>(verts.size() / 3), cfg.bmin, cfg.bmax);
  // Whole cells below the lowest floor, so that its surface falls on a cell boundary.
  float lowest = std::numeric_limits<float>::infinity();
  for (const NavFloor& floor : s.floors)
    if (floor.size.x > 0 && floor.size.y > 0) lowest = std::min(lowest, floor.center.y);
  cfg.bmin[1] = lowest - cfg.ch * std::ceil(s.agent_height / cfg.ch + 1.0f);
  cfg.bmax[1] += s.agent_height + cfg.ch;
  // Leave room around the floor so that its outer edge is an edge of the mesh.
  const float border = cfg.cs * static_cast<float>(cfg.walkableRadius + 3);
  cfg.bmin[0] -= border;
  cfg.bmin[2] -= border;
  cfg.bmax[0] += border;
  cfg.bmax[2] += border;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  if (static_cast<long long>(cfg.width) * cfg.height > kMaxCells) {
    LogWarningf("[Navigation] a floor of {} by {} cells is too large: the mesh is not built",
                cfg.width, cfg.height);
    return false;
  }

  BuildContext ctx;
  Owned<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                     cfg.cs, cfg.ch))
    return false;
  const std::vector<unsigned char> areas(tris.size() / 3, RC_WALKABLE_AREA);
  if (!rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(),
                            areas.data(), static_cast<int>(tris.size() / 3), *solid,
                            cfg.walkableClimb))
    return false;
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf ||
      !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return false;
  solid.reset();
  // Obstacles take the floor they stand on (and the floor under them up to an agent's height),
  // before the floor is shrunk by the agent's radius so that agents keep clear of them.
  for (const NavObstacle& o : s.obstacles) {
    if (!(o.size.x > 0 && o.size.y > 0 && o.size.z > 0)) continue;
    const float yaw = glm::radians(o.yaw);
    const float c = std::cos(yaw), sn = std::sin(yaw);
    const float hx = o.size.x / 2, hz = o.size.z / 2;
    float corners[12];
    const float local[4][2] = {{-hx, -hz}, {hx, -hz}, {hx, hz}, {-hx, hz}};
    for (int i = 0; i < 4; ++i) {
      corners[3 * i + 0] = o.center.x + c * local[i][0] + sn * local[i][1];
      corners[3 * i + 1] = o.center.y;
      corners[3 * i + 2] = o.center.z - sn * local[i][0] + c * local[i][1];
    }
    const float bottom = o.center.y - o.size.y / 2, top = o.center.y + o.size.y / 2;
    rcMarkConvexPolyArea(&ctx, corners, 4, bottom - s.agent_height, top, RC_NULL_AREA, *chf);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return false;
  Owned<rcContourSet> contours(rcAllocContourSet());
  if (!contours ||
      !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return false;
  Owned<rcPolyMesh> poly(rcAllocPolyMesh());
  if (!poly || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly)) return false;
  Owned<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist,
                                        cfg.detailSampleMaxError, *detail))
    return false;
  if (poly->npolys == 0) {
    LogWarning("[Navigation] the floor leaves no walkable area: the mesh is not built");
    return false;
  }
  for (int i = 0; i < poly->npolys; ++i)
    poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

  dtNavMeshCreateParams params;
  std::memset(&params, 0, sizeof params);
  params.verts = poly->verts;
  params.vertCount = poly->nverts;
  params.polys = poly->polys;
  params.polyAreas = poly->areas;
  params.polyFlags = poly->flags;
  params.polyCount = poly->npolys;
  params.nvp = poly->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  params.walkableHeight = s.agent_height;
  params.walkableRadius = s.agent_radius;
  params.walkableClimb = s.agent_climb;
  rcVcopy(params.bmin, poly->bmin);
  rcVcopy(params.bmax, poly->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) {
    LogWarning("[Navigation] the navigation mesh data could not be made");
    return false;
  }
  Owned<dtNavMesh> mesh(dtAllocNavMesh());
  if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return false;
  }
  Owned<dtNavMeshQuery> query(dtAllocNavMeshQuery());
  if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes))) return false;

  // The new mesh replaces the old one; the crowd is made afresh on it.
  for (NavMeshAgent* agent : agents_) agent->run_.crowd_index = -1;
  impl_->crowd.reset();
  impl_->query = std::move(query);
  impl_->mesh = std::move(mesh);
  impl_->settings = s;
  impl_->polygons = poly->npolys;
  // Points as far as the whole floor from the mesh still find their nearest place on it.
  impl_->snap_extents[0] = cfg.bmax[0] - cfg.bmin[0];
  impl_->snap_extents[1] = s.agent_height * 2.0f;
  impl_->snap_extents[2] = cfg.bmax[2] - cfg.bmin[2];
  impl_->LabelComponents();
  RebuildCrowd();
  return true;
}

void Navigation::Clear() {
  for (NavMeshAgent* agent : agents_) {
    agent->run_.crowd_index = -1;
    agent->run_.has_target = false;
  }
  impl_->crowd.reset();
  impl_->query.reset();
  impl_->mesh.reset();
  impl_->components.clear();
}

std::optional<glm::vec3> Navigation::SamplePosition(const glm::vec3& position) const {
  glm::vec3 on_mesh(0.0f);
  if (impl_->Nearest(position, on_mesh) == 0) return std::nullopt;
  return on_mesh;
}

NavPath Navigation::CalculatePath(const glm::vec3& from, const glm::vec3& to) const {
  NavPath path;
  glm::vec3 start(0.0f), end(0.0f);
  const dtPolyRef a = impl_->Nearest(from, start);
  const dtPolyRef b = impl_->Nearest(to, end);
  if (a == 0 || b == 0) return path;
  dtPolyRef polys[kMaxPathPolys];
  int count = 0;
  const float s[3] = {start.x, start.y, start.z};
  const float e[3] = {end.x, end.y, end.z};
  if (dtStatusFailed(
          impl_->query->findPath(a, b, s, e, &impl_->filter, polys, &count, kMaxPathPolys)) ||
      count == 0)
    return path;
  const bool reached = polys[count - 1] == b;
  glm::vec3 last = end;
  if (!reached) {
    // The path ends on the polygon nearest the destination; walk to its nearest point.
    float closest[3];
    impl_->query->closestPointOnPoly(polys[count - 1], e, closest, nullptr);
    last = ToVec(closest);
  }
  path.corners = impl_->Straighten(start, last, polys, count);
  path.status = reached ? NavPathStatus::kComplete : NavPathStatus::kPartial;
  return path;
}

// The crowd is made for the agents there are (with room to spare) and the widest of them; every
// enabled agent is put on the mesh where its object stands and walks on to its destination.
void Navigation::RebuildCrowd() {
  Impl& im = *impl_;
  im.crowd.reset();
  if (!im.mesh) return;
  float widest = std::max(im.settings.agent_radius, 0.1f);
  for (NavMeshAgent* agent : agents_) widest = std::max(widest, agent->radius);
  im.crowd_capacity = std::max(64, static_cast<int>(agents_.size()) * 2);
  im.crowd_radius = widest;
  Owned<dtCrowd> crowd(dtAllocCrowd());
  if (!crowd || !crowd->init(im.crowd_capacity, widest, im.mesh.get())) {
    LogWarning("[Navigation] the crowd could not be made: agents stand still");
    return;
  }
  dtObstacleAvoidanceParams avoidance;
  std::memcpy(&avoidance, crowd->getObstacleAvoidanceParams(0), sizeof avoidance);
  avoidance.velBias = 0.5f;
  avoidance.adaptiveDivs = 5;
  avoidance.adaptiveRings = 2;
  avoidance.adaptiveDepth = 2;
  crowd->setObstacleAvoidanceParams(0, &avoidance);
  *crowd->getEditableFilter(0) = im.filter;
  im.crowd = std::move(crowd);
  for (NavMeshAgent* agent : agents_) {
    agent->run_.crowd_index = -1;
    Place(*agent, agent->object().position(), true);
  }
}

// Puts the agent in the crowd at the nearest point of the mesh to `position` and moves its object
// there. With keep_target it walks on towards its destination (checked again).
bool Navigation::Place(NavMeshAgent& agent, const glm::vec3& position, bool keep_target) {
  Impl& im = *impl_;
  if (agent.run_.crowd_index >= 0 && im.crowd) im.crowd->removeAgent(agent.run_.crowd_index);
  agent.run_.crowd_index = -1;
  if (!keep_target) agent.run_.has_target = false;
  glm::vec3 on_mesh(0.0f);
  if (!im.crowd || im.Nearest(position, on_mesh) == 0) {
    agent.object().set_position(position);
    agent.run_.written = position;
    agent.run_.has_target = false;
    return false;
  }
  if (agent.radius > im.crowd_radius) {
    agent.object().set_position(on_mesh);
    RebuildCrowd();  // places this agent too
    return agent.run_.crowd_index >= 0;
  }
  const dtCrowdAgentParams params = im.ParamsOf(agent);
  const float at[3] = {on_mesh.x, on_mesh.y, on_mesh.z};
  int index = im.crowd->addAgent(at, &params);
  if (index < 0) {
    agent.object().set_position(on_mesh);
    RebuildCrowd();  // a larger crowd, which places this agent too
    return agent.run_.crowd_index >= 0;
  }
  agent.run_.crowd_index = index;
  agent.object().set_position(on_mesh);
  agent.run_.written = on_mesh;
  if (agent.run_.has_target) {
    agent.run_.has_target = false;
    RequestTarget(agent, agent.run_.target);
  }
  return true;
}

bool Navigation::RequestTarget(NavMeshAgent& agent, const glm::vec3& destination) {
  Impl& im = *impl_;
  if (agent.run_.crowd_index < 0 || !im.crowd) {
    LogWarningf("[NavMeshAgent] {}: not on a navigation mesh, so it cannot walk to ({:.2f}, {:.2f}, "
                "{:.2f})",
                agent.object().name(), destination.x, destination.y, destination.z);
    agent.run_.has_target = false;
    return false;
  }
  const dtCrowdAgent* crowd_agent = im.crowd->getAgent(agent.run_.crowd_index);
  glm::vec3 end(0.0f);
  const dtPolyRef to = im.Nearest(destination, end);
  const dtPolyRef from = crowd_agent->corridor.getFirstPoly();
  if (!im.Connected(from, to)) {
    LogWarningf("[NavMeshAgent] {}: ({:.2f}, {:.2f}, {:.2f}) cannot be reached from ({:.2f}, "
                "{:.2f}, {:.2f}); it stops",
                agent.object().name(), destination.x, destination.y, destination.z,
                crowd_agent->npos[0], crowd_agent->npos[1], crowd_agent->npos[2]);
    StopAgent(agent);
    return false;
  }
  const float at[3] = {end.x, end.y, end.z};
  if (!im.crowd->requestMoveTarget(agent.run_.crowd_index, to, at)) {
    StopAgent(agent);
    return false;
  }
  agent.run_.target = end;
  agent.run_.has_target = true;
  return true;
}

void Navigation::StopAgent(NavMeshAgent& agent) {
  agent.run_.has_target = false;
  if (agent.run_.crowd_index < 0 || !impl_->crowd) return;
  impl_->crowd->resetMoveTarget(agent.run_.crowd_index);
  dtCrowdAgent* a = impl_->crowd->getEditableAgent(agent.run_.crowd_index);
  dtVset(a->vel, 0, 0, 0);
  dtVset(a->dvel, 0, 0, 0);
  dtVset(a->nvel, 0, 0, 0);
}

void Navigation::SetAvoidance(NavMeshAgent& agent, bool on) {
  dtCrowdAgent* a = impl_->crowd->getEditableAgent(agent.run_.crowd_index);
  if (on)
    a->params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  else
    a->params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
}

void Navigation::Add(NavMeshAgent& agent) {
  if (std::find(agents_.begin(), agents_.end(), &agent) != agents_.end()) return;
  agents_.push_back(&agent);
  agent.run_.crowd_index = -1;
  agent.run_.has_target = false;
  if (impl_->crowd) Place(agent, agent.object().position(), false);
}

void Navigation::Remove(NavMeshAgent& agent) {
  if (agent.run_.crowd_index >= 0 && impl_->crowd) impl_->crowd->removeAgent(agent.run_.crowd_index);
  agent.run_.crowd_index = -1;
  agent.run_.has_target = false;
  std::erase(agents_, &agent);
}

bool Navigation::CrowdAtRest() const {
  const Impl& im = *impl_;
  for (const NavMeshAgent* agent : agents_) {
    if (agent->run_.crowd_index < 0) continue;
    if (agent->run_.has_target) return false;
    const dtCrowdAgent* a = im.crowd->getAgent(agent->run_.crowd_index);
    if (a->targetState != DT_CROWDAGENT_TARGET_NONE) return false;
    if (a->vel[0] * a->vel[0] + a->vel[2] * a->vel[2] > kAtRestSpeed * kAtRestSpeed) return false;
  }
  return true;
}

void Navigation::Face(NavMeshAgent& agent, const glm::vec3& velocity, float dt) {
  if (!agent.update_rotation || velocity.x * velocity.x + velocity.z * velocity.z <= 1e-6f) return;
  SceneObject& object = agent.object();
  const glm::vec3 forward = object.rotation() * glm::vec3(0, 0, 1);
  const float current = glm::degrees(std::atan2(forward.x, forward.z));
  const float wanted = glm::degrees(std::atan2(velocity.x, velocity.z));
  const float most = std::max(agent.angular_speed, 0.0f) * dt;
  const float turn = std::clamp(Wrap180(wanted - current), -most, most);
  object.set_rotation(glm::angleAxis(glm::radians(current + turn), glm::vec3(0, 1, 0)));
}

void Navigation::Coast(float dt) {
  const Impl& im = *impl_;
  for (NavMeshAgent* agent : agents_) {
    if (agent->run_.crowd_index < 0) continue;
    const glm::vec3 velocity = ToVec(im.crowd->getAgent(agent->run_.crowd_index)->vel);
    if (velocity == glm::vec3(0.0f)) continue;
    const glm::vec3 position = agent->run_.written + velocity * dt;
    agent->object().set_position(position);
    agent->run_.written = position;
    Face(*agent, velocity, dt);
  }
}

void Navigation::Advance(const Time& time) {
  Impl& im = *impl_;
  if (!im.crowd) return;
  // 1. and 2.: objects moved by others, and changed settings.
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    NavMeshAgent& agent = *agents_[i];
    if (agent.run_.crowd_index < 0) continue;
    const glm::vec3 at = agent.object().position();
    if (glm::distance(at, agent.run_.written) > kMovedByOthers) {
      Place(agent, at, true);
      if (agent.run_.crowd_index < 0) continue;
    }
    if (agent.speed != agent.run_.pushed_speed || agent.acceleration != agent.run_.pushed_acceleration ||
        agent.radius != agent.run_.pushed_radius || agent.height != agent.run_.pushed_height) {
      if (agent.radius > im.crowd_radius) {
        RebuildCrowd();
        return;  // the agents start again next frame from where they stand
      }
      const dtCrowdAgentParams params = im.ParamsOf(agent);
      im.crowd->updateAgentParameters(agent.run_.crowd_index, &params);
    }
  }
  const float dt = time.delta_time;
  if (!(dt > 0)) return;
  // A crowd where nobody walks or still coasts has nothing to do: skipping its step keeps a room
  // of standing and sitting people cheap.
  if (CrowdAtRest()) {
    im.unstepped = 0;
    return;
  }
  im.unstepped += dt;
  if (im.unstepped < kCrowdStep) {
    Coast(dt);
    return;
  }
  const float step = im.unstepped;
  im.unstepped = 0;
  // 3. the crowd's step, cut into steps of its own rate when the frame is long: one long step
  // carries an agent past its destination and back again, frame after frame, for ever.
  for (float left = step; left > 0;) {
    const float slice = left >= 2 * kCrowdStep ? kCrowdStep : left;
    im.crowd->update(slice, nullptr);
    left -= slice;
  }
  // 4. and 5.: objects follow their agents; those that arrived stop.
  for (NavMeshAgent* agent : agents_) {
    if (agent->run_.crowd_index < 0) continue;
    const dtCrowdAgent* a = im.crowd->getAgent(agent->run_.crowd_index);
    const glm::vec3 position = ToVec(a->npos);
    SceneObject& object = agent->object();
    object.set_position(position);
    agent->run_.written = position;
    Face(*agent, ToVec(a->vel), dt);
    if (!agent->run_.has_target) {
      SetAvoidance(*agent, false);
      continue;
    }
    if (a->targetState == DT_CROWDAGENT_TARGET_FAILED) {
      LogWarningf("[NavMeshAgent] {}: no path to ({:.2f}, {:.2f}, {:.2f}); it stops",
                  object.name(), agent->run_.target.x, agent->run_.target.y, agent->run_.target.z);
      StopAgent(*agent);
      continue;
    }
    if (a->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
    // How far it still walks: exact when the corners the crowd steers by reach the end, a lower
    // bound otherwise.
    bool at_end = a->ncorners == 0;
    float left = 0;
    glm::vec3 from = position;
    for (int c = 0; c < a->ncorners; ++c) {
      const glm::vec3 corner = ToVec(a->cornerVerts + 3 * c);
      left += glm::distance(from, corner);
      from = corner;
      if (c == a->ncorners - 1) at_end = (a->cornerFlags[c] & DT_STRAIGHTPATH_END) != 0;
    }
    // It steers round other agents while some are near, except on the last steps of its walk.
    // The steering counts the edges of the mesh as walls, and since the mesh keeps agents a
    // radius away from real walls, near an edge it would slow an agent to a halt short of a
    // destination there.
    SetAvoidance(*agent, a->nneis > 0 &&
                             (!at_end || left > std::max(3 * agent->radius,
                                                         agent->stopping_distance + agent->radius)));
    if (at_end && left <= std::max(agent->stopping_distance, kArrivalTolerance)) StopAgent(*agent);
  }
}

bool NavMeshAgent::SetDestination(const glm::vec3& destination) {
  if (!is_active_and_enabled()) {
    LogWarningf("[NavMeshAgent] {}: the agent is not enabled, so it cannot walk", object().name());
    return false;
  }
  return host().navigation().RequestTarget(*this, destination);
}

bool NavMeshAgent::Warp(const glm::vec3& position) {
  Navigation& navigation = host().navigation();
  if (!is_active_and_enabled() || !navigation.impl_->crowd) {
    object().set_position(position);
    run_.written = position;
    run_.has_target = false;
    return false;
  }
  return navigation.Place(*this, position, false);
}

void NavMeshAgent::ResetPath() { host().navigation().StopAgent(*this); }

glm::vec3 NavMeshAgent::destination() const {
  return run_.has_target ? run_.target : object().position();
}

std::vector<glm::vec3> NavMeshAgent::path_corners() const {
  const Navigation::Impl& im = *host().navigation().impl_;
  if (!run_.has_target || run_.crowd_index < 0 || !im.crowd) return {};
  const dtCrowdAgent* a = im.crowd->getAgent(run_.crowd_index);
  if (a->targetState != DT_CROWDAGENT_TARGET_VALID) return {};
  std::vector<glm::vec3> corners = im.Straighten(
      ToVec(a->npos), ToVec(a->corridor.getTarget()), a->corridor.getPath(), a->corridor.getPathCount());
  // Between two crowd steps the object has coasted on from the crowd's position.
  if (!corners.empty()) corners.front() = run_.written;
  return corners;
}

float NavMeshAgent::remaining_distance() const {
  if (!run_.has_target || run_.crowd_index < 0) return 0;
  if (path_pending()) return glm::distance(object().position(), run_.target);
  NavPath path;
  path.corners = path_corners();
  return path.Length();
}

glm::vec3 NavMeshAgent::velocity() const {
  const Navigation::Impl& im = *host().navigation().impl_;
  if (run_.crowd_index < 0 || !im.crowd) return glm::vec3(0.0f);
  return ToVec(im.crowd->getAgent(run_.crowd_index)->vel);
}

bool NavMeshAgent::path_pending() const {
  const Navigation::Impl& im = *host().navigation().impl_;
  if (!run_.has_target || run_.crowd_index < 0 || !im.crowd) return false;
  const unsigned char state = im.crowd->getAgent(run_.crowd_index)->targetState;
  return state == DT_CROWDAGENT_TARGET_REQUESTING ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshAgent::has_path() const { return run_.has_target && run_.crowd_index >= 0; }

bool NavMeshAgent::is_on_nav_mesh() const { return run_.crowd_index >= 0; }

void NavMeshAgent::OnEnable() { host().navigation().Add(*this); }
void NavMeshAgent::OnDisable() { host().navigation().Remove(*this); }

}  // namespace engine
