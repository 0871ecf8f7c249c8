# What the tests of tests/scripts/ share, sourced by each: a fresh folder of
# its own under the temp folder, made the current one and removed at the end,
# and the one way to fail.

# script_test_enter TEMP-FOLDER NAME
script_test_enter() {
    mkdir -p "$1"
    folder=$(mktemp -d "$1/$2.XXXXXX")
    trap 'rm -rf "$folder"' EXIT
    cd "$folder"
}

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
