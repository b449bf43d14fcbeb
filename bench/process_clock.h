// The two clocks the benchmark's figures are read on: the host's monotonic time, and the CPU
// time the scheduler has given a process.
#pragma once
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <fstream>
#include <string>

inline uint64_t now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000 + static_cast<uint64_t>(ts.tv_nsec);
}

// CPU time of a process in nanoseconds, as the scheduler counts it.
inline uint64_t cpu_ns(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    uint64_t ns = 0;
    in >> ns;
    return ns;
}
