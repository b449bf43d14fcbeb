/* The floor of the start-up figures: a program that does nothing but send its first byte. */
#include <unistd.h>

int main(void) {
    return write(1, "x", 1) == 1 ? 0 : 1;
}
