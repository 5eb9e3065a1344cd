#!/usr/bin/env node
// Writes the independent field table of the exact-model F2 tests: the WMM2025
// field vector as computed by the npm package "geomagnetism" (its own
// synthesis code), on a 1-degree grid over the regions where the tested
// station pairs meet, at 110 km and epoch 2026.0. The tests interpolate the
// components and check every F2 mark the program draws against the
// reflection condition with them, so that the program's own synthesis is
// not checked against itself.
//
// Run by tools/regenerate-data after `npm ci` in tools/:
//   node tools/dipgen/make-field-table.js tests/analyses/independent-field.csv
'use strict';
const fs = require('fs');
const path = require('path');
const geomagnetism = require(path.join(__dirname, '..', 'node_modules', 'geomagnetism'));

const out = process.argv[2];
if (!out) {
  console.error('usage: make-field-table.js OUTPUT.csv');
  process.exit(1);
}

const heightKm = 110;
// 2026.0: the first instant of 2026 (the package takes a Date).
const model = geomagnetism.model(new Date(Date.UTC(2026, 0, 1, 0, 0, 0)));

// Latitude and longitude ranges (degrees, east positive), whole degrees.
const regions = [
  { name: 'FN31PR-EM79UT', south: 26, north: 56, west: -100, east: -56 },
  { name: 'IO91-JO62', south: 36, north: 68, west: -18, east: 32 },
  { name: 'QF22-QF56', south: -52, north: -20, west: 128, east: 170 },
  // Maps made from the atlas: Japan, New Zealand (across 180 degrees) and
  // the Pacific with a station on each side of 180 degrees; longitudes stay
  // within -180..180, a region across 180 is two blocks.
  { name: 'PM95-PM53', south: 26, north: 52, west: 122, east: 152 },
  { name: 'RF72-RE66', south: -52, north: -28, west: 160, east: 180 },
  { name: 'RF72-RE66 east of 180', south: -52, north: -28, west: -180, east: -170 },
  { name: 'RH91-AH16', south: -40, north: 12, west: 150, east: 180 },
  { name: 'RH91-AH16 east of 180', south: -40, north: 12, west: -180, east: -140 },
];

const rows = [];
for (const r of regions) {
  for (let lat = r.south; lat <= r.north; lat += 1) {
    for (let lon = r.west; lon <= r.east; lon += 1) {
      const p = model.point([lat, lon, heightKm]);
      rows.push(`${lat},${lon},${p.x.toFixed(2)},${p.y.toFixed(2)},${p.z.toFixed(2)}`);
    }
  }
}

const text =
  '# WMM2025 field at 110 km, epoch 2026.0, from the npm package geomagnetism 0.2.0 (north X, east Y, down Z, nT).\n' +
  '# Made by tools/dipgen/make-field-table.js; geodetic latitude, longitude east, 1-degree grid.\n' +
  'latitude,longitude,north_nT,east_nT,down_nT\n' +
  rows.join('\n') + '\n';
const tmp = out + '.tmp-' + process.pid;
fs.writeFileSync(tmp, text);
fs.renameSync(tmp, out);
