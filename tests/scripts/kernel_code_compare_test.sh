#!/bin/sh
# Test of benchmarks/kernel_code_compare.py on small object files compiled
# here: the same functions moved beside others (so that their constants' labels
# and their places change) are identical, a changed constant is not, a
# function on one side alone is named, and a name twice on one side is refused,
# with the exit codes promised.
#
#   tests/scripts/kernel_code_compare_test.sh COMPILER SOURCE-FOLDER TEMP-FOLDER
set -eu

compiler=$1
compare="$2/benchmarks/kernel_code_compare.py"
. "$(dirname "$0")/script_test_lib.sh"
script_test_enter "$3" kernel-code-compare

cat > scale.cpp <<'CPP'
double scale(double x) { return x * 1.25 + 3.5; }
static int __attribute__((noinline)) step(int x) { return x * 7 + 1; }
int steps(int x) { return step(x) + step(x + 1); }
CPP
# The same two functions after another one with constants of its own.
cat > moved.cpp <<'CPP'
double offset(double x) { return x * 0.75 - 9.5; }
double scale(double x) { return x * 1.25 + 3.5; }
static int __attribute__((noinline)) step(int x) { return x * 7 + 1; }
int steps(int x) { return step(x) + step(x + 1); }
CPP
sed 's/1\.25/1.5/' scale.cpp > changed.cpp
cat > other.cpp <<'CPP'
static int __attribute__((noinline)) step(int x) { return x - 1; }
int other(int x) { return step(x); }
CPP
for name in scale moved changed other; do
    "$compiler" -O2 -c "$name.cpp" -o "$name.o"
done

code=0
python3 "$compare" scale.o -- moved.o > moved.txt || code=$?
[ "$code" = 1 ] || fail "a function on one side alone exits with $code, not 1"
grep -q "identical _Z5scaled$" moved.txt || fail "scale moved is not identical: $(cat moved.txt)"
grep -q "identical _ZL4stepi$" moved.txt || fail "step moved is not identical: $(cat moved.txt)"
grep -q "identical _Z5stepsi$" moved.txt || fail "steps moved is not identical: $(cat moved.txt)"
grep -q "only new _Z6offsetd$" moved.txt || fail "offset is not named as new only: $(cat moved.txt)"

python3 "$compare" scale.o -- moved.o --pattern 'scale|step' > chosen.txt || fail "the functions of both sides exit with $?"
! grep -q offset chosen.txt || fail "--pattern printed offset"

code=0
python3 "$compare" scale.o -- changed.o --diff > changed.txt || code=$?
[ "$code" = 1 ] || fail "a changed constant exits with $code, not 1"
grep -q "DIFFERENT _Z5scaled$" changed.txt || fail "the changed constant is not seen: $(cat changed.txt)"
grep -q "identical _Z5stepsi$" changed.txt || fail "steps did not change: $(cat changed.txt)"
grep -q "^    -R_X86_64_PC32 constant 000000000000f43f" changed.txt || fail "the diff lacks the old constant: $(cat changed.txt)"

code=0
python3 "$compare" scale.o other.o -- moved.o 2> twice.txt > /dev/null || code=$?
[ "$code" = 2 ] || fail "a name twice on one side exits with $code, not 2"
grep -q "_ZL4stepi is also in another file" twice.txt || fail "the refusal names no function: $(cat twice.txt)"
