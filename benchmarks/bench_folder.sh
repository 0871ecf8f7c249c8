# Sourced by the bench scripts once repo, folder and build are set: refuses a
# folder inside the source tree, makes it and leaves its absolute path in
# folder. bench_program NAME prints the path of a program built under build.
case "$folder" in
"$repo"|"$repo"/*) echo "choose a folder outside the source tree" >&2; exit 1 ;;
esac
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)

bench_program() { find "$build" -type f -name "$1" -perm -u+x | head -n 1; }
