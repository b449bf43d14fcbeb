// Start-up and shutdown of the door's environment.
#pragma once
#include <cstdint>

void door_init(int16_t argc, char** argv);
void door_exit_handler();
