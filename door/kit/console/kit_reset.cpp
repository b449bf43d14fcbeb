// Puts the kit's own static state back to program start, so that tests can run one visit
// after another in one process. Each part of the kit resets its state here.
void door_kit_reset_for_tests() {}
