/*
 * Turns a JSON object of results into one HTML page that carries its own data, styles and script,
 * and returns it as a string. BuildReportPage joins three parts: the head up to an open script
 * element of type application/json, the data as ScriptSafeJson writes it, and the rest of the
 * page. In the browser a second script parses that element's text, then calls one render function
 * per name in the data's sections, in their order. These functions share the parsed data, the name
 * filter and showHistory, which does nothing until renderHistory replaces it. The script finds
 * fields by name, so page and data must change together.
 */
#include "store/ReportPage.h"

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
button.link { background: none; border: none; padding: 0; color: #1f5fa8; cursor: pointer; font: inherit;
              text-align: left; text-decoration: underline dotted; }
span.downloads button { margin-left: 0.6em; }
input[type=search] { font-size: 0.95em; width: 16em; }
div.boards { display: flex; flex-wrap: wrap; gap: 1.2em; align-items: flex-start; }
div.board { background: #fff; border: 1px solid #dde; padding: 0 0.6em 0.4em; }
div.board div.rows { max-height: 16em; overflow-y: auto; }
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

// Starts by closing the data element that PAGE_START leaves open; the script after it can read the
// data because the browser runs it only once that element is parsed. Functions are hoisted, but
// let and const names such as showHistory, SWEEP_COLOURS and RENDERERS must be set before the loop
// over data.sections near the end. A section name without a key in RENDERERS throws and stops the
// script. The address's hash is read after that loop, since only then can the filter box exist and
// showHistory do its work. The rendered mark comes last, so it appears only if nothing before it
// threw.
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

// The name filter: rows of an entry show when its name holds the text.
let nameFilter = "";
function matchesFilter(name) { return nameFilter === "" || name.toLowerCase().includes(nameFilter); }

// A table whose rows sort by any column on a click of its heading.
// columns: [{title, value(row), number, sortValue(row)}]; rowClass(row)
// names a row's class; rowData(row) its data attributes (a row with an
// "entry" hides when the name filter leaves it out).
function sortableTable(columns, rows, rowClass, rowData) {
  const table = element("table");
  const head = table.createTHead().insertRow();
  const body = table.createTBody();
  let sortedBy = -1, ascending = true;
  function fill() {
    body.replaceChildren();
    for (const row of rows) {
      const line = body.insertRow();
      if (rowClass && rowClass(row)) line.className = rowClass(row);
      if (rowData) {
        const attributes = rowData(row);
        for (const [key, value] of Object.entries(attributes)) line.dataset[key] = value;
        if (attributes.entry !== undefined && !matchesFilter(String(attributes.entry))) line.hidden = true;
      }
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
      const key = row => {
        if (column.sortValue) return column.sortValue(row);
        const v = column.value(row);
        return v instanceof Node ? v.textContent : v;
      };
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
  table.refill = fill;
  return table;
}

const entryName = id => data.entries[id].name;
const figureKindText = { score: "total scores of single runs", time_per_call_ns: "median times per call of repeated runs" };
const figureOption = { score: "--figure score", time_per_call_ns: "--figure time" };

// What to say where the store holds no figures of the page's kind.
function noFiguresNote() {
  const others = data.figure_kinds.filter(kind => kind !== data.figure);
  let text = "The store holds no " + figureKindText[data.figure] + ".";
  for (const kind of others)
    text += " It holds " + figureKindText[kind] + ": write the page with " + figureOption[kind] + ".";
  return element("p", text, "note");
}

function timelineOf(className) { return data.timelines.find(t => t.class === className); }

// The marked change of an entry in a class: its step and the bucket's start.
function changeOf(className, name) {
  const timeline = timelineOf(className);
  if (!timeline) return null;
  const series = timeline.series.find(s => entryName(s.entry) === name);
  return series && series.change ? { step: series.change.step, at: timeline.starts[series.change.at] } : null;
}

function changeText(change) {
  const percent = (change.step - 1) * 100;
  return (percent > 0 ? "+" : "") + percent.toFixed(1) + " % from " + change.at.slice(0, 10);
}

// A name that opens the entry's history in the class.
function historyLink(className, name) {
  const link = element("button", name, "link");
  link.type = "button";
  link.dataset.historyClass = className;
  link.addEventListener("click", () => showHistory(className, name));
  return link;
}

function csvField(value) {
  if (value === null || value === undefined) return "";
  let text = String(value);
  // A spreadsheet would read a text starting so as a formula.
  if (typeof value === "string" && /^[=+\-@\t\r]/.test(text)) text = "'" + text;
  return /[",\r\n]/.test(text) ? "\"" + text.replace(/"/g, "\"\"") + "\"" : text;
}

const DOWNLOAD_COLUMNS = ["class", "rank", "name", "machines", "ratio", "low", "high", "runs", "noisy_runs",
                          "failed_validation_machines", "failed_benchmark_machines", "left_out"];

function rankingRows() {
  return data.leaderboards.flatMap(board => board.entries.map(e => Object.assign({ class: board.class }, e)));
}

function download(fileName, type, text) {
  const link = element("a");
  link.download = fileName;
  link["href"] = URL.createObjectURL(new Blob([text], { type }));
  document.body.appendChild(link);
  link.click();
  link.remove();
}

function downloadButtons() {
  const box = element("span", null, "downloads");
  const csv = element("button", "Download CSV");
  csv.type = "button";
  csv.id = "download-csv";
  csv.addEventListener("click", () => download("store-ranking.csv", "text/csv", [DOWNLOAD_COLUMNS.join(",")]
    .concat(rankingRows().map(row => DOWNLOAD_COLUMNS.map(c => csvField(row[c])).join(","))).join("\r\n") + "\r\n"));
  const json = element("button", "Download JSON");
  json.type = "button";
  json.id = "download-json";
  json.addEventListener("click", () => download("store-ranking.json", "application/json", JSON.stringify({
    store: data.store, figure: data.figure, by: data.by, ranking: rankingRows(),
    timelines: data.timelines.map(t => ({ class: t.class, bucket_days: t.bucket_days, starts: t.starts,
      series: t.series.map(s => ({ entry: entryName(s.entry), values: s.values, change: s.change })) })),
  }, null, 1)));
  box.append(csv, json);
  return box;
}

function renderLeaderboard(container) {
  container.appendChild(element("h2", "Leaderboard per " + (data.by === "processor" ? "processor class" : "target class")));
  container.appendChild(element("p", "Ratio: the entry's " + figureName + " over the class's leader's (1.000), lower " +
    "is faster. Per machine each entry's median over its runs; with every machine measuring every entry the ratio is " +
    "the geometric mean over the machines of the entry's median over the leader's, and a fit of machine levels and " +
    "entry speeds ranks entries measured on some machines only. Over the machines: the lowest and highest ratio on " +
    "one machine. Noise: runs made under a noise warning. Change: the largest step over time beyond the noise. " +
    "Entries that failed on a machine of the class are listed last, unranked. Click a heading to sort, a name for " +
    "its history.", "note"));
  const controls = element("div", null, "controls");
  const filterLabel = element("label", "filter by name ");
  const filter = element("input");
  filter.id = "entry-filter";
  filter.type = "search";
  filter.placeholder = "Pirl_SSE2";
  filter.addEventListener("input", () => { nameFilter = filter.value.trim().toLowerCase(); document.querySelectorAll("table").forEach(t => t.refill && t.refill()); });
  filterLabel.appendChild(filter);
  controls.append(filterLabel, downloadButtons());
  container.appendChild(controls);
  if (data.leaderboards.length === 0) { container.appendChild(noFiguresNote()); return; }
  const boards = element("div", null, "boards");
  container.appendChild(boards);
  for (const board of data.leaderboards) {
    const card = element("div", null, "board");
    card.appendChild(element("h3", board.class + " (" + board.machines.length +
      (board.machines.length === 1 ? " machine)" : " machines)")));
    const columns = [
      { title: "rank", value: e => e.rank, number: true },
      { title: "entry", value: e => historyLink(board.class, e.name), sortValue: e => e.name },
      { title: "ratio", value: e => e.ratio === null ? null : e.ratio.toFixed(3), number: true },
      { title: "over the machines", value: e => e.low === null ? null : e.low.toFixed(3) + " - " + e.high.toFixed(3),
        sortValue: e => e.high === null ? null : e.high - e.low },
      { title: "machines", value: e => e.machines, number: true },
      { title: "noise", value: e => e.noisy_runs > 0 ? element("span", e.noisy_runs + " of " + e.runs + " runs", "mark")
          : "", sortValue: e => e.noisy_runs / Math.max(e.runs, 1) },
      { title: "change", value: e => { const c = changeOf(board.class, e.name); return c ? changeText(c) : ""; },
        sortValue: e => { const c = changeOf(board.class, e.name); return c ? Math.abs(c.step - 1) : null; } },
      { title: "status", value: e => {
          const parts = [];
          if (e.failed_validation_machines > 0) parts.push("validation failed on " + e.failed_validation_machines);
          if (e.failed_benchmark_machines > 0) parts.push("benchmark failed on " + e.failed_benchmark_machines);
          return parts.length ? element("span", parts.join(", "), "mark") : "passed";
        } },
    ];
    const table = sortableTable(columns, board.entries.slice(),
      e => e.left_out ? "failed" : (e.rank === null ? "partial" : ""),
      e => ({ entry: e.name, class: board.class }));
    table.className = "leaderboard";
    const rows = element("div", null, "rows");
    rows.appendChild(table);
    card.appendChild(rows);
    boards.appendChild(card);
  }
}

// One entry's relative figure over time in one class, with its change.
function historyChart(timeline, series) {
  const left = 56, top = 14, plotWidth = 640, plotHeight = 220, bottom = 58, right = 24;
  const points = [];
  series.values.forEach((value, index) => { if (value !== null) points.push({ index, value }); });
  let lowest = Math.min(...points.map(p => p.value)), highest = Math.max(...points.map(p => p.value));
  const pad = Math.max((highest - lowest) * 0.15, 0.02);
  lowest = Math.max(lowest - pad, 0); highest += pad;
  const count = Math.max(timeline.starts.length - 1, 1);
  const x = index => left + 10 + (plotWidth - 20) * index / count;
  const y = value => top + plotHeight - plotHeight * (value - lowest) / (highest - lowest);
  const svg = svgElement("svg", { width: left + plotWidth + right, height: top + plotHeight + bottom, role: "img" });
  const step = niceStep(highest - lowest);
  for (let value = Math.ceil(lowest / step) * step; value <= highest; value += step) {
    svg.appendChild(svgElement("line", { x1: left - 4, y1: y(value), x2: left + plotWidth, y2: y(value),
                                         stroke: Math.abs(value - 1) < step / 1000 ? "#999" : "#e4e4ea" }));
    const label = svgElement("text", { x: left - 8, y: y(value) + 4, "text-anchor": "end" });
    label.textContent = Number(value.toPrecision(6)).toString();
    svg.appendChild(label);
  }
  const every = Math.max(1, Math.ceil(timeline.starts.length / 8));
  timeline.starts.forEach((start, index) => {
    if (index % every !== 0) return;
    const label = svgElement("text", { x: x(index), y: top + plotHeight + 17, "text-anchor": "middle" });
    label.textContent = start.slice(0, 10);
    svg.appendChild(label);
  });
  const axis = svgElement("text", { x: left + plotWidth / 2, y: top + plotHeight + 40, "text-anchor": "middle" });
  axis.textContent = "run time (UTC), buckets of " + timeline.bucket_days + (timeline.bucket_days === 1 ? " day" : " days");
  svg.appendChild(axis);
  if (series.change) {
    const at = (x(series.change.at - 1) + x(series.change.at)) / 2;
    const mark = svgElement("line", { x1: at, y1: top, x2: at, y2: top + plotHeight, stroke: "#b3261e",
                                      "stroke-dasharray": "5 3", "stroke-width": 2, "data-role": "change" });
    svg.appendChild(mark);
    const label = svgElement("text", { x: at + 4, y: top + 12, fill: "#b3261e" });
    label.textContent = "step " + changeText({ step: series.change.step, at: timeline.starts[series.change.at] });
    svg.appendChild(label);
  }
  svg.appendChild(svgElement("polyline", { points: points.map(p => x(p.index) + "," + y(p.value)).join(" "),
                                           fill: "none", stroke: "#0072b2", "stroke-width": 2 }));
  for (const p of points) {
    const dot = svgElement("circle", { cx: x(p.index), cy: y(p.value), r: 3, fill: "#0072b2", "data-bucket": p.index });
    const tip = svgElement("title", {});
    tip.textContent = timeline.starts[p.index].slice(0, 10) + ": " + p.value.toFixed(3);
    dot.appendChild(tip);
    svg.appendChild(dot);
  }
  return svg;
}

let showHistory = () => {};

function renderHistory(container) {
  container.appendChild(element("h2", "Over time"));
  container.appendChild(element("p", "Each figure over the entry's median on the same machine (1 = its usual " +
    figureName + "; above 1 is slower), the median of those over the class's runs in each bucket of time. The dashed " +
    "line marks the largest step between the medians before and after it that is beyond the noise (three times the " +
    "spread around them, and at least 2 %).", "note"));
  if (data.timelines.length === 0) {
    container.appendChild(data.leaderboards.length ? element("p", "No run with a known time.", "note") : noFiguresNote());
    return;
  }
  const classChooser = element("select");
  classChooser.id = "history-class";
  for (const timeline of data.timelines) {
    const option = element("option", timeline.class);
    option.value = timeline.class;
    classChooser.appendChild(option);
  }
  const entryChooser = element("select");
  entryChooser.id = "history-entry";
  const chart = element("div");
  chart.id = "history-chart";
  function fillEntries(selected) {
    const timeline = timelineOf(classChooser.value);
    entryChooser.replaceChildren();
    for (const series of timeline.series) {
      const name = entryName(series.entry);
      const option = element("option", name + (series.change ? " (changed)" : ""));
      option.value = name;
      entryChooser.appendChild(option);
    }
    const board = data.leaderboards.find(b => b.class === classChooser.value);
    entryChooser.value = selected || (board && board.leader) || entryChooser.options[0].value;
    if (entryChooser.selectedIndex < 0) entryChooser.selectedIndex = 0;
  }
  function draw() {
    const timeline = timelineOf(classChooser.value);
    const series = timeline.series.find(s => entryName(s.entry) === entryChooser.value);
    chart.replaceChildren(historyChart(timeline, series));
    chart.dataset.class = timeline.class;
    chart.dataset.entry = entryChooser.value;
  }
  classChooser.addEventListener("change", () => { fillEntries(); draw(); });
  entryChooser.addEventListener("change", draw);
  showHistory = (className, name) => {
    if (!timelineOf(className)) return;
    classChooser.value = className;
    fillEntries(name);
    draw();
    container.scrollIntoView();
  };
  const controls = element("div", null, "controls");
  for (const [title, box] of [["class", classChooser], ["entry", entryChooser]]) {
    const label = element("label", title + " ");
    label.appendChild(box);
    controls.appendChild(label);
  }
  container.append(controls, chart);
  fillEntries();
  draw();
}

function renderMachine(container) {
  container.appendChild(element("h2", "One machine"));
  container.appendChild(element("p", "Each entry's median " + figureName + " on the machine, over the best entry's " +
    "there, with its runs and the runs made under a noise warning.", "note"));
  if (data.machine_figures.length === 0) { container.appendChild(noFiguresNote()); return; }
  const chooser = element("select");
  chooser.id = "machine-choice";
  for (const machine of data.machine_figures) {
    const option = element("option", machineName(machine.machine));
    option.value = String(machine.machine);
    chooser.appendChild(option);
  }
  const view = element("div");
  view.id = "machine-view";
  function draw() {
    const machine = data.machine_figures.find(m => String(m.machine) === chooser.value);
    const best = Math.min(...machine.figures.map(f => f[1]));
    const rows = machine.figures.map(([entry, median, runs, noisy]) => ({ name: entryName(entry), median, runs, noisy,
                                                                           ratio: median / best }));
    rows.sort((a, b) => a.ratio - b.ratio);
    const columns = [
      { title: "entry", value: r => r.name },
      { title: figureName, value: r => r.median, number: true },
      { title: "over the best here", value: r => r.ratio.toFixed(3), number: true, sortValue: r => r.ratio },
      { title: "runs", value: r => r.runs, number: true },
      { title: "noise", value: r => r.noisy > 0 ? element("span", r.noisy + " of " + r.runs + " runs", "mark") : "",
        sortValue: r => r.noisy },
    ];
    const table = sortableTable(columns, rows, null, r => ({ entry: r.name }));
    table.className = "machine-figures";
    view.replaceChildren(table);
  }
  chooser.addEventListener("change", draw);
  const label = element("label", "machine ");
  label.appendChild(chooser);
  const controls = element("div", null, "controls");
  controls.appendChild(label);
  container.append(controls, view);
  draw();
}

// Each algorithm's four copies side by side on one machine, as bars.
function copiesChart(machine) {
  const byAlgorithm = new Map();
  for (const [entry, median] of machine.figures) {
    const facts = data.entries[entry];
    if (!byAlgorithm.has(facts.algorithm)) byAlgorithm.set(facts.algorithm, { name: facts.algorithm, copies: [] });
    byAlgorithm.get(facts.algorithm).copies.push({ entry: facts.name, copy: facts.copy, figure: median });
  }
  const algorithms = [...byAlgorithm.values()];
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
  if (data.machine_figures.length === 0) { container.appendChild(noFiguresNote()); return; }
  const chooser = element("select");
  chooser.id = "copies-machine";
  for (const machine of data.machine_figures) {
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
    const machine = data.machine_figures.find(m => String(m.machine) === chooser.value);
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

const RENDERERS = { leaderboard: renderLeaderboard, history: renderHistory, machine: renderMachine,
                    copies: renderCopies, sweep: renderSweep,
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
// A link to the page may name a filter and an entry's history:
// page.html#filter=Pirl&class=Yonah&entry=PosEx_Pirl_SSE2_1_a
const asked = new URLSearchParams(location.hash.slice(1));
if (asked.has("filter") && document.getElementById("entry-filter")) {
  const filter = document.getElementById("entry-filter");
  filter.value = asked.get("filter");
  filter.dispatchEvent(new Event("input"));
}
if (asked.has("class") && asked.has("entry")) showHistory(asked.get("class"), asked.get("entry"));
document.body.dataset.rendered = "true";
</script>
</body>
</html>
)HTML";

// JSON inside a script element: "<" only occurs inside strings, where
// \u003c reads the same, so no text can close the element.
std::string ScriptSafeJson(const ordered_json& data) {
  // Without arguments dump() writes compact JSON on one line, with the keys in the order they were
  // inserted. Text outside ASCII stays as UTF-8, which fits the charset the page declares. A
  // string that is not valid UTF-8 makes dump() throw a type_error; nothing here catches it, so
  // the caller of BuildReportPage gets the exception and no page. Numbers that are not finite come
  // out as null, since JSON has no form for them, and the script then treats them as it treats a
  // null.
  const std::string json = data.dump();
  // A second string, because an escape is longer than the character it replaces: widening json in
  // place would move its whole tail at every hit and disturb the loop that walks it.
  std::string safe;
  // Only saves reallocations and is no upper bound: the size is exact when the data holds no "<",
  // and each one found adds five more bytes, for which the string grows by itself. Three of them
  // in 1000 bytes of JSON give 1015.
  safe.reserve(json.size());
  // Going byte by byte is right for UTF-8 too: every byte of a multi-byte character is 0x80 or
  // above, while "<" is 0x3C, so the test cannot hit the middle of a character. All other bytes
  // are copied as they are, including the backslashes dump() wrote.
  for (const char c : json) {
    if (c == '<')
      safe += "\\u003c";
    else
      safe += c;
  }
  // Still the same JSON: JSON.parse turns each escape back into "<", so the script sees the names
  // as they were stored and shows them through textContent. A backslash in the data does not upset
  // this. dump() writes it doubled, so a backslash followed by "<" becomes two backslashes and
  // then the escape, which parses back to the same two characters.
  return safe;
}

}  // namespace

// The script relies on the shape of data. Timeline series and the rows of a machine's figures name
// an entry by its index in data.entries, so dropping or moving an entry there gives others the
// wrong name. Machines are looked up by id instead, and an id with no match, say 7, shows as
// "machine 7". An absent ratio, low or high must be null and not a left-out key: the columns test
// with === null, and an undefined value would throw at toFixed. A figure of "score" is labelled
// total score, any other value median ns per call.
std::string BuildReportPage(const ordered_json& data) {
  // Nothing is checked here: an empty object still gives a complete string, but the script then
  // throws at data.machines.length and the page keeps only its heading. The values must also fit
  // what the charts compute. A change's step is a ratio, so 1.05 is shown as "+5.0 %", and its at
  // is an index into the timeline's starts. It must be 1 or more, because the mark is drawn midway
  // between bucket at - 1 and bucket at: for 3, between buckets 2 and 3.
  return std::string(PAGE_START) + ScriptSafeJson(data) + PAGE_END;
}

}  // namespace quarvel::store
