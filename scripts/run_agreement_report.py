#!/usr/bin/env python3
"""Reads the result files of measure-paired-spread.sh (SET-1.json to
SET-3.json per set) and prints per set how well the paired figure of one
run holds in the others: the entries within 2 % and within 1 % (max/min -
1 over the three runs), the median and worst spread, the coverage (of every
run's 95 % interval of an entry, the share that holds each other run's
median), the median interval width (high / low - 1) and the pairs ranked
one way in one run and the other way in another; with each run's
reference, load and conditions."""
import itertools
import statistics
import sys

from paired_spread_report import ahead, load, timed


def ratio(entry):
    return entry["ratio_to_baseline"]


def report(folder, name):
    documents = [load(folder, name, run) for run in (1, 2, 3)]
    runs = [timed(document) for document in documents]
    names = [entry for entry in runs[0] if all(entry in run for run in runs)]
    spreads = sorted(max(ratio(run[n])["median"] for run in runs) / min(ratio(run[n])["median"] for run in runs) - 1
                     for n in names)
    held = [ratio(runs[i][n])["interval_low"] <= ratio(runs[j][n])["median"] <= ratio(runs[i][n])["interval_high"]
            for n in names for i in range(3) for j in range(3) if i != j]
    widths = [ratio(run[n])["interval_high"] / ratio(run[n])["interval_low"] - 1 for n in names for run in runs]
    contradictions = [(a, b) for a, b in itertools.combinations(names, 2)
                      if any(ahead(run[a], run[b]) for run in runs) and any(ahead(run[b], run[a]) for run in runs)]
    print(f"{name}: {len(names)} entries in all three runs")
    for document in documents:
        context = document["context"]
        conditions = context.get("conditions", {})
        shared = conditions.get("shared_core_rounds")
        print(f"  run: {context['repetitions']} rounds in {context['elapsed_s']:.0f} s, reference "
              f"{context.get('reference', context['baseline'])}, load {conditions.get('load_average')}, "
              f"busy processors {conditions.get('busy_processors')} of {conditions.get('other_processors')}, "
              f"rounds on a shared core {'-' if shared is None else f'{100 * shared:.0f} %'}, "
              f"precision reached {context.get('precision_reached')}")
        for speeds in context.get("two_speeds", []):
            s = speeds["speeds"]
            print(f"    {speeds['name']} ran at two speeds, {s['fast_ns']:.1f} and {s['slow_ns']:.1f} ns, "
                  f"the slower in {s['slow_rounds']} of {s['rounds']} rounds")
    print(f"  within 2 %: {sum(1 for s in spreads if s <= 0.02)} of {len(spreads)}, "
          f"within 1 %: {sum(1 for s in spreads if s <= 0.01)} of {len(spreads)}")
    print(f"  spread: median {100 * statistics.median(spreads):.2f} %, worst {100 * spreads[-1]:.2f} %")
    print(f"  coverage: {100 * sum(held) / len(held):.0f} % of {len(held)} other runs' medians inside a run's interval")
    print(f"  median interval width: {100 * statistics.median(widths):.2f} %")
    print(f"  contradicting pairs: {len(contradictions)}" + "".join(f"\n    {a} / {b}" for a, b in contradictions))


def main():
    folder = sys.argv[1]
    for name in sys.argv[2:] or ["selection", "table"]:
        report(folder, name)


if __name__ == "__main__":
    main()
