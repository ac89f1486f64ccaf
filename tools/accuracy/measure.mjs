// Measures how far the instants and the percentage that selvara-status shows
// lie from an independent high-accuracy ephemeris, over random instants from
// 1950 to 2100 and random places in three latitude bands, and writes the
// tables as Markdown.
//
//   node measure.mjs --status PATH --modules DIR --out FILE [--cases N] [--seed S] [--jobs J]
//
// PATH is the built selvara-status; DIR is the folder whose node_modules
// holds the pinned ephemeris package (installed with `npm ci`). The cases
// follow from the seed alone, so a run with the same N and seed measures the
// same instants and places.
import { execFile } from "node:child_process";
import { createRequire } from "node:module";
import { writeFileSync, readFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { Worker, isMainThread, parentPort, workerData } from "node:worker_threads";

const DAY_MS = 86400000;
const FIRST = Date.UTC(1950, 0, 1);
const END = Date.UTC(2101, 0, 1); // exclusive: the instants lie in 1950 to 2100

// The latitude bands, by |latitude| in degrees; each holds a third of the cases.
export const BANDS = [
  { key: "low", title: "|latitude| ≤ 60°", lo: 0, hi: 60 },
  { key: "sub", title: "60° < |latitude| ≤ 66.5°", lo: 60, hi: 66.5 },
  { key: "polar", title: "|latitude| > 66.5° (polar)", lo: 66.5, hi: 90 },
];

// The eleven shown instants, by their JSON names, and the percentage.
export const PHASES = [
  { key: "last_new_moon", label: "Last new moon", lon: 0 },
  { key: "first_quarter", label: "First quarter", lon: 90 },
  { key: "full_moon", label: "Full moon", lon: 180 },
  { key: "last_quarter", label: "Last quarter", lon: 270 },
  { key: "next_new_moon", label: "Next new moon", lon: 0 },
];
export const DAY_EVENTS = [
  { key: "moon_rise", label: "Moon rise", body: "Moon", kind: "rise" },
  { key: "moon_transit", label: "Moon transit", body: "Moon", kind: "transit" },
  { key: "moon_set", label: "Moon set", body: "Moon", kind: "set" },
  { key: "sun_rise", label: "Sun rise", body: "Sun", kind: "rise" },
  { key: "sun_transit", label: "Sun transit", body: "Sun", kind: "transit" },
  { key: "sun_set", label: "Sun set", body: "Sun", kind: "set" },
];
export const PERCENT = { key: "percent", label: "Illuminated percentage" };
export const ROWS = [...PHASES, ...DAY_EVENTS, PERCENT];

// A shown phase instant is matched with the true one of its kind within this
// many days; a shown rise, transit or set with the true one within this many
// hours. Events of one kind lie about 29.5 days or about 24 hours apart, so a
// match is never with the wrong event.
const PHASE_NEAR_DAYS = 3;
const EVENT_NEAR_HOURS = 6;

// The Sun's standard altitude: its centre 50' below the horizon (the upper
// limb, with 34' of refraction), as the program uses it.
const SUN_ALTITUDE = -0.8333;

// ---------------------------------------------------------------------------
// The cases: a small seeded generator (mulberry32), so the inputs are pinned.
function Generator(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export function MakeCases(count, seed) {
  const next = Generator(seed);
  const cases = [];
  for (let i = 0; i < count; ++i) {
    const band = BANDS[i % BANDS.length];
    const at = FIRST + Math.floor(next() * (END - FIRST));
    const south = next() < 0.5;
    const magnitude = band.lo + next() * (band.hi - band.lo);
    // Four decimals, as the place is written on the command line; a value
    // that rounds onto the band's lower edge is pushed just inside it.
    let lat = Math.round(magnitude * 1e4) / 1e4;
    if (lat <= band.lo && band.lo > 0) lat = band.lo + 1e-4;
    if (south) lat = -lat;
    const lonWest = Math.round((next() * 360 - 180) * 1e4) / 1e4;
    cases.push({ index: i, band: band.key, at: new Date(at).toISOString(), lat, lonWest });
  }
  return cases;
}

// ---------------------------------------------------------------------------
// One case, in a worker: the program's report, then the true events.
function RunStatus(statusPath, c) {
  const args = ["--at", c.at, "--json", "--", "Case", c.lat.toFixed(4), c.lonWest.toFixed(4)];
  const env = { ...process.env, LC_ALL: "C", TZ: "UTC" };
  return new Promise((resolve, reject) => {
    execFile(statusPath, args, { env, maxBuffer: 1 << 20 }, (error, stdout, stderr) => {
      if (error) {
        reject(new Error(`selvara-status ${args.join(" ")} failed: ${error.message} ${stderr}`));
        return;
      }
      try {
        resolve(JSON.parse(stdout));
      } catch (e) {
        reject(new Error(`selvara-status ${args.join(" ")} printed no JSON object: ${e.message}`));
      }
    });
  });
}

function Ephemeris(A) {
  const ms = (t) => t.date.getTime();
  // Every true event of one kind between from and to (milliseconds), in order.
  function Events(body, kind, observer, from, to, altitude) {
    const out = [];
    let t = A.MakeTime(new Date(from));
    for (let guard = 0; guard < 16; ++guard) {
      const limit = (to - ms(t)) / DAY_MS;
      if (limit <= 0) break;
      let found = null;
      if (kind === "transit") {
        found = A.SearchHourAngle(A.Body[body], observer, 0, t, +1).time;
        if (ms(found) > to) found = null;
      } else {
        const direction = kind === "rise" ? +1 : -1;
        if (altitude !== undefined) found = A.SearchAltitude(A.Body[body], observer, direction, t, limit, altitude);
        else found = A.SearchRiseSet(A.Body[body], observer, direction, t, limit);
      }
      if (!found) break;
      out.push(ms(found));
      t = found.AddDays(60 / 86400); // on past this one
    }
    return out;
  }
  // The Moon's apparent geocentric ecliptic longitude less the Sun's, of
  // date, in degrees: both seen where their light left them (the Moon light
  // time back, the Sun with aberration), as the almanacs define the phases.
  // The package's own MoonPhase takes the Sun without aberration, which puts
  // every phase about 40 s late.
  function Elongation(t) {
    const lightDays = A.GeoMoon(t).Length() / A.C_AUDAY;
    const moon = A.Ecliptic(A.GeoMoon(t.AddDays(-lightDays)));
    const sun = A.Ecliptic(A.GeoVector(A.Body.Sun, t, true));
    return moon.elon - sun.elon;
  }
  // The true phase (target 0, 90, 180 or 270) within three days of ms.
  function Phase(target, around) {
    const offset = (t) => {
      let d = (Elongation(t) - target) % 360;
      if (d <= -180) d += 360;
      if (d > 180) d -= 360;
      return d;
    };
    const t1 = A.MakeTime(new Date(around - 3 * DAY_MS));
    const t2 = A.MakeTime(new Date(around + 3 * DAY_MS));
    if (!(offset(t1) < 0 && offset(t2) > 0)) return null;
    return A.Search(offset, t1, t2, { dt_tolerance_seconds: 0.01 });
  }
  function Nearest(list, x) {
    let best = null;
    for (const v of list) if (best === null || Math.abs(v - x) < Math.abs(best - x)) best = v;
    return best;
  }
  return { Events, Nearest, Phase, ms };
}

async function Measure(A, statusPath, c) {
  const E = Ephemeris(A);
  const shown = await RunStatus(statusPath, c);
  if (shown.at !== c.at) throw new Error(`selvara-status reported ${shown.at} for --at ${c.at}`);
  const now = Date.parse(c.at);
  const observer = new A.Observer(c.lat, -c.lonWest, 0);
  const result = { band: c.band, diff: {}, status: {}, phaseLessDeltaT: {}, moonOwnAltitude: {} };

  // The phase instants: the true phase of the same kind nearest the shown one.
  for (const p of PHASES) {
    const s = Date.parse(shown.events[p.key]);
    const found = E.Phase(p.lon, s);
    if (!found) {
      result.status[p.key] = "spurious";
      continue;
    }
    result.status[p.key] = "matched";
    result.diff[p.key] = (s - E.ms(found)) / 1000;
    // What is left when the instant is read as dynamical time, as computed.
    result.phaseLessDeltaT[p.key] = result.diff[p.key] - (found.tt - found.ut) * 86400;
  }

  // Rise, transit and set: the program's lines are for the current UT day.
  const day = Math.floor(now / DAY_MS) * DAY_MS;
  const from = day - 1.5 * DAY_MS, to = day + 2.5 * DAY_MS;
  for (const e of DAY_EVENTS) {
    const altitude = e.body === "Sun" && e.kind !== "transit" ? SUN_ALTITUDE : undefined;
    const truth = E.Events(e.body, e.kind, observer, from, to, altitude);
    const onDay = truth.some((t) => t >= day && t < day + DAY_MS);
    const value = shown.events[e.key];
    if (value === null) {
      result.status[e.key] = onDay ? "missing" : "none";
      continue;
    }
    const s = Date.parse(value);
    const near = E.Nearest(truth, s);
    if (near === null || Math.abs(near - s) > EVENT_NEAR_HOURS * 3600000) {
      result.status[e.key] = "spurious";
      continue;
    }
    result.status[e.key] = "matched";
    result.diff[e.key] = (s - near) / 1000;
    if (e.body === "Moon" && e.kind !== "transit") {
      // Against the altitude the program itself aims at: the topocentric
      // centre at 0.7275 times the horizontal parallax less 34', which
      // counts the parallax a second time. What is left is the program's
      // own error of method (one correction pass, series, time scale).
      const t = A.MakeTime(new Date(near));
      const distanceKm = A.GeoMoon(t).Length() * A.KM_PER_AU;
      const parallax = (Math.asin(6378.14 / distanceKm) * 180) / Math.PI;
      const own = E.Events("Moon", e.kind, observer, near - 6 * 3600000, near + 6 * 3600000, 0.7275 * parallax - 34 / 60);
      const ownNear = E.Nearest(own, s);
      if (ownNear !== null) result.moonOwnAltitude[e.key] = (s - ownNear) / 1000;
    }
  }

  // The shown percentage against the true illuminated fraction at the instant.
  const fraction = A.Illumination(A.Body.Moon, A.MakeTime(new Date(now))).phase_fraction;
  result.status.percent = "matched";
  result.diff.percent = shown.percent - 100 * fraction;
  return result;
}

async function WorkerMain() {
  const { statusPath, modules, cases } = workerData;
  const A = createRequire(path.join(modules, "package.json"))("astronomy-engine");
  const results = [];
  for (const c of cases) results.push({ index: c.index, case: c, ...(await Measure(A, statusPath, c)) });
  parentPort.postMessage(results);
}

// ---------------------------------------------------------------------------
// The statistics and the document.
function Stats(values) {
  if (values.length === 0) return null;
  const sorted = [...values].sort((a, b) => a - b);
  const n = sorted.length;
  const median = n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  const abs = values.map(Math.abs).sort((a, b) => a - b);
  const p95 = abs[Math.max(0, Math.ceil(0.95 * n) - 1)];
  let max = values[0];
  for (const v of values) if (Math.abs(v) > Math.abs(max)) max = v;
  return { n, median, p95, max };
}

function Signed(v, digits) {
  const text = Math.abs(v).toFixed(digits);
  if (Number(text) === 0) return text;
  return (v < 0 ? "−" : "+") + text;
}

// Seconds as people read them: whole seconds, minutes from 10 minutes on,
// hours from 2 hours on.
function Seconds(v, signed = true) {
  const a = Math.abs(v);
  const sign = signed ? (v < 0 ? "−" : "+") : "";
  if (a < 10) return signed ? Signed(v, 1) + " s" : a.toFixed(1) + " s";
  if (a < 600) return `${Math.round(a) === 0 ? "" : sign}${Math.round(a)} s`;
  if (a < 7200) return `${sign}${(a / 60).toFixed(1)} min`;
  return `${sign}${(a / 3600).toFixed(1)} h`;
}

function Cell(row, stats, which) {
  if (!stats) return "—";
  if (row.key === "percent") return which === "p95" ? stats.p95.toFixed(2) : Signed(stats[which], 2);
  return Seconds(stats[which], which !== "p95");
}

function StatsTable(rows, valuesOf) {
  const lines = ["| shown − true | n | median | 95 % within | largest |", "|---|---:|---:|---:|---:|"];
  for (const row of rows) {
    const s = Stats(valuesOf(row));
    lines.push(`| ${row.label} | ${s ? s.n : 0} | ${Cell(row, s, "median")} | ${Cell(row, s, "p95")} | ${Cell(row, s, "max")} |`);
  }
  return lines.join("\n");
}

// The short table: the rows people look for, pooled.
export const SHORT_ROWS = [
  { label: "Phase instants", keys: PHASES.map((p) => p.key) },
  { label: "Sun rise and set", keys: ["sun_rise", "sun_set"] },
  { label: "Sun transit", keys: ["sun_transit"] },
  { label: "Moon transit", keys: ["moon_transit"] },
  { label: "Moon rise", keys: ["moon_rise"] },
  { label: "Moon set", keys: ["moon_set"] },
  { label: "Percentage (points)", keys: ["percent"] },
];

function ShortTable(results) {
  const pick = (keys, bands) =>
    results.filter((r) => bands.includes(r.band)).flatMap((r) => keys.map((k) => r.diff[k]).filter((v) => v !== undefined));
  const lines = [
    "| shown − true | median, \\|lat\\| ≤ 60° | 95 % within, \\|lat\\| ≤ 60° | largest, \\|lat\\| ≤ 60° | largest, 60°–66.5° | largest, polar |",
    "|---|---:|---:|---:|---:|---:|",
  ];
  for (const row of SHORT_ROWS) {
    const asRow = { key: row.keys[0] === "percent" ? "percent" : "time" };
    const low = Stats(pick(row.keys, ["low"]));
    const sub = Stats(pick(row.keys, ["sub"]));
    const polar = Stats(pick(row.keys, ["polar"]));
    lines.push(`| ${row.label} | ${Cell(asRow, low, "median")} | ${Cell(asRow, low, "p95")} | ${Cell(asRow, low, "max")} | ${Cell(asRow, sub, "max")} | ${Cell(asRow, polar, "max")} |`);
  }
  return lines.join("\n");
}

function CountTable(results) {
  const lines = [
    "| event | matched | shown, no true event within reach | not shown, a true one on the day | neither |",
    "|---|---:|---:|---:|---:|",
  ];
  for (const row of [...PHASES, ...DAY_EVENTS]) {
    const count = (s) => results.filter((r) => r.status[row.key] === s).length;
    lines.push(`| ${row.label} | ${count("matched")} | ${count("spurious")} | ${count("missing")} | ${count("none")} |`);
  }
  return lines.join("\n");
}

function Document(results, options, A, version) {
  const deltaT = (y) => {
    const t = A.MakeTime(new Date(Date.UTC(y, 0, 1)));
    return Math.round((t.tt - t.ut) * 86400);
  };
  const all = (key, field = "diff", bands = BANDS.map((b) => b.key)) =>
    results.filter((r) => bands.includes(r.band)).map((r) => r[field][key]).filter((v) => v !== undefined);
  const phaseAll = Stats(PHASES.flatMap((p) => all(p.key)));
  const phaseLess = Stats(PHASES.flatMap((p) => all(p.key, "phaseLessDeltaT")));
  const moonRows = DAY_EVENTS.filter((e) => e.body === "Moon" && e.kind !== "transit");
  const own = (key, bands) => Stats(all(key, "moonOwnAltitude", bands));
  const actual = (key, bands) => Stats(all(key, "diff", bands));
  const fmt = (s) => (s ? `median ${Seconds(s.median)}, 95 % within ${Seconds(s.p95, false)}, largest ${Seconds(s.max)}` : "no events");

  const out = [];
  out.push("# How far Selvara's times are from the sky");
  out.push("");
  out.push(
    "Selvara computes its times with the classic formulas of *Astronomical Algorithms* and keeps some of their " +
      "known simplifications on purpose. This page measures what that costs: it compares every instant and the " +
      "percentage that `selvara-status --json` shows with an independent high-accuracy ephemeris. It is written " +
      "by `scripts/accuracy`; the figures below are from its last full run."
  );
  out.push("");
  out.push("## In short");
  out.push("");
  out.push(`Shown minus true, over ${results.length} random instants and places (see below for every event and band):`);
  out.push("");
  out.push(ShortTable(results));
  out.push("");
  out.push("## How it was measured");
  out.push("");
  out.push(
    `- **Cases**: ${results.length} instants drawn uniformly from 1950-01-01 to 2100-12-31 (UT), each with a ` +
      `place: a third in each latitude band, north or south with equal chance, at any longitude. The generator ` +
      `is seeded (seed ${options.seed}), so \`scripts/accuracy --cases ${results.length} --seed ${options.seed}\` ` +
      `measures the same cases again.`
  );
  out.push(
    "- **Shown**: the built `selvara-status --at INSTANT --json NAME LAT LON` for each case (`LC_ALL=C`, " +
      "`TZ=UTC`): the five phase instants of its `events`, the six rise, transit and set instants, and `percent`."
  );
  out.push(
    `- **True**: the npm package \`astronomy-engine\` ${version}, pinned by \`tools/accuracy/package-lock.json\`. ` +
      "It is a small open-source ephemeris that its authors state is accurate to within ±1 arcminute, built on the " +
      "VSOP87 planetary theory and the NOVAS C 3.1 models (the Moon from the Improved Lunar Ephemeris, after " +
      "Brown's theory, as Montenbruck and Pfleger give it), tested against NOVAS and JPL Horizons. It turns " +
      "universal time into dynamical time with the polynomials for ΔT of NASA's Five Millennium Canon of Solar Eclipses; for instants still to come " +
      "ΔT is their forecast, so there the \"true\" universal time is one too. Its searches stop within 0.1 s. An arcminute is about 4 s of a rise " +
      "or set at the equator and about 2 min of a phase instant (the Moon gains half an arcminute a minute on the " +
      "Sun); its actual lunar and solar errors are far smaller, but differences of a few seconds are at the edge " +
      "of what this comparison can tell."
  );
  out.push(
    "- **Events**, as the program defines them: the phase instants are when the Moon's apparent geocentric " +
      "longitude is 0°, 90°, 180° and 270° ahead of the Sun's (computed here from the package's positions, the " +
      "Sun with aberration and the Moon light time back: the package's own phase search takes the Sun without " +
      "aberration, which puts every phase about 40 s late); the Sun rises and sets when its centre is 0.8333° " +
      "below the horizon (the upper limb with standard refraction, geometric altitude); the Moon when its " +
      "topocentric upper limb touches the horizon with 34′ of refraction; a transit is the upper meridian " +
      "crossing (hour angle 0), seen or not. The percentage is the geocentric illuminated fraction at the " +
      "instant."
  );
  out.push(
    `- **Matching**: each shown event is compared with the nearest true event of the same kind: a phase within ` +
      `${PHASE_NEAR_DAYS} days, a rise, transit or set within ${EVENT_NEAR_HOURS} hours. The program's rise, ` +
      "transit and set lines are for the current day in universal time, so a true event counts as missing when " +
      "it falls on that UT day and the line shows none. A shown event with no true one within reach, a missing " +
      "one, and days where both show none are counted apart and kept out of the figures."
  );
  out.push(
    "- **Figures**: the median of shown − true (signed: + means the program is late), the value that 95 % of " +
      "the differences stay within (either sign), and the largest difference (with its sign). Seconds, " +
      "minutes from 10 minutes on, hours from 2 hours on; the percentage in percentage points."
  );
  out.push("");
  out.push("## Why the times differ");
  out.push("");
  out.push(
    `- **Dynamical time shown as universal time.** The phase instants are computed in dynamical time (TT) and ` +
      `shown as if they were universal time, so they are late by ΔT: about ${deltaT(1950)} s in 1950, ` +
      `${deltaT(2000)} s in 2000, ${deltaT(2025)} s in 2025 and, as extrapolated, ${deltaT(2100)} s in 2100. ` +
      `All phase instants: ${fmt(phaseAll)}; with ΔT taken off: ${fmt(phaseLess)}.`
  );
  out.push(
    "- **Truncated series.** The Moon's position (ch. 47), the Sun's (ch. 25), nutation (ch. 22) and the phase " +
      "instants (ch. 49) are series cut to their main terms; what is left after ΔT in the phase instants is " +
      "mostly this. The Sun's rise, transit and set keep only a few seconds of it, at the edge of what this " +
      "comparison can tell."
  );
  out.push(
    "- **The Moon's parallax counted twice.** For its rise, transit and set the program takes the Moon's " +
      "topocentric places at 0h UT of three days and interpolates them, so the parallax they carry, in right " +
      "ascension and in declination, is that of the Moon's place at 0h, not at the event. This moves the " +
      "transit by up to a few minutes either way and, on its own, would show the rise early and the set late. " +
      "The rise and set are then aimed at the standard altitude 0.7275 π − 34′, which allows for the parallax π " +
      "a second time, about a degree too high; that outweighs the first count, so the Moon is shown rising late " +
      "and setting early, by more where it crosses the horizon at a slant (high latitudes)."
  );
  out.push(
    "- **One correction pass.** Each rise, transit and set is interpolated over the three days and corrected " +
      "once (ch. 15). The Sun moves slowly enough for one pass; the Moon at a shallow crossing does not, and " +
      "one pass leaves minutes there, tens of minutes near the polar circles."
  );
  out.push(
    "- **No event in the block.** Where a body stays above or below its standard altitude all day, the " +
      "program shows \"---\" for all three of its lines, the transit too, although the body still crosses the " +
      "meridian: these are the transits counted as not shown in the high-latitude tables."
  );
  out.push("");
  out.push(
    "Measured apart: Moon rise and set against the altitude the program itself aims at (0.7275 π − 34′ for the " +
      "topocentric centre), which takes out the second count of the parallax and leaves the first (in the interpolated " +
      "places), the one pass, the series and the time scale:"
  );
  out.push("");
  out.push("| band | event | against the true horizon | against the program's own altitude |");
  out.push("|---|---|---|---|");
  for (const b of BANDS)
    for (const e of moonRows)
      out.push(`| ${b.title.replace(/\|/g, "\\|")} | ${e.label} | ${fmt(actual(e.key, [b.key]))} | ${fmt(own(e.key, [b.key]))} |`);
  out.push("");
  out.push(
    "The percentage is the illuminated fraction rounded to a whole percent, so it is within half a point by " +
      "rounding alone."
  );
  for (const b of BANDS) {
    const inBand = results.filter((r) => r.band === b.key);
    out.push("");
    out.push(`## ${b.title}: ${inBand.length} cases`);
    out.push("");
    out.push(StatsTable(ROWS, (row) => inBand.map((r) => r.diff[row.key]).filter((v) => v !== undefined)));
    out.push("");
    out.push(CountTable(inBand));
  }
  out.push("");
  out.push("## Running it");
  out.push("");
  out.push("```");
  out.push("scripts/accuracy                  # 3000 cases into docs/accuracy.md: about 90 s of processor time");
  out.push("scripts/accuracy --cases 20 --out /tmp/accuracy.md --details /tmp/cases.jsonl");
  out.push("```");
  out.push("");
  out.push(
    "It builds `selvara-status` in `build-accuracy/` (or takes `--status PATH`), installs the pinned ephemeris " +
      "with `npm ci` into `tools/accuracy/node_modules` (Node.js and npm come from `scripts/setup`) and runs the " +
      "cases in parallel (`--jobs`, one per core). `--details FILE` also writes each case with its differences, " +
      "one JSON object a line. Its figures are not part of the tests' pass or fail; a test runs it on 20 cases and " +
      "checks that it works and that every row is there. After a full run, the short table above goes into the " +
      "README as it is, and the plain rows that the script prints into the user guide (section 12) and the " +
      "ACCURACY section of both manual pages; another test checks that all four agree with this page."
  );
  out.push("");
  return out.join("\n");
}

async function Main() {
  const options = { cases: 3000, seed: 12, jobs: Math.max(1, Math.min(os.cpus().length, 16)) };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`option ${a} needs a value`);
      return argv[++i];
    };
    if (a === "--status") options.status = value();
    else if (a === "--modules") options.modules = value();
    else if (a === "--out") options.out = value();
    else if (a === "--cases") options.cases = Number(value());
    else if (a === "--seed") options.seed = Number(value());
    else if (a === "--jobs") options.jobs = Number(value());
    else if (a === "--details") options.details = value();
    else throw new Error(`unknown option ${a}`);
  }
  for (const [name, v] of [["--cases", options.cases], ["--seed", options.seed], ["--jobs", options.jobs]])
    if (!Number.isInteger(v) || v < (name === "--seed" ? 0 : 1)) throw new Error(`${name} wants a whole number`);
  if (!options.status || !options.modules || !options.out) throw new Error("--status, --modules and --out are needed");
  options.status = path.resolve(options.status);
  options.modules = path.resolve(options.modules);

  const A = createRequire(path.join(options.modules, "package.json"))("astronomy-engine");
  const version = JSON.parse(readFileSync(path.join(options.modules, "node_modules/astronomy-engine/package.json"), "utf8")).version;
  const cases = MakeCases(options.cases, options.seed);
  const jobs = Math.min(options.jobs, cases.length);
  const script = fileURLToPath(import.meta.url);
  const parts = await Promise.all(
    Array.from({ length: jobs }, (_, j) => {
      const mine = cases.filter((c) => c.index % jobs === j);
      return new Promise((resolve, reject) => {
        const w = new Worker(script, { workerData: { statusPath: options.status, modules: options.modules, cases: mine } });
        w.once("message", resolve);
        w.once("error", reject);
        w.once("exit", (code) => code !== 0 && reject(new Error(`a worker ended with status ${code}`)));
      });
    })
  );
  const results = parts.flat().sort((a, b) => a.index - b.index);
  writeFileSync(options.out, Document(results, options, A, version));
  if (options.details) writeFileSync(options.details, results.map((r) => JSON.stringify(r)).join("\n") + "\n");
  console.log(`${results.length} cases measured; written to ${options.out}`);
  const table = ShortTable(results);
  console.log(table);
  // The same rows as plain text, as the user guide and the manual pages quote
  // them (a test checks that they agree with the document).
  console.log("");
  const widths = [18, 9, 12, 11, 13];
  for (const line of table.split("\n").slice(2)) {
    const cells = line.slice(2, -2).split(" | ").map((c) => c.replace(/−/g, "-"));
    if (cells[0].startsWith("Percentage")) cells[0] = "Percentage";
    console.log(cells.map((c, i) => (i < widths.length ? c.padEnd(widths[i]) : c)).join("").trimEnd());
  }
}

if (isMainThread) {
  Main().catch((e) => {
    console.error(`accuracy: ${e.message}`);
    process.exit(1);
  });
} else {
  WorkerMain().catch((e) => {
    // The message reaches the main thread as the worker's error.
    throw e;
  });
}
