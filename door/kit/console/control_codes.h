// The C0 control codes that the console and the caller's line give a meaning to.
#pragma once

inline constexpr int BELL = 7;
inline constexpr int BACKSPACE = 8;
inline constexpr int TAB = 9;
inline constexpr int LINE_FEED = 10;
inline constexpr int FORM_FEED = 12;  // clears the screen
inline constexpr int CARRIAGE_RETURN = 13;
inline constexpr int ESCAPE = 27;
inline constexpr int DELETE = 127;  // not C0, but taken as a backspace
