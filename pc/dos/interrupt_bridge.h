// The program's interrupt handlers on the DPMI host's vectors: which vectors carry one, and
// putting back what was there before when the program ends.
#pragma once
#include <cstdint>

#include "pc/memory.h"

namespace pc::dos {

// The kit's handler installed on vector number, or nullptr when the vector leads elsewhere.
InterruptHandler handler_on(uint8_t number);

// Every vector the program changed goes back to what DOS had, so that no interrupt reaches
// the program's memory after it has gone. Safe to call twice.
void restore_vectors();

}  // namespace pc::dos
