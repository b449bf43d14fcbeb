#include "door/app/message_save.h"

#include <cerrno>
#include <cstdio>

#include "door/app/copy_file.h"
#include "door/app/message_file.h"
#include "door/app/pending_files.h"
#include "pc/dos.h"

namespace {

// "qnew" and at most four digits, then ".tmp": a DOS name, in the directory of quillo.dat.
constexpr int LAST_NUMBER = 9999;

// Until it is renamed into place, a program end removes it: the copy is never left beside the
// message to use up the names.
std::FILE* create_beside(char* path, std::size_t size) {
    for (int number = 1; number <= LAST_NUMBER; ++number) {
        std::snprintf(path, size, "qnew%d.tmp", number);
        errno = 0;
        if (std::FILE* file = pc::fopen(path, "wbx")) {
            if (add_pending(path, file)) return file;
            std::fclose(file);
            pc::remove(path);
            errno = ENOMEM;
            return nullptr;
        }
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}


}  // namespace

int save_message(const char* source) {
    std::FILE* in = pc::fopen(source, "rb");
    if (in == nullptr) return error_number_or(ENOENT);
    char new_path[16];
    std::FILE* out = create_beside(new_path, sizeof new_path);
    if (out == nullptr) {
        int error = error_number_or(EACCES);
        std::fclose(in);
        return error;
    }

    int result = copy_open_file(in, out);
    std::fclose(in);
    errno = 0;
    if (result == 0 && std::fflush(out) != 0) result = error_number_or(EIO);
    if (result == 0) result = pc::commit(out);
    errno = 0;
    forget_pending_stream(out);
    if (std::fclose(out) != 0 && result == 0) result = error_number_or(EIO);
    if (result == 0) result = pc::rename(new_path, MESSAGE_FILE);
    if (result != 0) pc::remove(new_path);
    forget_pending(new_path);
    return result;
}
