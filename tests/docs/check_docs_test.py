#!/usr/bin/env python3
"""The documentation check's own reading of Markdown and shell lines, on
small fixtures: anchors as headings get them, links in code left alone,
commands found behind prompts, launchers and continued lines, and the
faults of a small tree (links, commands run by a stand-in program, and
includes against a layer table) reported with their file and line."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_docs  # noqa: E402


def write(folder, name, text):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)
    return path


class Anchors(unittest.TestCase):
    def test_headings_give_the_anchors_links_use(self):
        cases = [
            ("Comparing runs", "comparing-runs"),
            ("The `quarvel-cli compare` subcommand", "the-quarvel-cli-compare-subcommand"),
            ("Where a loaded candidate lies: near, far", "where-a-loaded-candidate-lies-near-far"),
            ("What `--repetitions N` does (and why)", "what---repetitions-n-does-and-why"),
            ("Keep **bold** and [a link](x.md)", "keep-bold-and-a-link"),
            ("snake_case stays", "snake_case-stays"),
            ("Größe und Überblick", "größe-und-überblick"),
        ]
        for heading, anchor in cases:
            with self.subTest(heading=heading):
                self.assertEqual(check_docs.anchor_of(heading), anchor)

    def test_repeated_headings_are_numbered_and_fenced_ones_ignored(self):
        with tempfile.TemporaryDirectory() as folder:
            path = write(folder, "a.md", "# Notes\n## Notes\n```sh\n# Notes\n```\n<a name=\"kept\"></a>\n")
            self.assertEqual(check_docs.anchors_of(path, {}), {"notes", "notes-1", "kept"})


class Links(unittest.TestCase):
    def test_a_small_tree_reports_each_broken_link_once_with_its_line(self):
        with tempfile.TemporaryDirectory() as folder:
            write(folder, "docs/guide.md", "# Guide\n\n## Comparing runs\n")
            write(folder, "README.md", "\n".join([
                "[fine](docs/guide.md#comparing-runs) and [web](https://example.org/x.md)",
                "[missing file](docs/gone.md)",
                "[missing anchor](docs/guide.md#no-such-part)",
                "[same file](#top) `[in code](nowhere.md)`",
                "```text",
                "[in a block](nowhere.md)",
                "```",
                "![picture](docs/missing.png)",
                "[out](../../etc/passwd)",
                "[def]: docs/gone-too.md",
                "# Top",
            ]) + "\n")
            faults = check_docs.check_links(folder)
        self.assertEqual([fault.split(":")[:2] for fault in faults],
                         [["README.md", "2"], ["README.md", "3"], ["README.md", "8"], ["README.md", "9"],
                          ["README.md", "10"]], faults)
        self.assertIn("no such file", faults[0])
        self.assertIn("#no-such-part", faults[1])
        self.assertIn("out of the source tree", faults[3])


class Commands(unittest.TestCase):
    def test_calls_are_found_behind_prompts_launchers_and_continued_lines(self):
        markdown = "\n".join([
            "```sh",
            "build/bin/quarvel-cli validate --all  # every entry",
            "taskset -c 2 build/bin/quarvel-cli bench 'PosEx_Pirl_*' \\",
            "    --repetitions 15 2>/dev/null | tee out.txt",
            "cmake --build build --target quarvel-cli",
            "cc -o x.so x.c && quarvel-cli validate --candidate ./x.so > v.txt",
            "```",
            "```text",
            "$ quarvel-cli list 'PosEx_Vell_*'",
            "quarvel-cli: an error line the program printed",
            "```",
            "```json",
            '{"program": "quarvel-cli"}',
            "```",
        ]) + "\n"
        with tempfile.TemporaryDirectory() as folder:
            path = write(folder, "a.md", markdown)
            calls = [(number, args) for number, text in check_docs.shown_commands(path)
                     for args in check_docs.program_arguments(text)]
        self.assertEqual(calls, [
            (2, ["validate", "--all"]),
            (3, ["bench", "PosEx_Pirl_*", "--repetitions", "15"]),
            (6, ["validate", "--candidate", "./x.so"]),
            (9, ["list", "PosEx_Vell_*"]),
        ])


FAKE_PROGRAM = """#!/usr/bin/env python3
import json, sys
arguments = sys.argv[1:]
if arguments == ["list", "--format", "json"]:
    print(json.dumps({"entries": [{"name": "PosEx_Vell_IA32_6_a"}, {"name": "PosEx_Vell_IA32_6_b"}]}))
    sys.exit(0)
if arguments[:1] != ["--parse-only"]:
    sys.exit(99)
if "--colour" in arguments:
    print("quarvel-cli: The following argument was not expected: --colour", file=sys.stderr)
    sys.exit(2)
"""


class ShownCommands(unittest.TestCase):
    def test_each_fault_of_a_shown_command_is_named_with_its_line(self):
        with tempfile.TemporaryDirectory() as folder:
            program = write(folder, "bin/quarvel-cli", FAKE_PROGRAM)
            os.chmod(program, 0o755)
            os.chmod(write(folder, "scripts/run.sh", "#!/bin/sh\n"), 0o755)
            write(folder, "README.md", "\n".join([
                "```sh",
                "scripts/run.sh -C -V",
                "build/bin/quarvel-cli validate 'PosEx_Vell_*' --all",
                "build/bin/quarvel-cli list --colour",
                "build/bin/quarvel-cli bench PosEx_Nope_1_a --output PosEx_1.6.4_Benchmark.txt",
                "scripts/gone.sh",
                "```",
            ]) + "\n")
            write(folder, "docs/guide.md", "```text\n$ quarvel-cli validate PosEx_Vell_IA32_6_?\n```\n")
            faults = check_docs.check_commands(folder, program)
        self.assertEqual([fault.split(": ", 1)[0] for fault in faults], ["README.md:4", "README.md:5", "README.md:6"],
                         faults)
        self.assertIn("--colour", faults[0])
        self.assertIn("no entry matches 'PosEx_Nope_1_a'", faults[1])
        self.assertIn("no script 'scripts/gone.sh'", faults[2])


HELP = """Options:
  -h,--help                   Print this help message and exit
  --format FORMAT:{text,json,csv}
  -j,--jobs N                 Worker threads
  --timeout SECONDS=60        Seconds each candidate may take
  --candidate FILE.so[:SYMBOL] ...
"""

COMPLETION = """
  case $type in
    *:{*}) choices ;;
    FILE* | LOCATION) files ;;
    N | SEED) return ;;
  esac
"""


class ValueTypes(unittest.TestCase):
    def test_each_value_type_is_checked_against_the_manual_and_the_completion(self):
        types = check_docs.value_types_of(HELP)
        self.assertEqual(types, {"--format": "FORMAT:{text,json,csv}", "--jobs": "N", "--timeout": "SECONDS",
                                 "--candidate": "FILE.so[:SYMBOL]"})
        page = '.BR --format " text|json|csv"\n.BI -j ", " --jobs " N"\n.BI --candidate " FILE.so" [: SYMBOL ]\n' \
               '.BI --timeout " S"\n'
        with tempfile.TemporaryDirectory() as folder:
            completion = write(folder, "quarvel-cli.bash", COMPLETION)
            faults = check_docs.check_value_types({"bench": types}, page, "quarvel-cli.1", completion)
        self.assertEqual(faults, ["quarvel-cli.1: '--timeout' of 'bench' is never shown with its type 'SECONDS'",
                                  "quarvel-cli.bash: the type 'SECONDS' of '--timeout' of 'bench' is not completed"])


LAYERS = """| folder | what lives there | uses |
|---|---|---|
| `src/platform` | the system | - |
| `src/candidates` | the table | platform |
| `src/harness` | the engine | candidates |
| `src/cli` | the terminal program | everything above, no Qt |
| `src/ui` | the window | harness |

Qt appears only in `src/ui`.
"""


class Layers(unittest.TestCase):
    def test_a_row_allows_what_it_names_and_what_those_allow(self):
        allowed = check_docs.layer_table(LAYERS)
        self.assertEqual(allowed["platform"], {"platform"})
        self.assertEqual(allowed["harness"], {"harness", "candidates", "platform"})
        self.assertEqual(allowed["cli"], {"cli", "platform", "candidates", "harness"})
        self.assertEqual(allowed["ui"], {"ui", "harness", "candidates", "platform"})

    def test_each_include_against_the_table_and_each_folder_without_a_row(self):
        with tempfile.TemporaryDirectory() as folder:
            write(folder, "docs/architecture.md", LAYERS)
            write(folder, "src/platform/Files.h", '#include "platform/Other.h"\n#include <vector>\n')
            write(folder, "src/harness/Form.cpp", '#include <QtCore/QString>\n')
            write(folder, "src/ui/Window.cpp", '#include <QWidget>\n')
            write(folder, "src/candidates/Table.cpp", '#include "harness/Form.h"\n')
            write(folder, "src/ui/charts/Chart.cpp", '#include "harness/Form.h"\n  #  include "cli/Tables.h"\n')
            write(folder, "src/results/Schema.cpp", '#include "cli/Tables.h"\n')
            faults = check_docs.check_layers(folder)
        self.assertEqual(faults, [
            "docs/architecture.md: src/results has no row in the layer table",
            "src/candidates/Table.cpp:1: src/candidates may not use src/harness (harness/Form.h) by the layer table",
            "src/harness/Form.cpp:1: Qt outside src/ui",
            "src/ui/charts/Chart.cpp:2: src/ui may not use src/cli (cli/Tables.h) by the layer table",
        ])


# Saves a "case" only for the library named failing.so; a replay of a file
# without one is refused with exit code 2, as the program refuses it.
FAKE_FUZZ = """#!/usr/bin/env python3
import sys
arguments = sys.argv[1:]
def value(option):
    return arguments[arguments.index(option) + 1] if option in arguments else None
fails = (value("--candidate") or "").endswith("failing.so")
if value("--output"):
    open(value("--output"), "w").write("case" if fails else "none")
    sys.exit(1 if fails else 0)
if value("--replay"):
    if open(value("--replay")).read() != "case":
        print("quarvel-cli: holds no failing case to replay", file=sys.stderr)
        sys.exit(2)
    sys.exit(1)
"""


class FuzzReplays(unittest.TestCase):
    def test_the_candidate_stands_in_for_every_library_a_command_names(self):
        self.assertEqual(check_docs.with_candidate(["fuzz", "--candidate", "./mine.so", "--candidate=b.so:F", "x"],
                                                   "/f.so"),
                         ["fuzz", "--candidate", "/f.so", "--candidate=/f.so", "x"])

    def test_a_replay_of_a_file_no_save_above_wrote_or_of_a_passing_run_is_named(self):
        with tempfile.TemporaryDirectory() as folder:
            program = write(folder, "bin/quarvel-cli", FAKE_FUZZ)
            os.chmod(program, 0o755)
            failing = write(folder, "failing.so", "")
            write(folder, "README.md", "\n".join([
                "```sh",
                "quarvel-cli fuzz --replay early.json",
                "quarvel-cli fuzz --candidate ./mine.so --format json --output found.json",
                "quarvel-cli fuzz --replay found.json --candidate ./mine.so",
                "```",
            ]) + "\n")
            write(folder, "docs/guide.md", "```sh\nquarvel-cli fuzz PosEx_Vell_IA32_6_a --output passed.json\n"
                                           "quarvel-cli fuzz --replay passed.json\n```\n")
            faults = check_docs.check_replays(folder, program, failing)
        self.assertEqual([fault.split(": ", 1)[0] for fault in faults], ["README.md:2", "docs/guide.md:2",
                                                                          "docs/guide.md:3"], faults)
        self.assertIn("which no fuzz command above it saves", faults[0])
        self.assertIn("saves no failing case", faults[1])
        self.assertIn("holds no failing case", faults[2])


if __name__ == "__main__":
    unittest.main()
