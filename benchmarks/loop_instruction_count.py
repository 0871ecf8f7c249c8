#!/usr/bin/env python3
"""Counts the instructions of a kernel's loop in an object file's disassembly,
where callgrind cannot run the code (valgrind has no AVX-512).

    loop_instruction_count.py OBJECT FUNCTION
        lists FUNCTION's backward jumps: each one's target and address bound
        a loop (the common path is the straight run between them when the
        branches inside it fall through on common lines; check by reading).
    loop_instruction_count.py OBJECT FUNCTION FIRST LAST [LINES]
        counts the instructions at addresses FIRST to LAST (hex, both
        included), with their mnemonics, and per line when one pass of that
        range folds LINES lines.

FUNCTION is the function's name as objdump -C prints it, without its
parameters; its cold clone is left out. Branches
inside the range to code outside it (cold calls, fallbacks) count as one
instruction each and what they reach does not count.
"""
import re
import subprocess
import sys
from collections import Counter

LINE = re.compile(r"^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$")


def function_instructions(path, name):
    dump = subprocess.run(["objdump", "-d", "-C", "--no-show-raw-insn", path], check=True,
                          capture_output=True, text=True).stdout
    instructions, inside = [], False
    for text in dump.splitlines():
        if text.endswith(">:"):
            label = text.split("<", 1)[1][:-2]
            # The cold clone ("f.cold", "f(...) [clone .cold]") lies in another
            # section, at addresses that overlap the function's own.
            inside = label.split("(", 1)[0] == name and ".cold" not in label
            continue
        match = LINE.match(text) if inside else None
        if match:
            instructions.append((int(match.group(1), 16), match.group(2), match.group(3)))
    return instructions


def main(argv):
    if len(argv) not in (3, 5, 6):
        sys.exit(__doc__)
    instructions = function_instructions(argv[1], argv[2])
    if not instructions:
        sys.exit("no function " + argv[2])
    if len(argv) == 3:
        for address, mnemonic, operands in instructions:
            target = re.match(r"([0-9a-f]+) <", operands)
            if mnemonic.startswith("j") and target and int(target.group(1), 16) < address:
                first = int(target.group(1), 16)
                count = sum(1 for a, _, _ in instructions if first <= a <= address)
                print(f"{first:x} to {address:x}: {count} instructions ({mnemonic})")
        return
    first, last = int(argv[3], 16), int(argv[4], 16)
    chosen = [(a, m) for a, m, _ in instructions if first <= a <= last]
    print(f"{len(chosen)} instructions from {first:x} to {last:x}")
    if len(argv) == 6:
        print(f"{len(chosen) / float(argv[5]):.1f} per line over {argv[5]} lines")
    for mnemonic, count in Counter(m for _, m in chosen).most_common():
        print(f"  {count:4d} {mnemonic}")


if __name__ == "__main__":
    main(sys.argv)
