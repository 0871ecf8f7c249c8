#include "attempt_registry.h"

#include "../attempts/attempt_01/attempt_01.h"
#include "../attempts/attempt_02/attempt_02.h"
#include "../attempts/attempt_03/attempt_03.h"

#define ATTEMPT_LABEL(text) {(const u8 *)(text), (u32)(sizeof(text) - 1)}

const Attempt attempt_registry[] = {
    {ATTEMPT_LABEL("Attempt 01"), attempt_01, &attempt_01_work},
    {ATTEMPT_LABEL("Attempt 02"), attempt_02, &attempt_02_work},
    {ATTEMPT_LABEL("Attempt 03"), attempt_03, &attempt_03_work},
};

const u32 attempt_registry_size = ARRAY_COUNT(attempt_registry);

static_assert(ARRAY_COUNT(attempt_registry) <= ATTEMPT_REGISTRY_CAPACITY, "raise ATTEMPT_REGISTRY_CAPACITY");
