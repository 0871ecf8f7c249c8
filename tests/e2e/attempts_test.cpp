// The attempts command: the registry as one tab-separated line per attempt
// under a header, the same attempts as help lists and run accepts, whatever
// the working folder holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "tool_process.h"

// The lines "  N  label" after "Attempts:" in the help text, N counting from 0.
static std::vector<std::string> help_attempt_labels(const std::string &help) {
    std::vector<std::string> labels;
    const std::string heading = "\nAttempts:\n";
    size_t at = help.find(heading);
    if (at == std::string::npos) return labels;
    at += heading.size();
    for (;;) {
        std::string prefix = "  " + std::to_string(labels.size()) + "  ";
        size_t end = help.find('\n', at);
        if (end == std::string::npos || help.compare(at, prefix.size(), prefix) != 0) break;
        labels.push_back(help.substr(at + prefix.size(), end - at - prefix.size()));
        at = end + 1;
    }
    return labels;
}

TEST(Attempts, OneLinePerAttemptUnderTheHeader) {
    TempFolder folder;
    ToolResult result = tool_run({"attempts"}, folder.path);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0u);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.rfind(TOOL_ATTEMPTS_HEADER "\n", 0), 0u) << result.out;

    // The whole text again from the rows as read, so that nothing is printed
    // besides them: no carriage return, no line without its line feed.
    const std::vector<ToolAttempt> &attempts = tool_attempts();
    ASSERT_GE(attempts.size(), 1u);
    std::string expected = TOOL_ATTEMPTS_HEADER "\n";
    for (size_t index = 0; index < attempts.size(); index += 1) {
        const ToolAttempt &attempt = attempts[index];
        expected += std::to_string(index) + "\t" + attempt.label + "\t" + attempt.threads + "\t" +
                    attempt.measured_against + "\t" + attempt.reading + "\n";
    }
    EXPECT_EQ(result.out, expected);

    const std::set<std::string> threads = {"one", "all"};
    const std::set<std::string> readings = {"in_place", "by_offset", "at_run_time"};
    // The reference first, measured against nothing.
    EXPECT_EQ(attempts[0].label, "Attempt 01");
    EXPECT_EQ(attempts[0].measured_against, "-");
    for (size_t index = 0; index < attempts.size(); index += 1) {
        const ToolAttempt &attempt = attempts[index];
        SCOPED_TRACE(attempt.label);
        EXPECT_EQ(threads.count(attempt.threads), 1u) << attempt.threads;
        EXPECT_EQ(readings.count(attempt.reading), 1u) << attempt.reading;
        // Another, earlier attempt, so that every chain of them ends at the
        // reference.
        if (index > 0) {
            bool earlier = false;
            for (size_t other = 0; other < index; other += 1) earlier |= attempt.measured_against == std::to_string(other);
            EXPECT_TRUE(earlier) << attempt.measured_against;
        }
    }
    // Nothing is read or made.
    EXPECT_FALSE(std::filesystem::exists(folder.file("measurements.txt")));
}

// help lists the same labels by the same indices, and run accepts exactly
// those indices.
TEST(Attempts, SameAttemptsAsHelpAndRun) {
    TempFolder folder;
    ToolResult help = tool_run({"help"}, folder.path);
    ASSERT_EQ(help.exit_code, 0u);
    std::vector<std::string> labels = help_attempt_labels(help.out);
    EXPECT_FALSE(labels.empty()) << help.out;
    EXPECT_EQ(labels, tool_attempt_labels());

    const std::string count = std::to_string(tool_attempts().size());
    ToolResult refused = tool_run({"run", count}, folder.path);
    EXPECT_EQ(refused.out, "Invalid Attempt index " + count + " - Valid attempts are from 0 to " +
                               std::to_string(tool_attempts().size() - 1) + "\n");
    EXPECT_EQ(refused.exit_code, tool_visible_exit_code(0x20000004));
}

// Words after it change nothing, as after help; an option is refused, as any
// command refuses one it does not take.
TEST(Attempts, LaterWordsAndOptions) {
    TempFolder folder;
    ToolResult plain = tool_run({"attempts"}, folder.path);
    ToolResult later = tool_run({"attempts", "3", "run"}, folder.path);
    EXPECT_EQ(later.exit_code, 0u);
    EXPECT_EQ(later.out, plain.out);

    struct Case {
        std::vector<std::string> arguments;
        std::string expected_out;
    };
    const Case cases[] = {
        {{"attempts", "--file", "m.txt"}, "Invalid option \"--file\" for attempts - It takes no options.\n"},
        {{"attempts", "1", "--runs"}, "Invalid option \"--runs\" for attempts - It takes no options.\n"},
        {{"attempts", "--"}, "Invalid option \"--\" for attempts - It takes no options.\n"},
    };
    for (const Case &test_case : cases) {
        SCOPED_TRACE(test_case.expected_out);
        ToolResult result = tool_run(test_case.arguments, folder.path);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.out, test_case.expected_out);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exit_code, tool_visible_exit_code(0x20000003));
    }
}
