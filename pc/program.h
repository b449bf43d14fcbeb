// The program's entry. The machine powers on (from its QUILLO_* settings), then calls this,
// as a DOS C start-up module calls main; its result is the program's exit code.
#pragma once

int program_main(int argc, char* argv[]);
