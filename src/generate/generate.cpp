#include "generate.h"

#include "../memory/format.h"
#include "../platform/console.h"
#include "../timing/clock.h"
#include "generate_lines.h"
#include "generate_plan.h"
#include "replacement_file.h"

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
    // Before any line is made; its lock refuses a second generate while this
    // one runs.
    ReplacementFile file = replacement_file_begin(arena, request->file);
    generate_written_file = file.partial;
    if (request->state_given) generator_state = request->state;

    clock_warm_up();
    u64 start = clock_start_stamp();
    generate_plan_run(arena, &plan, file.handle, request->line_count);
    u64 end = clock_end_stamp();
    replacement_file_finish(&file);

    f64 seconds = clock_seconds(end - start, ticks_per_second);
    console_write(format_to_arena(arena, "Written %llu lines of measurements in %.2f seconds\n",
                                  (unsigned long long)request->line_count, seconds));
    return 0;
}
