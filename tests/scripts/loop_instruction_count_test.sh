#!/bin/sh
# Test of benchmarks/loop_instruction_count.py on a small object file compiled
# here: the loop it lists is counted alike by its range, the figure per line
# divides that count, the function's cold clone (whose addresses overlap the
# function's own) is left out, and a name that is only a prefix is no match.
#
#   tests/scripts/loop_instruction_count_test.sh COMPILER SOURCE-FOLDER TEMP-FOLDER
set -eu

compiler=$1
count="$2/benchmarks/loop_instruction_count.py"
. "$(dirname "$0")/script_test_lib.sh"
script_test_enter "$3" loop-instruction-count

cat > loop.cpp <<'CPP'
__attribute__((cold, noinline)) void report(int value);
long sum(const int *values, long count) {
    long total = 0;
    for (long i = 0; i < count; i++) {
        if (__builtin_expect(values[i] < 0, 0)) report(values[i]);
        total += values[i];
    }
    return total;
}
long sum_twice(const int *values, long count) { return 2 * sum(values, count); }
CPP
"$compiler" -O2 -fno-tree-vectorize -fno-inline -c loop.cpp -o loop.o
objdump -d -C loop.o | grep -q "clone .cold" || fail "the compiler made no cold clone to leave out"

python3 "$count" loop.o sum > loops.txt
loop=$(head -n 1 loops.txt)
first=$(echo "$loop" | sed -n 's/^\([0-9a-f]*\) to \([0-9a-f]*\): \([0-9]*\) instructions.*/\1/p')
last=$(echo "$loop" | sed -n 's/^\([0-9a-f]*\) to \([0-9a-f]*\): \([0-9]*\) instructions.*/\2/p')
listed=$(echo "$loop" | sed -n 's/^\([0-9a-f]*\) to \([0-9a-f]*\): \([0-9]*\) instructions.*/\3/p')
[ -n "$listed" ] || fail "no loop listed: $(cat loops.txt)"

python3 "$count" loop.o sum "$first" "$last" 2 > counted.txt
grep -q "^$listed instructions from $first to $last$" counted.txt || fail "the range counts otherwise: $(cat counted.txt)"
per_line=$(python3 -c "print(f'{$listed / 2:.1f}')")
grep -q "^$per_line per line over 2 lines$" counted.txt || fail "not $per_line per line: $(cat counted.txt)"

# The whole function: what objdump shows of it in its own section alone.
python3 "$count" loop.o sum 0 ffffffff > whole.txt
own=$(objdump -d -C --no-show-raw-insn -j .text loop.o | awk '/^[0-9a-f]+ <sum\(/ {inside = 1; next} /^$/ {inside = 0} inside && /^ *[0-9a-f]+:/' | wc -l)
grep -q "^$own instructions from 0 to ffffffff$" whole.txt || fail "not the $own instructions of sum's own section: $(cat whole.txt)"

code=0
python3 "$count" loop.o su > /dev/null 2>&1 || code=$?
[ "$code" = 1 ] || fail "a prefix of a name exits with $code, not 1"
