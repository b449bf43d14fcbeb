// The status line on rows 24-25, the sysop's keys and the DOS shell.
#pragma once

void door_status_line();
int door_sysop_key();
void door_dos_shell();
