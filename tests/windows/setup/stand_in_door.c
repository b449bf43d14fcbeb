/* A stand-in for the door that a batch file starts: writes its current directory and each
   argument in brackets, one line, into the file named by STAND_IN_OUTPUT. */
#include <direct.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    char dir[1024];
    const char* name = getenv("STAND_IN_OUTPUT");
    FILE* out = name ? fopen(name, "w") : NULL;
    if (!out || !_getcwd(dir, sizeof dir)) return 2;
    fputs(dir, out);
    for (int i = 1; i < argc; ++i) fprintf(out, " [%s]", argv[i]);
    fputs("\n", out);
    return fclose(out) == 0 ? 0 : 2;
}
