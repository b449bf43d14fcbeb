// A fresh stand-in PC and a fresh door state for each kit test: headless console, virtual
// clock, drive C: at a scratch directory of its own.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "door/kit/serial/serial_port.h"
#include "door/kit/startup/door_state.h"
#include "door/kit/startup/kit_reset.h"
#include "tests/support/exit_guard.h"
#include "tests/support/scratch_dir.h"
#include "pc/host/machine/machine.h"


class KitTest : public ::testing::Test, protected ScratchDir {
protected:
    void SetUp() override {
        guard_against_exit_inside_tests();
        ASSERT_TRUE(make_scratch_dir("quillo-test"));
        door_state = DoorState{};
        door_kit_reset_for_tests();
        pc::host::power_on(config());
    }
    void TearDown() override {
        pc::host::power_off();
        remove_scratch_dir();
    }
    // Tests that need another machine (a CGA, a COM line) override this.
    virtual pc::host::Config config() { return pc::host::test_config(dir); }
    // The test machine with COM1 on an in-memory line, for tests with a remote caller.
    pc::host::Config config_with_memory_line() const {
        pc::host::Config c = pc::host::test_config(dir);
        c.com[0].kind = pc::host::LineKind::Memory;
        return c;
    }
    // On that machine: a remote caller with carrier on COM1, the port opened and set up as
    // door_init does it at 38400 bit/s, and what the opening sent taken off the line.
    static void open_remote_caller() {
        pc::host::memory_line(1).set_carrier(true);
        door_state.com_port = 1;
        door_state.connect_speed = 38400;
        com_open(1);
        ASSERT_EQ(door_state.port_open, 1);
        com_configure(38400, 8, 0, 1);
        pc::host::memory_line(1).take_received();
    }

};
