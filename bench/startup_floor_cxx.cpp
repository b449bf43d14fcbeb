// The floor of a C++ program with the shared libstdc++: its first byte through iostreams.
#include <iostream>

int main() {
    std::cout << 'x' << std::flush;
    return std::cout ? 0 : 1;
}
