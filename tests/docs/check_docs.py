#!/usr/bin/env python3
"""Checks that the Markdown documentation still fits the code.

  check_docs.py links ROOT
      every relative link and image in ROOT's Markdown files names a file
      that exists, and every #anchor a heading of the file it points into;
  check_docs.py commands ROOT PROGRAM
      every quarvel-cli command shown in a fenced block of README.md and
      docs/ parses (PROGRAM --parse-only ...), every entry name or glob in
      it matches an entry of PROGRAM's table, and every scripts/... command
      shown is a script of the tree;
  check_docs.py options ROOT PROGRAM MANUAL COMPLETION
      every option of PROGRAM's --help and its subcommands' --help appears
      in the manual page MANUAL and in a guide under docs/, every option
      the manual page names is one the program has, and every option that
      takes a value is shown in the manual page with the type --help gives
      it ("--seed SEED") and has a type the bash completion COMPLETION
      knows.
  check_docs.py layers ROOT
      every #include "FOLDER/..." of a file under ROOT/src names a folder
      that the file's own folder may use by the layer table of
      docs/architecture.md (its "uses" column, followed through the
      folders it names; "everything above" is every folder of the rows
      above), every folder of src/ has its row, and Qt is included only
      in the folder the sentence "Qt appears only in `src/...`" names.
  check_docs.py replays ROOT PROGRAM FAILING_CANDIDATE
      every fuzz command of a guide that saves a case (--output F.json) and
      every one that replays it (--replay F.json) runs, in the guide's
      order in a fresh folder, with FAILING_CANDIDATE standing for each
      --candidate library: the save finds a failing case, and each replay
      runs it (exit code 0 or 1, not a refusal).

Each fault is one line: file:line and what is wrong. Exit code 0 when there
is none, 1 otherwise.
"""

import fnmatch
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import unicodedata

SKIPPED_FOLDERS = {".git", "node_modules"}
PROGRAM_NAMES = {"quarvel-cli", "quarvel-cli-checked"}
LAUNCHERS = {"taskset", "sudo", "time", "env", "nice", "chrt", "numactl", "timeout", "exec", "perf"}
FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})(.*)$")
SHELL_BLOCKS = {"", "sh", "bash", "shell", "console"}


def markdown_files(root):
    """The Markdown files under root, build folders left out."""
    found = []
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(name for name in subfolders if name not in SKIPPED_FOLDERS
                               and not (folder == root and name.startswith("build")))
        found += [os.path.join(folder, name) for name in sorted(files) if name.endswith(".md")]
    return found


def split_fences(lines):
    """Yields (line number, text, block) per line; block is None outside a
    fenced block, else the fence's info word (the opening and closing fence
    lines belong to the block)."""
    fence = None
    info = None
    for number, text in enumerate(lines, 1):
        match = FENCE.match(text)
        if fence is None and match:
            fence, info = match.group(1), match.group(2).strip().split(" ")[0].lower()
            yield number, text, info
        elif fence is not None:
            yield number, text, info
            if match and match.group(1).startswith(fence[0]) and len(match.group(1)) >= len(fence) \
                    and not match.group(2).strip():
                fence = None
        else:
            yield number, text, None


# --- links and anchors -----------------------------------------------------

INLINE_LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\[\]]*\])*\]\(\s*<?([^()\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE_DEFINITION = re.compile(r"^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+.*)?$")
HEADING = re.compile(r"^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
HTML_ANCHOR = re.compile(r"<a\s+(?:name|id)=\"([^\"]+)\"")


def anchor_of(heading):
    """The anchor a heading gets: its text without markup, lower case,
    punctuation but '-' and '_' dropped, spaces as '-'."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)
    text = text.replace("`", "")
    text = re.sub(r"(\*+)(.*?)\1", r"\2", text)
    text = re.sub(r"<[^>]+>", "", text)
    kept = []
    for character in text.lower():
        category = unicodedata.category(character)
        if character in "-_ " or category[0] in "LN" or category == "Mn":
            kept.append("-" if character == " " else character)
    return "".join(kept)


def anchors_of(path, cache):
    """Every anchor of a Markdown file: its headings' (repeated ones with
    -1, -2, ...) and its explicit HTML anchors."""
    if path not in cache:
        anchors = set()
        seen = {}
        with open(path, encoding="utf-8") as file:
            for _, text, block in split_fences(file.read().splitlines()):
                if block is not None:
                    continue
                anchors.update(HTML_ANCHOR.findall(text))
                match = HEADING.match(text)
                if match:
                    base = anchor_of(match.group(2))
                    count = seen.get(base, 0)
                    seen[base] = count + 1
                    anchors.add(base if count == 0 else f"{base}-{count}")
        cache[path] = anchors
    return cache[path]


def link_targets(path):
    """(line number, target) of every link outside code in a Markdown file."""
    with open(path, encoding="utf-8") as file:
        lines = file.read().splitlines()
    for number, text, block in split_fences(lines):
        if block is not None:
            continue
        prose = CODE_SPAN.sub("", text)
        definition = REFERENCE_DEFINITION.match(prose)
        if definition:
            yield number, definition.group(1)
            continue
        for match in INLINE_LINK.finditer(prose):
            yield number, match.group(1)


def check_links(root):
    faults = []
    cache = {}
    root = os.path.realpath(root)
    for path in markdown_files(root):
        shown = os.path.relpath(path, root)
        for number, target in link_targets(path):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.IGNORECASE):
                continue  # a web address or another scheme: not this tree's to check
            file_part, _, anchor = target.partition("#")
            linked = os.path.realpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
            if not (linked == root or linked.startswith(root + os.sep)):
                faults.append(f"{shown}:{number}: link '{target}' leads out of the source tree")
            elif not os.path.exists(linked):
                faults.append(f"{shown}:{number}: link '{target}': no such file")
            elif anchor and linked.endswith(".md") and anchor not in anchors_of(linked, cache):
                faults.append(f"{shown}:{number}: link '{target}': no heading or anchor '#{anchor}' in "
                              f"{os.path.relpath(linked, root)}")
    return faults


# --- commands shown --------------------------------------------------------

def shown_commands(path):
    """(line number, command text) of every command line in the fenced
    blocks of a Markdown file: every line of a shell block, and the lines
    after a '$ ' prompt in other blocks; continued lines joined."""
    with open(path, encoding="utf-8") as file:
        lines = file.read().splitlines()
    pending, start = None, 0
    for number, text, block in split_fences(lines):
        if block is None or FENCE.match(text):
            pending = None
            continue
        if pending is not None:
            text, pending = pending + " " + text.strip(), None
        else:
            start = number
            stripped = text.strip()
            if stripped.startswith("$ "):
                text = stripped[2:]
            elif block not in SHELL_BLOCKS:
                continue
        if text.rstrip().endswith("\\"):
            pending = text.rstrip()[:-1]
            continue
        yield start, text


def simple_commands(text):
    """The simple commands of a shell line, each as its list of words, with
    redirections and variable assignments in front left out."""
    lexer = shlex.shlex(text, posix=True, punctuation_chars=True)
    lexer.whitespace_split = True
    lexer.commenters = "#"
    commands, words, skip_next = [], [], False
    for token in lexer:
        if skip_next:
            skip_next = False
        elif token in {"|", "||", "&&", ";", "&", "(", ")", ";;"}:
            commands.append(words)
            words = []
        elif re.fullmatch(r"[<>]+&?|&>+", token):
            if words and words[-1].isdigit():
                words.pop()  # the descriptor of 2> and alike
            skip_next = True
        elif not words and re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*=.*", token):
            continue
        else:
            words.append(token)
    commands.append(words)
    return [words for words in commands if words]


def program_arguments(text):
    """The arguments of every quarvel-cli call in a shell line: a simple
    command that starts with the program, or with a command that runs
    another (taskset, sudo, time and alike) in front of it."""
    for words in simple_commands(text):
        if os.path.basename(words[0]) in PROGRAM_NAMES:
            yield words[1:]
        elif os.path.basename(words[0]) in LAUNCHERS:
            for place, word in enumerate(words):
                if os.path.basename(word) in PROGRAM_NAMES:
                    yield words[place + 1:]
                    break


def entry_names(program):
    listing = subprocess.run([program, "list", "--format", "json"], capture_output=True, text=True, check=True)
    return [entry["name"] for entry in json.loads(listing.stdout)["entries"]]


def check_commands(root, program):
    faults = []
    names = entry_names(program)
    files = [os.path.join(root, "README.md")] + [path for path in markdown_files(os.path.join(root, "docs"))]
    for path in files:
        shown = os.path.relpath(path, root)
        for number, text in shown_commands(path):
            try:
                calls = list(program_arguments(text))
                scripts = [words[0] for words in simple_commands(text) if words[0].startswith("scripts/")]
            except ValueError as error:
                faults.append(f"{shown}:{number}: cannot read the shell line '{text}': {error}")
                continue
            for script in scripts:
                if not os.access(os.path.join(root, script), os.X_OK):
                    faults.append(f"{shown}:{number}: no script '{script}' in the source tree")
            for arguments in calls:
                run = subprocess.run([program, "--parse-only"] + arguments, capture_output=True, text=True)
                if run.returncode != 0:
                    reason = run.stderr.strip() or f"exit code {run.returncode}"
                    faults.append(f"{shown}:{number}: 'quarvel-cli {' '.join(arguments)}' does not parse: {reason}")
                # An entry name or glob (no file name: no dot, no slash) must select an entry.
                for argument in arguments:
                    if argument.startswith("PosEx_") and not re.search(r"[./]", argument) \
                            and not fnmatch.filter(names, argument):
                        faults.append(f"{shown}:{number}: no entry matches '{argument}'")
    return faults


# --- options in --help, the manual page and the guides --------------------

HELP_OPTION = re.compile(r"^\s+(?:-\w,)?(--[A-Za-z0-9][A-Za-z0-9-]*)(?: ([^\s=]+))?")


def help_text(program, *subcommand):
    return subprocess.run([program, *subcommand, "--help"], capture_output=True, text=True, check=True).stdout


def subcommands_of(help_output):
    section = help_output.split("Subcommands:", 1)[1] if "Subcommands:" in help_output else ""
    return [match.group(1) for match in re.finditer(r"^  ([a-z][a-z0-9-]*)\s", section, re.MULTILINE)]


def options_of(help_output):
    options = []
    for text in help_output.splitlines():
        match = HELP_OPTION.match(text)
        if match:
            options.append(match.group(1))
    return options


def value_types_of(help_output):
    """The type each option's value has in the help ("SEED",
    "FORMAT:{text,json,csv}"); flags are left out."""
    types = {}
    for text in help_output.splitlines():
        match = HELP_OPTION.match(text)
        if match and match.group(2):
            types[match.group(1)] = match.group(2)
    return types


def completion_types(completion):
    """The patterns of the completion's switch on the type of a value."""
    with open(completion, encoding="utf-8") as file:
        text = file.read()
    switch = re.search(r"case \$type in\n(.*?)\n\s*esac", text, re.DOTALL)
    if not switch:
        return []
    patterns = []
    for match in re.finditer(r"^\s*([^()\n]+)\)", switch.group(1), re.MULTILINE):
        patterns += [pattern.strip() for pattern in match.group(1).split("|")]
    return patterns


def shown_with_type(page, option, value_type):
    """Whether the manual page shows the option followed by its type: the
    type's name, or for a choice its choices ("--format text|json|csv")."""
    name, _, choices = value_type.partition(":{")
    shown = [re.escape(re.match(r"[^\[]*", name).group(0))]
    if choices:
        shown.append(re.escape("|".join(choices.rstrip("}").split(","))))
    return any(re.search(re.escape(option) + r"[\s\"]+" + form + r"(?![A-Za-z0-9])", page) for form in shown)


def check_value_types(known_types, page, shown_manual, completion):
    faults = []
    patterns = completion_types(completion)
    shown_completion = os.path.basename(completion)
    for subcommand, types in known_types.items():
        for option, value_type in types.items():
            if not shown_with_type(page, option, value_type):
                faults.append(f"{shown_manual}: '{option}' of '{subcommand}' is never shown with its type "
                              f"'{value_type}'")
            if not any(fnmatch.fnmatchcase(value_type, pattern) for pattern in patterns):
                faults.append(f"{shown_completion}: the type '{value_type}' of '{option}' of '{subcommand}' "
                              "is not completed")
    return faults


def manual_text(manual):
    with open(manual, encoding="utf-8") as file:
        text = file.read()
    text = re.sub(r"\\f[BIRP]|\\f\(..", "", text)
    return text.replace("\\-", "-").replace("\\(en", "-")


def mentions(text, word):
    return re.search(r"(?<![A-Za-z0-9-])" + re.escape(word) + r"(?![A-Za-z0-9-])", text) is not None


def check_options(root, program, manual, completion):
    faults = []
    top = help_text(program)
    known = {"(program)": options_of(top)}
    known_types = {"(program)": value_types_of(top)}
    # Subcommands of subcommands too ("store import"), as deep as they go.
    waiting = [[name] for name in subcommands_of(top)]
    while waiting:
        path = waiting.pop(0)
        output = help_text(program, *path)
        known[" ".join(path)] = options_of(output)
        known_types[" ".join(path)] = value_types_of(output)
        waiting += [path + [name] for name in subcommands_of(output)]
    page = manual_text(manual)
    guides = ""
    for path in markdown_files(os.path.join(root, "docs")):
        with open(path, encoding="utf-8") as file:
            guides += file.read() + "\n"
    shown_manual = os.path.relpath(manual, root)
    for subcommand, options in known.items():
        where = "quarvel-cli --help" if subcommand == "(program)" else f"quarvel-cli {subcommand} --help"
        if subcommand != "(program)":
            if not mentions(page, subcommand):
                faults.append(f"{shown_manual}: the subcommand '{subcommand}' is not described")
            if not mentions(guides, "quarvel-cli " + subcommand):
                faults.append(f"docs/: no guide shows 'quarvel-cli {subcommand}'")
        for option in options:
            if not mentions(page, option):
                faults.append(f"{shown_manual}: '{option}' of '{where}' is not described")
            if not mentions(guides, option):
                faults.append(f"docs/: no guide describes '{option}' of '{where}'")
    every_option = {option for options in known.values() for option in options}
    for number, text in enumerate(page.splitlines(), 1):
        for option in re.findall(r"(?<![A-Za-z0-9-])--[A-Za-z0-9][A-Za-z0-9-]*", text):
            if option not in every_option:
                faults.append(f"{shown_manual}:{number}: '{option}' is no option of quarvel-cli")
    return faults + check_value_types(known_types, page, shown_manual, completion)


# --- the layer table against the includes ----------------------------------

LAYER_ROW = re.compile(r"^\|\s*`src/([A-Za-z0-9_]+)`\s*\|[^|]*\|([^|]*)\|\s*$")
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
QT_INCLUDE = re.compile(r"^\s*#\s*include\s+<(Qt[A-Za-z]*/|Q[A-Z])")
QT_HOME = re.compile(r"Qt appears only in `src/([A-Za-z0-9_]+)`")
SOURCE_SUFFIXES = (".h", ".hpp", ".inc", ".def", ".c", ".cc", ".cpp", ".S")


def layer_table(text):
    """Each folder of the table with the folders it may use: the ones its
    row names, the ones those may use, and so on."""
    order, named = [], {}
    for line in text.splitlines():
        match = LAYER_ROW.match(line)
        if not match:
            continue
        folder, uses = match.group(1), match.group(2).strip()
        if uses.startswith("everything above"):
            named[folder] = set(order)
        else:
            named[folder] = {word.strip() for word in uses.split(",") if word.strip() not in ("", "-")}
        order.append(folder)
    allowed = {}

    def reach(folder, seen):
        for used in named.get(folder, ()):
            if used not in seen:
                seen.add(used)
                reach(used, seen)
        return seen

    for folder in order:
        allowed[folder] = reach(folder, {folder})
    return allowed


def check_layers(root):
    architecture = os.path.join(root, "docs", "architecture.md")
    with open(architecture, encoding="utf-8") as file:
        text = file.read()
    allowed = layer_table(text)
    qt_home = QT_HOME.search(text)
    faults = []
    source = os.path.join(root, "src")
    folders = sorted(name for name in os.listdir(source) if os.path.isdir(os.path.join(source, name)))
    for folder in folders:
        if folder not in allowed:
            faults.append(f"docs/architecture.md: src/{folder} has no row in the layer table")
    for folder in folders:
        for directory, _, names in sorted(os.walk(os.path.join(source, folder))):
            for name in sorted(names):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8", errors="replace") as file:
                    lines = file.read().splitlines()
                for number, text in enumerate(lines, 1):
                    if qt_home and folder != qt_home.group(1) and QT_INCLUDE.match(text):
                        faults.append(f"{os.path.relpath(path, root)}:{number}: Qt outside src/{qt_home.group(1)}")
                    match = QUOTED_INCLUDE.match(text)
                    if not match or "/" not in match.group(1):
                        continue
                    used = match.group(1).split("/", 1)[0]
                    if folder in allowed and (used in folders or used in allowed) and used not in allowed[folder]:
                        faults.append(f"{os.path.relpath(path, root)}:{number}: src/{folder} may not use "
                                      f"src/{used} ({match.group(1)}) by the layer table")
    return faults


# --- the fuzz commands that save a case and replay it ---------------------

FUZZ_RUN_LIMIT_SECONDS = 600


def option_value(arguments, option):
    """The value of option in arguments ("--output F" or "--output=F"), or None."""
    for place, word in enumerate(arguments):
        if word == option and place + 1 < len(arguments):
            return arguments[place + 1]
        if word.startswith(option + "="):
            return word[len(option) + 1:]
    return None


def with_candidate(arguments, candidate):
    """arguments with every --candidate library replaced by candidate."""
    replaced, skip = [], False
    for word in arguments:
        if skip:
            replaced.append(candidate)
            skip = False
        elif word == "--candidate":
            replaced.append(word)
            skip = True
        elif word.startswith("--candidate="):
            replaced.append("--candidate=" + candidate)
        else:
            replaced.append(word)
    return replaced


def replay_chains(path):
    """(line number, arguments, saved file, replayed file) of the fuzz calls
    of a Markdown file that save a case or replay one, in order; the file
    is left out when it replays nothing."""
    chain = []
    for number, text in shown_commands(path):
        for arguments in program_arguments(text):
            if not arguments or arguments[0] != "fuzz":
                continue
            output, replay = option_value(arguments, "--output"), option_value(arguments, "--replay")
            if (output or "").endswith(".json") or replay:
                chain.append((number, arguments, output, replay))
    return chain if any(replay for _, _, _, replay in chain) else []


def check_replays(root, program, failing):
    faults = []
    program, candidate = os.path.abspath(program), os.path.abspath(failing)
    files = [os.path.join(root, "README.md")] + markdown_files(os.path.join(root, "docs"))
    for path in files:
        shown = os.path.relpath(path, root)
        chain = replay_chains(path)
        if not chain:
            continue
        with tempfile.TemporaryDirectory() as folder:
            saved = set()
            for number, arguments, output, replay in chain:
                if replay and replay not in saved:
                    faults.append(f"{shown}:{number}: replays '{replay}', which no fuzz command above it saves")
                    continue
                run = subprocess.run([program] + with_candidate(arguments, candidate), cwd=folder,
                                     capture_output=True, text=True, timeout=FUZZ_RUN_LIMIT_SECONDS)
                shown_call = "'quarvel-cli " + " ".join(arguments) + "'"
                reason = run.stderr.strip().splitlines()[-1:] or [f"exit code {run.returncode}"]
                if replay and run.returncode not in (0, 1):
                    faults.append(f"{shown}:{number}: {shown_call} does not replay its case: {reason[0]}")
                if output and (run.returncode != 1 or not os.path.isfile(os.path.join(folder, output))):
                    faults.append(f"{shown}:{number}: {shown_call} saves no failing case to replay "
                                  f"(exit code {run.returncode})")
                if output:
                    saved.add(output)
    return faults


def main(arguments):
    checks = {"links": (check_links, 1), "commands": (check_commands, 2), "options": (check_options, 4),
              "layers": (check_layers, 1), "replays": (check_replays, 3)}
    if len(arguments) < 2 or arguments[0] not in checks or len(arguments) != 1 + checks[arguments[0]][1]:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    check, _ = checks[arguments[0]]
    faults = check(*arguments[1:])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
