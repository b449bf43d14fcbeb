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
#include "tests/support/scratch_dir.h"
#include "pc/host/machine.h"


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

};
