// The benchmark command end to end: progress lines, the summary, the closing
// words and the summary again.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "tool_process.h"

static std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size() - 1;
        lines.push_back(text.substr(start, end + 1 - start));
        start = end + 1;
    }
    return lines;
}

TEST(BenchmarkCommand, ProgressSummaryAndRepeat) {
    TempFolder folder;
    folder.write("measurements.txt", "a;1.0\nb;-1.5\nb;2.5\nBA;1.0\nAb;2.0\n");
    ToolResult result = tool_run({"benchmark"}, folder.path);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0u);
    EXPECT_EQ(result.err, "");

    // Every attempt of the registry in turn: 4 warm-ups, 32 runs and a summary.
    const std::vector<std::string> &labels = tool_attempt_labels();
    const unsigned attempts = (unsigned)labels.size();
    const unsigned per_attempt = 4 + 32 + 1;
    std::vector<std::string> lines = lines_of(result.out);
    ASSERT_EQ(lines.size(), attempts * per_attempt + 3 + attempts) << result.out;
    // Tick counts in the metric form with a space before the unit letter, which
    // is there even when no letter follows.
    const std::string ticks = "[0-9]+(\\.[0-9]{5})? [kMGT]?";
    for (unsigned a = 0; a < attempts; a += 1) {
        SCOPED_TRACE(labels[a]);
        const std::string label = labels[a];
        const unsigned first = a * per_attempt;
        for (unsigned i = 0; i < 4; i += 1) {
            EXPECT_EQ(lines[first + i], label + " - Warmup #" + std::to_string(i) + "\n");
        }
        for (unsigned i = 0; i < 32; i += 1) {
            EXPECT_EQ(lines[first + 4 + i], label + " - Benchmark Run #" + std::to_string(i) + "\n");
        }
        const std::regex summary(label + " - Average " + ticks +
                                 " ticks \\(([0-9]+\\.[0-9]{6})s - ([0-9]+\\.[0-9]{6})ms - ([0-9]+\\.[0-9]{6})us\\)"
                                 "\\(min: " + ticks + ", 25%: " + ticks + ", median: " + ticks + ", 75%: " + ticks +
                                 ", 99%: " + ticks + ", max: " + ticks + "\\)\n");
        const std::string &summary_line = lines[first + 36];
        std::smatch match;
        EXPECT_TRUE(std::regex_match(summary_line, match, summary)) << summary_line;
        if (match.size() > 4) {
            // Milliseconds and microseconds are the seconds scaled, not rounded apart.
            double milliseconds = std::stod(match[3]);
            double microseconds = std::stod(match[4]);
            EXPECT_NEAR(microseconds, milliseconds * 1000.0, 0.001);
        }
        // Repeated after the closing words, in registry order.
        EXPECT_EQ(lines[attempts * per_attempt + 3 + a], summary_line);
    }
    const unsigned closing = attempts * per_attempt;
    EXPECT_EQ(lines[closing], "Benchmarks done!\n");
    EXPECT_EQ(lines[closing + 1], "\n");
    EXPECT_EQ(lines[closing + 2], "\n");
    // Silent runs: no result line anywhere.
    EXPECT_EQ(result.out.find('{'), std::string::npos);
}
