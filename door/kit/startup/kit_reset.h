// Puts the kit's own static state back to program start, so that tests can run one visit
// after another in one process. Each module keeps its state, and the reset of it, itself.
#pragma once

void door_kit_reset_for_tests();
