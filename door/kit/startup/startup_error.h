// Start-up failures: one line on the console, then exit code 1.
#pragma once

enum class BellOrder { BellsThenLineEnd, LineEndThenBells };

// Prints the byte FE, a space, the text formatted with one string argument, two bells and the
// line end in the given order, and ends the program with exit code 1.
[[noreturn]] void door_startup_failure(const char* format, const char* argument,
                                       BellOrder order = BellOrder::BellsThenLineEnd);

// "Error reading file" naming door_state.file_path: a file ended before the line or block its
// reader needs. This one message has its line end before the bells.
[[noreturn]] void door_reading_failure();
