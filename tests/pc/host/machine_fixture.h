// A fresh stand-in PC for each test: headless, virtual clock, drive C: at a scratch directory.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pc/host/machine.h"
#include "pc/pc.h"

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pc-host-test-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        dir = made;
        pc::host::Config c = pc::host::test_config(dir);
        configure(c);
        pc::host::power_on(c);
    }
    void TearDown() override {
        pc::host::power_off();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    virtual void configure(pc::host::Config&) {}

    std::string path(const std::string& name) const { return dir + "/" + name; }
    void write_file(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        std::ofstream out(path(name), std::ios::binary);
        out << bytes;
    }
    std::string read_file(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static pc::Regs call(uint8_t number, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        pc::Regs r;
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        pc::int86(number, r);
        return r;
    }

    std::string dir;
};
