// Writes the peer fixtures: station records of @neaps/tide-database and the predictions and
// high/low waters that @neaps/tide-predictor makes from them, through the packages'
// documented public API only. Run by make_fixtures.sh (by hand, never by CI), which
// installs the packages next to this script's copy.
//
//   node make_fixtures.mjs OUTPUT_DIR

import { createTidePredictor } from "@neaps/tide-predictor";
import { stationsById } from "@neaps/tide-database";
import { fileURLToPath } from "node:url";
import { mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const outDir = process.argv[2];
if (!outDir) {
  console.error("usage: node make_fixtures.mjs OUTPUT_DIR");
  process.exit(2);
}

// Stations by regime, latitude and hemisphere; ids are the database's.
const STATION_IDS = [
  // semidiurnal
  "noaa/9455920", // Anchorage: the record with 100+ constituents
  "noaa/8518750", "noaa/8410140", "ticon/newlyn-new-gbr-bodc", "ticon/brest-822-fra-uhslc_fd",
  "ticon/cuxhaven-825-deu-uhslc_fd", "ticon/reykjavik-reyk-isl-icg", "kartverket/BGO",
  "kartverket/HFT", "kartverket/NYA", "ticon/dakar-223-sen-uhslc_fd",
  "ticon/baltra-003-ecu-uhslc_fd", "ticon/mombasa-101-ken-uhslc_fd",
  "ticon/puerto_montt-684-chl-uhslc_fd", "ticon/bluff-072-nzl-uhslc_fd",
  "ticon/mossel_bay-185-zaf-uhslc_fd", "ticon/kerguelen-180-fra-uhslc_fd",
  // mixed, mainly semidiurnal
  "noaa/9447130", "noaa/9414290", "noaa/1612340", "ticon/hong_kong-329-hkg-uhslc_fd",
  "ticon/thule_pituffik-808-dnk-uhslc_fd", "ticon/tuktoyaktuk-6485-can-meds",
  "ticon/cairns-59060-aus-bom", "ticon/buenos_aires-285a-arg-uhslc_rq",
  "ticon/ushuaia-600-arg-uhslc_fd", "ticon/syowa_antarctica-127-ata-uhslc_fd",
  // mixed, mainly diurnal
  "noaa/8771450", "ticon/manila-370-phl-uhslc_fd", "ticon/albany-62120-aus-bom",
  "ticon/faraday-700-ata-uhslc_fd",
  // diurnal
  "noaa/8729840", "noaa/9468691", "ticon/hon_dau-650a-vnm-uhslc_rq",
  "ticon/karumba-63580-aus-bom", "ticon/jakarta-161a-idn-uhslc_rq",
  "ticon/mawson-177-aus-uhslc_fd",
];
// One year of hourly heights for these (the analysis of a peer's prediction).
const YEAR_IDS = ["noaa/9447130", "noaa/9455920", "ticon/karumba-63580-aus-bom"];

// Three days at 6-minute steps across the 2024 change to daylight saving time in North
// America (2024-03-10), so that later time-zone tests can use them.
const SPAN = { start: "2024-03-09T00:00:00Z", end: "2024-03-12T00:00:00Z", stepSeconds: 360 };
const YEAR = { start: "2024-01-01T00:00:00Z", end: "2025-01-01T00:00:00Z", stepSeconds: 3600 };

// The packages' metadata, read from where make_fixtures.sh installed them.
const modulesDir = fileURLToPath(new URL("./node_modules/", import.meta.url));
function packageInfo(name) {
  const dir = join(modulesDir, name);
  const meta = JSON.parse(readFileSync(join(dir, "package.json"), "utf8"));
  let copyright = [];
  try {
    copyright = readFileSync(join(dir, "LICENSE"), "utf8").split("\n")
      .filter((line) => /^\s*Copyright/i.test(line)).map((line) => line.trim());
  } catch {
    // No LICENSE file in the package: package.json is all it states.
  }
  return { name: meta.name, version: meta.version, license: meta.license, author: meta.author,
           repository: meta.repository?.url, license_file_copyright: copyright };
}
const PEER = {
  predictor: packageInfo("@neaps/tide-predictor"),
  database: packageInfo("@neaps/tide-database"),
};
const peerTag = {
  predictor: `${PEER.predictor.name}@${PEER.predictor.version}`,
  database: `${PEER.database.name}@${PEER.database.version}`,
};

// The record as the database gives it: every field, the lazily decoded ones included.
function record(station) {
  const out = {};
  for (const key in station) out[key] = station[key];
  for (const key of ["harmonic_constituents", "datums", "epoch", "offsets"]) {
    if (station[key] !== undefined) out[key] = station[key];
  }
  out.harmonic_constituents = station.harmonic_constituents.map((c) => ({ ...c }));
  return out;
}

function amplitudeOf(constituents, name) {
  const c = constituents.find((x) => x.name === name);
  return c ? c.amplitude : 0;
}

// Form factor (K1 + O1) / (M2 + S2) and the usual classes.
function regime(constituents) {
  const F = (amplitudeOf(constituents, "K1") + amplitudeOf(constituents, "O1")) /
            (amplitudeOf(constituents, "M2") + amplitudeOf(constituents, "S2"));
  const name = F <= 0.25 ? "semidiurnal" : F <= 1.5 ? "mixed, mainly semidiurnal"
             : F <= 3 ? "mixed, mainly diurnal" : "diurnal";
  return { form_factor: F, regime: name };
}

// Names the peer gives no tide for: each constituent alone, at many instants.
function unknownToPeer(constituents) {
  const t0 = Date.parse("2024-01-01T00:00:00Z");
  return constituents.filter((c) => {
    const p = createTidePredictor([{ name: c.name, amplitude: 1, phase: 0 }]);
    for (let k = 0; k < 100; k++) {
      if (p.getWaterLevelAtTime({ time: new Date(t0 + k * 7.3 * 3600e3) }).level !== 0) return false;
    }
    return true;
  }).map((c) => ({ name: c.name, amplitude: c.amplitude, phase: c.phase }));
}

function timeline(predictor, span) {
  const options = { start: new Date(span.start), end: new Date(span.end),
                    timeFidelity: span.stepSeconds };
  const points = predictor.getTimelinePrediction(options);
  const t0 = Date.parse(span.start);
  points.forEach((p, k) => {
    if (p.time.getTime() !== t0 + k * span.stepSeconds * 1000) {
      throw new Error(`timeline point ${k} at ${p.time.toISOString()}, not on the step`);
    }
  });
  return points;
}

// Turning points of the stepped series that no extreme of the peer's (same type, within 30
// minutes) stands for: the peer's list leaves them out, and the fixture says so.
function turningPointsWithoutEvent(points, events) {
  const missed = [];
  for (let k = 1; k + 1 < points.length; k++) {
    const [a, b, c] = [points[k - 1].level, points[k].level, points[k + 1].level];
    const type = b > a && b >= c ? "high" : b < a && b <= c ? "low" : null;
    if (!type) continue;
    const t = points[k].time.getTime();
    const matched = events.some((e) => (e.high ? "high" : "low") === type &&
                                       Math.abs(e.time.getTime() - t) <= 1800e3);
    if (!matched) missed.push({ time: iso(points[k].time), height: b, type });
  }
  return missed;
}

const iso = (d) => d.toISOString();
const slug = (id) => id.replace(/[^A-Za-z0-9]+/g, "_");
const nodalNote = "the predictor's default (no option exists in its documented API)";

rmSync(join(outDir, "stations"), { recursive: true, force: true });
rmSync(join(outDir, "year"), { recursive: true, force: true });
mkdirSync(join(outDir, "stations"), { recursive: true });
mkdirSync(join(outDir, "year"), { recursive: true });

const manifest = { peer: PEER, span: SPAN, year_span: YEAR, stations: [], year: [] };
for (const id of STATION_IDS) {
  const station = stationsById.get(id);
  if (!station) throw new Error(`no station ${id} in ${peerTag.database}`);
  const rec = record(station);
  const constituents = rec.harmonic_constituents;
  if (constituents.length === 0) throw new Error(`station ${id} has no constituents`);
  const predictor = createTidePredictor(constituents);
  const points = timeline(predictor, SPAN);
  const extremes = predictor.getExtremesPrediction({ start: new Date(SPAN.start),
                                                     end: new Date(SPAN.end) });
  const derived = { ...regime(constituents), constituent_count: constituents.length,
                    unknown_to_peer: unknownToPeer(constituents) };
  const fixture = {
    peer: peerTag,
    station: rec,
    derived,
    prediction: {
      call: "createTidePredictor(station.harmonic_constituents).getTimelinePrediction",
      predictor_options: {},
      options: { start: SPAN.start, end: SPAN.end, timeFidelity: SPAN.stepSeconds },
      datum: "none: heights about the mean of the constituents (MSL); no offset option given",
      time_zone: "UTC (times are instants; ISO 8601 with Z)",
      nodal: nodalNote,
      step_seconds: SPAN.stepSeconds,
      times: points.map((p) => iso(p.time)),
      heights: points.map((p) => p.level),
    },
    extremes: {
      call: "createTidePredictor(station.harmonic_constituents).getExtremesPrediction",
      options: { start: SPAN.start, end: SPAN.end },
      datum: "as prediction.datum",
      events: extremes.map((e) => ({ time: iso(e.time), height: e.level,
                                      type: e.high ? "high" : "low" })),
      series_turning_points_without_event: turningPointsWithoutEvent(points, extremes),
    },
  };
  const file = `stations/${slug(id)}.json`;
  writeFileSync(join(outDir, file), JSON.stringify(fixture) + "\n");
  manifest.stations.push({ id, name: rec.name, file, latitude: rec.latitude,
                           longitude: rec.longitude, constituents: constituents.length,
                           regime: derived.regime, form_factor: +derived.form_factor.toFixed(3),
                           unknown_to_peer: derived.unknown_to_peer.map((c) => c.name),
                           extremes: fixture.extremes.events.length,
                           turning_points_without_event:
                             fixture.extremes.series_turning_points_without_event.length,
                           bytes: statSync(join(outDir, file)).size });
}

for (const id of YEAR_IDS) {
  const station = stationsById.get(id);
  const predictor = createTidePredictor(station.harmonic_constituents);
  const points = timeline(predictor, YEAR);
  const fixture = {
    peer: peerTag,
    station_id: id,
    station_file: `stations/${slug(id)}.json`,
    call: "createTidePredictor(station.harmonic_constituents).getTimelinePrediction",
    predictor_options: {},
    options: { start: YEAR.start, end: YEAR.end, timeFidelity: YEAR.stepSeconds },
    datum: "none: heights about the mean of the constituents (MSL)",
    time_zone: "UTC",
    nodal: nodalNote,
    start: YEAR.start,
    step_seconds: YEAR.stepSeconds,
    note: "heights[k] is the height at start + k * step_seconds",
    heights: points.map((p) => p.level),
  };
  const file = `year/${slug(id)}.json`;
  writeFileSync(join(outDir, file), JSON.stringify(fixture) + "\n");
  manifest.year.push({ id, file, points: points.length,
                       bytes: statSync(join(outDir, file)).size });
}

// Black-box probes of the peer's conventions: single constituents of amplitude 1 with phase
// 0 and 90 at 0 h UTC of dates spanning a nodal cycle, and a few behaviours.
const PROBE_NAMES = ["M2", "S2", "N2", "K2", "K1", "O1", "P1", "Q1", "M4", "MS4", "MF", "MM", "SA"];
const probeDates = [];
for (let t = Date.parse("2015-01-01T00:00:00Z"); t <= Date.parse("2034-12-31T00:00:00Z");
     t += 45 * 86400e3) probeDates.push(new Date(t));
const single = (name, phase, extra = {}) =>
  createTidePredictor([{ name, amplitude: 1, phase, ...extra }]);
const probe = { peer: peerTag, times: probeDates.map(iso), constituents: {}, checks: {} };
for (const name of PROBE_NAMES) {
  const p0 = single(name, 0), p90 = single(name, 90);
  probe.constituents[name] = {
    phase0: probeDates.map((time) => p0.getWaterLevelAtTime({ time }).level),
    phase90: probeDates.map((time) => p90.getWaterLevelAtTime({ time }).level),
  };
}
{
  // Does a timeline hold u and f at its start, or take them at each time?
  const span = { start: "2024-01-01T00:00:00Z", end: "2025-01-01T00:00:00Z", stepSeconds: 86400 };
  const p = single("M2", 0);
  const points = timeline(p, span);
  const diffs = points.map((q) => q.level - p.getWaterLevelAtTime({ time: q.time }).level);
  probe.checks.timeline_vs_level_at_time = {
    constituent: "M2", span,
    max_abs_difference: Math.max(...diffs.map(Math.abs)),
    difference_at_end: diffs[diffs.length - 1],
  };
  // Is a given speed used?
  const t = new Date("2024-06-01T12:00:00Z");
  probe.checks.speed_field = {
    time: iso(t),
    without_speed: single("M2", 0).getWaterLevelAtTime({ time: t }).level,
    with_speed_28_9841042: single("M2", 0, { speed: 28.9841042 }).getWaterLevelAtTime({ time: t }).level,
    with_speed_10: single("M2", 0, { speed: 10 }).getWaterLevelAtTime({ time: t }).level,
  };
  // offset option, letter case of names, an unknown name among known ones.
  const withOffset = createTidePredictor([{ name: "M2", amplitude: 1, phase: 0 }], { offset: 2.5 });
  probe.checks.offset_option = {
    time: iso(t), offset: 2.5,
    level_without: single("M2", 0).getWaterLevelAtTime({ time: t }).level,
    level_with: withOffset.getWaterLevelAtTime({ time: t }).level,
  };
  const level = (name) => single(name, 0).getWaterLevelAtTime({ time: t }).level;
  probe.checks.names = Object.fromEntries(
    ["M2", "m2", "MU2", "mu2", "Mm", "MM", "SIGMA1", "sigma1", "LAM2", "LAMBDA2", "lambda2",
     "RHO", "RHO1", "SA_KV", "S1_KV", "ALP1", "BET1", "T3", "3L2", "XYZ9"].map((n) => [n, level(n)]));
  // Extremes against a dense series of the same prediction.
  const pm = createTidePredictor([{ name: "M2", amplitude: 1, phase: 0 },
                                  { name: "K1", amplitude: 0.4, phase: 30 }]);
  const ex = pm.getExtremesPrediction({ start: new Date("2024-03-01T00:00:00Z"),
                                        end: new Date("2024-03-03T00:00:00Z") });
  probe.checks.extremes_vs_dense = ex.map((e) => {
    let best = null;
    for (let s = -3600; s <= 3600; s++) {
      const time = new Date(e.time.getTime() + s * 1000);
      const v = pm.getWaterLevelAtTime({ time }).level;
      if (best === null || (e.high ? v > best.v : v < best.v)) best = { s, v };
    }
    return { time: iso(e.time), level: e.level, type: e.high ? "high" : "low",
             dense_extreme_offset_seconds: best.s, dense_extreme_level: best.v };
  });
}
writeFileSync(join(outDir, "probe.json"), JSON.stringify(probe) + "\n");
manifest.probe = { file: "probe.json", bytes: statSync(join(outDir, "probe.json")).size };
writeFileSync(join(outDir, "manifest.json"), JSON.stringify(manifest, null, 1) + "\n");
console.log(`wrote ${manifest.stations.length} stations, ${manifest.year.length} years, probe to ${outDir}`);
