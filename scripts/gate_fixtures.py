#!/usr/bin/env python3
"""Writes, beside each run given, the fixtures of scripts/measure-compare-gate.sh:
RUN.planted.json, the run with one entry 5 % slower (its round ratios and
its paired and time figures times 1.05), and RUN.failed.json, the run with
every entry failed and without figures."""
import json
import sys

SLOWER = 1.05
FIGURES = ("ratio_to_baseline", "time_per_call_ns")


def planted(document, name):
    for entry in document["entries"]:
        if entry["name"] != name:
            continue
        for figure in FIGURES:
            for key, value in list(entry.get(figure, {}).items()):
                if key != "interval_coverage" and isinstance(value, float):
                    entry[figure][key] = value * SLOWER
        samples = entry.get("samples", {})
        samples["ratio"] = [value * SLOWER for value in samples.get("ratio", [])]
        samples["entry_ns"] = [value * SLOWER for value in samples.get("entry_ns", [])]
        return document
    sys.exit(f"no entry {name} in the run")


def failed(document):
    document["entries"] = [{"index": e.get("index"), "name": e["name"], "alignment_digit": e.get("alignment_digit"),
                            "failed": True, "failure": "fault: signal 11", "note": "fault: signal 11"}
                           for e in document["entries"]]
    return document


def main():
    name, runs = sys.argv[1], sys.argv[2:]
    for run in runs:
        with open(run) as file:
            text = file.read()
        base = run[:-len(".json")]
        with open(base + ".planted.json", "w") as file:
            json.dump(planted(json.loads(text), name), file)
        with open(base + ".failed.json", "w") as file:
            json.dump(failed(json.loads(text)), file)


if __name__ == "__main__":
    main()
