// The message file, quillo.dat: the author on line 1, the message lines, then the terminator
// as typed ("/S" in either case). DOS text, CR LF line ends.
#pragma once

inline constexpr char MESSAGE_FILE[] = "quillo.dat";
inline constexpr int AUTHOR_LENGTH = 40;     // a longer alias is cut to this
inline constexpr int TYPED_LINE_SIZE = 80;   // 79 characters and the terminating zero
inline constexpr int SHOWN_LINE_SIZE = 81;   // 79 characters, the line end and the zero

// Removes every ESC (27) from text, in place. A message reaches other callers' terminals, where
// an escape sequence could do more than colour; the pipe codes are the message's colours.
void drop_escapes(char* text);

// True when line is "/S" or "/A" (the letter in either case) and nothing else.
bool is_save_command(const char* line);
bool is_abort_command(const char* line);
