/*
 * Decodes TopoJSON text into arcs of absolute longitude and latitude points, and keeps the objects
 * tree as JSON for later queries. parseTopology undoes the quantization and delta encoding once,
 * up front. objectRings and objectInnerBorders then walk a named object with forEachPolygon, which
 * descends into geometry collections and hands each polygon's array of rings to a visitor. Arc
 * indices are resolved through arcNumber, where a negative index means the arc is reversed. Every
 * failure stops the walk and leaves a message in error, and the output is assigned only on
 * success.
 */
#include "mapgen/TopoJson.h"

#include <algorithm>
#include <map>
#include <set>

namespace mapgen {

namespace {

using nlohmann::json;

// Arc index i refers to arc i, index ~i (that is -i - 1) to arc i reversed.
// The arc an index names, or false (with the reason) when it names none.
bool arcNumber(const Topology& topology, const json& index, long long& arc, std::string& error) {
    if (!index.is_number_integer()) {
        error = "an arc index is not an integer";
        return false;
    }
    const long long i = index.get<long long>();
    // ~i is -i - 1, so index -1 names arc 0 and -3 names arc 2; after this step the arc number is
    // never negative, so only the upper bound needs checking.
    arc = i >= 0 ? i : ~i;
    if (arc >= static_cast<long long>(topology.arcs.size())) {
        error = "arc index " + std::to_string(i) + " refers to no arc";
        return false;
    }
    return true;
}

bool resolveArc(const Topology& topology, const json& index, Path& out, std::string& error) {
    long long arc = 0;
    if (!arcNumber(topology, index, arc, error)) return false;
    // arcNumber has already checked that the index is an integer; its sign is read again here to
    // choose the direction.
    const long long i = index.get<long long>();
    out = topology.arcs[static_cast<std::size_t>(arc)];
    if (i < 0) std::reverse(out.begin(), out.end());
    return true;
}

// A ring is its arcs end to end; each arc starts where the previous one ended.
bool assembleRing(const Topology& topology, const json& arcIndices, Path& ring, std::string& error) {
    if (!arcIndices.is_array()) {
        error = "a ring is not an array of arc indices";
        return false;
    }
    ring.clear();
    for (const auto& index : arcIndices) {
        Path arc;
        if (!resolveArc(topology, index, arc, error)) return false;
        // Each arc after the first starts on the point where the previous one ended, so that point
        // is dropped: arcs [A,B,C] and [C,D,A] give [A,B,C,D,A]. The first arc, and any empty arc,
        // is copied whole.
        ring.insert(ring.end(), arc.begin() + (ring.empty() || arc.empty() ? 0 : 1), arc.end());
    }
    return true;
}

// Visits every polygon (an array of rings of arc indices) of a geometry.
template <typename Visit>
bool forEachPolygon(const json& geometry, Visit&& visit, std::string& error) {
    // A non-object, or a geometry without an arcs array (such as a null geometry or a Point), is
    // passed over and does not count as an error.
    if (!geometry.is_object()) return true;
    const std::string type = geometry.value("type", "");
    if (type == "GeometryCollection") {
        for (const auto& child : geometry.value("geometries", json::array()))
            if (!forEachPolygon(child, visit, error)) return false;
        return true;
    }
    auto arcs = geometry.find("arcs");
    if (arcs == geometry.end() || !arcs->is_array()) return true;
    // For a Polygon the arcs member is already its array of rings, and for a MultiPolygon it is an
    // array of such polygons; LineStrings and other types fall through and are skipped.
    if (type == "Polygon") return visit(*arcs);
    if (type == "MultiPolygon") {
        for (const auto& polygon : *arcs)
            if (!visit(polygon)) return false;
    }
    return true;
}

const json* findObject(const Topology& topology, const std::string& name, std::string& error) {
    auto it = topology.objects.find(name);
    if (it == topology.objects.end()) {
        error = "the topology has no object \"" + name + "\"";
        return nullptr;
    }
    // The pointer points into topology.objects and lives as long as the topology does.
    return &*it;
}

}  // namespace

bool parseTopology(const std::string& text, Topology& topology, std::string& error) {
    // With exceptions off, text that is not JSON parses to a discarded value instead of throwing.
    json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object() || root.value("type", "") != "Topology") {
        error = "not a TopoJSON topology";
        return false;
    }
    auto arcs = root.find("arcs");
    auto objects = root.find("objects");
    if (arcs == root.end() || !arcs->is_array() || objects == root.end() || !objects->is_object()) {
        error = "the topology lacks \"arcs\" or \"objects\"";
        return false;
    }
    // Quantized topologies store integer positions, each relative to the
    // previous one of its arc, mapped to degrees by scale and translate.
    bool quantized = false;
    // Without a transform, positions are taken as absolute degrees: scale 1, translate 0.
    double scale[2] = {1, 1}, translate[2] = {0, 0};
    if (auto transform = root.find("transform"); transform != root.end()) {
        const json& s = transform->value("scale", json());
        const json& t = transform->value("translate", json());
        if (!s.is_array() || s.size() != 2 || !t.is_array() || t.size() != 2 || !s[0].is_number() ||
            !s[1].is_number() || !t[0].is_number() || !t[1].is_number()) {
            error = "the topology's transform is malformed";
            return false;
        }
        quantized = true;
        for (int k = 0; k < 2; ++k) {
            scale[k] = s[k].get<double>();
            translate[k] = t[k].get<double>();
        }
    }
    Topology out;
    out.arcs.reserve(arcs->size());
    for (const auto& arc : *arcs) {
        if (!arc.is_array()) {
            error = "an arc is not an array of positions";
            return false;
        }
        Path path;
        path.reserve(arc.size());
        // The running sums restart for each arc. With scale 0.01 and translate -180, the positions
        // [100,50] and [2,-1] give x = 100 and then 102, so longitudes -179 and -178.98.
        long long x = 0, y = 0;
        for (const auto& position : arc) {
            // Elements after the first two, such as an elevation, are ignored.
            if (!position.is_array() || position.size() < 2 || !position[0].is_number() || !position[1].is_number()) {
                error = "an arc holds a malformed position";
                return false;
            }
            if (quantized) {
                if (!position[0].is_number_integer() || !position[1].is_number_integer()) {
                    error = "a quantized arc holds a position that is not whole";
                    return false;
                }
                x += position[0].get<long long>();
                y += position[1].get<long long>();
                path.push_back({x * scale[0] + translate[0], y * scale[1] + translate[1]});
            } else {
                path.push_back({position[0].get<double>(), position[1].get<double>()});
            }
        }
        out.arcs.push_back(std::move(path));
    }
    out.objects = *objects;
    // topology is replaced only after every arc has decoded.
    topology = std::move(out);
    return true;
}

bool objectRings(const Topology& topology, const std::string& objectName, std::vector<Path>& rings,
                 std::string& error) {
    const json* object = findObject(topology, objectName, error);
    if (!object) return false;
    std::vector<Path> out;
    auto visit = [&](const json& polygon) {
        if (!polygon.is_array()) {
            error = "a polygon is not an array of rings";
            return false;
        }
        for (const auto& ringArcs : polygon) {
            Path ring;
            if (!assembleRing(topology, ringArcs, ring, error)) return false;
            // A ring of fewer than four points, which is less than a triangle with its first point
            // repeated at the end, is dropped without an error.
            if (ring.size() >= 4) out.push_back(std::move(ring));
        }
        return true;
    };
    if (!forEachPolygon(*object, visit, error)) return false;
    rings = std::move(out);
    return true;
}

bool objectInnerBorders(const Topology& topology, const std::string& objectName, std::vector<Path>& borders,
                        std::string& error) {
    const json* object = findObject(topology, objectName, error);
    if (!object) return false;
    // The geometries of a collection are its entities; a lone geometry is one entity.
    std::vector<const json*> entities;
    if (object->value("type", "") == "GeometryCollection") {
        // Pointers into the object itself (value() would hand out a copy).
        if (auto children = object->find("geometries"); children != object->end() && children->is_array())
            for (const auto& child : *children) entities.push_back(&child);
    } else {
        entities.push_back(object);
    }
    // The arc number has its sign removed, so an arc walked forwards by one entity and backwards
    // by another counts for both. The set counts an entity once however often it uses the arc.
    std::map<long long, std::set<std::size_t>> users;  // arc -> entities whose rings use it
    for (std::size_t e = 0; e < entities.size(); ++e) {
        auto visit = [&](const json& polygon) {
            if (!polygon.is_array()) {
                error = "a polygon is not an array of rings";
                return false;
            }
            for (const auto& ringArcs : polygon) {
                if (!ringArcs.is_array()) {
                    error = "a ring is not an array of arc indices";
                    return false;
                }
                for (const auto& index : ringArcs) {
                    long long arc = 0;
                    if (!arcNumber(topology, index, arc, error)) return false;
                    users[arc].insert(e);
                }
            }
            return true;
        };
        // e is the entity's position in entities, so two geometries of one collection count as two
        // users even when identical.
        if (!forEachPolygon(*entities[e], visit, error)) return false;
    }
    std::vector<Path> out;
    // An arc counts as a border only when two or more entities use it; arcs used by one entity
    // alone are left out. Each border keeps the stored direction of its arc.
    for (const auto& [arc, who] : users)  // ascending arc order: the output is deterministic
        if (who.size() >= 2) out.push_back(topology.arcs[static_cast<std::size_t>(arc)]);
    borders = std::move(out);
    return true;
}

}  // namespace mapgen
