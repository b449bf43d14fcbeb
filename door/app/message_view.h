// Showing the current message to the caller.
#pragma once

// Writes "Written by: ", the author and the message of quillo.dat between two rules, or the
// no-message text; the message's pipe codes act.
void show_current_message();
