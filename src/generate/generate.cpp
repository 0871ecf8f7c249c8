#include "generate.h"

#include "../memory/format.h"
#include "../platform/console.h"
#include "../timing/clock.h"
#include "generate_lines.h"
#include "generate_plan.h"

const char generate_partial_suffix[] = ".partial";

GeneratePlan generate_plan_make(Arena *arena, u32 processor_count) {
    GeneratePlan plan;
    plan.output.file = PLATFORM_INVALID_HANDLE;
    plan.output.buffer = 0;
    plan.output.used = 0;
    plan.workers.worker_count = 0;
    if (processor_count > 1) {
        plan.workers = generate_workers_create(arena, processor_count, GENERATE_CHUNK_LINES,
                                               processor_count * GENERATE_SLOTS_PER_WORKER);
    } else {
        plan.output.buffer = arena_push_array(arena, u8, GENERATE_BUFFER_SIZE);
    }
    return plan;
}

void generate_plan_run(Arena *arena, GeneratePlan *plan, PlatformHandle file, u64 line_count) {
    if (plan->workers.worker_count != 0) {
        generate_lines_parallel(arena, &plan->workers, file, line_count);
        return;
    }
    plan->output.file = file;
    generate_lines(arena, &plan->output, line_count);
    generate_output_flush(&plan->output);
}

GenerateRequest generate_request_default() {
    GenerateRequest request = {};
    request.file = measurements_file;
    request.line_count = GENERATE_LINE_COUNT;
    return request;
}

u32 run_generate(Arena *arena, const GenerateRequest *request) {
    u64 ticks_per_second = calibrate_tsc(100);
    GeneratePlan plan = generate_plan_make(arena, platform_processor_count());
    FileName target = request->file;
    FileName partial = {(const char *)format_to_arena(arena, "%s%s", target.path, generate_partial_suffix).bytes,
                        target.named};
    // What would keep the file from its place is refused now, before any line
    // is made, with the code that creating the file itself would meet.
    if (!platform_file_replaceable(target.path)) fatal_file_last_error(target);
    // Its lock refuses a second generate while this one runs.
    PlatformHandle file = platform_file_create(partial.path);
    if (file == PLATFORM_INVALID_HANDLE) fatal_file_last_error(partial);
    // From here every end but the rename takes the partial file away: a failed
    // write, any other fatal error, a stop.
    platform_file_discard_on_exit(file, partial.path);
    generate_written_file = partial;
    if (request->state_given) generator_state = request->state;

    clock_warm_up();
    u64 start = clock_start_stamp();
    generate_plan_run(arena, &plan, file, request->line_count);
    u64 end = clock_end_stamp();
    // A stop that comes now leaves the finished file under its partial name,
    // as a kill does.
    platform_file_discard_on_exit(PLATFORM_INVALID_HANDLE, 0);
    if (!platform_file_replace(file, partial.path, target.path)) fatal_file_last_error(target);

    f64 seconds = clock_seconds(end - start, ticks_per_second);
    console_write(format_to_arena(arena, "Written %llu lines of measurements in %.2f seconds\n",
                                  (unsigned long long)request->line_count, seconds));
    return 0;
}
