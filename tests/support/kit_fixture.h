// A fresh stand-in PC and a fresh door state for each kit test: headless console, virtual
// clock, drive C: at a scratch directory of its own.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "door/kit/startup/door_state.h"
#include "door/kit/startup/kit_reset.h"
#include "tests/support/exit_guard.h"
#include "pc/host/machine.h"


class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        guard_against_exit_inside_tests();
        char pattern[] = "/tmp/quillo-test-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        dir = made;
        door_state = DoorState{};
        door_kit_reset_for_tests();
        pc::host::power_on(config());
    }
    void TearDown() override {
        pc::host::power_off();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // Tests that need another machine (a CGA, a COM line) override this.
    virtual pc::host::Config config() { return pc::host::test_config(dir); }
    // The test machine with COM1 on an in-memory line, for tests with a remote caller.
    pc::host::Config config_with_memory_line() const {
        pc::host::Config c = pc::host::test_config(dir);
        c.com[0].kind = pc::host::LineKind::Memory;
        return c;
    }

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
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

    std::string dir;
};
