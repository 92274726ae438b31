#!/usr/bin/env python3
"""Writes N random documents for the stream comparison: backslash commands,
font digits, dot commands, raw runs and code page 437 bytes, from a seed."""
import os
import random
import sys

COMMANDS = list("BUWIHCNV^><|PSEFQL!@$%&*=[]-\\") + ["x", "?"]
DOTS = [".EN", ".PN 3", ".HE Head", ".FO Page #", ".PL 30", ".LM 5", ".RM 60",
        ".JU", ".NJ", ".CE", ".PA", ".BR", ".SP 2", ".NF", ".FI", ".OF",
        ".TM 3", ".BM 2", ".LS 2", ".IN 4", ".PS", ".XX", ".CO 2"]
WORDS = ["the", "printer", "paper", "form", "line", "Velloset", "dot", "a",
         "justified", "paragraph", "of", "text", "tabs\there", "x" * 40]


def chunk(r):
    k = r.random()
    if k < 0.45:
        return r.choice(WORDS) + " "
    if k < 0.65:
        return "\\" + r.choice(COMMANDS)
    if k < 0.72:
        return "\\" + str(r.choice([0, 1, 1, 2, 3, 4, 5, 9, 10, 12, 31, 33]))
    if k < 0.78:
        return "\n"
    if k < 0.80:
        return "\f"
    if k < 0.83:
        return "\\[" + "".join(chr(r.randrange(256)) for _ in range(r.randrange(6))) + "\\]"
    if k < 0.93:
        return "".join(chr(r.randrange(128, 256)) for _ in range(r.randrange(1, 6)))
    return chr(r.choice([1, 3, 4, 5, 6, 21, 27, 9, 13]))


def document(r):
    out = []
    if r.random() < 0.5:
        out.append(".EN\n")
    for _ in range(r.randrange(5, 80)):
        if r.random() < 0.08:
            out.append("\n" + r.choice(DOTS) + "\n")
        else:
            out.append(chunk(r))
    return "".join(out)


def main():
    folder, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    r = random.Random(seed)
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        with open(os.path.join(folder, "gen%03d.txt" % i), "wb") as f:
            f.write(document(r).encode("latin-1"))


main()
