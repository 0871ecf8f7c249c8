/*
 * Makes the measurements file from start to end: run_generate prepares a plan, opens a partial
 * file, has the plan fill it, and puts it in place of the target. The plan either hands the lines
 * to workers or runs the line loop here through one buffer. Both paths start from generator_state
 * and leave it advanced past the lines made.
 */
#include "generate.h"

#include "../memory/format.h"
#include "../platform/console.h"
#include "../timing/clock.h"
#include "generate_plan.h"
#include "replacement_file.h"

FileName generate_written_file;

void generate_file_write(PlatformHandle file, const u8 *bytes, u32 count) {
    fatal_file_write_all(file, generate_written_file, bytes, count);
}

void generate_output_flush(GenerateOutput *output) {
    if (output->used == 0) return;
    // The cast loses nothing: used stays within GENERATE_BUFFER_SIZE, 131072.
    generate_file_write(output->file, output->buffer, (u32)output->used);
    output->used = 0;
}

StringSlice generate_format_line(Arena *arena, GenerateDraw draw) {
    return format_to_arena(arena, "%.*s;%.1f\n", (int)draw.station->name.count,
                           (const char *)draw.station->name.bytes, draw.temperature);
}

void generate_progress_write(Arena *arena, u64 index) {
    console_write(format_to_arena(arena, "Written %_$.2llu lines of measurements.\n", (unsigned long long)index));
}

void generate_lines(Arena *arena, GenerateOutput *output, u64 line_count) {
    u64 state = generator_state;
    u64 progress_index = 0;
    for (u64 i = 0; i < line_count; i += 1) {
        GenerateDraw draw = generate_draw(&state);
        // The pop below frees the line's text and any progress text, so arena use does not grow
        // with the line count.
        u64 position = arena_position(arena);
        generate_output_append(output, generate_format_line(arena, draw));
        // Matches at 0, 100,000 and so on up to 1,000,000, then at 2,000,000, 3,000,000 and
        // onwards.
        if (i == progress_index) {
            generate_progress_write(arena, i);
            progress_index = generate_progress_next(i);
        }
        arena_pop_to(arena, position);
    }
    generator_state = state;
}

GeneratePlan generate_plan_make(Arena *arena, u32 processor_count) {
    GeneratePlan plan;
    plan.output.file = PLATFORM_INVALID_HANDLE;
    plan.output.buffer = 0;
    plan.output.used = 0;
    // Zero is what sends generate_plan_run to the line loop; the other worker fields stay unset
    // then and must not be read.
    plan.workers.worker_count = 0;
    if (processor_count > 1) {
        plan.workers = generate_workers_create(arena, processor_count, GENERATE_CHUNK_LINES,
                                               processor_count * GENERATE_SLOTS_PER_WORKER);
    } else {
        plan.output.buffer = (u8 *)arena_push(arena, GENERATE_BUFFER_SIZE);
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
    // The loop flushes only when a line does not fit, so the last lines are still in the buffer
    // here.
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
    // Set before the first write, so a failed write names the partial file.
    generate_written_file = file.partial;
    // A separate flag decides, so no state value has to stand for "not given".
    if (request->state_given) generator_state = request->state;

    clock_warm_up();
    u64 start = clock_start_stamp();
    generate_plan_run(arena, &plan, file.handle, request->line_count);
    // The measured span covers making and writing the lines, but not putting the file in place.
    u64 end = clock_end_stamp();
    replacement_file_finish(&file);

    f64 seconds = clock_seconds(end - start, ticks_per_second);
    console_write(format_to_arena(arena, "Written %llu lines of measurements in %.2f seconds\n",
                                  (unsigned long long)request->line_count, seconds));
    return 0;
}
