// The whole machine interface.
#pragma once
#include "pc/com_binding.h"
#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/memory.h"
