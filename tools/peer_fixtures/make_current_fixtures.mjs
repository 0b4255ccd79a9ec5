// Writes the open tide database's records of a few current stations (@neaps/tide-database,
// MIT; the records' own licences in them) as JSON files, through the package's documented
// public API only. Run by make_current_fixtures.sh (by hand, never by CI):
//
//   node make_current_fixtures.mjs OUTPUT_DIR
import { stationsById } from "@neaps/tide-database";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const out = process.argv[2];
if (!out) {
  console.error("usage: node make_current_fixtures.mjs OUTPUT_DIR");
  process.exit(64);
}
// A reference current of a depth bin (Galveston Bay entrance, bin 2), and a subordinate
// current station with its offsets (Eastport) with the reference it names.
const IDS = ["noaa/ACT8851@2", "noaa/ACT0091", "noaa/EPT0003@11"];

mkdirSync(out, { recursive: true });
for (const id of IDS) {
  const s = stationsById.get(id);
  if (!s) throw new Error(`no station ${id}`);
  if (!s.license?.commercial_use) throw new Error(`${id}: not licensed for commercial use`);
  // Every field, the lazily decoded ones included.
  const record = {};
  for (const key in s) record[key] = s[key];
  for (const key of ["harmonic_constituents", "datums", "epoch", "current"])
    if (s[key] !== undefined) record[key] = s[key];
  const file = id.replace(/[\/@]/g, "_") + ".json";
  writeFileSync(join(out, file), JSON.stringify(record, null, 1) + "\n");
  console.log(`${file}: ${s.name}, ${s.type}, ${record.harmonic_constituents.length} constituents`);
}
