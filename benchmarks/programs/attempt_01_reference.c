/* The same algorithm as Attempt 01 in plain C with the C library, as a yardstick
   for the tool's "Reading" interval: open and map measurements.txt in the
   working directory, one byte-wise pass, djb2 hash, 512-slot linear probing.
   Prints the result line and, on standard error, the reading time and ns per
   line. Build: cc -O2 -o attempt_01_reference attempt_01_reference.c */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

/* Each line of the mapped file goes through parse for its value and upsert for its place in the
   shared slots table; main then prints the table in slot order, unsorted. A slot points at the
   name inside the mapping instead of copying it, so the mapping has to outlive the printing. A
   name_count of 0 marks a free slot, which works from the start because static storage is zeroed. */
typedef struct {
    const uint8_t *name;
    uint32_t name_count;
    uint32_t hash;
    uint64_t count;
    double sum, min, max;
} Stats;

static Stats slots[512];

/* Probes from up to but not including to, and returns 0 when that range holds neither the name nor
   a free slot, so the caller can try another range. Slots are never freed, so reaching a free one
   proves that the name is not further along. */
static Stats *upsert(uint32_t from, uint32_t to, const uint8_t *name, uint32_t count, uint32_t hash, double value) {
    for (uint32_t i = from; i < to; i++) {
        Stats *s = &slots[i];
        if (s->name_count == 0) {
            s->name = name; s->name_count = count; s->hash = hash;
            s->count = 1; s->sum = s->min = s->max = value;
            return s;
        }
        if (s->hash != hash || s->name_count != count) continue;
        uint32_t b = 0;
        while (b < count && s->name[b] == name[b]) b++;
        if (b != count) continue;
        s->count++; s->sum += value;
        if (value < s->min) s->min = value;
        if (value > s->max) s->max = value;
        return s;
    }
    return 0;
}

/* Only the first digit after the point counts: -12.3 gives integer 12, then 12 + 3 * 0.1, negated
   on return. Text without a point gives 0.0. */
static double parse(const uint8_t *t, uint32_t n) {
    uint32_t i = 0, integer = 0;
    int negative = 0;
    if (n && t[0] == '-') { negative = 1; i = 1; }
    for (; i < n; i++) {
        if (t[i] >= '0' && t[i] <= '9') integer = integer * 10 + (t[i] - '0');
        else if (t[i] == '.') {
            double v = (double)integer + (double)(uint8_t)(t[i + 1] - '0') * 0.1;
            return negative ? -v : v;
        }
    }
    return 0.0;
}

static double now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

int main(void) {
    double start = now();
    int fd = open("measurements.txt", O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) { perror("measurements.txt"); return 1; }
    uint64_t size = (uint64_t)st.st_size;
    const uint8_t *v = mmap(0, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (v == MAP_FAILED) { perror("mmap"); return 1; }
    uint64_t s = 0, p = 0, lines = 0;
    for (;;) {
        while (p < size && v[p] != ';') p++;
        if (p >= size) break;
        uint64_t q = p + 1;
        while (q < size && v[q] != '\n') q++;
        /* A last line without a newline ends the pass uncounted. */
        if (q >= size) break;
        uint32_t count = (uint32_t)(p - s);
        double value = parse(v + p + 1, (uint32_t)(q - p - 1));
        uint32_t hash = 5381;
        for (uint32_t i = 0; i < count; i++) hash = hash * 33 + v[s + i];
        /* The low nine bits choose the slot: the name ab hashes to 5863208, so home is 296 and the
           search covers 296 to 511, then wraps to 0 to 295. */
        uint32_t home = hash & 511;
        if (!upsert(home, 512, v + s, count, hash, value)) upsert(0, home, v + s, count, hash, value);
        lines++;
        s = p = q + 1;
    }
    /* Taken before any printing, so output costs stay out of the interval. */
    double end = now();
    fputs("{", stdout);
    int first = 1;
    for (int i = 0; i < 512; i++) {
        if (!slots[i].name_count) continue;
        printf("%s%.*s=%.1f/%.1f/%.1f", first ? "" : ", ", (int)slots[i].name_count, (const char *)slots[i].name,
               slots[i].min, slots[i].sum / (double)slots[i].count, slots[i].max);
        first = 0;
    }
    fputs("}\n", stdout);
    fprintf(stderr, "reference reading: %.6f s, %llu lines, %.2f ns per line\n", end - start,
            (unsigned long long)lines, (end - start) * 1e9 / (double)lines);
    munmap((void *)v, size);
    close(fd);
    return 0;
}
