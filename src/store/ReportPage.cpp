#include "store/ReportPage.h"

#include <map>

#include "candidates/CandidateNames.h"
#include "platform/IsoTime.h"
#include "stats/SampleStatistics.h"
#include "sweep/SweepPlan.h"

namespace quarvel::store {
namespace {

using nlohmann::ordered_json;

// The page around its data. The script builds every element with
// textContent, never from markup, so no text of the store can become markup.
constexpr const char* PAGE_START = R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Quarvel results store</title>
<style>
body { font-family: "DejaVu Sans", sans-serif; margin: 1.5em; color: #1d2329; background: #fbfbfa; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
h2 { font-size: 1.2em; margin-top: 1.6em; border-bottom: 1px solid #ccd; }
h3 { font-size: 1em; margin: 1.2em 0 0.4em; }
p.note { color: #555; margin: 0.2em 0 0.8em; font-size: 0.9em; }
table { border-collapse: collapse; font-size: 0.85em; margin-bottom: 0.6em; }
th, td { padding: 0.2em 0.7em; border-bottom: 1px solid #e3e3e8; text-align: left; }
th { background: #eef0f4; cursor: pointer; user-select: none; white-space: nowrap; }
th.sorted-up::after { content: " \25B2"; font-size: 0.7em; }
th.sorted-down::after { content: " \25BC"; font-size: 0.7em; }
td.number { text-align: right; font-variant-numeric: tabular-nums; }
tr.failed td { background: #fdecea; }
tr.partial td { color: #777; }
span.mark { color: #b3261e; font-weight: bold; }
div.boards { display: flex; flex-wrap: wrap; gap: 1.2em; align-items: flex-start; }
div.board { background: #fff; border: 1px solid #dde; padding: 0 0.6em 0.4em; }
div.board div.rows { max-height: 26em; overflow-y: auto; }
select { font-size: 0.95em; margin: 0.3em 0 0.6em; }
div.controls label { margin-right: 1.2em; font-size: 0.9em; }
div.controls select { max-width: 32em; }
svg text { font-family: "DejaVu Sans", sans-serif; font-size: 11px; fill: #333; }
.legend span { display: inline-block; margin-right: 1.2em; font-size: 0.85em; }
.legend i { display: inline-block; width: 0.9em; height: 0.9em; margin-right: 0.3em; vertical-align: -0.1em; }
</style>
</head>
<body>
<h1>Quarvel results store</h1>
<p class="note" id="summary"></p>
<div id="sections"></div>
<script type="application/json" id="store-data">)HTML";

constexpr const char* PAGE_END = R"HTML(</script>
<script>
"use strict";
const data = JSON.parse(document.getElementById("store-data").textContent);
const COPY_COLOURS = { a: "#3366aa", b: "#55a868", c: "#dd8452", d: "#8172b3", "": "#777777" };
const figureName = data.figure === "score" ? "total score" : "median ns per call";

function element(tag, text, className) {
  const node = document.createElement(tag);
  if (text !== undefined && text !== null) node.textContent = String(text);
  if (className) node.className = className;
  return node;
}

function svgElement(tag, attributes) {
  const node = document.createElementNS("http://www.w3.org/2000/svg", tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, String(value));
  return node;
}

function machineName(id) {
  const machine = data.machines.find(m => m.id === id);
  return machine ? machine.name : "machine " + id;
}

// A table whose rows sort by any column on a click of its heading.
// columns: [{title, value(row), number}]; rowClass(row) names a row's class.
function sortableTable(columns, rows, rowClass, rowData) {
  const table = element("table");
  const head = table.createTHead().insertRow();
  const body = table.createTBody();
  let sortedBy = -1, ascending = true;
  function fill() {
    body.replaceChildren();
    for (const row of rows) {
      const line = body.insertRow();
      if (rowClass) line.className = rowClass(row);
      if (rowData) for (const [key, value] of Object.entries(rowData(row))) line.dataset[key] = value;
      for (const column of columns) {
        const value = column.value(row);
        const cell = line.insertCell();
        if (value instanceof Node) cell.appendChild(value); else cell.textContent = value === null ? "-" : String(value);
        if (column.number) cell.className = "number";
      }
    }
  }
  columns.forEach((column, index) => {
    const cell = element("th", column.title);
    cell.addEventListener("click", () => {
      ascending = sortedBy === index ? !ascending : true;
      sortedBy = index;
      const key = row => { const v = column.value(row); return v instanceof Node ? v.textContent : v; };
      rows.sort((x, y) => {
        const a = key(x), b = key(y);
        if (a === null || a === "") return 1;
        if (b === null || b === "") return -1;
        const order = column.number ? a - b : String(a).localeCompare(String(b));
        return ascending ? order : -order;
      });
      head.querySelectorAll("th").forEach(th => th.className = "");
      cell.className = ascending ? "sorted-up" : "sorted-down";
      fill();
    });
    head.appendChild(cell);
  });
  fill();
  return table;
}

function renderLeaderboard(container) {
  container.appendChild(element("h2", "Leaderboard per " + (data.by === "processor" ? "processor class" : "target class")));
  container.appendChild(element("p", "Per machine each entry's median " + figureName +
    " over its runs, divided by the best entry's on that machine; the ratio is the geometric mean over the class's " +
    "machines (lower is faster). Entries not measured on every machine of the class have no rank. " +
    "Click a heading to sort.", "note"));
  if (data.leaderboards.length === 0) container.appendChild(element("p", "No benchmark figures of this kind.", "note"));
  const boards = element("div", null, "boards");
  container.appendChild(boards);
  for (const board of data.leaderboards) {
    const card = element("div", null, "board");
    card.appendChild(element("h3", board.class + " (" + board.machines.length +
      (board.machines.length === 1 ? " machine)" : " machines)")));
    const columns = [
      { title: "rank", value: e => e.rank, number: true },
      { title: "entry", value: e => e.name },
      { title: "ratio", value: e => e.geometric_mean_ratio === null ? null : e.geometric_mean_ratio.toFixed(3), number: true },
      { title: "machines", value: e => e.machines, number: true },
      { title: "validation", value: e => e.failed_validation_machines > 0
          ? element("span", "failed on " + e.failed_validation_machines, "mark") : "passed" },
    ];
    const table = sortableTable(columns, board.entries.slice(),
      e => e.failed_validation_machines > 0 ? "failed" : (e.rank === null ? "partial" : ""),
      e => ({ entry: e.name, class: board.class }));
    table.className = "leaderboard";
    const rows = element("div", null, "rows");
    rows.appendChild(table);
    card.appendChild(rows);
    boards.appendChild(card);
  }
}

// Each algorithm's four copies side by side on one machine, as bars.
function copiesChart(machine) {
  const algorithms = machine.algorithms;
  const barWidth = 9, groupGap = 10, left = 60, top = 12, height = 220, bottom = 150;
  const groupWidth = 4 * barWidth + groupGap;
  const width = left + algorithms.length * groupWidth + 20;
  let highest = 0;
  for (const algorithm of algorithms)
    for (const copy of algorithm.copies) highest = Math.max(highest, copy.figure);
  if (highest <= 0) highest = 1;
  const svg = svgElement("svg", { width, height: top + height + bottom, role: "img" });
  svg.appendChild(svgElement("line", { x1: left, y1: top + height, x2: width - 10, y2: top + height, stroke: "#999" }));
  for (let tick = 0; tick <= 4; ++tick) {
    const value = highest * tick / 4, y = top + height - height * tick / 4;
    svg.appendChild(svgElement("line", { x1: left - 4, y1: y, x2: width - 10, y2: y, stroke: "#e4e4ea" }));
    const label = svgElement("text", { x: left - 8, y: y + 4, "text-anchor": "end" });
    label.textContent = value >= 100 ? value.toFixed(0) : value.toPrecision(3);
    svg.appendChild(label);
  }
  algorithms.forEach((algorithm, index) => {
    const x0 = left + index * groupWidth + groupGap / 2;
    algorithm.copies.forEach((copy, slot) => {
      const barHeight = height * copy.figure / highest;
      const bar = svgElement("rect", { x: x0 + slot * barWidth, y: top + height - barHeight, width: barWidth - 1,
                                       height: barHeight, fill: COPY_COLOURS[copy.copy] || "#777" });
      const tip = svgElement("title", {});
      tip.textContent = copy.entry + ": " + copy.figure;
      bar.appendChild(tip);
      svg.appendChild(bar);
    });
    const name = svgElement("text", { x: 0, y: 0, "text-anchor": "end",
      transform: "translate(" + (x0 + 2 * barWidth) + "," + (top + height + 8) + ") rotate(-60)" });
    name.textContent = algorithm.name.replace(/^PosEx_/, "");
    svg.appendChild(name);
  });
  return svg;
}

function renderCopies(container) {
  container.appendChild(element("h2", "The four copies of each algorithm"));
  container.appendChild(element("p", "Median " + figureName + " of each placement copy (a to d) on one machine; " +
    "copies that differ show how much the algorithm's speed depends on where its code lies.", "note"));
  if (data.copies.length === 0) { container.appendChild(element("p", "No benchmark figures of this kind.", "note")); return; }
  const chooser = element("select");
  chooser.id = "copies-machine";
  for (const machine of data.copies) {
    const option = element("option", machineName(machine.machine));
    option.value = String(machine.machine);
    chooser.appendChild(option);
  }
  const legend = element("div", null, "legend");
  for (const copy of ["a", "b", "c", "d"]) {
    const item = element("span", "copy " + copy);
    const swatch = element("i");
    swatch.style.background = COPY_COLOURS[copy];
    item.prepend(swatch);
    legend.appendChild(item);
  }
  const chart = element("div");
  chart.id = "copies-chart";
  function draw() {
    const machine = data.copies.find(m => String(m.machine) === chooser.value);
    chart.replaceChildren(copiesChart(machine));
  }
  chooser.addEventListener("change", draw);
  container.append(chooser, legend, chart);
  draw();
}

function renderMachines(container) {
  container.appendChild(element("h2", "Machines"));
  const columns = [
    { title: "machine", value: m => m.name },
    { title: "processor class", value: m => m.processor_class },
    { title: "target", value: m => m.target },
    { title: "validations", value: m => m.validation_runs, number: true },
    { title: "benchmarks", value: m => m.benchmark_runs, number: true },
    { title: "sweeps", value: m => m.sweeps, number: true },
    { title: "first run", value: m => m.first_run },
    { title: "last run", value: m => m.last_run },
    { title: "processor", value: m => m.cpu },
  ];
  const table = sortableTable(columns, data.machines.slice(), null, m => ({ machine: m.id }));
  table.className = "machines";
  container.appendChild(table);
}

function renderValidation(container) {
  container.appendChild(element("h2", "Validation"));
  if (data.validation.length === 0) { container.appendChild(element("p", "No validation runs.", "note")); return; }
  const columns = [
    { title: "machine", value: v => machineName(v.machine) },
    { title: "entries", value: v => v.entries, number: true },
    { title: "failed", value: v => v.failed.length, number: true },
    { title: "failed entries", value: v => v.failed.length ? element("span", v.failed.join(", "), "mark") : "none" },
  ];
  const table = sortableTable(columns, data.validation.slice(), v => v.failed.length ? "failed" : "");
  table.className = "validation";
  container.appendChild(table);
}

// Told apart by colour-blind readers too; the read loop's ceiling is grey.
const SWEEP_COLOURS = ["#0072b2", "#e69f00", "#009e73", "#cc79a7", "#d55e00", "#56b4e9", "#f0e442", "#000000"];
const CEILING_COLOUR = "#777777";

function sizeText(bytes) {
  for (const [unit, size] of [["MiB", 1048576], ["KiB", 1024]])
    if (bytes >= size && bytes % size === 0) return bytes / size + " " + unit;
  return bytes + " B";
}

// A round step that divides 0 .. highest into about four parts.
function niceStep(highest) {
  const rough = highest / 4, power = Math.pow(10, Math.floor(Math.log10(rough)));
  for (const factor of [1, 2, 5]) if (factor * power >= rough) return factor * power;
  return 10 * power;
}

// The lines of one pattern kind and state, the read loop's first; each
// line's points by size.
function sweepLines(sweep, kind, state) {
  const lines = [];
  let colour = 0;
  for (const contestant of sweep.contestants) {
    const points = contestant.cells.filter(c => c.kind === kind && c.state === state).sort((a, b) => a.size - b.size);
    if (points.length === 0) continue;
    const ceiling = contestant.role === "read_bandwidth";
    lines.push({ name: contestant.name, ceiling, points,
                 colour: ceiling ? CEILING_COLOUR : SWEEP_COLOURS[colour++ % SWEEP_COLOURS.length] });
  }
  return lines.sort((a, b) => b.ceiling - a.ceiling);
}

// GB/s against the text size on a logarithmic axis, one line per
// contestant, the read bandwidth dashed above them as the ceiling.
function sweepChart(lines) {
  const left = 60, top = 14, plotWidth = 660, plotHeight = 300, bottom = 46, right = 24;
  const sizes = [...new Set(lines.flatMap(line => line.points.map(p => p.size)))].sort((a, b) => a - b);
  const smallest = Math.log2(sizes[0]), span = Math.max(Math.log2(sizes[sizes.length - 1]) - smallest, 1);
  let highest = 0;
  for (const line of lines) for (const p of line.points) highest = Math.max(highest, p.high, p.gbps);
  if (highest <= 0) highest = 1;
  const step = niceStep(highest * 1.08), axisTop = Math.ceil(highest * 1.08 / step) * step;
  const x = size => left + 12 + (plotWidth - 24) * (Math.log2(size) - smallest) / span;
  const y = value => top + plotHeight - plotHeight * value / axisTop;
  const svg = svgElement("svg", { width: left + plotWidth + right, height: top + plotHeight + bottom, role: "img" });
  for (let value = 0; value <= axisTop + step / 2; value += step) {
    svg.appendChild(svgElement("line", { x1: left - 4, y1: y(value), x2: left + plotWidth, y2: y(value),
                                         stroke: value === 0 ? "#999" : "#e4e4ea" }));
    const label = svgElement("text", { x: left - 8, y: y(value) + 4, "text-anchor": "end" });
    label.textContent = Number(value.toPrecision(6)).toString();
    svg.appendChild(label);
  }
  for (const size of sizes) {
    svg.appendChild(svgElement("line", { x1: x(size), y1: top + plotHeight, x2: x(size), y2: top + plotHeight + 4,
                                         stroke: "#999" }));
    const label = svgElement("text", { x: x(size), y: top + plotHeight + 17, "text-anchor": "middle" });
    label.textContent = sizeText(size);
    svg.appendChild(label);
  }
  const axis = svgElement("text", { x: left + plotWidth / 2, y: top + plotHeight + 38, "text-anchor": "middle" });
  axis.textContent = "text size (logarithmic)";
  svg.appendChild(axis);
  const rateAxis = svgElement("text", { x: 0, y: 0, "text-anchor": "middle",
                                        transform: "translate(14," + (top + plotHeight / 2) + ") rotate(-90)" });
  rateAxis.textContent = "GB/s";
  svg.appendChild(rateAxis);
  for (const line of lines) {
    const group = svgElement("g", { "data-contestant": line.name, "data-role": line.ceiling ? "ceiling" : "contestant" });
    group.appendChild(svgElement("polyline", {
      points: line.points.map(p => x(p.size) + "," + y(p.gbps)).join(" "), fill: "none", stroke: line.colour,
      "stroke-width": line.ceiling ? 3 : 2, "stroke-dasharray": line.ceiling ? "7 4" : "none" }));
    for (const p of line.points) {
      const dot = svgElement("circle", { cx: x(p.size), cy: y(p.gbps), r: 3, fill: line.colour, "data-size": p.size });
      const tip = svgElement("title", {});
      tip.textContent = line.name + ", " + sizeText(p.size) + ": " + p.gbps.toFixed(2) + " GB/s (" +
        p.low.toFixed(2) + " - " + p.high.toFixed(2) + "), " + p.ns.toFixed(1) + " ns per call" +
        (p.share === null ? "" : ", " + (100 * p.share).toFixed(0) + " % of the read bandwidth");
      dot.appendChild(tip);
      group.appendChild(dot);
    }
    svg.appendChild(group);
  }
  return svg;
}

function renderSweep(container) {
  container.appendChild(element("h2", "Throughput by text size"));
  container.appendChild(element("p", "Median GB/s of a size sweep's repetitions (the bytes a search must look at " +
    "per second) at each text size, on a logarithmic size axis. Dashed: the read bandwidth of a plain vector loop " +
    "over the same texts in the same state, the ceiling. Point at a dot for its interval and its share of the read " +
    "bandwidth.", "note"));
  if (data.sweeps.length === 0) { container.appendChild(element("p", "No size sweeps.", "note")); return; }
  const sweepChooser = element("select");
  sweepChooser.id = "sweep-choice";
  data.sweeps.forEach((sweep, index) => {
    const option = element("option", sweep.run_time + ", " + sweep.source_file + ": " + machineName(sweep.machine));
    option.value = String(index);
    sweepChooser.appendChild(option);
  });
  sweepChooser.value = String(data.sweeps.length - 1);
  const chooser = (id, names) => {
    const box = element("select");
    box.id = id;
    for (const name of names) { const option = element("option", name); option.value = name; box.appendChild(option); }
    return box;
  };
  const kindChooser = chooser("sweep-kind", data.sweep_kinds), stateChooser = chooser("sweep-state", data.sweep_states);
  const legend = element("div", null, "legend");
  const chart = element("div");
  chart.id = "sweep-chart";
  const notes = element("div");
  function draw() {
    const sweep = data.sweeps[Number(sweepChooser.value)];
    const lines = sweepLines(sweep, kindChooser.value, stateChooser.value);
    legend.replaceChildren();
    for (const line of lines) {
      const item = element("span", line.name + (line.ceiling ? " (ceiling)" : ""));
      const swatch = element("i");
      swatch.style.background = line.colour;
      item.prepend(swatch);
      legend.appendChild(item);
    }
    chart.replaceChildren(lines.length ? sweepChart(lines) : element("p", "No figures for " + kindChooser.value +
      " patterns in the " + stateChooser.value + " state.", "note"));
    notes.replaceChildren(element("p", sweep.repetitions + " repetitions per cell; read loop: " +
      (sweep.read_loop_loads || "?") + " loads" + (sweep.cold_bytes === null ? "" : "; cold copies over " +
      sizeText(sweep.cold_bytes)) + (sweep.last_level_cache_bytes === null ? "" : " (last-level cache " +
      sizeText(sweep.last_level_cache_bytes) + ")") + "; quarvel-cli " + sweep.version + ".", "note"));
    for (const contestant of sweep.contestants)
      if (contestant.failure !== null)
        notes.appendChild(element("p", contestant.name + " was dropped: " + contestant.failure, "note"));
  }
  for (const box of [sweepChooser, kindChooser, stateChooser]) box.addEventListener("change", draw);
  const controls = element("div", null, "controls");
  for (const [title, box] of [["sweep", sweepChooser], ["pattern kind", kindChooser], ["state", stateChooser]]) {
    const label = element("label", title + " ");
    label.appendChild(box);
    controls.appendChild(label);
  }
  container.append(controls, legend, chart, notes);
  draw();
}

const RENDERERS = { leaderboard: renderLeaderboard, copies: renderCopies, sweep: renderSweep,
                    machines: renderMachines, validation: renderValidation };

document.getElementById("summary").textContent =
  data.machines.length + (data.machines.length === 1 ? " machine in " : " machines in ") + data.store +
  "; written " + data.generated + " by quarvel-cli " + data.version + ".";
const sections = document.getElementById("sections");
for (const name of data.sections) {
  const section = element("section");
  section.id = "section-" + name;
  RENDERERS[name](section);
  sections.appendChild(section);
}
document.body.dataset.rendered = "true";
</script>
</body>
</html>
)HTML";

// JSON inside a script element: "<" only occurs inside strings, where
// \u003c reads the same, so no text can close the element.
std::string ScriptSafeJson(const ordered_json& data) {
  const std::string json = data.dump();
  std::string safe;
  safe.reserve(json.size());
  for (const char c : json) {
    if (c == '<')
      safe += "\\u003c";
    else
      safe += c;
  }
  return safe;
}

std::string CopyOf(const std::string& entry) {
  const std::string_view algorithm = AlgorithmOf(entry);
  return algorithm.size() < entry.size() ? entry.substr(entry.size() - 1) : "";
}

ordered_json OptionalJson(const std::optional<std::int64_t>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

ordered_json SweepJson(const TStoredSweep& stored) {
  const TSweepFigures& figures = stored.figures;
  ordered_json sweep;
  sweep["id"] = stored.id;
  sweep["machine"] = stored.machineId;
  sweep["run_time"] = stored.runTime;
  sweep["version"] = stored.version;
  sweep["source_file"] = stored.sourceFile;
  sweep["repetitions"] = figures.repetitions;
  sweep["read_loop_loads"] = figures.readLoopLoads;
  sweep["cold_bytes"] = OptionalJson(figures.coldBytes);
  sweep["last_level_cache_bytes"] = OptionalJson(figures.lastLevelCacheBytes);
  sweep["contestants"] = ordered_json::array();
  for (const TSweepContestantFigures& contestant : figures.contestants) {
    ordered_json cells = ordered_json::array();
    for (const TSweepCell& cell : contestant.cells)
      cells.push_back({{"size", cell.sizeBytes},
                       {"kind", cell.kind},
                       {"state", cell.state},
                       {"gbps", cell.gigabytesPerSecond.median},
                       {"low", cell.gigabytesPerSecond.low},
                       {"high", cell.gigabytesPerSecond.high},
                       {"ns", cell.nsPerCall.median},
                       {"share", cell.shareOfReadBandwidth ? ordered_json(cell.shareOfReadBandwidth->median)
                                                           : ordered_json(nullptr)}});
    sweep["contestants"].push_back({{"name", contestant.name},
                                    {"role", contestant.role},
                                    {"failure", contestant.failure.empty() ? ordered_json(nullptr)
                                                                           : ordered_json(contestant.failure)},
                                    {"cells", std::move(cells)}});
  }
  return sweep;
}

}  // namespace

ordered_json CollectReportData(TResultsStore& store, TClassBy by, TFigureKind figure, const std::string& storeName) {
  const std::vector<TStoredMachine> machines = store.Machines();
  const std::vector<TFigureSample> samples = store.Figures(figure);
  const std::vector<TMachineVerdict> verdicts = store.Verdicts();

  ordered_json data;
  data["generated"] = platform::LocalDateTimeIso8601();
  data["store"] = storeName;
  data["by"] = by == TClassBy::Processor ? "processor" : "target";
  data["figure"] = FigureKindName(figure);
  data["machines"] = ordered_json::array();
  for (const TStoredMachine& machine : machines)
    data["machines"].push_back({{"id", machine.id},
                                {"name", machine.DisplayName()},
                                {"label", machine.label},
                                {"processor_class", machine.processorClass},
                                {"target", machine.targetClass},
                                {"cpu", machine.cpuName},
                                {"validation_runs", machine.validationRuns},
                                {"benchmark_runs", machine.benchmarkRuns},
                                {"sweeps", machine.sweeps},
                                {"first_run", machine.firstRun},
                                {"last_run", machine.lastRun}});

  data["leaderboards"] = ordered_json::array();
  for (const TClassRanking& ranking : RankClasses(machines, samples, verdicts, store.FailedBenchmarks(), {by, {}, false})) {
    ordered_json board;
    board["class"] = ranking.className;
    board["machines"] = ranking.machineIds;
    board["leader"] = ranking.leader;
    board["entries"] = ordered_json::array();
    // The ranked entries, then those left out for a failure, marked.
    for (const std::vector<TRankedEntry>* group : {&ranking.entries, &ranking.failed})
      for (const TRankedEntry& entry : *group)
        board["entries"].push_back({{"name", entry.name},
                                    {"rank", entry.rank ? ordered_json(*entry.rank) : ordered_json(nullptr)},
                                    {"machines", entry.machines},
                                    {"geometric_mean_ratio", entry.ratio ? ordered_json(*entry.ratio) : ordered_json(nullptr)},
                                    {"failed_validation_machines", entry.failedValidations},
                                    {"failed_benchmark_machines", entry.failedBenchmarks}});
    data["leaderboards"].push_back(std::move(board));
  }

  // machine -> entry -> samples; the algorithms in the order they first
  // appear, which is the table order of the imported files.
  std::map<std::int64_t, std::map<std::string, std::vector<double>>> byMachine;
  for (const TFigureSample& sample : samples) byMachine[sample.machineId][sample.entry].push_back(sample.figure);
  data["copies"] = ordered_json::array();
  for (const auto& [machineId, entries] : byMachine) {
    std::map<std::string, ordered_json> algorithms;
    for (const auto& [entry, values] : entries) {
      ordered_json& algorithm = algorithms[std::string(AlgorithmOf(entry))];
      algorithm["name"] = std::string(AlgorithmOf(entry));
      algorithm["copies"].push_back({{"entry", entry}, {"copy", CopyOf(entry)}, {"figure", stats::Median(values)}});
    }
    ordered_json machine;
    machine["machine"] = machineId;
    machine["algorithms"] = ordered_json::array();
    for (auto& [name, algorithm] : algorithms) machine["algorithms"].push_back(std::move(algorithm));
    data["copies"].push_back(std::move(machine));
  }

  std::map<std::int64_t, std::pair<int, std::vector<std::string>>> validation;
  for (const TMachineVerdict& verdict : verdicts) {
    auto& [entries, failed] = validation[verdict.machineId];
    ++entries;
    if (verdict.failed) failed.push_back(verdict.entry);
  }
  data["validation"] = ordered_json::array();
  for (const auto& [machineId, status] : validation)
    data["validation"].push_back({{"machine", machineId}, {"entries", status.first}, {"failed", status.second}});
  data["sweep_kinds"] = ordered_json::array();
  for (const sweep::TPatternKind kind : sweep::PATTERN_KINDS) data["sweep_kinds"].push_back(sweep::KindName(kind));
  data["sweep_states"] = ordered_json::array();
  for (const sweep::TTextState state : sweep::TEXT_STATES) data["sweep_states"].push_back(sweep::StateName(state));
  data["sweeps"] = ordered_json::array();
  for (const TStoredSweep& stored : store.Sweeps()) data["sweeps"].push_back(SweepJson(stored));
  data["sections"] = {"leaderboard", "copies", "sweep", "machines", "validation"};
  return data;
}

std::string BuildReportPage(const ordered_json& data) {
  return std::string(PAGE_START) + ScriptSafeJson(data) + PAGE_END;
}

}  // namespace quarvel::store
