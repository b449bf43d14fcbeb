// nrvsetup's screens and its menu loop, written through setup_print on the console.
#pragma once

// The whole program after the console is set up: settings, splash, menu until Quit.
// Returns the exit status. Throws ConsoleInputEnded when the keyboard goes away.
int run_nrvsetup();

// Reads setup_ini_path (nrvsetup.ini) into setup_ini. On a missing or corrupt
// file shows the error, waits for a key and returns false: the program then ends.
bool read_setup_ini();

void show_splash();
void show_main_menu();
void setup_door();
void reset_data_file();
void create_batch_file();

// The longest answer kept; further keys are refused as they are typed.
constexpr unsigned ANSWER_LIMIT = 81;
