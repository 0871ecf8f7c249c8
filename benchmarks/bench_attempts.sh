# Sourced by the bench scripts once tool is set: the attempts that the tool
# holds, as its help lists them ("  N  Attempt NN"), checked against the last
# index that `run` names when it refuses an index past it, so that no script
# counts the attempts itself. What is known of an attempt beyond that goes by
# its label:
#   attempt_index LABEL    its index, or nothing when the tool holds no such attempt
#   attempt_prior LABEL    the label of the attempt before it on its design line
#                          (one thread, or every processor), whose time it is
#                          set against, or nothing
#   attempts_describe      one line per attempt, in index order:
#                          INDEX<tab>LABEL<tab>PRIOR_INDEX or -<tab>every or one
#                          (whether it runs on every processor of its mask)
# and ATTEMPTS_ON_EVERY_PROCESSOR, their labels one a line.

# Attempts 02 and 04 read on one thread in file order, 03 and 05 on every
# processor; each later design is measured against the one before it on its
# line.
ATTEMPT_PRIORS="Attempt 04:Attempt 02
Attempt 05:Attempt 03"
ATTEMPTS_ON_EVERY_PROCESSOR="Attempt 03
Attempt 05"

attempts_table=$("$tool" help | sed -n 's/^  \([0-9][0-9]*\)  \(Attempt [0-9][0-9]*\)$/\1\t\2/p')
attempts_last=$("$tool" run 4294967295 | sed -n 's/.*Valid attempts are from 0 to \([0-9]*\)$/\1/p')
attempts_count=$(printf '%s\n' "$attempts_table" | grep -c . || true)
if [ -z "$attempts_last" ] || [ "$attempts_count" -ne $((attempts_last + 1)) ]; then
    echo "the help lists $attempts_count attempts, but run names ${attempts_last:-no} last index" >&2
    exit 1
fi

attempt_index() { printf '%s\n' "$attempts_table" | awk -F'\t' -v label="$1" '$2 == label { print $1 }'; }
attempt_prior() { printf '%s\n' "$ATTEMPT_PRIORS" | awk -F: -v label="$1" '$1 == label { print $2 }'; }

attempts_describe() {
    printf '%s\n' "$attempts_table" | while IFS="$(printf '\t')" read -r index label; do
        prior=$(attempt_prior "$label")
        prior_index=-
        if [ -n "$prior" ]; then prior_index=$(attempt_index "$prior"); fi
        threads=one
        if printf '%s\n' "$ATTEMPTS_ON_EVERY_PROCESSOR" | grep -qx "$label"; then threads=every; fi
        printf '%s\t%s\t%s\t%s\n' "$index" "$label" "${prior_index:--}" "$threads"
    done
}
