// Pipe colour codes: "|" and two characters in the door's screens and in callers' messages.
#pragma once

// Writes text to both screens, acting on the pipe codes in it: |00-|19 foreground, |B0-|B7
// background, |CL clear screen, |PA pause for a key, || a bar.
void pipe_print(const char* text);
