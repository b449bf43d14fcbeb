// nrvsetup.ini from any bytes: read from a file as nrvsetup reads it. A good file gives four
// settings of at most 79 characters on a line of their own; any other leaves the settings as
// they were.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "setup/setup_ini.h"

namespace {

const std::string& scratch_file() {
    static const std::string path = [] {
        char pattern[] = "/tmp/quillo-fuzz-ini-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd < 0) std::abort();
        ::close(fd);
        std::string made = pattern;
        static std::string removed_at_exit;
        removed_at_exit = made;
        std::atexit([] { std::remove(removed_at_exit.c_str()); });
        return made;
    }();
    return path;
}

bool good_setting(const std::string& text) {
    return text.size() <= SETUP_INI_LINE_LIMIT && text.find('\n') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(scratch_file().c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);

    const SetupIni before{"title", "config", "program", "data"};
    SetupIni read = before;
    const SetupIniStatus status = load_setup_ini(scratch_file(), read);
    if (status == SetupIniStatus::Ok) {
        if (!good_setting(read.ini_title) || !good_setting(read.ini_config_file) ||
            !good_setting(read.ini_program_file) || !good_setting(read.ini_data_file))
            std::abort();
    } else if (status == SetupIniStatus::Corrupt) {
        if (read.ini_title != before.ini_title || read.ini_config_file != before.ini_config_file ||
            read.ini_program_file != before.ini_program_file || read.ini_data_file != before.ini_data_file)
            std::abort();
    } else {
        std::abort();   // the file is there
    }
    return 0;
}
