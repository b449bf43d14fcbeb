// The machine interface on DOS, run under a real DOS (DOSBox in the tests): files in text and
// binary mode, devices, directories, vectors with the program's handlers on a software and on
// a hardware interrupt, the BIOS data area and video memory. Prints each failed check and a
// closing "N passed, N failed"; the exit code is 1 when any failed.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/memory.h"
#include "pc/program.h"

namespace {

int passed = 0, failed = 0;

void check(bool ok, const char* what, int line) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED line %d: %s\n", line, what);
    }
}
#define CHECK(condition) check((condition), #condition, __LINE__)

std::string read_all(const char* path, const char* mode) {
    std::string text;
    std::FILE* file = pc::fopen(path, mode);
    if (file == nullptr) return "<cannot open>";
    int c = 0;
    while ((c = std::fgetc(file)) != EOF) text.push_back(static_cast<char>(c));
    std::fclose(file);
    return text;
}

void write_bytes(const char* path, const std::string& bytes) {
    std::FILE* file = pc::fopen(path, "wb");
    if (file == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void text_and_binary_files() {
    std::FILE* file = pc::fopen("TEXT.TMP", "w");
    CHECK(file != nullptr);
    if (file != nullptr) {
        std::fputs("one\ntwo\n", file);
        CHECK(pc::commit(file) == 0);
        std::fclose(file);
    }
    CHECK(read_all("TEXT.TMP", "rb") == "one\r\ntwo\r\n");
    CHECK(read_all("text.tmp", "r") == "one\ntwo\n");  // DOS names know no case

    write_bytes("CTRLZ.TMP", std::string("x\r\ny\x1Atail", 10));
    CHECK(read_all("CTRLZ.TMP", "r") == "x\ny");
    CHECK(read_all("CTRLZ.TMP", "rb") == std::string("x\r\ny\x1Atail", 10));

    file = pc::fopen("TEXT.TMP", "a");
    if (file != nullptr) {
        std::fputs("three\n", file);
        std::fclose(file);
    }
    CHECK(read_all("TEXT.TMP", "rb") == "one\r\ntwo\r\nthree\r\n");
}

void exclusive_creation_and_errors() {
    errno = 0;
    CHECK(pc::fopen("TEXT.TMP", "wbx") == nullptr && errno == EEXIST);
    CHECK(read_all("TEXT.TMP", "rb") == "one\r\ntwo\r\nthree\r\n");  // left whole
    pc::remove("NEW.TMP");
    std::FILE* file = pc::fopen("NEW.TMP", "w+x");
    CHECK(file != nullptr);
    if (file != nullptr) std::fclose(file);

    errno = 0;
    CHECK(pc::fopen("MISSING.TMP", "r") == nullptr && errno == ENOENT);
    errno = 0;
    CHECK(pc::fopen("NODIR\\FILE.TMP", "r") == nullptr && errno == ENOENT);
    errno = 0;
    CHECK(pc::fopen("SUBDIR", "r") == nullptr && errno == EACCES);  // a directory
    errno = 0;
    CHECK(pc::fopen("CON", "r") == nullptr && errno == EACCES);     // a device
    file = pc::fopen("NUL", "w");                                   // the null device opens
    CHECK(file != nullptr);
    if (file != nullptr) std::fclose(file);
    CHECK(pc::fopen("TEXT.TMP", "q") == nullptr);
}

void names_and_directories() {
    CHECK(pc::file_exists("TEXT.TMP"));
    CHECK(!pc::file_exists("SUBDIR"));
    CHECK(pc::path_exists("SUBDIR"));
    CHECK(pc::directory_exists("SUBDIR"));
    CHECK(!pc::directory_exists("TEXT.TMP"));
    CHECK(!pc::path_exists("MISSING.TMP"));

    write_bytes("FROM.TMP", "new");
    write_bytes("TO.TMP", "old");
    CHECK(pc::rename("FROM.TMP", "TO.TMP") == 0);  // the destination is replaced
    CHECK(read_all("TO.TMP", "rb") == "new");
    CHECK(!pc::file_exists("FROM.TMP"));
    CHECK(pc::remove("TO.TMP") == 0);
    CHECK(pc::remove("TO.TMP") == ENOENT);

    CHECK(pc::get_drive() == 2);
    char directory[80];
    pc::get_directory(directory, sizeof directory);
    CHECK(std::strcmp(directory, "") == 0);
    CHECK(pc::change_directory("subdir") == 0);
    pc::get_directory(directory, sizeof directory);
    CHECK(std::strcmp(directory, "SUBDIR") == 0);  // DOS's own form
    char cut[4];
    pc::get_directory(cut, sizeof cut);
    CHECK(std::strcmp(cut, "SUB") == 0);
    CHECK(pc::change_directory("C:\\") == 0);
    CHECK(pc::change_directory("NODIR") != 0);

    CHECK(pc::getenv("COMSPEC") != nullptr);
    CHECK(pc::getenv("QUILLO_SURELY_UNSET") == nullptr);
}

volatile int software_calls = 0;
void software_handler() { software_calls = software_calls + 1; }

volatile int timer_calls = 0;
void timer_handler() {
    timer_calls = timer_calls + 1;
    pc::outp(0x20, 0x20);  // end of interrupt; the BIOS's tick is not chained
}

uint32_t bios_ticks() {
    return pc::peekw(pc::BIOS_DATA_SEGMENT, pc::BDA_TICK_COUNT) |
           static_cast<uint32_t>(pc::peekw(pc::BIOS_DATA_SEGMENT, pc::BDA_TICK_COUNT + 2)) << 16;
}

// Waits (bounded) until the tick count moves on; false when it never does.
bool tick_moves() {
    const uint32_t start = bios_ticks();
    for (long i = 0; i < 50'000'000; ++i)
        if (bios_ticks() != start) return true;
    return false;
}

void vectors() {
    constexpr uint8_t SOFTWARE = 0x66;  // a user vector nobody here uses
    const pc::FarAddress before = pc::getvect(SOFTWARE);
    pc::setvect(SOFTWARE, software_handler);
    const pc::FarAddress ours = pc::getvect(SOFTWARE);
    CHECK(!(ours == before));
    pc::Regs regs;
    pc::int86(SOFTWARE, regs);
    CHECK(software_calls == 1);
    pc::setvect(SOFTWARE, before);
    CHECK(pc::getvect(SOFTWARE) == before);
    pc::setvect(SOFTWARE, ours);  // a saved handler's address puts the handler back
    pc::int86(SOFTWARE, regs);
    CHECK(software_calls == 2);
    pc::setvect(SOFTWARE, before);
    CHECK(pc::getvect(SOFTWARE) == before);

    // The timer's IRQ 0 reaches a handler of the program from the hardware, in protected mode
    // and in real mode (the tick comes as often during a BIOS call as between them).
    CHECK(tick_moves());
    constexpr uint8_t TIMER = 0x08;
    pc::disable();
    const pc::FarAddress bios_timer = pc::getvect(TIMER);
    pc::setvect(TIMER, timer_handler);
    pc::enable();
    for (long i = 0; i < 100'000'000 && timer_calls < 5; ++i) {
        if (i % 64 == 0) {
            pc::Regs version;
            version.ax = 0x3000;
            pc::int86(0x21, version);
        }
    }
    const uint32_t ticks_while_hooked = bios_ticks();
    pc::disable();
    pc::setvect(TIMER, bios_timer);
    pc::enable();
    CHECK(timer_calls >= 5);
    CHECK(pc::getvect(TIMER) == bios_timer);
    CHECK(tick_moves());  // the BIOS counts again
    CHECK(bios_ticks() != ticks_while_hooked);
}

void bios_and_video() {
    pc::Regs regs;
    regs.ax = 0x3000;
    pc::int86(0x21, regs);
    CHECK(regs.al() >= 3);  // DOS's major version

    regs = {};
    regs.ax = 0x0F00;
    pc::int86(0x10, regs);
    CHECK(regs.al() == 3 || regs.al() == 2 || regs.al() == 7);

    // The same cell through a pointer and through the DOS selector.
    uint8_t* cell = pc::far_pointer(0xB800, 79 * 2);
    const uint8_t saved = cell[0];
    cell[0] = 'Q';
    CHECK(pc::peekb(0xB800, 79 * 2) == 'Q');
    pc::pokeb(0xB800, 79 * 2, 'R');
    CHECK(cell[0] == 'R');
    cell[0] = saved;

    // Interrupt 16h's status: the zero flag comes back.
    regs = {};
    regs.ax = 0x0100;
    pc::int86(0x16, regs);
    CHECK(regs.zero());  // no key typed
}

}  // namespace

int program_main(int, char*[]) {
    text_and_binary_files();
    exclusive_creation_and_errors();
    names_and_directories();
    vectors();
    bios_and_video();
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
