/*
 * Defines the measurements file's name as a slice whose count, 16, excludes the NUL.
 */
#include "measurements_file_name.h"

static const char measurements_file_name_bytes[] = "measurements.txt";

const StringSlice measurements_file_name = {(const u8 *)measurements_file_name_bytes,
                                            (u32)(sizeof(measurements_file_name_bytes) - 1)};
