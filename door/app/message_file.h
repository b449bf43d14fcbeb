// The message file, quillo.dat: the author on line 1, the message lines, then the terminator
// as typed ("/S" in either case). DOS text, CR LF line ends.
#pragma once

inline constexpr char MESSAGE_FILE[] = "quillo.dat";
inline constexpr int AUTHOR_LENGTH = 40;     // a longer alias is cut to this
inline constexpr int TYPED_LINE_SIZE = 80;   // 79 characters and the terminating zero
inline constexpr int SHOWN_LINE_SIZE = 81;   // 79 characters, the line end and the zero

// A byte a message never holds: the controls 00h-1Fh and DEL. On a viewer's terminal they clear
// the screen, move the cursor, switch its character set, ring, start escape sequences or make
// it answer as if typed; a Ctrl-Z would end the file for a text-mode reader, a bare CR
// overwrite the line. The pipe codes are the message's colours and its clear screen. Code page
// 437 (80h-FFh) is text: callers draw boxes with it.
constexpr bool is_message_control(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// Removes every such byte from text, in place.
void drop_controls(char* text);

// True when line is "/S" or "/A" (the letter in either case) and nothing else.
bool is_save_command(const char* line);
bool is_abort_command(const char* line);
