#!/usr/bin/env python3
"""Writes the simple case folding table (statuses C and S of Unicode's
CaseFolding.txt) as a sorted C++ array of code point pairs.
Arguments: CaseFolding.txt output.inc"""
import sys


def main(source, output):
    pairs = []
    with open(source, encoding="utf-8") as lines:
        for line in lines:
            fields = [field.strip() for field in line.split("#", 1)[0].split(";")]
            if len(fields) < 3 or fields[1] not in ("C", "S"):
                continue
            pairs.append((int(fields[0], 16), int(fields[2], 16)))
    if not pairs:
        sys.exit(f"{source}: no case folding found")
    pairs.sort()
    with open(output, "w", encoding="ascii") as out:
        out.write(f"// Generated from {source} by make_case_folding.py.\n")
        for code, folded in pairs:
            out.write(f"{{0x{code:X}, 0x{folded:X}}},\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
