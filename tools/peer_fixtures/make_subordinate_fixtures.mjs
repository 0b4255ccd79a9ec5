// Writes the subordinate-station peer fixture: secondary ports of @neaps/tide-database whose
// reference stations are among the station fixtures, and the high and low waters that
// @neaps/tide-predictor gives for them from the reference's constituents and the port's
// offsets, through the packages' documented public API only. Run by make_fixtures.sh (by
// hand, never by CI), which installs the packages next to this script's copy.
//
//   node make_subordinate_fixtures.mjs OUTPUT_DIR

import { createTidePredictor } from "@neaps/tide-predictor";
import { stations, stationsById } from "@neaps/tide-database";
import { fileURLToPath } from "node:url";
import { readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const outDir = process.argv[2];
if (!outDir) {
  console.error("usage: node make_subordinate_fixtures.mjs OUTPUT_DIR");
  process.exit(2);
}

// References whose records are station fixtures already (stations/*.json), and how many of
// their secondary ports to take with ratios and with differences ("fixed").
const REFERENCES = [
  { id: "noaa/1612340", ratio: 2, fixed: 3 }, // Honolulu
  { id: "noaa/8518750", ratio: 3, fixed: 0 }, // New York (The Battery): ratios only
  { id: "noaa/9414290", ratio: 3, fixed: 2 }, // San Francisco (Golden Gate)
  { id: "noaa/9447130", ratio: 2, fixed: 1 }, // Seattle
  { id: "noaa/8771450", ratio: 3, fixed: 0 }, // Galveston: ratios only
  { id: "noaa/8729840", ratio: 3, fixed: 0 }, // Pensacola: diurnal
  { id: "noaa/8410140", ratio: 2, fixed: 0 }, // Eastport
];
// A week across the North American change to daylight saving time, as the station fixtures.
const SPAN = { start: "2024-03-09T00:00:00Z", end: "2024-03-16T00:00:00Z" };

const modulesDir = fileURLToPath(new URL("./node_modules/", import.meta.url));
const version = (name) =>
  JSON.parse(readFileSync(join(modulesDir, name, "package.json"), "utf8")).version;
const peer = {
  predictor: `@neaps/tide-predictor@${version("@neaps/tide-predictor")}`,
  database: `@neaps/tide-database@${version("@neaps/tide-database")}`,
};
const slug = (id) => id.replace(/[^A-Za-z0-9]+/g, "_");

// The record as the database gives it, less what a subordinate's record repeats of its
// reference (its constituents and datums: the database returns the reference's).
function subordinateRecord(station) {
  const out = {};
  for (const key in station) out[key] = station[key];
  delete out.harmonic_constituents;
  delete out.datums;
  delete out.epoch;
  return out;
}

const events = (list) =>
  list.map((e) => ({ time: e.time.toISOString(), height: e.level, type: e.high ? "high" : "low" }));

const fixture = {
  peer,
  span: SPAN,
  method:
    "createTidePredictor(reference.harmonic_constituents, { offset }).getExtremesPrediction(" +
    "{ start, end, offsets: subordinate.offsets }), offset = reference.datums.MSL - " +
    "reference.datums[reference.chart_datum]: the reference's levels above its chart datum, " +
    "so that a ratio scales heights above the chart datum",
  nodal: "the predictor's default (no option exists in its documented API)",
  time_zone: "UTC",
  references: {},
  subordinates: [],
};
for (const r of REFERENCES) {
  const ref = stationsById.get(r.id);
  if (!ref) throw new Error(`no station ${r.id}`);
  const datums = ref.datums;
  const offset = datums.MSL - datums[ref.chart_datum];
  if (!Number.isFinite(offset)) throw new Error(`${r.id}: no MSL or ${ref.chart_datum}`);
  const predictor = createTidePredictor(ref.harmonic_constituents, { offset });
  const span = { start: new Date(SPAN.start), end: new Date(SPAN.end) };
  fixture.references[r.id] = {
    station_file: `stations/${slug(r.id)}.json`,
    chart_datum: ref.chart_datum,
    offset,
    extremes: events(predictor.getExtremesPrediction(span)),
  };
  const ports = stations.filter((s) => s.type === "subordinate" && s.kind === "tide" &&
                                       s.offsets?.reference === r.id && s.license?.commercial_use);
  const chosen = [
    ...ports.filter((s) => s.offsets.height?.type === "ratio").slice(0, r.ratio),
    ...ports.filter((s) => s.offsets.height?.type === "fixed").slice(0, r.fixed),
  ];
  if (chosen.length !== r.ratio + r.fixed) throw new Error(`${r.id}: too few secondary ports`);
  for (const s of chosen) {
    fixture.subordinates.push({
      station: subordinateRecord(s),
      extremes: events(predictor.getExtremesPrediction({ ...span, offsets: s.offsets })),
    });
  }
}
const file = join(outDir, "subordinates.json");
writeFileSync(file, JSON.stringify(fixture) + "\n");
console.log(`wrote ${fixture.subordinates.length} subordinate stations to ${file} ` +
            `(${statSync(file).size} bytes)`);
