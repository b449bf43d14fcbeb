#include "door/app/pending_files.h"

#include <cstdlib>
#include <cstring>

#include "pc/dos.h"

namespace {

struct Pending {
    char path[256];
    std::FILE* file;
};

// An entry's temporary file and a new message copy: never more than these two at once.
constexpr int PENDING_SLOTS = 2;
Pending pending[PENDING_SLOTS];

void remove_pending_at_exit() {
    for (Pending& p : pending) {
        if (p.file != nullptr) std::fclose(p.file);
        p.file = nullptr;
        if (p.path[0] != '\0') pc::remove(p.path);
        p.path[0] = '\0';
    }
}

}  // namespace

bool add_pending(const char* path, std::FILE* file) {
    static bool registered = false;
    if (!registered) {
        std::atexit(remove_pending_at_exit);
        registered = true;
    }
    if (std::strlen(path) >= sizeof pending[0].path) return false;
    for (Pending& p : pending) {
        if (p.path[0] != '\0') continue;
        std::strcpy(p.path, path);
        p.file = file;
        return true;
    }
    return false;
}

void forget_pending_stream(std::FILE* file) {
    if (file == nullptr) return;
    for (Pending& p : pending)
        if (p.file == file) p.file = nullptr;
}

void forget_pending(const char* path) {
    for (Pending& p : pending)
        if (p.path[0] != '\0' && std::strcmp(p.path, path) == 0) {
            p.path[0] = '\0';
            p.file = nullptr;
        }
}
