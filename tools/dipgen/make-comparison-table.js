#!/usr/bin/env node
// Writes independent-inclinations.csv: the inclination of the WMM2025 field
// as computed by an independent implementation, the npm package "magvar"
// (its own code and its own copy of NOAA's coefficients), on a grid of points,
// heights and epochs. tests_tools compares dipgen's model with it.
//
// Run by tools/regenerate-data after `npm ci` in tools/:
//   node tools/dipgen/make-comparison-table.js tools/dipgen/independent-inclinations.csv
'use strict';
const fs = require('fs');
const path = require('path');
const { magneticField } = require(path.join(__dirname, '..', 'node_modules', 'magvar'));

const out = process.argv[2];
if (!out) {
  console.error('usage: make-comparison-table.js OUTPUT.csv');
  process.exit(1);
}

const rows = [];
const add = (lat, lon, alt, epoch) => {
  const f = magneticField(lat, lon, alt, epoch);
  rows.push(`${lat},${lon},${alt},${epoch.toFixed(2)},${f.inclination.toFixed(2)}`);
};
const range = (from, to, step) => {
  const v = [];
  for (let x = from; step > 0 ? x <= to : x >= to; x += step) v.push(x);
  return v;
};

// The dip table's area at the bundled defaults (110 km, 2026.0).
for (const lat of range(10, 65, 5))
  for (const lon of [-55, ...range(-60, -130, -10), -135]) add(lat, lon, 110, 2026.0);
// The same area at other heights and epochs.
for (const alt of [0, 350])
  for (const epoch of [2025.0, 2029.5])
    for (const lat of range(10, 65, 11)) for (const lon of range(-55, -135, -20)) add(lat, lon, alt, epoch);
// Around the globe.
for (const lat of range(-75, 75, 30)) for (const lon of range(-180, 150, 60)) add(lat, lon, 110, 2027.25);

const text =
  '# Inclination (degrees, rounded to 0.01 by magvar) of WMM2025 from the npm package magvar 2.2.0.\n' +
  '# Made by tools/dipgen/make-comparison-table.js; geodetic latitude, longitude east, height km above WGS-84.\n' +
  'latitude,longitude,altitude_km,epoch,inclination_deg\n' +
  rows.join('\n') + '\n';
const tmp = out + '.tmp-' + process.pid;
fs.writeFileSync(tmp, text);
fs.renameSync(tmp, out);
