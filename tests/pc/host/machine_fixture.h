// A fresh stand-in PC for each test: headless, virtual clock, drive C: at a scratch directory.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pc/host/machine/machine.h"
#include "pc/pc.h"
#include "tests/support/scratch_dir.h"

class MachineTest : public ::testing::Test, protected ScratchDir {
protected:
    void SetUp() override {
        ASSERT_TRUE(make_scratch_dir("pc-host-test"));
        pc::host::Config c = pc::host::test_config(dir);
        configure(c);
        pc::host::power_on(c);
    }
    void TearDown() override {
        pc::host::power_off();
        remove_scratch_dir();
    }
    virtual void configure(pc::host::Config&) {}


    static pc::Regs call(uint8_t number, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        pc::Regs r;
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        pc::int86(number, r);
        return r;
    }
};
