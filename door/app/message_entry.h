// Writing a new message: the colour help, then the caller's lines until "/S" or "/A".
#pragma once

// Shows the help screen, reads the caller's lines into a temporary file and, on "/S", makes
// them the current message. The temporary file is gone afterwards, saved or aborted.
void enter_message();
