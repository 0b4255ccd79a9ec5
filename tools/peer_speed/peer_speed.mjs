// Times @neaps/tide-predictor through its documented API on one station: one year of heights
// at one-minute steps (getTimelinePrediction) and a year's high and low waters
// (getExtremesPrediction), and writes the station's constituents for this suite's side of
// the comparison. Run by peer_speed.sh (by hand, never by CI), which installs the package
// next to this script's copy.
//
//   node peer_speed.mjs STATION_JSON START_ISO REPEATS CONSTITUENTS_OUT RESULT_OUT

import { createTidePredictor } from "@neaps/tide-predictor";
import { readFileSync, writeFileSync } from "node:fs";

const [stationFile, startIso, repeatsText, constituentsOut, resultOut] = process.argv.slice(2);
if (!resultOut) {
  console.error("usage: node peer_speed.mjs STATION_JSON START_ISO REPEATS CONSTITUENTS_OUT RESULT_OUT");
  process.exit(2);
}
const fixture = JSON.parse(readFileSync(stationFile, "utf8"));
const station = fixture.station ?? fixture;
const constituents = station.harmonic_constituents;
if (!Array.isArray(constituents) || constituents.length === 0) {
  console.error(`peer_speed.mjs: ${stationFile} has no harmonic_constituents`);
  process.exit(1);
}
writeFileSync(constituentsOut,
              constituents.map((c) => `${c.name} ${c.amplitude} ${c.phase}\n`).join(""));

const minutes = 525600;
const start = new Date(startIso);
const last = new Date(start.getTime() + (minutes - 1) * 60000);
const yearEnd = new Date(start.getTime() + minutes * 60000);
const repeats = Number(repeatsText);
const predictor = createTidePredictor(constituents);

// Best of the repeats, after a day of each as a warm-up for the JIT.
function best(run) {
  let bestSeconds = Infinity, result;
  for (let k = 0; k < repeats; ++k) {
    const t0 = process.hrtime.bigint();
    result = run();
    const seconds = Number(process.hrtime.bigint() - t0) * 1e-9;
    bestSeconds = Math.min(bestSeconds, seconds);
  }
  return { seconds: bestSeconds, result };
}
const dayEnd = new Date(start.getTime() + 86400000);
predictor.getTimelinePrediction({ start, end: dayEnd, timeFidelity: 60 });
predictor.getExtremesPrediction({ start, end: dayEnd });

const heights = best(() => predictor.getTimelinePrediction({ start, end: last, timeFidelity: 60 }));
const extremes = best(() => predictor.getExtremesPrediction({ start, end: yearEnd }));
const out = {
  station: station.name ?? station.id,
  constituents: constituents.length,
  heights: { points: heights.result.length, seconds: heights.seconds,
             first: heights.result[0].level, last: heights.result[heights.result.length - 1].level },
  extremes: { count: extremes.result.length, seconds: extremes.seconds },
};
writeFileSync(resultOut, JSON.stringify(out));
