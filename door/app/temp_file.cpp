#include "door/app/temp_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pc/dos.h"

namespace {

// "ppp" and at most five digits keep the name within DOS's eight characters.
constexpr int kLastNumber = 99999;

// The file of an entry in progress, removed by the exit list when the visit ends inside the
// entry (carrier lost, time used up, the sysop's F9).
char pending_path[256] = "";
std::FILE* pending_file = nullptr;

void remove_pending_at_exit() {
    if (pending_file != nullptr) std::fclose(pending_file);
    pending_file = nullptr;
    if (pending_path[0] != '\0') pc::remove(pending_path);
    pending_path[0] = '\0';
}

// Tries "ppp1", "ppp2", ... in dir (which ends in a separator, or is "" for the current
// directory) until one can be created; gives up at the first error other than a taken name.
std::FILE* create_in(const char* dir, char* path, std::size_t size) {
    for (int number = 1; number <= kLastNumber; ++number) {
        int length = std::snprintf(path, size, "%sppp%d", dir, number);
        if (length < 0 || static_cast<std::size_t>(length) >= size) return nullptr;
        errno = 0;
        if (std::FILE* file = pc::fopen(path, "w+x")) return file;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

// dir as a prefix for a file name: with a separator after it. False when it does not fit.
bool as_prefix(const char* dir, char* prefix, std::size_t size) {
    std::size_t length = std::strlen(dir);
    char last = length > 0 ? dir[length - 1] : '\0';
    bool has_separator = last == '\\' || last == '/' || last == ':';
    int written = std::snprintf(prefix, size, "%s%s", dir, has_separator ? "" : "\\");
    return written >= 0 && static_cast<std::size_t>(written) < size;
}

}  // namespace

std::FILE* create_temp_file(char* path, std::size_t size) {
    static bool cleanup_registered = false;
    if (!cleanup_registered) {
        std::atexit(remove_pending_at_exit);
        cleanup_registered = true;
    }

    std::FILE* file = nullptr;
    char prefix[256];
    const char* tmp = pc::getenv("TMP");
    if (tmp != nullptr && tmp[0] != '\0' && pc::directory_exists(tmp) &&
        as_prefix(tmp, prefix, sizeof prefix))
        file = create_in(prefix, path, size);
    if (file == nullptr) {
        std::snprintf(prefix, sizeof prefix, "%c:\\", 'A' + pc::get_drive());
        file = create_in(prefix, path, size);
    }
    if (file == nullptr) file = create_in("", path, size);
    if (file == nullptr || std::strlen(path) >= sizeof pending_path) {
        if (file != nullptr) {
            std::fclose(file);
            pc::remove(path);
        }
        return nullptr;
    }

    std::strcpy(pending_path, path);
    pending_file = file;
    return file;
}

int close_temp_file(std::FILE* file) {
    if (file == pending_file) pending_file = nullptr;
    return std::fclose(file);
}

void remove_temp_file(const char* path) {
    pc::remove(path);
    if (std::strcmp(path, pending_path) == 0) pending_path[0] = '\0';
}
