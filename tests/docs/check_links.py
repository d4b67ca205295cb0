#!/usr/bin/env python3
"""Checks that every relative link of the given Markdown files resolves: the file exists and,
for a link with #anchor into a Markdown file, that file has a heading of that anchor (as
GitHub derives it: lower case, punctuation dropped, blanks to '-', a repeat numbered -1, -2).

    check_links.py [--absent-ok PATH]... FILE.md...

PATH (relative to the current folder) is a link target allowed to be missing, for a copy that
carries only some of the files, as the Windows zip does. Prints one line per broken link and
exits 1 when there is any."""
import os
import re
import sys

FENCE = re.compile(r"^\s*(`{3,}|~{3,})")
HEADING = re.compile(r"^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
LINK = re.compile(r"\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")


def prose_lines(text):
    """(number, line) outside fenced code blocks."""
    fence = None
    for number, line in enumerate(text.split("\n"), 1):
        m = FENCE.match(line)
        if m:
            if fence is None:
                fence = m.group(1)
                continue
            if m.group(1)[0] == fence[0] and len(m.group(1)) >= len(fence) and not line.strip()[len(m.group(1)):]:
                fence = None
                continue
        if fence is None:
            yield number, line


def anchor_of(heading):
    text = CODE_SPAN.sub(lambda m: m.group(2), heading)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)  # a link in a heading keeps its label
    text = re.sub(r"[^\w\- ]", "", text.lower())
    return text.replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        found, seen = set(), {}
        with open(path, encoding="utf-8") as f:
            for _, line in prose_lines(f.read()):
                m = HEADING.match(line)
                if m:
                    base = anchor_of(m.group(2))
                    n = seen.get(base, 0)
                    seen[base] = n + 1
                    found.add(base if n == 0 else f"{base}-{n}")
        cache[path] = found
    return cache[path]


def broken_links(md_file, absent_ok=()):
    """Yields 'file:line: message' for each link of md_file that does not resolve."""
    absent_ok = {os.path.normpath(p) for p in absent_ok}
    with open(md_file, encoding="utf-8") as f:
        text = f.read()
    for number, line in prose_lines(text):
        for m in LINK.finditer(CODE_SPAN.sub("", line)):
            target = m.group(1)
            if re.match(r"^[A-Za-z][A-Za-z0-9+.-]*:", target):
                continue  # http:, https:, mailto: are not ours to check
            path, _, fragment = target.partition("#")
            where = f"{md_file}:{number}: {target}"
            dest = md_file if not path else os.path.normpath(os.path.join(os.path.dirname(md_file), path))
            if not os.path.exists(dest):
                if dest not in absent_ok:
                    yield f"{where}: no such file {dest}"
                continue
            if fragment:
                if not dest.endswith(".md"):
                    yield f"{where}: an anchor into a file that is not Markdown"
                elif fragment not in anchors(dest):
                    yield f"{where}: {dest} has no heading for #{fragment}"


def main(argv):
    absent_ok, files = [], []
    args = iter(argv)
    for arg in args:
        if arg == "--absent-ok":
            absent_ok.append(next(args))
        else:
            files.append(arg)
    if not files:
        print(__doc__, file=sys.stderr)
        return 2
    problems = [p for f in files for p in broken_links(f, absent_ok)]
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
