// Keeps the leak checker of a sanitizer build out of the children that run_in_child starts.
#include "tests/door/app/app_test.h"

extern "C" int __lsan_is_turned_off() { return AppTest::in_child ? 1 : 0; }
