# Sourced by the bench scripts whose awk tables take medians: BENCH_AWK_MEDIAN
# holds an awk function to put in front of such a program,
#   sorted_median(values, n)   sorts values[1..n] in place, returns their median
# (awk has no sort of its own that every awk shares).
BENCH_AWK_MEDIAN='
    function sorted_median(values, n,    i, j, v) {
        for (i = 2; i <= n; i += 1) {
            v = values[i]
            for (j = i - 1; j >= 1 && values[j] > v; j -= 1) values[j + 1] = values[j]
            values[j + 1] = v
        }
        return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
    }
'
