// A text file shown to the caller on both screens, a page of 22 lines at a time with a "more"
// prompt. The file's bytes go out unchanged, so ANSI sequences in it act on both screens.
// A file that cannot be opened shows nothing.
#pragma once

// Prompt: N runs on without further prompts, Enter shows the next page.
void door_display_file(const char* name);
// As door_display_file, and S at the prompt stops; a space typed during the display stops it
// at once on a new line in light grey, any other key typed then is swallowed.
void door_display_file_stoppable(const char* name);
