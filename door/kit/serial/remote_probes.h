// Talking to the caller's terminal and modem directly, past the local screen: modem command
// strings, a bounded wait for one reply byte, the ANSI and RIP probes, the remote bell and
// hang-up. All of them do nothing in local mode.
#pragma once
#include <cstdint>

// "~" pauses 500 ms, "^c" sends c - 64, anything else is sent; 50 ms after each character.
void com_send_modem_string(const char* text);
// The byte received within that many whole seconds, or -1. Ends the program (status 0) when
// the carrier is lost while waiting.
int16_t com_wait_byte(int16_t seconds);
int16_t com_probe_ansi();   // 1 when the terminal reported its cursor; 1 in local mode
int16_t com_probe_rip();    // 1 when the terminal answered as RIPscrip; 0 in local mode
void door_remote_bell();
// Drops DTR, then tries the modem's own hang-up command; returns once the carrier is gone or
// after the time allowed for each stage.
void com_hang_up();
