/*
 * Turns a parsed JSON dictionary into a Mesh, stopping with std::invalid_argument at the first
 * problem. Keys are checked first, then positions, then triangles, because the indices are tested
 * against the vertex count and missing normals are worked out from both. The Mesh constructor then
 * checks the finished arrays again.
 */
#include "engine/render/MeshFile.h"

#include <cmath>
#include <set>
#include <stdexcept>

namespace engine {

namespace {

// Reads a flat list whose length must be a multiple of `group`. The key must exist, since
// operator[] on a const json object does not handle a missing one; callers check with contains
// first.
std::vector<float> Numbers(const nlohmann::json& file, const char* key, int group, const std::string& where) {
    const nlohmann::json& list = file[key];
    if (!list.is_array()) throw std::invalid_argument(where + ": \"" + key + "\" must be a list of numbers");
    if (list.size() % static_cast<std::size_t>(group) != 0) {
        throw std::invalid_argument(where + ": \"" + key + "\" holds " + std::to_string(list.size()) +
                                    " numbers, not a multiple of " + std::to_string(group));
    }
    std::vector<float> out(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_number()) throw std::invalid_argument(where + ": \"" + key + "\" entry " + std::to_string(i) + " is not a number");
        out[i] = list[i].get<float>();
        // A value such as 1e300 is a valid JSON number but overflows a float to infinity, so the
        // test comes after the conversion.
        if (!std::isfinite(out[i])) throw std::invalid_argument(where + ": \"" + key + "\" entry " + std::to_string(i) + " is not finite");
    }
    return out;
}

}  // namespace

Mesh MeshFile::FromJson(const nlohmann::json& file, const std::string& where) {
    if (!file.is_object()) throw std::invalid_argument(where + ": expected a mesh file dictionary");
    // A misspelt key is an error instead of being silently ignored. "hull" and "volume" are
    // accepted but not read here.
    static const std::set<std::string> allowed{"mesh", "positions", "normals", "uvs", "triangles", "hull", "volume"};
    for (auto it = file.begin(); it != file.end(); ++it) {
        if (allowed.count(it.key()) == 0) throw std::invalid_argument(where + ": unknown key \"" + it.key() + "\"");
    }
    for (const char* key : {"positions", "triangles"}) {
        if (!file.contains(key)) throw std::invalid_argument(where + ": needs \"" + key + "\"");
    }
    // A "mesh" entry that is absent or not a string falls back to `where`, so later messages still
    // name something.
    const std::string name = file.contains("mesh") && file["mesh"].is_string() ? file["mesh"].get<std::string>() : where;
    const std::vector<float> p = Numbers(file, "positions", 3, where);
    const std::size_t vertices = p.size() / 3;
    std::vector<Vector3> positions(vertices);
    for (std::size_t i = 0; i < vertices; ++i) positions[i] = Vector3(p[3 * i], p[3 * i + 1], p[3 * i + 2]);

    const nlohmann::json& t = file["triangles"];
    if (!t.is_array() || t.size() % 3 != 0) throw std::invalid_argument(where + ": \"triangles\" must be a list of whole triangles");
    std::vector<std::uint32_t> indices(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Rejects negative numbers and fractions, and also 2.0, which JSON holds as a
        // floating-point value.
        if (!t[i].is_number_unsigned()) throw std::invalid_argument(where + ": \"triangles\" entry " + std::to_string(i) + " is not a vertex index");
        indices[i] = t[i].get<std::uint32_t>();
        // Must be checked here and not left to the Mesh constructor, because the normal
        // computation below already indexes positions with these values.
        if (indices[i] >= vertices) {
            throw std::invalid_argument(where + ": \"triangles\" entry " + std::to_string(i) + " names vertex " +
                                        std::to_string(indices[i]) + " of " + std::to_string(vertices));
        }
    }

    std::vector<Vector3> normals(vertices, Vector3(0.0f));
    if (file.contains("normals")) {
        const std::vector<float> n = Numbers(file, "normals", 3, where);
        if (n.size() != p.size()) throw std::invalid_argument(where + ": \"normals\" and \"positions\" differ in length");
        for (std::size_t i = 0; i < vertices; ++i) normals[i] = Vector3(n[3 * i], n[3 * i + 1], n[3 * i + 2]);
    } else {
        // Face normals summed per vertex; the winding's cross product points into the solid.
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            const Vector3& a = positions[indices[i]];
            // The cross product's length is twice the triangle's area, so larger faces weigh more
            // in the sum. For a = (0, 0, 0), b = (1, 0, 0), c = (0, 1, 0) it is (0, 0, 1), negated
            // to (0, 0, -1).
            const Vector3 face = -glm::cross(positions[indices[i + 1]] - a, positions[indices[i + 2]] - a);
            for (int k = 0; k < 3; ++k) normals[indices[i + static_cast<std::size_t>(k)]] += face;
        }
        for (Vector3& n : normals) {
            const float length = glm::length(n);
            // A vertex that no triangle uses, or whose faces cancel out, has a zero sum; it gets
            // the up vector instead of a division by zero.
            n = length > 0.0f ? n / length : Vector3(0.0f, 1.0f, 0.0f);
        }
    }
    // Without "uvs" every vertex keeps (0, 0), which still satisfies the constructor's count
    // check.
    std::vector<Vector2> uvs(vertices, Vector2(0.0f));
    if (file.contains("uvs")) {
        const std::vector<float> u = Numbers(file, "uvs", 2, where);
        if (u.size() != vertices * 2) throw std::invalid_argument(where + ": \"uvs\" and \"positions\" differ in count");
        for (std::size_t i = 0; i < vertices; ++i) uvs[i] = Vector2(u[2 * i], u[2 * i + 1]);
    }
    return Mesh(name, std::move(positions), std::move(normals), std::move(uvs), std::move(indices));
}

}  // namespace engine
