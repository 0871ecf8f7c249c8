// The mean certificate against Attempt 01 itself: stations of known readings
// go through Attempt 01 in several file orders, and wherever the certificate
// is certain, Attempt 01's printed mean must be the certified text in every
// one of them. Also the premise about the formatter, against the C library's
// printf, which rounds the exact value.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "attempts/attempt_01/attempt_01.h"
#include "attempts/chunks/mean_certificate.h"
#include "generate/generator.h"
#include "memory/format.h"
#include "platform/platform.h"

namespace {

struct Reading {
    std::string text;
    s64 tenths;  // the exact reading, worked out by hand for the odd texts
};

struct Station {
    std::vector<Reading> readings;  // in the order they are written, unless reordered
};

struct Trials {
    u64 state;
    u64 next() { return state = xorshift64_step(state); }
    u64 below(u64 limit) { return next() % limit; }
    s64 between(s64 low, s64 high) { return low + (s64)below((u64)(high - low + 1)); }
};

struct MeanCertificateTest : ::testing::Test {
    Arena *arena = arena_create(1ull << 32, 1ull << 16, 32);
    void TearDown() override { platform_memory_release(arena, arena->reserved); }

    std::string one_decimal(f64 value) {
        u64 position = arena_position(arena);
        StringSlice text = format_to_arena(arena, "%.1f", value);
        std::string result((const char *)text.bytes, text.count);
        arena_pop_to(arena, position);
        return result;
    }

    // Attempt 01's printed mean of each station, written as "s<index>;text"
    // lines with every station's readings in the order given.
    std::vector<std::string> attempt_01_means(const std::vector<Station> &stations, Trials *interleave) {
        std::vector<u32> owners;
        for (u32 s = 0; s < stations.size(); s += 1) owners.insert(owners.end(), stations[s].readings.size(), s);
        // Which station comes next is shuffled; each station's own order stays.
        for (u64 i = owners.size(); i > 1; i -= 1) std::swap(owners[i - 1], owners[interleave->below(i)]);
        std::vector<u32> taken(stations.size(), 0);
        std::string file;
        for (u32 owner : owners) {
            file += "s" + std::to_string(owner) + ";" + stations[owner].readings[taken[owner]++].text + "\n";
        }
        u64 position = arena_position(arena);
        const AttemptOptions options = {};
        AttemptReport report;
        StationMap map =
            attempt_work_aggregate(arena, &attempt_01_work, (const u8 *)file.data(), file.size(), &options, &report);
        std::vector<std::string> means(stations.size());
        for (u32 slot = 0; slot < map.capacity; slot += 1) {
            const StationStats *stats = &map.slots[slot];
            if (stats->name.count == 0) continue;
            u32 owner = (u32)std::stoul(std::string((const char *)stats->name.bytes + 1, stats->name.count - 1));
            EXPECT_EQ(stats->count, stations[owner].readings.size());
            means[owner] = one_decimal(stats->sum / (f64)stats->count);
        }
        arena_pop_to(arena, position);
        return means;
    }
};

struct Figures {
    s128 sum_tenths = 0;
    u64 count = 0;
    u64 magnitude = 0;
};

Figures station_figures(const Station &station) {
    Figures figures;
    for (const Reading &reading : station.readings) {
        figures.sum_tenths += reading.tenths;
        figures.count += 1;
        u64 magnitude = (u64)(reading.tenths < 0 ? -reading.tenths : reading.tenths);
        if (magnitude > figures.magnitude) figures.magnitude = magnitude;
    }
    return figures;
}

MeanCertificate station_certificate(const Station &station) {
    Figures figures = station_figures(station);
    return mean_certificate_for(figures.sum_tenths, figures.count, figures.magnitude);
}

std::string certified_text(const MeanCertificate &certificate) {
    u64 magnitude = (u64)(certificate.tenths < 0 ? -certificate.tenths : certificate.tenths);
    return (certificate.negative ? "-" : "") + std::to_string(magnitude / 10) + "." +
           std::to_string(magnitude % 10);
}

// A text of the forms that the generator writes, "-" before a negative one; a
// zero is "0.0" or "-0.0", and a one-digit integer part now and then "0"-led.
Reading common_reading(s64 tenths, Trials *trials) {
    u64 magnitude = (u64)(tenths < 0 ? -tenths : tenths);
    bool minus = tenths < 0 || (tenths == 0 && trials->below(2) == 0);
    std::string whole = std::to_string(magnitude / 10);
    if (whole.size() == 1 && trials->below(8) == 0) whole = "0" + whole;
    return {(minus ? "-" : "") + whole + "." + std::to_string(magnitude % 10), tenths};
}

// Texts outside the common forms, with the tenths that Attempt 01's parser
// takes them for: the integer modulo 2^32, any byte after the "." as its
// tenths digit (minus "0", wrapping at 8 bits), other bytes skipped, 0 without
// a ".".
const Reading odd_readings[] = {
    {"4294967295.9", 42949672959},
    {"-4294967295.9", -42949672959},
    {"4294967296.5", 5},
    {"4294967301.0", 50},
    {"99999999999.9", 12157521919},
    {"1./", 265},
    {"-./", -255},
    {"0.\xff", 207},
    {"9.:", 100},
    {"5.", 50 + 218},  // the tenths digit is the line feed
    {"12.34", 123},
    {"1x2.5", 125},
    {"1;2.5", 125},
    {"+3.2", 32},
    {"--1.5", -15},
    {"-.5", -5},
    {"1.5\r", 15},
    {"12", 0},
    {"-", 0},
    {"", 0},
    {"-0.0", 0},
};

}  // namespace

// ---- the formatter ---------------------------------------------------------------

// Doubles that are not themselves halfway points print as the C library prints
// them, which is the exact value rounded; a halfway double (4x an odd integer)
// prints rounded away from zero.
TEST_F(MeanCertificateTest, FormatterRoundsEveryDoubleToItsNearestTenth) {
    Trials trials = {0x9e3779b97f4a7c15ull};
    u32 compared = 0;
    for (u32 i = 0; i < 400000; i += 1) {
        f64 value;
        switch (i % 4) {
            case 0:  // any magnitude that a mean may have
                value = ldexp(1.0 + (f64)(trials.next() >> 12) * 0x1p-52, (int)trials.between(-12, 50));
                break;
            case 1: {  // within a few units in the last place of a halfway point
                f64 halfway = (f64)(2 * trials.between(0, 2000000000) + 1) / 20.0;
                if (i % 8 == 1) halfway = (f64)(2 * trials.between(0, 20000) + 1) / 20.0;
                s64 steps = trials.between(-40, 40);
                value = halfway;
                for (s64 s = 0; s < (steps < 0 ? -steps : steps); s += 1) value = nextafter(value, steps * INFINITY);
                break;
            }
            case 2:  // means of tenths
                value = ((f64)trials.between(-100000000000ll, 100000000000ll) / 10.0) /
                        (f64)trials.between(1, 5000000);
                break;
            default:  // near zero and the first tenths
                value = (f64)trials.between(-2000, 2000) / 10000.0 + (f64)trials.between(-5, 5) * 0x1p-60;
                break;
        }
        if (trials.below(2)) value = -value;
        f64 quarters = value * 4.0;
        if (quarters == floor(quarters) && fmod(quarters, 2.0) != 0.0) continue;
        char expected[64];
        snprintf(expected, sizeof(expected), "%.1f", value);
        ASSERT_EQ(one_decimal(value), expected) << "%.17g: " << value;
        compared += 1;
    }
    EXPECT_GT(compared, 390000u);

    struct Halfway {
        f64 value;
        const char *text;
    };
    const Halfway halfways[] = {
        {0.25, "0.3"}, {-0.25, "-0.3"}, {0.75, "0.8"}, {-2.25, "-2.3"}, {99.75, "99.8"}, {4294967295.25, "4294967295.3"},
    };
    for (const Halfway &halfway : halfways) EXPECT_EQ(one_decimal(halfway.value), halfway.text);
}

// ---- edge cases ------------------------------------------------------------------

TEST_F(MeanCertificateTest, EdgeCasesThroughAttempt01) {
    struct Run {
        const char *text;
        u32 repeat;
        s64 tenths;
    };
    struct EdgeCase {
        const char *what;
        std::vector<Run> runs;  // in file order
        const char *certified;  // null: refused
    };
    const EdgeCase cases[] = {
        // Zero sums, whatever their sign: refused.
        {"only -0.0", {{"-0.0", 1, 0}}, nullptr},
        {"-0.0 three times", {{"-0.0", 3, 0}}, nullptr},
        {"0.0 then -0.0", {{"0.0", 1, 0}, {"-0.0", 1, 0}}, nullptr},
        {"-5.0, 3.8, 1.2", {{"-5.0", 1, -50}, {"3.8", 1, 38}, {"1.2", 1, 12}}, nullptr},
        {"the largest reading and its negation", {{"4294967295.9", 1, 42949672959}, {"-4294967295.9", 1, -42949672959}},
         nullptr},
        // Halfway means: refused, whichever way Attempt 01's doubles lean.
        {"0.3 and 0.0", {{"0.3", 1, 3}, {"0.0", 1, 0}}, nullptr},
        {"0.1 and 0.2", {{"0.1", 1, 1}, {"0.2", 1, 2}}, nullptr},
        {"-0.1 and -0.2", {{"-0.1", 1, -1}, {"-0.2", 1, -2}}, nullptr},
        {"12.3 and 12.4", {{"12.3", 1, 123}, {"12.4", 1, 124}}, nullptr},
        {"-0.1 and 0.0", {{"-0.1", 1, -1}, {"0.0", 1, 0}}, nullptr},
        // A mean too near 0 for its count and magnitude.
        {"-0.1 among 550,000 readings of +-4294967295.9",
         {{"4294967295.9", 275000, 42949672959}, {"-4294967295.9", 275000, -42949672959}, {"-0.1", 1, -1}}, nullptr},
        {"0.1 after 1,000 readings of +-4294967295.9",
         {{"4294967295.9", 500, 42949672959}, {"-4294967295.9", 500, -42949672959}, {"0.1", 1, 1}}, nullptr},
        // Certain.
        {"one 1.0", {{"1.0", 1, 10}}, "1.0"},
        {"-1.5 and 2.5", {{"-1.5", 1, -15}, {"2.5", 1, 25}}, "0.5"},
        {"0.1 then 999 times -0.0", {{"0.1", 1, 1}, {"-0.0", 999, 0}}, "0.0"},
        {"-0.1 then 999 times 0.0", {{"-0.1", 1, -1}, {"0.0", 999, 0}}, "-0.0"},
        {"-0.1, four 0.1 and 45 0.0", {{"-0.1", 1, -1}, {"0.1", 4, 1}, {"0.0", 45, 0}}, "0.0"},
        {"99.9 a thousand times", {{"99.9", 1000, 999}}, "99.9"},
        {"the largest reading", {{"4294967295.9", 1, 42949672959}}, "4294967295.9"},
        {"the largest negative reading three times", {{"-4294967295.9", 3, -42949672959}}, "-4294967295.9"},
        {"a tenths byte of 255", {{"1./", 1, 265}}, "26.5"},
        {"a tenths byte of 255 after a '-'", {{"-./", 2, -255}}, "-25.5"},
        {"an integer past 2^32", {{"4294967301.0", 1, 50}, {"5.0", 1, 50}}, "5.0"},
        {"0.1 a hundred thousand times", {{"0.1", 100000, 1}}, "0.1"},
        {"just above a halfway point", {{"0.1", 500, 1}, {"0.2", 501, 2}}, "0.2"},
        {"just below a halfway point", {{"-0.1", 501, -1}, {"-0.2", 500, -2}}, "-0.1"},
        // 32,768 readings of about 4294967295.9, whose mean lies 5,124 units
        // of 1 / (20n) above 4294967295.75: within the bound, 5,126.9 units,
        // only by its term ceil((n + 1) / 1024), which adds 5.2 units to the
        // 5,121.7 of the others. Four units further on it is past the bound.
        {"within the bound by its last term",
         {{"4294967295.9", 32767, 42949672959}, {"4294962636.9", 1, 42949626369}}, nullptr},
        {"just past the bound", {{"4294967295.9", 32767, 42949672959}, {"4294962637.1", 1, 42949626371}},
         "4294967295.8"},
    };
    for (const EdgeCase &edge : cases) {
        SCOPED_TRACE(edge.what);
        Station station;
        for (const Run &run : edge.runs) {
            for (u32 r = 0; r < run.repeat; r += 1) station.readings.push_back({run.text, run.tenths});
        }
        MeanCertificate certificate = station_certificate(station);
        Trials interleave = {1};
        std::string printed = attempt_01_means({station}, &interleave)[0];
        if (!edge.certified) {
            EXPECT_FALSE(certificate.certain) << "Attempt 01 prints " << printed;
            continue;
        }
        ASSERT_TRUE(certificate.certain);
        EXPECT_EQ(certified_text(certificate), edge.certified);
        EXPECT_EQ(printed, edge.certified);
        EXPECT_EQ(one_decimal(certificate.sum / (f64)station.readings.size()), edge.certified);
    }
}

TEST_F(MeanCertificateTest, CountsAndMagnitudesAtTheLimits) {
    struct Limit {
        const char *what;
        s128 sum_tenths;
        u64 count;
        u64 magnitude;
        const char *certified;  // null: refused
    };
    const u64 most = MEAN_CERTIFICATE_COUNT_LIMIT;
    const Limit limits[] = {
        {"no readings", 10, 0, 10, nullptr},
        {"2^40 readings of 1.0", (s128)most * 10, most, 10, "1.0"},
        {"one more", (s128)(most + 1) * 10, most + 1, 10, nullptr},
        {"2^40 readings of -99.9", (s128)most * -999, most, 999, "-99.9"},
        {"2^40 readings of the largest", (s128)most * 42949672959, most, 42949672959, nullptr},
        {"2^40 readings averaging 0.0004", (s128)most / 250, most, 1, "0.0"},
        {"a magnitude no reading has", 1ll << 37, 1, 1ll << 37, nullptr},
        {"a sum larger than its readings allow", 1001, 1, 1000, nullptr},
        {"a sum larger than its readings allow, negative", -1001, 1, 1000, nullptr},
    };
    for (const Limit &limit : limits) {
        SCOPED_TRACE(limit.what);
        MeanCertificate certificate = mean_certificate_for(limit.sum_tenths, limit.count, limit.magnitude);
        if (!limit.certified) {
            EXPECT_FALSE(certificate.certain);
            continue;
        }
        ASSERT_TRUE(certificate.certain);
        EXPECT_EQ(certified_text(certificate), limit.certified);
        EXPECT_EQ(one_decimal(certificate.sum / (f64)limit.count), limit.certified);
    }
    EXPECT_EQ(mean_certificate_magnitude(-42949672959, 3), 42949672959u);
    EXPECT_EQ(mean_certificate_magnitude(-3, 999), 999u);
    EXPECT_EQ(mean_certificate_magnitude(-0, 0), 0u);
}

// ---- random stations -------------------------------------------------------------

namespace {

enum StationKind : u32 {
    KIND_COMMON,          // the generator's forms, up to 3,000 readings
    KIND_ODD,             // with texts of other forms among them
    KIND_NEAR_HALFWAY,    // steered to within a few units of a halfway point
    KIND_NEAR_ZERO,       // steered to a sum of a few tenths
    KIND_LARGE_REPEATED,  // one large reading over and over (or it and its negation), steered to the bound's edge
    KIND_COUNT,
};
const char *const kind_names[KIND_COUNT] = {"common", "odd", "near halfway", "near zero", "large repeated"};

// Moves the readings' sum to `target` by changing them within [low, high],
// last ones first; false when they cannot get there.
bool station_steer(Station *station, s128 target, s64 low, s64 high, Trials *trials) {
    s128 difference = target - station_figures(*station).sum_tenths;
    for (u64 i = station->readings.size(); i-- > 0 && difference != 0;) {
        Reading *reading = &station->readings[i];
        s64 tenths = reading->tenths;
        s128 room = difference > 0 ? high - tenths : low - tenths;
        s128 step = difference > 0 ? (difference < room ? difference : room) : (difference > room ? difference : room);
        tenths += (s64)step;
        difference -= step;
        if (tenths > 9999) {
            *reading = {std::to_string(tenths / 10) + "." + std::to_string(tenths % 10), tenths};
        } else if (tenths < -9999) {
            *reading = {"-" + std::to_string(-tenths / 10) + "." + std::to_string(-tenths % 10), tenths};
        } else {
            *reading = common_reading(tenths, trials);
        }
    }
    return difference == 0;
}

// 20n times the certificate's bound, in units of the mean's 1 / (20n), rounded down.
u64 station_bound_units(u64 count, u64 magnitude) {
    u128 spread = (u128)count + 11 + ((u128)count + 1 + 1023) / 1024;
    return (u64)(((u128)count * magnitude * spread) >> 53);
}

// The nearest halfway point in tenths times 2n: 2T + n rounded to a multiple of 2n, minus n.
s128 station_nearest_halfway(s128 sum_tenths, u64 count) {
    s128 step = 2 * (s128)count;
    s128 shifted = 2 * sum_tenths + (s128)count;
    s128 below = shifted / step - (shifted % step < 0);
    s128 nearest = shifted - below * step < step / 2 ? below : below + 1;
    return nearest * step - (s128)count;
}

Station station_random(StationKind kind, Trials *trials) {
    Station station;
    u64 count_scale = trials->below(3);
    u64 count = 1 + trials->below(count_scale == 0 ? 10 : count_scale == 1 ? 200 : 3000);
    if (kind == KIND_LARGE_REPEATED) {
        // Readings within a thousand tenths of the largest, all of one sign;
        // the sum of the same reading over and over errs in the same direction
        // step after step. Or mixed: one in three of them, the others negative
        // and half as large, which leaves a sum near 0 whose errors on the way
        // up do not cancel those on the way down.
        count = 2 + trials->below(trials->below(2) ? 500 : 6000);
        s64 sign = trials->below(4) == 0 ? -1 : 1;
        s64 repeated = sign * trials->between(42949672000, 42949672959);
        bool mixed = trials->below(4) == 0;
        s64 opposite = -sign * trials->between(21474836000, 21474836479);
        for (u64 i = 0; i < count; i += 1) {
            s64 tenths = (mixed && i % 3 != 0) ? opposite : repeated;
            if (i + 4 >= count) tenths = sign * trials->between(42949672000, 42949672959);
            std::string text = std::to_string(tenths < 0 ? -tenths : tenths);
            text.insert(text.size() - 1, ".");
            station.readings.push_back({(tenths < 0 ? "-" : "") + text, tenths});
        }
        // Steered to within a few bounds of a halfway point, or with both
        // signs of zero, so that both answers come up.
        Figures figures = station_figures(station);
        u64 bound = station_bound_units(count, figures.magnitude);
        // Small offsets more often than large ones.
        s128 offset = (s128)trials->below(1 + trials->below(3 * bound + 3));
        if (trials->below(2)) offset = -offset;
        // 2T = halfway + offset must be even.
        s128 twice = (mixed ? 0 : station_nearest_halfway(figures.sum_tenths, count)) + offset;
        if (twice % 2 != 0) twice += 1;
        s64 low = sign < 0 ? -42949672959 : 42949672000;
        s64 high = sign < 0 ? -42949672000 : 42949672959;
        if (!station_steer(&station, twice / 2, mixed ? -42949672959 : low, high, trials)) station.readings.clear();
        return station;
    }
    s64 centre = trials->between(-990, 990);
    if (trials->below(8) == 0) centre = trials->between(-20, 20);
    s64 spread = trials->between(0, 60);
    for (u64 i = 0; i < count; i += 1) {
        s64 tenths = std::min<s64>(999, std::max<s64>(-999, centre + trials->between(-spread, spread)));
        if (kind == KIND_ODD && trials->below(5) == 0) {
            station.readings.push_back(odd_readings[trials->below(ARRAY_COUNT(odd_readings))]);
        } else {
            station.readings.push_back(common_reading(tenths, trials));
        }
    }
    if (kind == KIND_NEAR_HALFWAY) {
        s128 halfway = station_nearest_halfway(station_figures(station).sum_tenths, count);
        s128 twice = halfway + trials->between(-4, 4);
        if (twice % 2 != 0) twice += 1;
        if (!station_steer(&station, twice / 2, -999, 999, trials)) station.readings.clear();
    } else if (kind == KIND_NEAR_ZERO) {
        if (!station_steer(&station, trials->between(-3, 3), -999, 999, trials)) station.readings.clear();
    }
    return station;
}

bool station_is_halfway(const Figures &figures) {
    // T / (10n) = (2k + 1) / 20 exactly when 2T is an odd multiple of n.
    s128 twice = 2 * figures.sum_tenths;
    return twice % (s128)figures.count == 0 && (twice / (s128)figures.count) % 2 != 0;
}

}  // namespace

TEST_F(MeanCertificateTest, RandomStationsInFileOrdersOfEveryKind) {
    Trials trials = {0x2545f4914f6cdd1dull};
    u64 checked[KIND_COUNT] = {}, certain[KIND_COUNT] = {};
    u64 station_orders = 0;
    for (u32 batch = 0; batch < 30; batch += 1) {
        std::vector<Station> stations;
        std::vector<StationKind> kinds;
        while (stations.size() < 120) {
            StationKind kind = (StationKind)(trials.below(KIND_COUNT));
            if (kind == KIND_LARGE_REPEATED && trials.below(2) != 0) continue;
            Station station = station_random(kind, &trials);
            if (station.readings.empty()) continue;
            stations.push_back(station);
            kinds.push_back(kind);
        }
        std::vector<MeanCertificate> certificates;
        for (const Station &station : stations) certificates.push_back(station_certificate(station));
        // Two orders at random, then each station's readings rising and falling:
        // those make the largest partial sums.
        for (u32 order = 0; order < 4; order += 1) {
            std::vector<Station> ordered = stations;
            for (Station &station : ordered) {
                std::vector<Reading> &readings = station.readings;
                if (order < 2) {
                    for (u64 i = readings.size(); i > 1; i -= 1) std::swap(readings[i - 1], readings[trials.below(i)]);
                } else {
                    std::stable_sort(readings.begin(), readings.end(),
                                     [&](const Reading &a, const Reading &b) {
                                         return order == 2 ? a.tenths < b.tenths : a.tenths > b.tenths;
                                     });
                }
            }
            std::vector<std::string> printed = attempt_01_means(ordered, &trials);
            for (u32 s = 0; s < stations.size(); s += 1) {
                station_orders += 1;
                checked[kinds[s]] += 1;
                if (!certificates[s].certain) continue;
                certain[kinds[s]] += 1;
                std::string text = certified_text(certificates[s]);
                ASSERT_EQ(printed[s], text) << "batch " << batch << ", station " << s << ", " << kind_names[kinds[s]];
                ASSERT_EQ(one_decimal(certificates[s].sum / (f64)stations[s].readings.size()), text);
            }
        }
        // On the common forms and counts this small, the bound is far below
        // the mean's unit: only halfway means and zero sums are refused.
        for (u32 s = 0; s < stations.size(); s += 1) {
            Figures figures = station_figures(stations[s]);
            if (kinds[s] == KIND_LARGE_REPEATED || figures.magnitude > 999) continue;
            bool refusable = figures.sum_tenths == 0 || station_is_halfway(figures);
            EXPECT_EQ(certificates[s].certain, !refusable) << "batch " << batch << ", station " << s;
        }
    }
    for (u32 kind = 0; kind < KIND_COUNT; kind += 1) {
        printf("%-15s %6llu station orders, %6llu certain\n", kind_names[kind], (unsigned long long)checked[kind],
               (unsigned long long)certain[kind]);
        // Every kind has stations of both answers.
        EXPECT_GT(certain[kind], 0u) << kind_names[kind];
        EXPECT_LT(certain[kind], checked[kind]) << kind_names[kind];
    }
    EXPECT_EQ(station_orders, 30u * 120u * 4u);
}
