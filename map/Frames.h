// Frames the program makes from the atlas: given on the command line
// (--frame N,S,W,E, --centre GRID --span DEGREES), named regions (quorvane
// japan), and the zoom and pan of the menu. A frame is a MapRect of whole
// degrees (map/Rasterise.h: the map file keeps whole degrees, so that every
// frame can be saved and opened again as it was); one across 180 degrees has
// its right edge beyond 180.
#pragma once

#include <span>
#include <string>

#include "map/MapFrame.h"
#include "map/Rasterise.h"

namespace map {

// The limits of zoom: the whole world, and a frame of one grid square
// (2 x 1 degrees, about 170 x 110 km at 40 degrees: a city and its country).
constexpr int widestFrame = 360, tallestFrame = 180;
constexpr int narrowestFrame = 2, lowestFrame = 1;

struct NamedRegion {
    const char* name;   // as typed: quorvane japan (letters of any case)
    const char* title;  // for lists and the browser's selector
    MapRect rect;
};
// Every named region, in the order they are listed.
std::span<const NamedRegion> namedRegions();
// The region of that name, ignoring case and taking "-" and "_" alike; null when none.
const NamedRegion* findRegion(const std::string& name);
// "japan, south-america, ...": the names for messages.
std::string regionNames();

// "N,S,W,E" in degrees (east positive; W > E crosses 180 degrees), edges
// that are not whole rounded outward. Empty when usable, else a one-line
// reason; `rect` is then left as it was.
std::string parseFrame(const std::string& text, MapRect& rect);
// The frame `spanDegrees` wide (2 to 360; half as high, at least 1) around
// the centre of a grid square (2, 4 or 6 characters). Empty or a reason.
std::string frameAroundGrid(const std::string& grid, double spanDegrees, MapRect& rect);
// "--span" values: a number from 2 to 360. Empty or a reason.
std::string parseSpan(const std::string& text, double& spanDegrees);

// Latitudes kept within -90..90 by moving the frame, the left edge brought
// into -180..180 (the whole world from -180), so that equal frames compare equal.
MapRect normalisedFrame(MapRect rect);

// Half the width and height (at least 2 x 1), the point at (latitude,
// longitude) staying where it was on the map; or twice (at most the whole
// world). False when the frame is at that limit already.
bool zoomFrame(MapRect& rect, double latitude, double longitude, bool in);
// A quarter of the frame's width (columns -1 or +1: west or east) or height
// (rows -1 or +1: north or south); at the poles the frame stops. False when
// nothing moved.
bool panFrame(MapRect& rect, int columns, int rows);

// The program's frame record for a rectangle.
MapFrame frameOfRect(const MapRect& rect);
// The rectangle of a frame record (whole degrees as the map file has them).
MapRect rectOfFrame(const MapFrame& frame);

// The centre (map form, degrees) of a grid field, square or subsquare (2, 4
// or 6 characters, either case); false when `grid` is none.
bool gridCentre(const std::string& grid, double& latitudeDeg, double& longitudeDeg);

// Longitude brought into -180..180 (180 stays 180).
double wrapLongitude(double longitude);

}  // namespace map
