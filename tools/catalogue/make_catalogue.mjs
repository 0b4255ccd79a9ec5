// Writes the suite's station catalogue from the open tide database @neaps/tide-database:
// every tide and current station that the package exports as accepted (`stations`),
// through its documented public API only. Run by make_catalogue.sh (by hand, never by CI),
// which installs the package next to this script's copy.
//
//   node make_catalogue.mjs OUTPUT_FILE
//
// The file's format is described in docs/station-catalogue.md: a head of comment lines
// (the package, its licence and its NOTICE), an index of one tab-separated line per
// station, then one JSON record per line, found through the index's byte offsets.

import { stations } from "@neaps/tide-database";
import { fileURLToPath } from "node:url";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const outFile = process.argv[2];
if (!outFile) {
  console.error("usage: node make_catalogue.mjs OUTPUT_FILE");
  process.exit(2);
}

const modulesDir = fileURLToPath(new URL("./node_modules/", import.meta.url));
const packageDir = join(modulesDir, "@neaps/tide-database");
const meta = JSON.parse(readFileSync(join(packageDir, "package.json"), "utf8"));
const notice = readFileSync(join(packageDir, "NOTICE"), "utf8").trimEnd().split("\n");
const copyright = readFileSync(join(packageDir, "LICENSE"), "utf8").split("\n")
  .filter((line) => /^\s*Copyright/i.test(line)).map((line) => line.trim());

// Numbers to seven significant digits: the database keeps them as 32-bit floats, whose
// precision that is, so nothing of the record is lost and the file stays small.
function round(value) {
  if (typeof value === "number") return Number.isInteger(value) ? value : Number(value.toPrecision(7));
  if (Array.isArray(value)) return value.map(round);
  if (value && typeof value === "object") {
    const out = {};
    for (const key of Object.keys(value)) out[key] = round(value[key]);
    return out;
  }
  return value;
}

// A field of the index: one line, no tab.
function cell(text) {
  return String(text ?? "").replace(/[\t\r\n]+/g, " ").trim();
}

// The record as the database gives it, less its quality evaluation (the package exports
// accepted records only). A subordinate's constituents and datums are read as its
// reference's (the package's README says so), so they are left to the reference's record.
function record(station) {
  const out = {};
  for (const key in station) out[key] = station[key];
  for (const key of ["harmonic_constituents", "datums", "epoch", "offsets"])
    if (station[key] !== undefined) out[key] = station[key];
  delete out.quality;
  if (out.type === "subordinate") {
    delete out.harmonic_constituents;
    delete out.datums;
  }
  // The credit fields, the same for thousands of records, once in the head.
  const credit = {};
  for (const key of ["attribution", "license", "disclaimers"])
    if (out[key] !== undefined) {
      credit[key] = out[key];
      delete out[key];
    }
  const creditText = JSON.stringify(credit);
  if (!credits.has(creditText)) credits.set(creditText, credits.size);
  out.credit = credits.get(creditText);
  // Constituents as [name, amplitude, phase] triples.
  if (out.harmonic_constituents) {
    out.harmonics = out.harmonic_constituents.map((c) => [c.name, c.amplitude, c.phase]);
    delete out.harmonic_constituents;
  }
  return round(out);
}
const credits = new Map();

function referenceOf(station) {
  return station.offsets?.reference ?? station.current?.offsets?.reference ?? "";
}

const sorted = [...stations].sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
const index = [];
const records = [];
let offset = 0;
for (const station of sorted) {
  const line = JSON.stringify(record(station)) + "\n";
  const length = Buffer.byteLength(line) - 1;
  const aliases = (station.aliases ?? []).map(cell).filter((a) => a).join("|");
  index.push([station.id, station.name, station.locality, station.region, station.country,
              aliases, round(station.latitude), round(station.longitude), station.kind,
              station.type, referenceOf(station), offset, length].map(cell).join("\t"));
  records.push(line);
  offset += Buffer.byteLength(line);
}

const head = [
  "# helixor station catalogue 1",
  `# from ${meta.name} ${meta.version} (${meta.license} licence; ${copyright.join("; ")})`,
  "# every record keeps its own licence and attribution fields",
  ...notice.map((line) => ("# " + line).trimEnd()),
  ...[...credits.keys()].map((text, i) => `@credit ${i} ${text}`),
  "# columns: id, name, locality, region, country, aliases, latitude, longitude, kind, " +
    "type, reference, offset, length",
  `@index ${index.length}`,
];
const text = head.join("\n") + "\n" + index.join("\n") + "\n" + `@records ${offset}\n` +
  records.join("");
writeFileSync(outFile, text);
console.log(`${index.length} stations, ${Buffer.byteLength(text)} bytes in ${outFile}`);
