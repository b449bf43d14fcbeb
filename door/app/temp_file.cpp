#include "door/app/temp_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "door/app/pending_files.h"
#include "pc/dos.h"

namespace {

// "ppp" and at most five digits keep the name within DOS's eight characters.
constexpr int LAST_NUMBER = 99999;

// Tries "ppp1", "ppp2", ... in dir (which ends in a separator, or is "" for the current
// directory) until one can be created; gives up at the first error other than a taken name.
std::FILE* create_in(const char* dir, char* path, std::size_t size) {
    for (int number = 1; number <= LAST_NUMBER; ++number) {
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
    if (file == nullptr) return nullptr;
    // Until it is removed, a visit that ends inside the entry takes the file with it.
    if (!add_pending(path, file)) {
        std::fclose(file);
        pc::remove(path);
        return nullptr;
    }
    return file;
}

int close_temp_file(std::FILE* file) {
    forget_pending_stream(file);
    return std::fclose(file);
}

void remove_temp_file(const char* path) {
    pc::remove(path);
    forget_pending(path);
}
