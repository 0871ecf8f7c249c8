// Starts the Windows tool for the end-to-end tests and reports its whole 32-bit
// exit code, which Wine's own exit status would cut to 8 bits. It also answers
// the two questions whose answers depend on the Windows system it runs on.
//
//   tool_launcher.exe REPORT-FILE TOOL [ARGUMENT...]    the tool's exit code
//   tool_launcher.exe REPORT-FILE --without-console TOOL [ARGUMENT...]
//                                                       the same, detached
//   tool_launcher.exe REPORT-FILE --error-text CODE     FormatMessageA's text
//   tool_launcher.exe REPORT-FILE --ansi-code-page      GetACP
//   tool_launcher.exe --hold                            runs until its standard
//                                                       input ends
//
// The tool's arguments are put together as the Linux backend puts them: as
// they are where that makes one token of each, otherwise in double quotes as
// Windows quotes them, so both platforms see the same tokens after the name.
// Standard input, output and error are handed on unchanged.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

#include <string>

// Whether the tokenizer takes the argument, written as it is, as one token
// that ends with it: not empty, no space or tab, and no quoted run left open.
static bool launcher_plain(const wchar_t *argument) {
    if (argument[0] == 0) return false;
    bool quoted = false;
    for (const wchar_t *c = argument; *c; c += 1) {
        if (*c == L' ' || *c == L'\t') return false;
        if (!quoted) {
            quoted = *c == L'"';
        } else if (*c == L'"') {
            quoted = false;
        } else if (*c == L'\\') {
            if (c[1] == 0) return false;
            c += 1;
        }
    }
    return !quoted;
}

static void launcher_append_argument(std::wstring *line, const wchar_t *argument) {
    if (!line->empty()) line->push_back(L' ');
    if (launcher_plain(argument)) {
        line->append(argument);
        return;
    }
    // Windows' quoting: a backslash before each quote and before each
    // backslash that comes before a quote or the closing quote.
    line->push_back(L'"');
    size_t backslashes = 0;
    for (const wchar_t *c = argument;; c += 1) {
        if (*c == L'\\') {
            backslashes += 1;
            continue;
        }
        bool end = *c == 0;
        line->append((end || *c == L'"') ? backslashes * 2 : backslashes, L'\\');
        backslashes = 0;
        if (end) break;
        if (*c == L'"') line->push_back(L'\\');
        line->push_back(*c);
    }
    line->push_back(L'"');
}

static int launcher_report(const wchar_t *path, const std::string &text) {
    FILE *out = _wfopen(path, L"wb");
    if (!out || fwrite(text.data(), 1, text.size(), out) != text.size() || fclose(out) != 0) {
        fwprintf(stderr, L"tool_launcher: cannot write %ls\n", path);
        return 123;
    }
    return 0;
}

static std::string launcher_error_text(DWORD code) {
    char *text = 0;
    DWORD count = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                                     FORMAT_MESSAGE_FROM_SYSTEM,
                                 0, code, 0, (LPSTR)&text, 0, 0);
    std::string result(text ? text : "", count);
    LocalFree(text);
    return result;
}

// Runs argv[first] with the arguments after it.
static int launcher_run_tool(int argc, wchar_t **argv, int first, DWORD console_flag) {
    std::wstring line;
    for (int i = first; i < argc; i += 1) launcher_append_argument(&line, argv[i]);

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    // A console, as Windows gives every console program started from one, so
    // that the tool sets its code pages as it would there: Wine gives none to a
    // program whose standard streams are pipes, and a console without a window
    // it makes headless, with no display needed. --without-console starts the
    // tool detached instead, with no console at all.
    //
    // Under Wine about one start in thousands failed with ERROR_INTERNAL_ERROR:
    // the new process ended inside Wine's own start-up, without a word, before
    // any of the program's code had run (Wine reports the status of a process
    // that never finished its start-up so). One cause is known, a randomized
    // heap of Wine's loader on the fixed address of Windows' shared user data,
    // and the tests start Wine without randomization (tool_process.cpp), which
    // this process passes on. Nothing of the program has happened then, and it
    // is started again, a few times.
    const int tries_most = 5;
    int tries = 0;
    DWORD error = ERROR_INTERNAL_ERROR;
    while (tries < tries_most && error == ERROR_INTERNAL_ERROR) {
        if (tries > 0) Sleep(100 * tries);
        tries += 1;
        error = CreateProcessW(argv[first], &line[0], 0, 0, TRUE, console_flag, 0, 0, &startup, &process)
                    ? ERROR_SUCCESS
                    : GetLastError();
    }
    if (error != ERROR_SUCCESS) {
        fwprintf(stderr, L"tool_launcher: cannot start %ls: error %lu, in %d tries\n", argv[first], error, tries);
        return 121;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(process.hProcess, &code)) {
        fwprintf(stderr, L"tool_launcher: no exit code: error %lu\n", GetLastError());
        return 122;
    }
    return launcher_report(argv[1], std::to_string(code) + "\n");
}

// Keeps the Wine session of the tests going while the test program that
// started it runs, the end of standard input its end.
static int launcher_hold() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(in, buffer, sizeof(buffer), &got, 0) && got > 0) {
    }
    return 0;
}

int wmain(int argc, wchar_t **argv) {
    if (argc == 2 && wcscmp(argv[1], L"--hold") == 0) return launcher_hold();
    if (argc >= 4 && wcscmp(argv[2], L"--error-text") == 0) {
        return launcher_report(argv[1], launcher_error_text(wcstoul(argv[3], 0, 10)));
    }
    if (argc >= 3 && wcscmp(argv[2], L"--ansi-code-page") == 0) {
        return launcher_report(argv[1], std::to_string(GetACP()));
    }
    if (argc >= 4 && wcscmp(argv[2], L"--without-console") == 0) {
        return launcher_run_tool(argc, argv, 3, DETACHED_PROCESS);
    }
    if (argc >= 3) return launcher_run_tool(argc, argv, 2, CREATE_NO_WINDOW);
    fwprintf(stderr, L"usage: tool_launcher REPORT-FILE TOOL [ARGUMENT...]\n");
    return 120;
}
