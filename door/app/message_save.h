// Replacing the message file with a new message.
#pragma once

// Puts a copy of the file at source in place of quillo.dat in one step: the copy is written
// beside quillo.dat under a fresh name, forced onto the disk, then renamed over it. A viewer on
// another node sees the old message or the new one, never part of one; a copy that fails
// (disk full) leaves the old message as it was. 0 on success, otherwise the error number.
int save_message(const char* source);
