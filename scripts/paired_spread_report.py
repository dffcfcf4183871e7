#!/usr/bin/env python3
"""Reads the result files of measure-paired-spread.sh (SET-1.json to
SET-3.json per set) and prints per set: how many entries repeat within 2 %
over the three runs by their median ratio to the baseline and, beside it,
by their median time per call (unpaired), the median and worst spread
(max/min - 1), each run's noise floor, rounds and time, and the checks of
the ranks."""
import itertools
import json
import statistics
import sys
from pathlib import Path

AGREEMENT = 0.02


def load(folder, name, run):
    return json.loads((Path(folder) / f"{name}-{run}.json").read_text(encoding="utf-8"))


def timed(document):
    return {entry["name"]: entry for entry in document["entries"] if entry.get("rank") is not None}


def spread_line(runs, figure):
    names = [name for name in runs[0] if all(name in run for run in runs)]
    spreads = sorted(max(figure(run[name]) for run in runs) / min(figure(run[name]) for run in runs) - 1
                     for name in names)
    within = sum(1 for value in spreads if value <= AGREEMENT)
    return (f"{within} of {len(spreads)} within 2 %, median spread {100 * statistics.median(spreads):.2f} %, "
            f"worst {100 * spreads[-1]:.2f} %")


def ahead(a, b):
    """True when a is ranked ahead of b: every group of a comes before every group of b."""
    return a["rank_last"] < b["rank"]


def rank_checks(runs):
    lines = []
    names = [name for name in runs[0] if all(name in run for run in runs)]
    contradictions = [(a, b) for a, b in itertools.combinations(names, 2)
                      if any(ahead(run[a], run[b]) for run in runs) and any(ahead(run[b], run[a]) for run in runs)]
    lines.append(f"pairs ranked one way in one run and the other way in another: {len(contradictions)}"
                 + "".join(f"\n    {a} / {b}" for a, b in contradictions))
    vell = [name for name in names if name.startswith("PosEx_Vell_IA32_6_")]
    tarq = [name for name in names if name.startswith("PosEx_Tarq_IA32_3_")]
    if vell and tarq:
        apart = [all(ahead(run[v], run[t]) or ahead(run[t], run[v]) for v in vell for t in tarq) for run in runs]
        lines.append("every PosEx_Vell_IA32_6 copy in another group than every PosEx_Tarq_IA32_3 copy, per run: "
                     + ", ".join("yes" if value else "no" for value in apart))
    ends = []
    for run in runs:
        ordered = sorted(run.values(), key=lambda entry: entry["ratio_to_baseline"]["median"])
        ends.append("yes" if ahead(ordered[0], ordered[-1]) else "no")
    lines.append("fastest and slowest entry in different groups, per run: " + ", ".join(ends))
    lines.append("rank groups per run: " + ", ".join(str(document_groups) for document_groups in
                                                     [max(entry["rank_last"] for entry in run.values()) for run in runs]))
    return lines


def report(folder, name):
    documents = [load(folder, name, run) for run in (1, 2, 3)]
    runs = [timed(document) for document in documents]
    print(f"{name}: {len(runs[0])} entries")
    print("  median ratio to the baseline (paired):    " + spread_line(runs, lambda e: e["ratio_to_baseline"]["median"]))
    print("  median time per call, ns (unpaired):      " + spread_line(runs, lambda e: e["time_per_call_ns"]["median"]))
    contexts = [document["context"] for document in documents]
    print("  noise floor per run: " + ", ".join(f"{100 * c['noise_floor']:.2f} %" for c in contexts))
    print("  rounds and seconds per run: " + ", ".join(f"{c['repetitions']} in {c['elapsed_s']:.0f} s" for c in contexts))
    for line in rank_checks(runs):
        print("  " + line)


def main():
    folder = sys.argv[1]
    for name in sys.argv[2:] or ["selection", "table"]:
        report(folder, name)


if __name__ == "__main__":
    main()
