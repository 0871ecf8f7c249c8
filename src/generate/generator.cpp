#include "generator.h"

#include "../platform/processor.h"

u64 generator_state;

void seed_generator() { generator_state = processor_timestamp(); }
