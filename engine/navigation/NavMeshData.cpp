/*
 * Turns a built navigation mesh into a self-describing byte stream and back, and refuses bytes
 * Detour could not use. Bake runs the build and keeps the tile bytes, ToBytes wraps them in a
 * header and checksum, and FromBytes checks that wrapping first, then the tile's contents, before
 * it hands out data. Each tile check relies on the ones before it: header counts, then array
 * layout, then the elements. A failure is returned as an object carrying a problem text. One
 * running hash serves both as the file's checksum and as the fingerprint of the build's input.
 */
#include "engine/navigation/NavMeshData.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <cmath>
#include <cstring>

#include "engine/navigation/NavMeshBuildInput.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavigationInternal.h"

namespace engine {

namespace {

// Eight separate characters with no terminating zero, so it is compared by size with memcmp and
// not as a string.
constexpr char Magic[8] = {'L', 'S', 'N', 'A', 'V', 'M', 'S', 'H'};
// In file order: magic at 0, version at 8, polygon count at 12, source hash at 16, tile size at
// 24, so the tile starts at 28. FromBytes reads at these fixed offsets, so they change together
// with ToBytes.
constexpr std::size_t HeaderBytes = 8 + 4 + 4 + 8 + 4;
constexpr std::size_t TrailerBytes = 8;
// Far larger than any level's mesh (a few hundred kilobytes at most); a size field above it
// is damage, not a mesh.
constexpr std::uint32_t MaxTileBytes = 64u << 20;

// FNV-1a, 64 bits: small, fixed and the same on every machine.
struct Fnv {
    // Carries over from call to call, so the result depends on the order in which values are fed
    // in.
    std::uint64_t value = 0xcbf29ce484222325ULL;
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value ^= p[i];
            value *= 0x100000001b3ULL;
        }
    }
    // Feeds the low byte first whatever the machine's byte order: 0x01020304 goes in as 04 03 02
    // 01.
    void U32(std::uint32_t v) {
        unsigned char b[4];
        for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
        Bytes(b, 4);
    }
    // Hashes the bit pattern, not the numeric value, so 0.0 and -0.0 give different hashes
    // although they compare equal.
    void F32(float f) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    void Vec(const Vector3& v) {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    // The length goes in first so that neighbouring lists cannot run together: {1,2},{3} feeds
    // 2,1,2,1,3 while {1},{2,3} feeds 1,1,2,2,3.
    void Ints(const std::vector<int>& values) {
        U32(static_cast<std::uint32_t>(values.size()));
        for (int v : values) U32(static_cast<std::uint32_t>(v));
    }
};

// Low byte first, the order GetU32 expects.
void PutU32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutU64(std::vector<unsigned char>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// Needs four readable bytes at `p`. The cast comes before the shift because a byte would otherwise
// be shifted as a signed int, and the top one could reach the sign bit.
std::uint32_t GetU32(const unsigned char* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}
// Widening to 64 bits before the shift is essential here: shifts of 32 and more are undefined on
// an int.
std::uint64_t GetU64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

bool Finite(const float* v, int count) {
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(v[i])) return false;
    }
    return true;
}

// The counts and bounds of a tile's header, before anything is read by them.
std::string CheckHeader(const dtMeshHeader& header) {
    if (header.magic != DT_NAVMESH_MAGIC) return "the mesh data is not a Detour tile";
    if (header.version != DT_NAVMESH_VERSION) return "the mesh data is of another Detour version";
    if (header.x != 0 || header.y != 0 || header.layer != 0) return "the tile is not the mesh's only tile";
    const int counts[] = {header.polyCount,       header.vertCount,    header.maxLinkCount, header.detailMeshCount,
                          header.detailVertCount, header.detailTriCount, header.bvNodeCount, header.offMeshConCount};
    // Besides rejecting negatives, the limit of 16777216 keeps TileLayout's int products from
    // overflowing: that many 12-byte vertices take 201326592 bytes.
    for (int c : counts) {
        if (c < 0 || c > (1 << 24)) return "a count in the tile's header is out of range";
    }
    if (header.polyCount == 0) return "the tile has no polygons";
    if (header.offMeshConCount != 0 || header.offMeshBase != header.polyCount) return "the tile has off-mesh links";
    // CheckPolygons reads detail entry i for polygon i, which needs one entry per polygon.
    if (header.detailMeshCount != header.polyCount) return "the tile's height detail does not cover every polygon";
    // The negated comparison also rejects NaN, which would slip past `<= 0`; infinity passes the
    // comparison and is caught by isfinite.
    if (!Finite(header.bmin, 3) || !Finite(header.bmax, 3) || !std::isfinite(header.walkableHeight) ||
        !std::isfinite(header.walkableRadius) || !std::isfinite(header.walkableClimb) ||
        !(header.bvQuantFactor > 0.0f) || !std::isfinite(header.bvQuantFactor)) {
        return "the tile's bounds are not finite";
    }
    return {};
}

// Where each array of a tile starts: the layout Detour assumes when it adds the tile.
struct TileLayout {
    // Adds up the array sizes in storage order, so the header must have passed CheckHeader. Ten
    // vertices, for example, take 120 bytes and put the polygons at vertsAt + 120. Off-mesh links
    // have no entry because CheckHeader accepts only tiles without them.
    explicit TileLayout(const dtMeshHeader& header) {
        const std::size_t headerSize = static_cast<std::size_t>(dtAlign4(sizeof(dtMeshHeader)));
        const auto sized = [](std::size_t unit, int count) { return static_cast<std::size_t>(dtAlign4(static_cast<int>(unit) * count)); };
        vertsAt = headerSize;
        polysAt = vertsAt + sized(sizeof(float) * 3, header.vertCount);
        linksAt = polysAt + sized(sizeof(dtPoly), header.polyCount);
        detailMeshesAt = linksAt + sized(sizeof(dtLink), header.maxLinkCount);
        detailVertsAt = detailMeshesAt + sized(sizeof(dtPolyDetail), header.detailMeshCount);
        detailTrisAt = detailVertsAt + sized(sizeof(float) * 3, header.detailVertCount);
        bvAt = detailTrisAt + sized(4, header.detailTriCount);
        end = bvAt + sized(sizeof(dtBVNode), header.bvNodeCount);
    }
    // `end` is one past the last array and has to equal the tile's size.
    std::size_t vertsAt, polysAt, linksAt, detailMeshesAt, detailVertsAt, detailTrisAt, bvAt, end;
};

// Element `index` of the array at `offset`, copied out (the tile need not be aligned).
template <class T>
void ReadAt(const std::vector<unsigned char>& tile, std::size_t offset, T* out, std::size_t index) {
    // Does no bounds check: the caller keeps `index` below the header's count for that array,
    // after CheckTile has matched the layout to the tile's size.
    std::memcpy(out, tile.data() + offset + index * sizeof(*out), sizeof(*out));
}

// Every vertex of the tile, and of its height detail, is finite.
std::string CheckVertices(const std::vector<unsigned char>& tile, const dtMeshHeader& header, const TileLayout& l) {
    for (int i = 0; i < header.vertCount; ++i) {
        float v[3];
        std::memcpy(v, tile.data() + l.vertsAt + static_cast<std::size_t>(i) * sizeof v, sizeof v);
        if (!Finite(v, 3)) return "a vertex of the tile is not finite";
    }
    for (int i = 0; i < header.detailVertCount; ++i) {
        float v[3];
        std::memcpy(v, tile.data() + l.detailVertsAt + static_cast<std::size_t>(i) * sizeof v, sizeof v);
        if (!Finite(v, 3)) return "a height-detail vertex of the tile is not finite";
    }
    return {};
}

// Every polygon is ground, names only corners and neighbours the tile has, and its height
// detail lies inside the tile.
std::string CheckPolygons(const std::vector<unsigned char>& tile, const dtMeshHeader& header, const TileLayout& l) {
    for (int i = 0; i < header.polyCount; ++i) {
        dtPoly poly;
        ReadAt(tile, l.polysAt, &poly, static_cast<std::size_t>(i));
        if (poly.getType() != DT_POLYTYPE_GROUND) return "a polygon of the tile is not ground";
        // Comes before the corner loop because the polygon's arrays hold only DT_VERTS_PER_POLYGON
        // entries.
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON) return "a polygon of the tile has a bad corner count";
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= header.vertCount) return "a polygon of the tile names a vertex it does not have";
            // Neighbours are stored one-based, with 0 for an edge that has none, and DT_EXT_LINK
            // marks a link to another tile instead of an index. In a tile of 10 polygons the value
            // 10 means polygon 9 and passes; 11 is refused.
            const unsigned short nei = poly.neis[j];
            if (nei != 0 && (nei & DT_EXT_LINK) == 0 && nei - 1 >= header.polyCount) {
                return "a polygon of the tile names a neighbour it does not have";
            }
        }
        dtPolyDetail detail;
        ReadAt(tile, l.detailMeshesAt, &detail, static_cast<std::size_t>(i));
        // Summed in 64 bits because a huge base would wrap in 32: 4294967295 + 2 would become 1
        // and look in range.
        if (static_cast<std::uint64_t>(detail.vertBase) + detail.vertCount > static_cast<std::uint64_t>(header.detailVertCount) ||
            static_cast<std::uint64_t>(detail.triBase) + detail.triCount > static_cast<std::uint64_t>(header.detailTriCount)) {
            return "a polygon's height detail lies outside the tile";
        }
        for (int t = 0; t < detail.triCount; ++t) {
            // A detail triangle takes four bytes, of which the first three are corners. Values
            // below the polygon's corner count mean its own corners and the rest its extra detail
            // vertices, so 4 corners and 2 extra vertices allow 0 to 5.
            const unsigned char* tri = tile.data() + l.detailTrisAt + (static_cast<std::size_t>(detail.triBase) + t) * 4;
            for (int k = 0; k < 3; ++k) {
                if (tri[k] >= poly.vertCount + detail.vertCount) return "a height-detail triangle names a corner it does not have";
            }
        }
    }
    return {};
}

// Every node of the search tree points inside the tile.
std::string CheckSearchTree(const std::vector<unsigned char>& tile, const dtMeshHeader& header, const TileLayout& l) {
    for (int i = 0; i < header.bvNodeCount; ++i) {
        dtBVNode node;
        ReadAt(tile, l.bvAt, &node, static_cast<std::size_t>(i));
        // A leaf holds a polygon index; a negative value is the number of nodes to skip when the
        // search passes over a branch. At node 7 of 10, -3 lands exactly on the end and passes,
        // while -4 is refused. Negating in 64 bits keeps the lowest int from overflowing.
        if (node.i >= 0 ? node.i >= header.polyCount : -static_cast<std::int64_t>(node.i) > header.bvNodeCount - i) {
            return "the tile's search tree points outside the tile";
        }
    }
    return {};
}

// Everything Detour reads from a tile when it is added and searched, checked against the
// tile's own counts. Returns why the tile cannot be used, or an empty string.
std::string CheckTile(const std::vector<unsigned char>& tile) {
    if (tile.size() < sizeof(dtMeshHeader)) return "the mesh data is shorter than its header";
    // Detour reads the tile in place; a copy gives the checks the alignment it needs.
    dtMeshHeader header;
    std::memcpy(&header, tile.data(), sizeof header);
    if (std::string problem = CheckHeader(header); !problem.empty()) return problem;
    const TileLayout layout(header);
    // The later checks index arrays by the header's counts without looking at the tile's size, so
    // this has to come before them.
    if (layout.end != tile.size()) return "the tile's size does not match its counts";
    if (std::string problem = CheckVertices(tile, header, layout); !problem.empty()) return problem;
    if (std::string problem = CheckPolygons(tile, header, layout); !problem.empty()) return problem;
    return CheckSearchTree(tile, header, layout);
}

}  // namespace

// `problem` must not be empty, since an empty text is what marks data as usable.
NavMeshData NavMeshData::Unusable(std::string problem) {
    NavMeshData data;
    data._problem = std::move(problem);
    return data;
}

// Fingerprint of what shapes the mesh: equal input and settings give an equal value. It depends on
// order, so the same triangles listed differently hash differently. searchExtents is left out
// because the build does not read it; a new setting that does affect the build has to be added to
// the list here.
std::uint64_t NavMeshData::SourceHashOf(const NavMeshBuildInput& input, const NavMeshBuildSettings& s) {
    Fnv h;
    // Makes a change of format change every fingerprint too.
    h.U32(FormatVersion);
    for (float f : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight,
                    s.minRegionSize, s.mergeRegionSize, s.maxEdgeLength, s.maxSimplificationError,
                    s.detailSampleDistance, s.detailSampleMaxError}) {
        h.F32(f);
    }
    h.U32(static_cast<std::uint32_t>(input.vertices.size()));
    for (const Vector3& v : input.vertices) h.Vec(v);
    h.Ints(input.walkableTriangles);
    h.Ints(input.obstacleTriangles);
    // Counts precede the obstacles and each outline for the same reason as in Ints.
    h.U32(static_cast<std::uint32_t>(input.obstacles.size()));
    for (const NavMeshBuildInput::Obstacle& o : input.obstacles) {
        h.U32(static_cast<std::uint32_t>(o.outline.size()));
        for (const Vector3& v : o.outline) h.Vec(v);
        h.F32(o.minY);
        h.F32(o.maxY);
    }
    return h.value;
}

NavMeshData NavMeshData::Bake(const NavMeshBuildInput& input, const NavMeshBuildSettings& settings) {
    // The last argument asks for a copy of the tile bytes; without it `tileData` would stay empty.
    detail::BuiltNavMesh built = detail::BuildNavMesh(input, settings, true);
    if (!built.error.empty()) return Unusable("the build failed: " + built.error);
    // No mesh and no error means the input had no ground triangles, or no polygon was left that an
    // agent can stand on.
    if (!built.mesh) return Unusable("the level has no walkable ground");
    NavMeshData data;
    data._problem.clear();
    data._sourceHash = SourceHashOf(input, settings);
    data._polygonCount = built.polygonCount;
    data._tile = std::move(built.tileData);
    return data;
}

// Gives an empty vector for unusable data. Otherwise a tile of 1000 bytes becomes 28 + 1000 + 8 =
// 1036 bytes.
std::vector<unsigned char> NavMeshData::ToBytes() const {
    std::vector<unsigned char> out;
    if (!_problem.empty()) return out;
    out.reserve(HeaderBytes + _tile.size() + TrailerBytes);
    for (char c : Magic) out.push_back(static_cast<unsigned char>(c));
    PutU32(out, FormatVersion);
    PutU32(out, static_cast<std::uint32_t>(_polygonCount));
    PutU64(out, _sourceHash);
    PutU32(out, static_cast<std::uint32_t>(_tile.size()));
    out.insert(out.end(), _tile.begin(), _tile.end());
    // Covers header and tile together, so it is taken once both are written and before its own
    // bytes are appended.
    Fnv sum;
    sum.Bytes(out.data(), out.size());
    PutU64(out, sum.value);
    return out;
}

NavMeshData NavMeshData::FromBytes(const std::vector<unsigned char>& bytes) {
    // Guarantees that the fixed-offset reads of the header below stay inside `bytes`.
    if (bytes.size() < HeaderBytes + TrailerBytes) return Unusable("the file is too short to be a baked navigation mesh");
    if (std::memcmp(bytes.data(), Magic, sizeof Magic) != 0) return Unusable("the file is not a baked navigation mesh");
    const std::uint32_t version = GetU32(bytes.data() + 8);
    if (version != FormatVersion) {
        return Unusable("the file is of format version " + std::to_string(version) + ", this game reads version " +
                        std::to_string(FormatVersion));
    }
    const std::uint32_t polygons = GetU32(bytes.data() + 12);
    const std::uint64_t sourceHash = GetU64(bytes.data() + 16);
    const std::uint32_t tileBytes = GetU32(bytes.data() + 24);
    // The size limit is tested first, which keeps the sum from wrapping even where size_t has 32
    // bits. The match must be exact: a file of 1036 bytes has to give a tile size of 1000, so
    // trailing bytes are refused as well.
    if (tileBytes > MaxTileBytes || HeaderBytes + tileBytes + TrailerBytes != bytes.size()) {
        return Unusable("the file's length does not match the mesh size it gives");
    }
    Fnv sum;
    sum.Bytes(bytes.data(), HeaderBytes + tileBytes);
    if (sum.value != GetU64(bytes.data() + HeaderBytes + tileBytes)) return Unusable("the file is damaged (its checksum does not match)");
    std::vector<unsigned char> tile(bytes.begin() + HeaderBytes, bytes.begin() + static_cast<std::ptrdiff_t>(HeaderBytes + tileBytes));
    // A matching checksum shows only that the bytes are as they were summed, not that the tile is
    // consistent, so its contents are checked separately.
    if (std::string problem = CheckTile(tile); !problem.empty()) return Unusable(problem);
    dtMeshHeader header;
    std::memcpy(&header, tile.data(), sizeof header);
    // Ties the count in the file's header to the tile's own, which CheckHeader has limited, so the
    // cast to int below keeps its value.
    if (static_cast<std::uint32_t>(header.polyCount) != polygons) return Unusable("the file's polygon count does not match its mesh");
    NavMeshData data;
    data._problem.clear();
    // Taken as stored, not recomputed, since the level geometry is not at hand here.
    data._sourceHash = sourceHash;
    data._polygonCount = static_cast<int>(polygons);
    data._tile = std::move(tile);
    return data;
}

}  // namespace engine
