/*
 * Reads a hull's corner points from the flat number list of a mesh file. The list's type, length
 * and entries are checked on the way, and a hull is built only once the whole list has passed.
 */
#include "engine/physics/ConvexHull.h"

#include <cmath>
#include <stdexcept>

namespace engine {

ConvexHull ConvexHull::FromJson(const nlohmann::json& file, const std::string& where) {
    if (!file.is_object()) throw std::invalid_argument(where + ": expected a mesh file dictionary");
    // A "hull" entry wins even when it is malformed: it then throws instead of falling back to
    // "positions".
    const char* key = file.contains("hull") ? "hull" : "positions";
    if (!file.contains(key) || !file[key].is_array()) {
        throw std::invalid_argument(where + ": needs a \"hull\" or \"positions\" list of numbers");
    }
    const nlohmann::json& list = file[key];
    if (list.size() % 3 != 0) {
        throw std::invalid_argument(where + ": \"" + key + "\" holds " + std::to_string(list.size()) +
                                    " numbers, not whole points of three");
    }
    if (list.size() < 12) throw std::invalid_argument(where + ": a hull needs at least 4 points");
    std::vector<Vector3> points(list.size() / 3);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_number()) throw std::invalid_argument(where + ": \"" + key + "\" entry " + std::to_string(i) + " is not a number");
        const float v = list[i].get<float>();
        if (!std::isfinite(v)) throw std::invalid_argument(where + ": \"" + key + "\" entry " + std::to_string(i) + " is not finite");
        // Entry i belongs to point i / 3, axis i % 3: entry 7 is the y of the third point.
        points[i / 3][static_cast<int>(i % 3)] = v;
    }
    return ConvexHull(std::move(points));
}

}  // namespace engine
