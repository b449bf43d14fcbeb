#include "door/app/pause_watch.h"

bool PauseWatch::key_waiting() {
    if (door_key_waiting()) return true;
    limits_.check();
    return false;
}
