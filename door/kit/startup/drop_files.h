// The board drop-file readers. Each returns only after success; failures end the program.
#pragma once

int door_file_exists(const char* path);
void door_trim(char* text);   // spaces off both ends, in place

void door_read_door_sys();       // GAP
void door_read_dorinfo_def();    // RBBS
void door_read_chain_txt();      // WWIV
void door_read_tribbs_sys();     // TRIBBS
void door_read_callinfo_bbs();   // WC
void door_read_sfdoors_dat();    // SF
void door_read_pcboard_sys();    // PCB (with USERS)
void door_read_door32_sys();     // DOOR32
