// The built-in list of weather stations and the name of the measurements file.
#pragma once

#include "../platform/console.h"
#include "../platform/string_slice.h"

struct Station {
    StringSlice name;  // UTF-8 bytes and their count
    f64 mean;          // degrees; the centre of the station's ten-degree band
};

constexpr u32 station_count = 413;

extern const Station station_table[station_count];

// "measurements.txt", stored with a NUL after it so it can go straight to the
// system's file-open call; resolved against the working directory.
extern const StringSlice measurements_file_name;

// measurements.txt as the file that the commands read and write when no other
// is given; messages about it do not name it.
extern const FileName measurements_file;
