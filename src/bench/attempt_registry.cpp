#include "attempt_registry.h"

#include "../attempts/attempt_01.h"

static const char attempt_01_label[] = "Attempt 01";

const Attempt attempt_registry[ATTEMPT_REGISTRY_SIZE] = {
    {{(const u8 *)attempt_01_label, (u32)(sizeof(attempt_01_label) - 1)}, attempt_01},
};
