// For the back end's own waits: a manual-reset event (a HANDLE) set whenever an end request
// has been noted, so that a wait on it returns as a signal interrupts a wait on POSIX. The
// waiter resets it before it looks at the requests' flags.
#pragma once

namespace pc::host::os {

void* end_request_event();

// Ctrl-C as no request of the board's (true) or as one (false), as ignore_terminal_keys and
// restore_terminal_keys make it; returns what it was.
bool hold_interrupt_key(bool held);

}  // namespace pc::host::os
