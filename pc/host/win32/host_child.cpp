// Child programs on Windows: CreateProcess in the door's own console window, the end waited
// for together with the board's requests.
#include <windows.h>

#include <cstdlib>

#include "pc/host/os/host_os.h"
#include "pc/host/win32/end_request_event.h"
#include "pc/host/win32/wide_text.h"

namespace pc::host::os {

namespace {

bool is_one_command_switch(const std::string& word) { return word == "/C" || word == "/c"; }

// One word of a command line as the C run time splits it again: quoted where it has a blank
// or a quote, backslashes before a quote doubled.
void append_quoted(std::wstring& line, const std::wstring& word) {
    if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) {
        line += word;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            line.append(2 * backslashes + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

HANDLE inheritable(HANDLE h) {
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return h;
    SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return h;
}

HANDLE open_device(const wchar_t* name) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                       OPEN_EXISTING, 0, nullptr);
}

}  // namespace

std::vector<std::string> command_interpreter(const std::string& chosen, const std::string* line) {
    std::string path = chosen;
    if (path.empty()) {
        const char* comspec = std::getenv("COMSPEC");
        path = comspec && *comspec ? comspec : "cmd.exe";
    }
    std::vector<std::string> words{path};
    if (line != nullptr) {
        // /S: cmd takes the line between the outer quotes as it stands, quotes within included.
        words.push_back("/S");
        words.push_back("/C");
        words.push_back(*line);
    }
    return words;
}

int run_child(const std::vector<std::string>& argv, const std::string& directory,
              const ChildStreams& streams, bool (*ending)()) {
    if (argv.empty()) return -1;
    std::wstring application, command_line, wide_directory;
    if (!wide_from_utf8(argv[0], application) || !wide_from_utf8(directory, wide_directory))
        return -1;
    append_quoted(command_line, application);
    for (std::size_t i = 1; i < argv.size(); ++i) {
        std::wstring word;
        if (!wide_from_utf8(argv[i], word)) return -1;
        command_line += L' ';
        if (i == argv.size() - 1 && is_one_command_switch(argv[i - 1])) {
            command_line += L'"' + word + L'"';  // the interpreter's own rule for its line
        } else {
            append_quoted(command_line, word);
        }
    }
    // The program by its path, or by its name along PATH (cmd.exe from COMSPEC's default).
    bool has_path = application.find_first_of(L"\\/:") != std::wstring::npos;

    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    HANDLE console_in = INVALID_HANDLE_VALUE, console_out = INVALID_HANDLE_VALUE,
           null = INVALID_HANDLE_VALUE;
    if (streams.sysop_terminal) {
        // The door's console window is the child's, as a DOS shell had the PC's screen.
        console_in = open_device(L"CONIN$");
        console_out = open_device(L"CONOUT$");
        start.hStdInput = console_in;
        start.hStdOutput = start.hStdError = console_out;
    } else {
        start.hStdInput = inheritable(GetStdHandle(STD_INPUT_HANDLE));
        start.hStdOutput = inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
        start.hStdError = inheritable(GetStdHandle(STD_ERROR_HANDLE));
        if (streams.null_input || streams.null_output) {
            null = open_device(L"NUL");
            if (streams.null_input) start.hStdInput = null;
            if (streams.null_output) start.hStdOutput = null;
        }
    }
    // Ctrl-C in the window is the child's, as the terminal's interrupt key is on POSIX.
    bool interrupt_was_held = hold_interrupt_key(true);
    PROCESS_INFORMATION child{};
    BOOL started =
        CreateProcessW(has_path ? application.c_str() : nullptr, command_line.data(), nullptr,
                       nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, nullptr,
                       wide_directory.empty() ? nullptr : wide_directory.c_str(), &start, &child);
    for (HANDLE h : {console_in, console_out, null})
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!started) {
        hold_interrupt_key(interrupt_was_held);
        return -1;
    }
    CloseHandle(child.hThread);

    HANDLE waits[2] = {child.hProcess, static_cast<HANDLE>(end_request_event())};
    bool forwarded = false;
    for (;;) {
        DWORD woke = WaitForMultipleObjects(forwarded ? 1 : 2, waits, FALSE, INFINITE);
        if (woke == WAIT_OBJECT_0) break;
        if (woke != WAIT_OBJECT_0 + 1) break;
        if (ending != nullptr && ending()) {
            // As the board's request came to the door: Ctrl-Break to those on the console.
            GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0);
            forwarded = true;
        } else {
            ResetEvent(waits[1]);
        }
    }
    DWORD code = 0;
    int result = -1;
    if (WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(child.hProcess, &code))
        result = code == STILL_ACTIVE || code > 255 ? -1 : static_cast<int>(code);
    CloseHandle(child.hProcess);
    hold_interrupt_key(interrupt_was_held);
    return result;
}

}  // namespace pc::host::os
