// What the stand-in PC needs of the operating system it runs on. Each system has a back end
// of its own that defines these (pc/host/posix/ for Linux); the rooms that use them stay the
// same everywhere. Nothing here names a signal, a handle or a system call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc::host::os {

// Microseconds of a clock that never steps back, from a start of its own.
uint64_t monotonic_us();

// The host's local date and time now.
struct LocalTime {
    int year = 1980, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;  // second 0-59: a leap second reads as 59
    int microsecond = 0;
};
LocalTime local_time_now();

// Memory the system hands out as zeros and takes back without anybody writing them:
// nullptr when it has none to give. zero_pages_again makes them read as zeros once more,
// false when the caller must clear them itself.
uint8_t* zeroed_pages(std::size_t size);
bool zero_pages_again(uint8_t* pages, std::size_t size);
void release_pages(uint8_t* pages, std::size_t size);

// The host's files, by the host's path. path_exists: anything there, a link that leads
// nowhere included. list_directory: the names in a directory, without "." and "..", in no
// particular order; false when it cannot be read.
bool path_exists(const std::string& path);
bool is_directory(const std::string& path);
bool list_directory(const std::string& dir, std::vector<std::string>& names);
// What is at a path, links followed.
enum class PathKind { None, File, Directory, Other };
PathKind path_kind(const std::string& path);
// Deletes a file, or a link itself: 0, or the errno value (EISDIR for a directory).
int delete_file(const std::string& path);
// Renames what is at `from` (a link itself) to `to`: 0, or the errno value.
int rename_path(const std::string& from, const std::string& to);
// Writes an open file's data through to the disk: 0, or the errno value. `host_file` is the
// system's number of the open file (a descriptor on POSIX).
int write_through(int host_file);
// The host's name of the device that swallows what is written and reads as empty.
const char* null_device();

// The running program itself. process_id: this process's number, told apart from a forked
// child's. write_standard_error: all of `text` to the program's standard error, unbuffered.
// is_terminal: whether a handle (0 and 1 the standard input and output) is a terminal.
int process_id();
void write_standard_error(const std::string& text);
bool is_terminal(int handle);
// The program's environment, as "NAME=value" strings ending with a null pointer.
char** environment();
// The program's own name from its argv[0], without the directories: "quillo" when none.
std::string program_name(const char* argv0);
// Asks the system to end the host's sleeps as close to their deadline as it can.
void sleep_precisely();
// Writing to a pipe or socket whose reader has gone is an error to the writer, never the
// program's end (unless whoever started the program chose otherwise).
void survive_lost_readers();
// The host's working directory ("" when it cannot be told), and whether a path names a
// program this process may run.
std::string current_directory();
bool is_executable(const std::string& path);
// Closes an open socket or device of this process.
void close_handle(int handle);
// The handles open in this process above the standard three, as a board may have handed
// them down; empty when the system cannot list them.
std::vector<int> open_handles_above_standard();

// The board's two ways of ending a visit from outside: telling the door to end (SIGTERM) and
// the caller's hang-up (SIGHUP). `note` is called when one comes, at any moment (from a
// signal handler or another thread): it may only set flags.
enum class EndRequest { Terminate, HangUp };
void catch_end_requests(void (*note)(EndRequest));
void release_end_requests();
// A caller on a terminal line: the keys that would interrupt, quit or suspend the program are
// the caller's bytes, never requests. Undone by restore_terminal_keys.
void ignore_terminal_keys();
void restore_terminal_keys();

// Child programs. The words that run the system's command interpreter: `chosen` when not
// empty, else the system's own ($SHELL or /bin/sh on POSIX, %COMSPEC% or cmd.exe on Windows),
// with the words that make it run one command `line` and end, or none for an interactive one.
std::vector<std::string> command_interpreter(const std::string& chosen, const std::string* line);
// Where a child's standard streams go: the sysop's terminal when there is one (on POSIX its
// descriptor), else the program's own, with the null device for input and output where they
// would be a caller's line.
struct ChildStreams {
    bool sysop_terminal = false;
    int terminal_descriptor = -1;
    bool null_input = false;
    bool null_output = false;
};
// Runs argv (argv[0] a host path) in `directory` until it ends: its exit code, or -1 when it
// could not start or did not exit by itself. The terminal's interrupt and quit keys are the
// child's meanwhile. Whenever the wait is woken, `ending` is asked; once it says true, the
// child is told to end as the board told the door.
int run_child(const std::vector<std::string>& argv, const std::string& directory,
              const ChildStreams& streams, bool (*ending)());

// The host's sleep: until one of `waits` is ready or timeout_us has passed. A waitable is a
// descriptor on POSIX, waited on for input, for room to write, or both; on Windows a handle
// that is signalled (an event a line set up, the console's input), whatever the flags say.
// Sets each one's ready and returns how many are; 0 on time-out or an interrupted wait.
struct Waitable {
    int handle = -1;
    bool input = true;
    bool output = false;
    bool ready = false;
};
int wait_for(std::vector<Waitable>& waits, uint64_t timeout_us);

// The caller's connections and devices, made before the program starts. A handle is the
// system's number of an open socket or device (a descriptor on POSIX), -1 for none. On
// failure, `error` is the system's own words; host_unknown says the name was not found, and
// not_a_device that what a path names opened but is no serial device.
struct Opened {
    int handle = -1;
    bool host_unknown = false;
    bool not_a_device = false;
    std::string error;
};
// A TCP socket listening for one caller on host:port (a numeric port).
Opened listen_tcp(const std::string& host, const std::string& port);
// A TCP connection to host:port, given up after timeout_ms.
Opened connect_tcp(const std::string& host, const std::string& port, int timeout_ms);
// The first caller on a listening socket, which is closed then (nobody else may connect, and
// the port is free again for the next run): -1 when nobody came.
int accept_one_caller(int listener);
// Whether the handle names something open in this process.
bool handle_is_open(int handle);
// A socket or descriptor the board handed down (DOOR32.SYS, fd:N), as this process can use it:
// the same handle where the system lets an inherited socket be used as it is, else a copy
// of this process's own (the handed one then stays open, unused); -1 when neither works.
int adopt_handed_socket(int handle);
// A serial device, opened without becoming the program's terminal.
Opened open_serial_device(const std::string& path);

}  // namespace pc::host::os
