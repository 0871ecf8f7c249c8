// benchmarks/scaling_chart.sh, which attempts_scaling.sh calls to draw its
// table: gnuplot draws every shape of table that the script can write (the
// attempts on every processor, one of them missing from the tool, a machine of
// one processor, the probe by offset beside the probe in place) without an
// error or a warning, into an image of the size it says.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "tool_process.h"

// Hands a table of measurements to the chart script and judges the result from outside: by exit
// code, standard error and the first bytes of the image. Each run goes through /bin/sh with a
// temporary folder, where the table is written beforehand and the image is read back afterwards.
// The drawn picture itself is not compared, so a chart with wrong curves but the right size would
// pass. The last run turns the expectation round: a table with only its header must be refused
// with a message and leave no image.
static ToolResult chart_shell(const std::vector<std::string> &arguments, const TempFolder &folder) {
    ToolRunOptions options;
    options.tool_path = "/bin/sh";
    return tool_run_with(arguments, folder.path, options);
}

// Reads four bytes, highest first, without a bounds check, so the caller must ensure that at + 4
// lies within the string. The cast to unsigned char matters where char is signed: the height 650
// is stored as 00 00 02 8A, and 8A would otherwise widen to FFFFFF8A and swamp the other bytes
// instead of giving 512 + 138.
static uint32_t big_endian_word(const std::string &bytes, size_t at) {
    return (uint32_t)(unsigned char)bytes[at] << 24 | (uint32_t)(unsigned char)bytes[at + 1] << 16 |
           (uint32_t)(unsigned char)bytes[at + 2] << 8 | (uint32_t)(unsigned char)bytes[at + 3];
}

// Ends in a newline so that rows can be appended directly. Rows may stop before the last column:
// only the case with the page cache fills all eleven.
static const char *const CHART_HEADER =
    "# program\tthreads\tbest_seconds\tmedian_seconds\tGB/s\tspeed-up\tefficiency\tvs_limit\tline_as_attempt_01\t"
    "vs_the_one_it_is_measured_against\tpage_cache\n";

TEST(ScalingChart, DrawsEveryShapeOfTheScalingTable) {
    // "command -v" is built into the shell, hence the run through sh -c. The skip leaves the whole
    // test, including the check of the empty table.
    if (chart_shell({"-c", "command -v gnuplot"}, TempFolder()).exit_code != 0) GTEST_SKIP() << "no gnuplot";
    struct Case {
        const char *what;
        // Fields are parted by tabs because names such as "probe pread" contain spaces; "-" fills
        // a column that has no value for that row.
        std::string rows;
    };
    // The figures in a row agree with each other: Attempt 03 on 2 threads has speed-up 4.95 / 2.50
    // = 1.98 and efficiency 1.98 / 2 = 0.99. Keep that when adding rows.
    const Case cases[] = {
        {"two attempts and the probe on 1, 2, 4 and 5 processors",
         "Attempt 03\t1\t4.9500\t5.0100\t2.79\t1.00\t1.00\t3.87\tyes\t-\n"
         "Attempt 03\t2\t2.5000\t2.5500\t5.52\t1.98\t0.99\t3.60\tyes\t-\n"
         "Attempt 03\t4\t1.3000\t1.3100\t10.62\t3.81\t0.95\t3.40\tyes\t-\n"
         "Attempt 03\t5\t1.0500\t1.0700\t13.14\t4.71\t0.94\t3.20\tyes\t-\n"
         "Attempt 05\t1\t2.6000\t2.6500\t5.31\t1.00\t1.00\t2.03\tyes\t1.90x over Attempt 03\n"
         "Attempt 05\t2\t1.3100\t1.3300\t10.54\t1.98\t0.99\t1.89\tyes\t1.91x over Attempt 03\n"
         "Attempt 05\t4\t0.6800\t0.6900\t20.30\t3.82\t0.96\t1.79\tyes\t1.91x over Attempt 03\n"
         "Attempt 05\t5\t0.5500\t0.5600\t25.09\t4.73\t0.95\t1.68\tyes\t1.91x over Attempt 03\n"
         "probe\t1\t1.2800\t1.3000\t10.78\t1.00\t1.00\t-\t-\t-\n"
         "probe\t2\t0.6900\t0.7000\t20.00\t1.86\t0.93\t-\t-\t-\n"
         "probe\t4\t0.3800\t0.3900\t36.32\t3.37\t0.84\t-\t-\t-\n"
         "probe\t5\t0.3300\t0.3300\t41.82\t3.88\t0.78\t-\t-\t-\n"},
        {"one attempt, the other not in the tool",
         "Attempt 03\t1\t4.9500\t5.0100\t2.79\t1.00\t1.00\t3.87\tyes\t-\n"
         "Attempt 03\t2\t2.5000\t2.5500\t5.52\t1.98\t0.99\t3.60\tyes\t-\n"
         "probe\t1\t1.2800\t1.3000\t10.78\t1.00\t1.00\t-\t-\t-\n"
         "probe\t2\t0.6900\t0.7000\t20.00\t1.86\t0.93\t-\t-\t-\n"},
        {"three attempts, the probe both ways, the page cache beside each row",
         "Attempt 03\t1\t4.9500\t5.0100\t2.79\t1.00\t1.00\t3.87\tyes\t-\t100.0% / 99.8%\n"
         "Attempt 03\t2\t2.5000\t2.5500\t5.52\t1.98\t0.99\t3.60\tyes\t-\t100.0% / 99.8%\n"
         "Attempt 05\t1\t2.6000\t2.6500\t5.31\t1.00\t1.00\t2.03\tyes\t1.90x over Attempt 03\t100.0% / 99.8%\n"
         "Attempt 05\t2\t1.3100\t1.3300\t10.54\t1.98\t0.99\t1.89\tyes\t1.91x over Attempt 03\t100.0% / 99.8%\n"
         "Attempt 07\t1\t1.6000\t1.6500\t8.53\t1.00\t1.00\t1.27\tyes\t1.61x over Attempt 05\t100.0% / 99.8%\n"
         "Attempt 07\t2\t0.8100\t0.8300\t16.95\t1.99\t0.99\t1.18\tyes\t1.60x over Attempt 05\t100.0% / 99.8%\n"
         "probe\t1\t1.2800\t1.3000\t10.78\t1.00\t1.00\t-\t-\t-\t100.0% / 99.8%\n"
         "probe\t2\t0.6900\t0.7000\t20.00\t1.86\t0.93\t-\t-\t-\t100.0% / 99.8%\n"
         "probe pread\t1\t1.5000\t1.6000\t8.78\t1.00\t1.00\t-\t-\t-\t100.0% / 99.8%\n"
         "probe pread\t2\t0.8000\t0.8200\t17.10\t1.95\t0.98\t-\t-\t-\t100.0% / 99.8%\n"},
        {"a machine of one processor",
         "Attempt 03\t1\t4.9500\t5.0100\t2.79\t1.00\t1.00\t3.87\tyes\t-\n"
         "Attempt 05\t1\t2.6000\t2.6500\t5.31\t1.00\t1.00\t2.03\tyes\t1.90x over Attempt 03\n"
         "probe\t1\t1.2800\t1.3000\t10.78\t1.00\t1.00\t-\t-\t-\n"},
    };
    const std::string script = std::string(STATIONBENCH_SOURCE_DIR) + "/benchmarks/scaling_chart.sh";
    for (const Case &test_case : cases) {
        SCOPED_TRACE(test_case.what);
        // A fresh folder for each case, so an image left by an earlier one cannot satisfy the
        // checks.
        TempFolder folder;
        folder.write("scaling.tsv", CHART_HEADER + test_case.rows);
        // The title gathers characters that gnuplot can treat specially: both kinds of quote, an
        // underscore, and a backslash followed by n, which the C++ escape passes on as two
        // characters, not as a line break.
        ToolResult result = chart_shell({script, "scaling.tsv", "scaling.png", "Attempts \"03\" and 05_x on a test's \\n machine",
                                         "page cache: 100.0% of the file cached; in large folios: unknown"},
                                        folder);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.exit_code, 0u) << result.err;
        // Catches warnings too, which gnuplot can print while still exiting with 0.
        EXPECT_EQ(result.err, "");
        std::string image = folder.read("scaling.png");
        // The reads below reach byte 23: 8 of signature, 4 of chunk length, 4 of chunk type, then
        // width and height at 16 and 20. A shorter file must stop the test here, as those reads
        // would run past its end.
        ASSERT_GE(image.size(), 24u);
        EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(image.substr(12, 4), "IHDR");
        EXPECT_EQ(big_endian_word(image, 16), 1000u);
        EXPECT_EQ(big_endian_word(image, 20), 650u);
    }

    // A table without rows has nothing to draw.
    TempFolder empty;
    empty.write("scaling.tsv", CHART_HEADER);
    // The fifth argument, the page cache note, is left out here.
    ToolResult result = chart_shell({script, "scaling.tsv", "scaling.png", "nothing"}, empty);
    EXPECT_EQ(result.exit_code, 1u);
    EXPECT_EQ(result.err, "no rows to draw\n");
    EXPECT_FALSE(std::filesystem::exists(empty.file("scaling.png")));
}
