#include "differential_fixtures.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "attempts/scan/scan_kernel.h"
#include "attempts/keys/station_key.h"
#include "generate/generate_lines.h"
#include "memory/arena.h"
#include "platform/platform.h"

// Lines as the generator writes them, from a fixed seed.
static std::string fixture_generated_lines(u64 seed, u64 count) {
    Arena *arena = arena_create(1ull << 24, 1ull << 16, 32);
    std::string lines;
    u64 state = seed;
    for (u64 i = 0; i < count; i += 1) {
        u64 position = arena_position(arena);
        StringSlice line = generate_format_line(arena, generate_draw(&state));
        lines.append((const char *)line.bytes, line.count);
        arena_pop_to(arena, position);
    }
    platform_memory_release(arena, arena->reserved);
    return lines;
}

// Lines of one reading each for `count` names made from a stem and a number.
std::string fixture_numbered_names(const std::string &stem, u32 count, const char *temperature) {
    std::string lines;
    for (u32 i = 0; i < count; i += 1) lines += stem + std::to_string(i) + ";" + temperature + "\n";
    return lines;
}

// Regular lines up to exactly `size` bytes, the last bytes being `tail`.
static std::string fixture_exact_size(u64 size, const std::string &tail) {
    std::string bytes;
    u32 i = 0;
    while (bytes.size() + tail.size() + 32 < size) {
        bytes += "s" + std::to_string(i % 37) + ";" + std::to_string(i % 90) + "." + std::to_string(i % 10) + "\n";
        i += 1;
    }
    // One line that takes up the rest exactly.
    u64 rest = size - bytes.size() - tail.size();
    std::string last = ";1.5\n";
    bytes += std::string(rest - last.size(), 'p') + last + tail;
    return bytes;
}

// A text of the common forms for a whole number of tenths.
static std::string fixture_tenths_text(int tenths) {
    int magnitude = tenths < 0 ? -tenths : tenths;
    return (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
}

// A station whose exact sum is -0.1 over 3,425 readings (+0.1 when
// `positive`) while its double sum, added in file order, ends on the other
// side of zero: 0.1 added to a sum near 2^41, whose doubles lie 2^-12 apart,
// adds 410 of those steps, about 0.1001, each time.
static std::string fixture_drifting_sum(bool positive) {
    std::string large = "4294967295.0", small = "0.1";
    std::string up = positive ? "-" : "", down = positive ? "" : "-";
    std::string lines;
    for (u32 i = 0; i < 512; i += 1) lines += "d;" + up + large + "\n";
    for (u32 i = 0; i < 1200; i += 1) lines += "d;" + up + small + "\n";
    for (u32 i = 0; i < 512; i += 1) lines += "d;" + down + large + "\n";
    for (u32 i = 0; i < 1201; i += 1) lines += "d;" + down + small + "\n";
    return lines;
}

// One station of `count` readings of the common forms between two others, so
// that its double sum carries the rounding of many additions.
static std::string fixture_long_station(u32 count) {
    std::string lines = "before;1.0\n";
    for (u32 i = 0; i < count; i += 1) lines += "long;" + fixture_tenths_text((int)(i * 7919u % 1999u) - 600) + "\n";
    return lines + "after;2.0\n";
}

// About 6,000 names over 2.25 MiB, a window of 2,000 of them moving on by
// 1,800 a MiB: a MiB holds 3,800 names, two hold 5,600. Each name's readings take turns: with `halfway` 0.3 and 0.0, whose
// exact mean lies halfway between two tenths at every even count; otherwise
// two of the name's own that are 0.2 apart, a mean far from halfway.
static std::string fixture_moving_names(bool halfway) {
    const u64 megabyte = 1ull << 20;
    std::vector<u32> seen(6000, 0);
    std::string lines;
    for (u32 i = 0; lines.size() < 2 * megabyte + megabyte / 4; i += 1) {
        u64 window = lines.size() * 1800 / megabyte;
        u32 name = (u32)((window + (u64)i * 997 % 2000) % 6000);
        u32 turn = seen[name]++ % 2;
        int tenths = halfway ? 3 * (int)(1 - turn) : 10 + (int)(name % 397) + 2 * (int)turn;
        lines += "w" + std::to_string(name) + ";" + fixture_tenths_text(tenths) + "\n";
    }
    return lines;
}

static const char NUL_AND_HIGH_BYTES[] = "a\0b;1.0\na;2.0\na\0;3.0\n\xff\xfe;4.0\na\0b;5.0\n";

// The home slot that the fast attempts' tables give a name.
static u32 fixture_home(const std::string &name) {
    u8 key[STATION_KEY_BYTES];
    return station_key_of({(const u8 *)name.data(), (u32)name.size()}, key);
}

static u32 fixture_slots_between(u32 from, u32 to) { return (to - from) & (STATION_KEY_HOMES - 1); }

// Lines of one reading each of new names (eight letters) that, read into a
// table where nothing else lies between the two slots, take every slot from
// `from` up to but not including `to` (wrapping round) and none beyond: a new
// name homed at `from` and read after them probes past all of them to
// whatever holds `to`. A name claims the first free slot from its home on, so
// only names homed in the range that find a free slot there are taken.
static std::string fixture_crowded_chain(u32 from, u32 to, const char *temperature) {
    u32 length = fixture_slots_between(from, to);
    std::vector<bool> taken(length, false);
    u32 left = length;
    std::string lines;
    // Distinct names: a multiplier prime to 26 permutes the numbers below 26^8.
    const u64 names = 208827064576ull;
    for (u64 i = 0; left > 0; i += 1) {
        if (i == names) {
            fprintf(stderr, "no names fill the slots from %u to %u\n", from, to);
            abort();
        }
        std::string name(8, 'a');
        u64 number = i * 1000003 % names;
        for (u32 k = 0; k < 8; k += 1, number /= 26) name[k] = (char)('a' + number % 26);
        u32 at = fixture_slots_between(from, fixture_home(name));
        while (at < length && taken[at]) at += 1;
        if (at >= length) continue;
        taken[at] = true;
        left -= 1;
        lines += name + ";" + temperature + "\n";
    }
    return lines;
}

// The name followed by 1 to fewer than `below` bytes `pad`: the one whose home
// slot lies the fewest slots after the name's own (and is not the same), or
// the first within `near` slots.
static std::string fixture_padded_home_after(const std::string &name, char pad, u32 below, u32 near) {
    u32 home = fixture_home(name);
    std::string best;
    u32 best_distance = ~0u;
    for (u32 count = 1; count < below && best_distance > near; count += 1) {
        std::string padded = name + std::string(count, pad);
        u32 distance = fixture_slots_between(home, fixture_home(padded));
        if (distance != 0 && distance < best_distance) {
            best = padded;
            best_distance = distance;
        }
    }
    return best;
}

// The name followed by as many bytes `pad` (fewer than `below`) as give it
// the name's own home slot.
static std::string fixture_padded_same_home(const std::string &name, char pad, u32 below) {
    u32 home = fixture_home(name);
    for (u32 count = 1; count < below; count += 1) {
        std::string padded = name + std::string(count, pad);
        if (fixture_home(padded) == home) return padded;
    }
    fprintf(stderr, "no padding below %u bytes gives \"%s\" its home slot\n", below, name.c_str());
    abort();
}

// The second slot that the fast attempts' tables give a name whose home
// slot is taken.
static u32 fixture_second_slot(const std::string &name) {
    u8 key[STATION_KEY_BYTES];
    StringSlice slice = {(const u8 *)name.data(), (u32)name.size()};
    station_key_of(slice, key);
    return station_key_second_slot(key, slice);
}

// Names alike in their first 8 bytes and their length, so of one home slot:
// one, then two whose second slot is the tables' last, each line read twice.
// The first takes the home slot, the second the last slot, and the third
// probes on from there, round to the first slot.
static std::string fixture_chain_round_the_end() {
    std::vector<std::string> chain;
    for (u32 i = 0; chain.size() < 3; i += 1) {
        std::string name = "Round___" + std::to_string(1000000 + i);
        if (chain.empty() || fixture_second_slot(name) == STATION_KEY_HOMES - 1) chain.push_back(name);
    }
    std::string lines;
    for (u32 round = 0; round < 2; round += 1) {
        for (u32 i = 0; i < 3; i += 1) lines += chain[i] + ";" + fixture_tenths_text((int)(round * 10 + i) - 4) + "\n";
    }
    return lines;
}

std::vector<std::string> fixture_chained_names(u32 count) {
    const std::string stem = "Names alike in key & second slot";
    static_assert(sizeof("Names alike in key & second slot") - 1 == STATION_KEY_BYTES, "the stem is a whole key");
    std::vector<std::string> names;
    u32 wanted = 0;
    for (u64 number = 0; names.size() < count; number += 1) {
        std::string name = stem;
        for (u64 rest = number; name.size() < 38; rest /= 26) name += (char)('a' + rest % 26);
        u32 second = fixture_second_slot(name);
        if (number == 0) wanted = second;
        if (second == wanted) names.push_back(name);
    }
    return names;
}

// Two names whose keys must differ, the second claimed first, and a chain of
// other names between the first's home slot and the second's: the first's
// readings then probe through the chain to the second's slot, where only the
// key, or the whole name, tells them apart. Both are read again afterwards.
static std::string fixture_names_meeting(const std::string &later, const std::string &earlier) {
    return earlier + ";1.0\n" + fixture_crowded_chain(fixture_home(later), fixture_home(earlier), "5.0") + later +
           ";2.0\n" + earlier + ";3.0\n" + later + ";-4.0\n";
}

std::vector<DifferentialFixture> differential_fixtures() {
    std::vector<DifferentialFixture> fixtures = {
        // Well-formed.
        {"one line", "a;1.0\n"},
        {"min mean max", "b;-1.5\nb;2.5\n"},
        {"slot order", "b;1.0\ngw;2.0\nb;3.0\n"},
        {"djb2 collision takes the next slot", "BA;1.0\nAb;2.0\nBA;3.0\n"},
        {"wrap from slot 511", "gs;1.0\nwc;2.0\naml;3.0\ngt;4.0\n"},
        {"all forms", "a;1.2\na;12.3\na;-1.2\na;-12.3\na;0.0\na;-0.0\na;99.9\na;-99.9\n"},
        {"negative zero first", "a;-0.0\na;0.0\n"},
        {"positive zero first", "a;0.0\na;-0.0\n"},
        {"zeros as maximum", "a;-1.0\na;-0.0\na;0.0\nb;-1.0\nb;0.0\nb;-0.0\n"},
        {"halfway means", "a;0.0\na;0.5\nb;-0.0\nb;-0.5\nc;0.1\nc;0.2\nc;0.2\nc;0.1\n"},
        {"UTF-8 name", "Ab\xc3\xa9" "ch\xc3\xa9;29.4\nZ\xc3\xbcrich;9.3\n"},
        {"names match whole", "Bo;1.0\nBonn;2.0\nbo;3.0\nBo;5.0\nBon;4.0\n"},
        {"name bytes NUL and 0xFF", std::string(NUL_AND_HIGH_BYTES, sizeof(NUL_AND_HIGH_BYTES) - 1)},
        {"names differing after 8 bytes", "Alexandra;1.0\nAlexandria;2.0\nAlexandr;3.0\nAlexandra;4.0\n"},
        // Incomplete last lines, however they end.
        {"no complete line", "abc"},
        {"only a semicolon", ";"},
        {"only a line feed", "\n"},
        {"ends after the temperature", "a;1.0\nb;2.0"},
        {"ends right after ;", "a;1.0\nb;"},
        {"ends after the sign", "a;1.0\nb;-"},
        {"ends mid-number", "a;1.0\nb;1"},
        {"ends right after .", "a;1.0\nb;1."},
        {"ends in the name", "a;1.0\nb"},
        {"ends with CR", "a;1.0\nb;2.0\r"},
        // Malformed lines.
        {"line without ;", "xyz\nb;2.0\nb;3.0\n"},
        {"lines without ; in a row", "x\ny\nz\nb;2.0\n"},
        {"several ;", "a;1;2.5\na;;3.0\n"},
        {"no point", "a;12\na;-\na;\na;-7\n"},
        {"two decimals", "a;12.34\na;-0.99\na;12.99\n"},
        {"three digits", "a;123.4\na;-123.4\na;1234.5\n"},
        {"leading zeros", "a;05.3\na;-05.3\na;00.0\na;-00.0\na;5.3\n"},
        {"stray bytes", "a;1x2.5\na; 4.5\na;+4.5\na;4-.5\na;--4.5\na;4.5 \n"},
        {"digits past 2^32", "a;4294967296.5\na;4294967301.0\na;99999999999999.9\n"},
        {"tenths byte unchecked", "a;1.a\na;1.-\na;1.;\na;1..5\n"},
        {"final point takes the line feed", "a;12.\nb;-3.\n"},
        {"point first", "a;.5\na;-.5\n"},
        {"CR LF", "a;1.5\r\nb;-2.5\r\nc;10.0\r\n"},
        {"empty names", ";5.0\na;1.0\n;7.0\n;\n"},
        {"empty name is no station", ";1.0\n"},
        {"only malformed", "a;x\nb;\n;\n"},
        // The "-" is only a sign at the first byte.
        {"minus later", "a;1-2.5\n"},
        {"line feed in the first 8 bytes", "\nab;1.0\n\n\ncd;2.0\n"},
    };

    // Names around the 32-byte key and beyond any vector register.
    for (u32 length : {15u, 16u, 30u, 31u, 32u, 33u, 47u, 63u, 64u, 65u, 100u, 300u}) {
        std::string name(length, 'n');
        std::string other = name;
        other[length - 1] = 'm';
        fixtures.push_back({"name of " + std::to_string(length) + " bytes",
                            name + ";1.0\n" + other + ";2.0\n" + name + ";3.0\nx;4.0\n" + other + ";-5.0\n"});
    }
    // Long names that share their first 32 bytes.
    {
        std::string stem(40, 'L');
        fixtures.push_back({"long names with one stem", stem + "a;1.0\n" + stem + "b;2.0\n" + stem + "a;3.0\n" +
                                                            stem + ";4.0\n" + stem.substr(0, 32) + ";5.0\n"});
    }
    // A name of exactly 32 bytes after a longer one that starts with it:
    // their keys are the same 32 bytes, and only the whole names tell them
    // apart. The length is hashed into the home slot, so the longer name is
    // made as long as it takes (some kilobytes) to share the other's home
    // slot, which it claims first; the shorter one's readings then meet it
    // there.
    {
        std::string name = "thirty-two bytes of one name, + ";
        std::string longer = fixture_padded_same_home(name, '+', 1u << 16);
        fixtures.push_back({"a 32-byte name meets a longer one with its bytes",
                            longer + ";1.0\n" + name + ";2.0\n" + longer + ";3.0\n" + name + ";-4.0\n"});
    }
    // A short name and the same name followed by NUL bytes, both under 32
    // bytes: the ";" that a short key holds after the name is what tells their
    // keys apart. The longer name has as many NULs as put its home closest
    // after the other's. The chain between them may take thousands of names,
    // more than the first 512 that the result shows; the longer name comes
    // before them, so that a reading of the other folded into it shows.
    {
        std::string name = "a";
        u32 nuls_below = STATION_KEY_BYTES - (u32)name.size();
        fixtures.push_back({"a short name meets itself followed by NUL bytes",
                            fixture_names_meeting(name, fixture_padded_home_after(name, '\0', nuls_below, 0))});
    }
    fixtures.push_back({"a chain of one home slot round the tables' last slot", fixture_chain_round_the_end()});
    // A line longer than the in-order scan's 32 KiB span, between ordinary lines.
    fixtures.push_back({"line longer than a span",
                        "a;1.0\n" + std::string(40000, 'q') + ";2.0\na;3.0\n" + std::string(20000, 'r') + "\nb;4.0\n"});
    fixtures.push_back({"temperature longer than a span", "a;1.0\nb;1" + std::string(40000, '0') + ".5\na;2.0\n"});

    // More names than the table holds: the 513th and later are dropped, and
    // later readings of kept names still count.
    {
        std::string lines = fixture_numbered_names("Station ", 600, "1.5");
        lines += "Station 3;30.0\nStation 599;1.0\nStation 511;-2.0\nStation 512;-3.0\n;1.0\n";
        fixtures.push_back({"600 names", lines});
        fixtures.push_back({"600 names with an empty name among them",
                            ";0.0\n" + fixture_numbered_names("n", 300, "2.5") + ";9.0\n" +
                                fixture_numbered_names("m", 300, "-2.5") + "n7;1.0\nm299;1.0\n"});
    }
    // djb2 collisions: for any stem, stem+"Ab" and stem+"BA" hash alike.
    {
        std::string lines;
        for (u32 i = 0; i < 40; i += 1) {
            std::string stem = "c" + std::to_string(i);
            lines += stem + "Ab;1.0\n" + stem + "BA;2.0\n";
        }
        for (u32 i = 0; i < 40; i += 1) lines += "c" + std::to_string(i) + "BA;3.0\n";
        fixtures.push_back({"djb2 collisions", lines});
    }
    // Names equal in their first 8 bytes and their length.
    fixtures.push_back({"same first 8 bytes and length", fixture_numbered_names("Prefix0_", 200, "7.7") +
                                                            fixture_numbered_names("Prefix0_", 200, "-7.7")});
    // Many more of them, all of one home slot in the fast attempts' tables,
    // among them names alike in their first 32 bytes with tails of their own:
    // past the 512 names kept, the later ones read again while dropped, and
    // past the 4,096 names one table of Attempt 03 holds.
    for (u32 count : {700u, 4196u}) {
        auto name = [](u32 i) {
            std::string digits = std::to_string(10000 + i).substr(1);
            return i % 9 == 4 ? std::string(32, 'S') + digits : "Alike___" + digits;
        };
        std::string lines;
        for (u32 i = 0; i < count; i += 1) lines += name(i) + ";" + std::to_string(i % 23) + ".5\n";
        // Again, in another order, kept and dropped names mixed.
        for (u32 i = 0; i < count; i += 7) lines += name((i * 37 + 11) % count) + ";-" + std::to_string(i % 19) + ".3\n";
        fixtures.push_back({std::to_string(count) + " names of one home slot", lines});
    }

    // Names alike in their key, their length and their second slot, more of
    // them than a look-up reads of its second slot's run: the later ones take
    // the scattered way. The first one's mean lies halfway between two tenths,
    // so that the attempts that read in pieces read the file again in order,
    // over the same names.
    {
        std::vector<std::string> names = fixture_chained_names(1 + STATION_KEY_SECOND_RUN + 7);
        std::string lines;
        for (u32 round = 0; round < 3; round += 1) {
            for (u32 i = 0; i < names.size(); i += 1) {
                u32 at = round == 1 ? (u32)names.size() - 1 - i : i;
                lines += names[at] + ";" + (at == 0 ? (round % 2 ? "1.1" : "1.0") : std::to_string(at + round) + ".5") + "\n";
            }
        }
        lines += names[0] + ";1.1\n";
        fixtures.push_back({"names of one key and one second slot", lines});
    }

    // Sizes of exactly one page and a few pages, ending every way a line can.
    for (u64 size : {4096ull, 8192ull, 65536ull}) {
        for (const char *tail : {"", "s;2.0", "s;", "s;-", "s;1.", "s;1", "s", "s;2.0\r", "s;-12.3\n", "s;-0.0\n"}) {
            fixtures.push_back({std::to_string(size) + " bytes ending in \"" + tail + "\"",
                                fixture_exact_size(size, tail)});
        }
    }
    // Around the fast way's margins: the first 8 bytes and the last 64.
    for (u64 size = 1; size <= 80; size += 1) {
        fixtures.push_back({"short file of " + std::to_string(size) + " bytes", fixture_exact_size(size + 40, "")
                                                                                   .substr(0, size)});
    }

    // Lines without ";" every few lines over many spans of the scan's second
    // cursor, so that some span starts after one of them: not at a line start.
    {
        std::string lines;
        for (u32 i = 0; lines.size() < 8 * SCAN_SPAN_BYTES; i += 1) {
            if (i % 3 == 1) {
                lines += "x" + std::to_string(i % 13) + "\n";
            } else {
                lines += "s" + std::to_string(i % 50) + ";" + std::to_string(i % 40) + "." + std::to_string(i % 10) + "\n";
            }
        }
        fixtures.push_back({"lines without ; across many spans", lines});
    }
    // Zeros as a station's minimum or maximum, the first of them well into
    // the second span, where the scan's second cursor meets them: of 0.0 and
    // -0.0 the first in the file stays, whichever cursor read it.
    {
        std::string lines;
        u32 zeros = 0;
        for (u32 i = 0; lines.size() < 8 * SCAN_SPAN_BYTES; i += 1) {
            bool zero = lines.size() > SCAN_SPAN_BYTES + SCAN_SPAN_BYTES / 4 && i % 11 == 0;
            // One sign first, then only the other.
            const char *low = zero ? (zeros == 0 ? "-0.0" : zeros % 2 ? "0.0" : "00.0") : "5.5";
            const char *high = zero ? (zeros == 0 ? "0.0" : zeros % 2 ? "-0.0" : "-00.0") : "-5.5";
            zeros += zero;
            lines += std::string("low;") + low + "\n" + "high;" + high + "\n";
            lines += "s" + std::to_string(i % 7) + ";" + std::to_string(i % 20) + ".5\n";
        }
        fixtures.push_back({"zero extremes first met ahead", lines});
    }
    // Known stations over many spans, and now and then two new names that
    // djb2 sends to one home slot, the second some kilobytes after the first:
    // whichever is seen first takes the slot, so the scan must meet new names
    // in file order even when the later one lies in a span it looks at ahead.
    // The readings give a double sum that depends on the order of addition.
    {
        static const char *const readings[] = {"0.1", "0.2", "0.3", "-0.7", "12.9", "99.9", "-0.0", "0.0"};
        // In sixteenths of a span: the second name within the same span or
        // one or two spans on.
        static const u32 gaps[] = {4, 10, 14, 17, 19, 23};
        const u64 sixteenth = SCAN_SPAN_BYTES / 16;
        std::string lines;
        u64 next_pair = 6 * sixteenth;
        u32 pair = 0;
        std::vector<std::pair<u64, std::string>> pending;
        for (u32 i = 0; lines.size() < 24 * SCAN_SPAN_BYTES; i += 1) {
            if (lines.size() >= next_pair) {
                std::string stem = "k" + std::to_string(pair);
                lines += stem + "BA;" + readings[pair % 8] + "\n";
                pending.push_back(
                    {lines.size() + gaps[pair % 6] * sixteenth, stem + "Ab;" + readings[(pair + 3) % 8] + "\n"});
                pair += 1;
                next_pair += (6 + pair % 5) * sixteenth;
            }
            for (u32 k = 0; k < pending.size(); k += 1) {
                if (pending[k].first > lines.size()) continue;
                lines += pending[k].second;
                pending.erase(pending.begin() + k);
                k -= 1;
            }
            lines += "s" + std::to_string(i % 7) + ";" + readings[(i * 5 + i / 7) % 8] + "\n";
        }
        fixtures.push_back({"colliding new names a span apart", lines});
    }
    // Known stations over many spans with, every few dozen lines, one that
    // the fast way leaves to the exact rules: the first cursor meets them
    // while the second cursor is reading ahead, takes each on its own and
    // goes back to reading beside the second one.
    {
        static const char *const exact_lines[] = {
            "s1;12.34\n", "s2;1.5\r\n", "s3;-.5\n", "s4;1.5;2\n", "s5\n", "s6;+1.0\n",
            "a name of thirty-two bytes or m;3.5\n", "fresh name;4.5\n",
        };
        std::string lines;
        for (u32 i = 0; lines.size() < 24 * SCAN_SPAN_BYTES; i += 1) {
            if (i % 37 == 5) {
                lines += exact_lines[(i / 37) % 8];
            } else {
                lines += "s" + std::to_string(i % 9) + ";" + std::to_string(i % 23) + "." + std::to_string(i % 10) + "\n";
            }
        }
        fixtures.push_back({"lines of the exact way among known stations", lines});
    }
    // Names of 25 to 30 bytes, so that the line feed falls just before, at
    // and just after the 32nd byte of the line, some readings with a digit
    // more than the fast way's texts: the bytes after a text that fits in the
    // 32 must be a line feed, wherever that lies.
    {
        static const char *const readings[] = {"1.2", "-1.2", "12.3", "-12.3", "1.23", "-12.34", "12.3\r", "1.2;"};
        std::string lines;
        for (u32 i = 0; lines.size() < 8 * SCAN_SPAN_BYTES; i += 1) {
            lines += std::string(25 + i % 6, (char)('a' + i % 3)) + ";" + readings[(i / 6) % 8] + "\n";
            lines += "s" + std::to_string(i % 5) + ";" + std::to_string(i % 30) + ".5\n";
        }
        fixtures.push_back({"line feeds about the 32nd byte", lines});
    }
    // Realistic lines, several of the in-order scan's spans long.
    fixtures.push_back({"generated lines", fixture_generated_lines(88172645463325252ull, 20000)});

    // Both halves of one chunk at a time, as Attempt 03 reads them: a reading
    // of the second half folded before a reading of the first half that lies
    // before it in the file. Of equal extremes, 0.0 and -0.0, the first in the
    // file stays. The halves are of equal length, so the second starts at a line.
    {
        std::string filler;
        for (u32 i = 0; i < 20; i += 1) filler += "f;1.0\n";
        fixtures.push_back({"zero minima on both halves of a chunk",
                            "a;5.0\na;5.0\na;5.0\na;5.0\na;-0.0\n" + filler + "a;0.0\na;0.0\na;0.0\na;0.0\na;+0.0\n" +
                                filler});
        fixtures.push_back({"zero maxima on both halves of a chunk",
                            "c;-5.0\nc;-5.0\nc;-5.0\nc;-5.0\nc;00.0\n" + filler +
                                "c;-0.0\nc;-0.0\nc;-0.0\nc;-0.0\nc;-0.0\n" + filler});
    }
    // Names that the second half of a chunk meets before the first half
    // does, or that only the second half holds. Each "bNBA" shares its djb2
    // home with a "bNAb" that the first half holds after it, so whichever the
    // tables take for the earlier decides the order of the two.
    {
        std::string first_half, second_half;
        for (u32 i = 0; i < 1500; i += 1) {
            std::string early = "a" + std::to_string(i % 10);
            std::string late = "b" + std::to_string(i % 5) + (i < 1200 ? "BA" : "Ab");
            first_half += (i < 900 ? early : late) + ";" + std::to_string(i % 17) + ".5\n";
            std::string name = i % 50 == 7 ? "c" + std::to_string(i % 3) : i % 3 == 0 ? "b" + std::to_string(i % 5) + "BA"
                                                                                     : early;
            second_half += name + ";-" + std::to_string(i % 13) + ".5\n";
        }
        fixtures.push_back({"names the second half of a chunk meets first", first_half + second_half});
    }
    // Zero minima and maxima of both signs at distances that put them in one
    // chunk or in different ones, under every chunk size the suite forces:
    // the kernels compare whole tenths, and the first zero in the file decides.
    for (u32 gap : {0u, 3u, 40u, 700u}) {
        std::string filler;
        for (u32 i = 0; i < gap; i += 1) filler += "f;2.5\n";
        for (const char *zeros : {"-0.0 0.0", "0.0 -0.0"}) {
            std::string earlier(zeros, zeros[0] == '-' ? 4 : 3);
            std::string later(zeros + earlier.size() + 1);
            fixtures.push_back({"zero minimum " + earlier + " then " + later + " after " + std::to_string(gap) + " lines",
                                "m;3.0\n" + filler + "m;" + earlier + "\n" + filler + "m;" + later + "\nm;0.1\n" +
                                    filler + "m;" + earlier + "\n"});
            fixtures.push_back({"zero maximum " + earlier + " then " + later + " after " + std::to_string(gap) + " lines",
                                "x;-3.0\n" + filler + "x;" + earlier + "\n" + filler + "x;" + later + "\nx;-0.1\n" +
                                    filler + "x;" + later + "\n"});
        }
    }
    // Every text of the common forms, for two stations in opposite orders.
    {
        std::string lines;
        for (int value = -999; value <= 999; value += 1) {
            for (int short_form = 0; short_form < 2; short_form += 1) {
                int magnitude = value < 0 ? -value : value;
                if (!short_form && magnitude >= 100) continue;
                std::string text = value < 0 ? "-" : "";
                // The long form of the small values has a leading zero: "05.3".
                if (!short_form) text += "0";
                text += std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
                lines += "up;" + text + "\ndown;" + (value == 0 ? "-" + text : text) + "\n";
            }
        }
        fixtures.push_back({"every text of the common forms", lines});
    }
    // A line feed at byte 31, 32 or 33 of its line, or none within 33 bytes
    // while the bytes before byte 32 look like a temperature.
    for (const char *text : {"1.5", "-1.5", "12.5", "-12.5"}) {
        std::string lines;
        for (u32 line_feed = 29; line_feed <= 34; line_feed += 1) {
            u32 name_length = line_feed - 1 - (u32)strlen(text);
            lines += std::string(name_length, 'n') + ";" + text + "\n" + std::string(name_length, 'n') + ";" + text +
                     "7\n" + std::string(name_length, 'n') + ";" + text + "x\nq;1.0\n";
        }
        fixtures.push_back({std::string("line feed near byte 32 after ") + text, lines});
    }

    // The 512th and 513th names close together, each read again in later
    // chunks: the 512th counts everywhere, the 513th nowhere, whichever chunk
    // a thread happens to read first.
    {
        std::string lines = fixture_numbered_names("k", 511, "0.5");
        lines += "X;1.0\nY;2.0\n";
        for (u32 i = 0; i < 100; i += 1) lines += "Y;3.0\nX;4.0\nk5;" + std::to_string(i % 10) + ".5\n";
        fixtures.push_back({"the 513th name in many chunks", lines});
        std::string reversed = "Y;-1.0\n" + fixture_numbered_names("k", 511, "0.5") + "X;1.0\nY;2.0\nX;-4.0\n";
        fixtures.push_back({"a name read first and again after the 513th", reversed});
    }
    // More names than one table of Attempt 03 holds: it reads the file again
    // in order.
    fixtures.push_back({"5000 names", fixture_numbered_names("many", 5000, "-3.5") + "many7;1.0\n"});

    // Means that only Attempt 01's double sums, added in file order, decide.
    // A sum of nothing but -0.0 is -0.0, and the mean "-0.0".
    fixtures.push_back({"only negative zeros", "f;-0.0\ng;-0.0\ng;-00.0\ng;-0.0\n"});
    // -5.0 + 3.8 + 1.2 is -2.2e-16 in file order, though exactly 0.
    fixtures.push_back({"a zero sum that is not one", "z;-5.0\nz;3.8\nz;1.2\nw;1.2\nw;3.8\nw;-5.0\n"});
    // The parser's 0.3 is 0.30000000000000004, so the mean shows 0.2; the
    // exact sum's 0.15 shows 0.1.
    fixtures.push_back({"a mean the parser's doubles decide", "a;0.3\na;0.0\n"});
    fixtures.push_back({"a tiny negative mean whose file-order sum is positive", fixture_drifting_sum(false)});
    fixtures.push_back({"a tiny positive mean whose file-order sum is negative", fixture_drifting_sum(true)});
    fixtures.push_back({"a station of very many readings", fixture_long_station(150000)});
    // Names in windows that move along the file, so that a table of Attempt 03
    // that reads one claim of the tool's size (1 MiB here) holds fewer names
    // than its limit and one that reads two holds more: whether the file is
    // read again depends on which worker claimed what. Either way the line is Attempt
    // 01's, with means of the exact sum that print otherwise or not.
    fixtures.push_back({"names in moving windows, halfway means", fixture_moving_names(true)});
    fixtures.push_back({"names in moving windows", fixture_moving_names(false)});
    return fixtures;
}

// ---- random inputs --------------------------------------------------------------

struct FixtureRandom {
    u64 state;
    u64 next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    u32 below(u32 limit) { return (u32)(next() % limit); }
};

static std::string fixture_random_name(FixtureRandom *random) {
    static const char *const names[] = {"a",  "b",   "BA", "Ab",   "gs",   "wc", "Bo", "Bonn", "Station 1",
                                        "Alexandra",   "Alexandria",   "Las Palmas de Gran Canaria", "\xc3\xa9"};
    switch (random->below(8)) {
    case 0: return "";
    case 1: return std::string(30 + random->below(6), (char)('A' + random->below(3)));
    case 2: {
        std::string name;
        u32 length = 1 + random->below(12);
        // Any byte but ";" and the line feed.
        for (u32 i = 0; i < length; i += 1) {
            u8 byte = (u8)random->below(256);
            if (byte == ';' || byte == '\n') byte = 'z';
            name += (char)byte;
        }
        return name;
    }
    default: return names[random->below(sizeof(names) / sizeof(names[0]))];
    }
}

static std::string fixture_random_temperature(FixtureRandom *random) {
    if (random->below(10) != 0) {
        std::string text = random->below(3) == 0 ? "-" : "";
        if (random->below(2)) text += (char)('0' + random->below(10));
        text += (char)('0' + random->below(10));
        text += '.';
        text += (char)('0' + random->below(10));
        return text;
    }
    static const char alphabet[] = "0123456789-.;x +\r";
    std::string text;
    u32 length = random->below(9);
    for (u32 i = 0; i < length; i += 1) text += alphabet[random->below(sizeof(alphabet) - 1)];
    return text;
}

std::string differential_random_input(u64 seed, u64 size_limit) {
    FixtureRandom random = {seed * 0x9E3779B97F4A7C15ull + 1};
    std::string bytes;
    while (bytes.size() < size_limit) {
        bytes += fixture_random_name(&random);
        // Now and then a line without ";", or with its line feed left out.
        if (random.below(40) != 0) bytes += ';';
        bytes += fixture_random_temperature(&random);
        if (random.below(40) != 0) bytes += '\n';
    }
    // Cut anywhere: the last line may be incomplete.
    return bytes.substr(0, bytes.size() - random.below(8));
}
