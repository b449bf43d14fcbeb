// The whole machine interface.
#pragma once
#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/memory.h"
