#include "door/kit/startup/door_state.h"

DoorState door_state;
