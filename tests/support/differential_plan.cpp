#include "differential_plan.h"

#include <vector>

#include "attempts/simd/kernel_level.h"

u32 differential_kernel_levels_supported() {
    static u32 supported_bits = ~0u;
    if (supported_bits == ~0u) {
        supported_bits = 0;
        for (u32 l = 0; l < KERNEL_LEVEL_COUNT; l += 1) supported_bits |= (u32)kernel_level_supported(l) << l;
    }
    return supported_bits;
}

DifferentialPlan differential_plan_every_way() {
    DifferentialPlan plan = {};
    plan.placements = (1u << GUARD_PLACEMENT_COUNT) - 1;
    for (u32 a = 0; a < ATTEMPT_REGISTRY_CAPACITY; a += 1) {
        plan.shapes[a] = DIFFERENTIAL_EVERY_SHAPE;
        plan.kernel_levels[a] = DIFFERENTIAL_EVERY_KERNEL_LEVEL;
    }
    return plan;
}

// splitmix64's finalizer: every bit of the result depends on every bit of x.
static u64 differential_plan_mix(u64 x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Eight bytes at a time: the inputs are up to tens of kilobytes, and the hash
// runs once per input under the sanitizers.
static u64 differential_plan_hash(const u8 *bytes, u64 size) {
    u64 hash = differential_plan_mix(size);
    u64 at = 0;
    for (; size - at >= 8; at += 8) {
        u64 word;
        __builtin_memcpy(&word, bytes + at, 8);
        hash = (hash ^ word) * 0x9e3779b97f4a7c15ull;
        hash ^= hash >> 32;
    }
    u64 tail = 0;
    if (at < size) __builtin_memcpy(&tail, bytes + at, size - at);
    return differential_plan_mix(hash ^ tail);
}

// An independent choice below `count` for each `what`.
static u64 differential_plan_pick(u64 hash, u64 what, u64 count) {
    return differential_plan_mix(hash + (what + 1) * 0x9e3779b97f4a7c15ull) % count;
}

static bool differential_shape_takes(const AttemptShape *shape, u64 size) {
    return shape->input_bytes_limit == 0 || size <= shape->input_bytes_limit;
}

enum : u64 {
    DIFFERENTIAL_PICK_PLACEMENT,
    DIFFERENTIAL_PICK_THREADS,
    DIFFERENTIAL_PICK_CHUNK,
    DIFFERENTIAL_PICK_SHAPE,  // + the row's index
    DIFFERENTIAL_PICK_KERNEL_LEVEL = DIFFERENTIAL_PICK_SHAPE + ATTEMPT_REGISTRY_CAPACITY,  // + the row's index
};

// One of the supported levels' bits (the baseline is always among them).
static u32 differential_plan_kernel_level(u64 hash, u32 row) {
    u32 supported = differential_kernel_levels_supported();
    u32 chosen = (u32)differential_plan_pick(hash, DIFFERENTIAL_PICK_KERNEL_LEVEL + row,
                                             (u64)__builtin_popcount(supported));
    for (u32 l = 0; l < KERNEL_LEVEL_COUNT; l += 1) {
        if (((supported >> l) & 1) == 0) continue;
        if (chosen == 0) return 1u << l;
        chosen -= 1;
    }
    return supported;
}

DifferentialPlan differential_plan_for_fuzzing(const u8 *bytes, u64 size) {
    u64 hash = differential_plan_hash(bytes, size);
    DifferentialPlan plan = {};
    plan.placements = 1u << differential_plan_pick(hash, DIFFERENTIAL_PICK_PLACEMENT, GUARD_PLACEMENT_COUNT);
    bool threads = size <= DIFFERENTIAL_FUZZ_THREADS_BYTES ||
                   differential_plan_pick(hash, DIFFERENTIAL_PICK_THREADS, size) < DIFFERENTIAL_FUZZ_THREADS_BYTES;
    for (u32 a = 0; a < attempt_registry_size; a += 1) {
        const Attempt *attempt = &attempt_registry[a];
        // The shapes that this input may take, without those of several
        // threads where they are not welcome, unless there is nothing else.
        std::vector<u32> candidates;
        for (u32 pass = 0; pass < 2 && candidates.empty(); pass += 1) {
            for (u32 s = 0; s < attempt->shape_count; s += 1) {
                const AttemptShape *shape = &attempt->shapes[s];
                if (!differential_shape_takes(shape, size)) continue;
                if (pass == 0 && !threads && shape->workers > 1) continue;
                candidates.push_back(s);
            }
        }
        // The first shape takes every input, so some shape always does.
        plan.shapes[a] = candidates.empty()
                             ? 0
                             : candidates[differential_plan_pick(hash, DIFFERENTIAL_PICK_SHAPE + a, candidates.size())];
        plan.kernel_levels[a] = differential_plan_kernel_level(hash, a);
    }
    u64 floor = (size + DIFFERENTIAL_FUZZ_CLAIMS - 1) / DIFFERENTIAL_FUZZ_CLAIMS;
    plan.chunk_bytes_floor = floor + (floor > 1 ? differential_plan_pick(hash, DIFFERENTIAL_PICK_CHUNK, floor) : 0);
    return plan;
}
