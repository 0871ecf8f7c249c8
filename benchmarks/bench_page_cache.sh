# Sourced by the bench scripts once build is set: page_cache_state WHEN FILE
# prints how the page cache holds FILE at that moment, as "WHEN, page cache:
# ...", from stationbench_page_cache_state when it is built under build.
page_cache_program=$(find "$build" -type f -name stationbench_page_cache_state -perm -u+x 2>/dev/null | head -n 1)
page_cache_state() {
    if [ -z "$page_cache_program" ]; then
        echo "$1, page cache: unknown (no stationbench_page_cache_state in $build:" \
             "make -C $build stationbench_page_cache_state)"
        return
    fi
    echo "$1, $("$page_cache_program" "$2")"
}
