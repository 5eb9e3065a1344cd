// Decoding of TopoJSON topologies (world-atlas, us-atlas): arcs, possibly
// quantized and delta-encoded, shared by the polygons of named objects.
// Coordinates come out in degrees, longitude east positive.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mapgen {

struct LonLat {
    double lon = 0;  // degrees, east positive
    double lat = 0;  // degrees, north positive
    bool operator==(const LonLat&) const = default;
};
using Path = std::vector<LonLat>;

struct Topology {
    std::vector<Path> arcs;   // decoded, absolute positions
    nlohmann::json objects;   // the "objects" member as it stands
};

// Returns false with a message when the text is not a topology or its arcs are malformed.
bool parseTopology(const std::string& text, Topology& topology, std::string& error);

// The rings (closed: first point repeated at the end) of every Polygon and
// MultiPolygon in the named object, holes included; other geometry types are
// skipped. False with a message when the object is missing or refers to an
// arc that does not exist.
bool objectRings(const Topology& topology, const std::string& objectName, std::vector<Path>& rings,
                 std::string& error);

// The arcs that separate two different geometries of the named object (for
// countries: the land borders; for states: the state lines), each arc as one
// open path. Arcs used by one geometry only (coasts) are left out.
bool objectInnerBorders(const Topology& topology, const std::string& objectName, std::vector<Path>& borders,
                        std::string& error);

}  // namespace mapgen
