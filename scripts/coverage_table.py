#!/usr/bin/env python3
"""Prints the line and branch coverage of each source file, and in total,
from what `llvm-cov export -summary-only` writes (read from standard input).
Paths are shown relative to ROOT; only files under ROOT/src are counted.

    llvm-cov export -summary-only ... | coverage_table.py ROOT"""
import json
import os
import sys


def percent(covered, count):
    return 100.0 * covered / count if count else 100.0


def main():
    root = os.path.realpath(sys.argv[1])
    src = os.path.join(root, "src") + os.sep
    data = json.load(sys.stdin)
    rows = []
    for f in data["data"][0]["files"]:
        path = os.path.realpath(f["filename"])
        if not path.startswith(src):
            continue
        s = f["summary"]
        rows.append((os.path.relpath(path, root), s["lines"]["count"], s["lines"]["covered"],
                     s["branches"]["count"], s["branches"]["covered"]))
    rows.sort()
    width = max([len(r[0]) for r in rows] + [len("total")])
    head = f"{'file':<{width}}  {'lines':>6} {'missed':>6} {'cover':>7}  {'branches':>8} {'missed':>6} {'cover':>7}"
    print(head)
    print("-" * len(head))

    def line(name, lines, lines_hit, branches, branches_hit):
        print(f"{name:<{width}}  {lines:>6} {lines - lines_hit:>6} {percent(lines_hit, lines):>6.1f}%  "
              f"{branches:>8} {branches - branches_hit:>6} {percent(branches_hit, branches):>6.1f}%")

    for r in rows:
        line(*r)
    print("-" * len(head))
    total = [sum(r[i] for r in rows) for i in range(1, 5)]
    line("total", *total)

    # The goals: 97 % of the lines and 86 % of the branches in total, and no
    # file below 85 % of its lines.
    short = [r[0] for r in rows if percent(r[2], r[1]) < 85.0]
    lines_pc, branches_pc = percent(total[1], total[0]), percent(total[3], total[2])
    missed = []
    if lines_pc < 97.0:
        missed.append(f"lines {lines_pc:.1f}% < 97%")
    if branches_pc < 86.0:
        missed.append(f"branches {branches_pc:.1f}% < 86%")
    if short:
        missed.append("below 85% of lines: " + ", ".join(short))
    print("goals (97% of lines, 86% of branches, no file below 85% of lines): " +
          ("met" if not missed else "not met: " + "; ".join(missed)))


if __name__ == "__main__":
    main()
