#!/usr/bin/env python3
"""Compares the machine code of two builds' object files, function by function,
so that a change that only moves code (to another file, beside other
functions) can show that the compiler made the very same instructions.

    benchmarks/kernel_code_compare.py OLD.o... -- NEW.o... [--pattern REGEX] [--diff]

Each side is one or more object files, read with `objdump -dr`; a function's
name must be unique on its side (a static function of the same name in two
files of one side is refused: give each level's files in a run of its own).
Two functions are the same when their instructions are, with what differs by
place alone left out: addresses, a jump's displayed target where a relocation
gives the real one, a jump into a cold part by the cold function and offset
rather than the section's offset, a constant by its bytes rather than its
label, and the alignment padding after the last instruction.

Prints one line per function (under --pattern, only those whose name matches):
the instruction counts on each side and `identical` or `DIFFERENT`, or which
side alone has it; --diff adds the differing instructions. Exits with 0 when
every function printed is identical on both sides, 1 otherwise, 2 for unusable
input.
"""
import argparse
import difflib
import re
import subprocess
import sys


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(2)


def objdump(arguments, path):
    done = subprocess.run(["objdump", *arguments, path], capture_output=True, text=True)
    if done.returncode != 0:
        fail(f"{path}: objdump failed: {done.stderr.strip()}")
    return done.stdout


def section_bytes(path):
    contents = {}
    section = None
    for line in objdump(["-s"], path).splitlines():
        header = re.match(r"^Contents of section (\S+):", line)
        if header:
            section = header.group(1)
            contents[section] = bytearray()
            continue
        row = re.match(r"^ [0-9a-f]+ ((?:[0-9a-f]{2,8} ){1,4})", line)
        if row and section is not None:
            contents[section] += bytes.fromhex(row.group(1).replace(" ", ""))
    return contents


def symbol_table(path):
    symbols = {}
    for line in objdump(["-t"], path).splitlines():
        entry = re.match(r"^([0-9a-f]{16}) .{7} (\S+)\s+[0-9a-f]{16} (\S+)$", line)
        if entry:
            symbols[entry.group(3)] = (entry.group(2), int(entry.group(1), 16))
    return symbols


def relocation_target(target, symbols, contents):
    """A relocation's symbol as what it stands for, wherever it was placed."""
    parts = re.match(r"^(\S+?)([+-]0x[0-9a-f]+)?$", target)
    name, offset = parts.group(1), int(parts.group(2) or "0", 16)
    if name.startswith(".LC") and name in symbols:
        # A constant up to the next one of its section (at most 32 bytes): the
        # label's number changes with the other constants of the file.
        section, value = symbols[name]
        later = [other for (other_section, other) in symbols.values() if other_section == section and other > value]
        end = min(later + [value + 32, len(contents.get(section, b""))])
        return f"constant {contents[section][value:end].hex()}{offset:+d}"
    if name.startswith(".text"):
        # An offset into a section: the function that holds it (a jump's
        # relocation points 4 bytes before its target).
        holders = [(value, symbol) for symbol, (section, value) in symbols.items()
                   if section == name and not symbol.startswith(".") and value <= offset + 4]
        if holders:
            value, symbol = max(holders)
            return f"{symbol}{offset - value:+d}"
    return target


def functions(paths):
    found = {}
    for path in paths:
        contents = section_bytes(path)
        symbols = symbol_table(path)
        name = None
        for line in objdump(["-dr", "--no-show-raw-insn"], path).splitlines():
            start = re.match(r"^[0-9a-f]+ <(.+)>:$", line)
            if start:
                name = start.group(1)
                if name in found:
                    fail(f"{path}: {name} is also in another file of the same side")
                found[name] = []
                continue
            if name is None:
                continue
            relocation = re.match(r"^\s+[0-9a-f]+:\s+(R_\S+)\s+(\S+)$", line)
            if relocation:
                found[name].append(f"{relocation.group(1)} {relocation_target(relocation.group(2), symbols, contents)}")
                continue
            instruction = re.match(r"^\s+[0-9a-f]+:\s+(.*)$", line)
            if instruction:
                text = re.sub(r"\b[0-9a-f]+ <([^>]+)>", r"<\1>", instruction.group(1))
                found[name].append(re.sub(r"\s+", " ", text).strip())
    for body in found.values():
        # A jump or call with a relocation goes where the relocation says; the
        # placeholder's displayed target is only the next address.
        for index in range(len(body) - 1):
            if body[index + 1].startswith("R_") and re.match(r"^(j[a-z]+|call)\b", body[index]):
                body[index] = re.sub(r" ?<[^>]+>", "", body[index])
        while body and re.match(r"^(nop|xchg %ax,%ax|data16|cs nop)", body[-1]):
            body.pop()
    return found


def main():
    if "--" not in sys.argv[1:]:
        fail("usage: kernel_code_compare.py OLD.o... -- NEW.o... [--pattern REGEX] [--diff]")
    split = sys.argv.index("--")
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("objects", nargs="*")
    parser.add_argument("--pattern", default="")
    parser.add_argument("--diff", action="store_true")
    old_side = parser.parse_args(sys.argv[1:split])
    new_side = parser.parse_args(sys.argv[split + 1:])
    if not old_side.objects or not new_side.objects:
        fail("each side needs at least one object file")
    pattern = re.compile(new_side.pattern or old_side.pattern)
    show_diff = old_side.diff or new_side.diff
    old, new = functions(old_side.objects), functions(new_side.objects)
    all_same = True
    for name in sorted(set(old) | set(new)):
        if not pattern.search(name):
            continue
        before, after = old.get(name), new.get(name)
        if before is None or after is None:
            print(f"{'':>6} {'':>6} only {'new' if before is None else 'old'} {name}")
            all_same = False
            continue
        same = before == after
        all_same = all_same and same
        print(f"{len(before):6d} {len(after):6d} {'identical' if same else 'DIFFERENT'} {name}")
        if not same and show_diff:
            for line in difflib.unified_diff(before, after, lineterm="", n=1):
                print("    " + line)
    sys.exit(0 if all_same else 1)


if __name__ == "__main__":
    main()
