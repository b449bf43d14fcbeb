// Finding the multitasking host and giving it the idle time.
#include "door/kit/serial/multitasker.h"

#include <ostream>
#include <string>

#include "tests/support/kit_fixture.h"

namespace host = pc::host;

namespace {

struct HostCase {
    const char* name;
    host::Multitasker host;
    int16_t kind;
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }

class Multitaskers : public KitTest, public ::testing::WithParamInterface<HostCase> {
protected:
    host::Config config() override {
        host::Config c = host::test_config(dir);
        c.multitasker = GetParam().host;
        return c;
    }
};

TEST_P(Multitaskers, ProbeFindsTheKindAndTheReleaseYields) {
    EXPECT_EQ(multitasker_kind, 0);
    EXPECT_EQ(probe_multitasker(), GetParam().kind);
    EXPECT_EQ(multitasker_kind, GetParam().kind);
    const uint64_t before = host::clock_ms();
    for (int i = 0; i < 10; ++i) release_time_slice();
    // A release gives the host the rest of the slice, which the virtual clock counts; with
    // no host there is nothing to give and no machine call at all.
    if (GetParam().kind == 0)
        EXPECT_EQ(host::clock_ms(), before);
    else
        EXPECT_GT(host::clock_ms(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, Multitaskers,
    ::testing::Values(HostCase{"none", host::Multitasker::None, 0},
                      HostCase{"desqview", host::Multitasker::DesqView, 1},
                      HostCase{"windows", host::Multitasker::Windows, 2},
                      HostCase{"os2_version_20_00", host::Multitasker::Os2Box20, 3},
                      HostCase{"os2_version_20_30", host::Multitasker::Os2Box30, 4}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
