// The main screen: title bar, the current message and the question.
#pragma once

// Draws the main screen and asks whether the caller wants to post. 1 after a Yes (the entry
// has run, saved or aborted), 0 after a No.
int ask_to_post();
