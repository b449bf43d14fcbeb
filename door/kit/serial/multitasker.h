// Which multitasking host the door runs under, and how it gives back idle time.
#pragma once
#include <cstdint>

extern int16_t multitasker_kind;   // 0 none, 1 DESQview, 2 Windows, 3/4 OS/2 DOS box
void multitasker_reset_for_tests();

int16_t probe_multitasker();
void release_time_slice();
