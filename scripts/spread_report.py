#!/usr/bin/env python3
"""Reads the six result files of measure-spread.sh and prints, per method,
how many entries repeat within 2 % (and 10 %) over the three runs and the
median and worst spread (max/min - 1 of the entry's three figures)."""
import json
import statistics
import sys
from pathlib import Path

AGREEMENT = 0.02
LOOSE_AGREEMENT = 0.10


def figures(path):
    document = json.loads(Path(path).read_text(encoding="utf-8"))
    result = {}
    for entry in document["entries"]:
        if entry.get("failed"):
            continue
        per_call = entry.get("time_per_call_ns")
        result[entry["name"]] = per_call["median"] if per_call else entry["total"]
    return result


def spread(folder, prefix):
    runs = [figures(Path(folder) / f"{prefix}-{run}.json") for run in (1, 2, 3)]
    names = [name for name in runs[0] if all(name in run for run in runs)]
    spreads = sorted(max(run[name] for run in runs) / min(run[name] for run in runs) - 1 for name in names)
    within = sum(1 for value in spreads if value <= AGREEMENT)
    loosely = sum(1 for value in spreads if value <= LOOSE_AGREEMENT)
    return len(names), within, loosely, statistics.median(spreads), spreads[-1]


def main():
    folder = sys.argv[1]
    print(f"| method | entries within {AGREEMENT:.0%} in three runs | within {LOOSE_AGREEMENT:.0%} "
          "| median spread | worst spread |")
    print("|---|---:|---:|---:|---:|")
    for prefix, method in (("single", "single run (total score)"), ("repeated", "--repetitions (median ns per call)")):
        count, within, loosely, median, worst = spread(folder, prefix)
        print(f"| {method} | {within} of {count} ({within / count:.0%}) | {loosely} of {count} "
              f"| {median:.1%} | {worst:.1%} |")


if __name__ == "__main__":
    main()
