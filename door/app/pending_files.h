// Files that an end of the program must not leave behind: the entry's temporary file and the
// new message copy not yet renamed over quillo.dat. A visit can end at any key wait or machine
// call (carrier lost, time used up, the sysop's F9, the board's SIGTERM); the exit list then
// closes and removes each file still pending, so that none piles up beside the message.
#pragma once
#include <cstdio>

// From now until forget_pending, a program end closes file (unless nullptr) and removes path.
// False when no room is left to note it (the caller then must not go on with the file).
bool add_pending(const char* path, std::FILE* file);

// The stream is being closed by its owner: the exit list leaves it alone.
void forget_pending_stream(std::FILE* file);

// The file at path was removed or renamed into place: the exit list leaves it alone.
void forget_pending(const char* path);
