// Attempt 01: one pass over a read-only mapping of the whole input file, every
// reading folded into the 512-slot station table, stations printed in slot order.
// It is the reference that every other attempt's result line must equal.
#pragma once

#include "../frame/attempt_frame.h"

extern const AttemptWork attempt_01_work;

// Folds every complete line from the file's offset on into the map. Reads
// nothing outside the view's size bytes.
void attempt_01_scan(StationMap *map, MappedFile *file);
