// The C run time with DOS semantics: files by DOS path, directories, environment, the child
// command interpreter and the DOS console (standard output and input).
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace pc {

// Opens a file by DOS path ("C:\BBS\DOOR.SYS", "quillo.dat", either separator). Each name is
// matched without regard to case when no exact match exists. The mode is the C library's
// ("r", "w", "a", "r+", ..., with "b" for binary and "x" for exclusive creation, which also
// refuses a link planted at the name); without "b" the stream is in DOS text mode: LF is
// written as CR LF, a CR before LF is dropped on reading and Ctrl-Z ends the file.
// Only a file opens (and NUL, the null device): a directory, a FIFO, a device or a socket at
// the name fails at once with EACCES, so nobody waits for a FIFO's writer or reads a device
// that never ends. Each read of the stream is a machine call.
// Returns nullptr with errno set (ENOENT when the file or a directory of the path is missing).
std::FILE* fopen(const char* dos_path, const char* mode);

// Forces a file's written data onto the disk (DOS commit). 0 on success, else an errno value.
int commit(std::FILE* file);

bool file_exists(const char* dos_path);       // a file (not a directory) of that name exists
bool path_exists(const char* dos_path);       // anything of that name exists (DOS get attributes)
bool directory_exists(const char* dos_path);
int remove(const char* dos_path);             // 0, or an errno value (ENOENT when missing)
// Renames a file; an existing destination is replaced in one step. 0, or an errno value.
int rename(const char* from_dos_path, const char* to_dos_path);

// Current drive (0 = A:, 2 = C:) and the current directory of that drive, as DOS writes it:
// without drive and without leading backslash ("BBS\QUILLO"; "" at the root).
int get_drive();
void set_drive(int drive);
void get_directory(char* buffer, std::size_t size);
int change_directory(const char* dos_path);   // 0, or an errno value

const char* getenv(const char* name);         // nullptr when not set

// Runs a child program and waits for it; "COMMAND.COM" is the host's command interpreter.
// The sysop's terminal is handed to the child and taken back. Returns its exit status, or -1
// when it could not be started.
int spawn(const char* program);

// The DOS console: standard output and standard input of the program. Before the program
// first writes video memory this is plain text on the terminal; afterwards it is the BIOS
// teletype on the PC's screen.
void console_write(const char* text, std::size_t length);
void console_putc(char c);
void console_puts(const char* text);          // no line end added
int console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int console_vprintf(const char* format, std::va_list args);
// Reads one line of standard input without its line end into buffer (cut at size - 1).
// Returns buffer, or nullptr when standard input has ended.
char* console_read_line(char* buffer, std::size_t size);

}  // namespace pc
