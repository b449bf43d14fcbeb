// Replacing the message file, and the binary copy under it: the old message survives every
// failure, and a copy is byte for byte.
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "door/app/copy_file.h"
#include "door/app/message_entry.h"
#include "door/app/message_save.h"
#include "tests/door/app/app_test.h"

namespace {

// Every byte value, and more than one copy buffer's worth of them.
std::string binary_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

// Makes writes past limit bytes fail (EFBIG) instead of killing the process.
void limit_file_size(rlim_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit rl{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
}

}  // namespace

class MessageSaveTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ::unsetenv("TMP");
    }
    const std::string old = "Old Author\r\nthe old message\r\n/S\r\n";
};

TEST_F(MessageSaveTest, CopyFileIsBinaryAndReplacesTheDestination) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1000}, std::size_t{0xFF00},
                             std::size_t{200000}}) {
        SCOPED_TRACE(size);
        const std::string bytes = binary_bytes(size);
        write_file("SOURCE.BIN", bytes);
        write_file("dest.bin", std::string(300000, 'x'));
        EXPECT_EQ(copy_file("source.bin", "DEST.BIN"), 0);
        EXPECT_EQ(read_file("dest.bin"), bytes);
        EXPECT_EQ(copy_file("source.bin", "new.bin"), 0);
        EXPECT_EQ(read_file("new.bin"), bytes);
        std::filesystem::remove(path("new.bin"));
    }
}

TEST_F(MessageSaveTest, CopyFileReportsTheSystemsErrorNumber) {
    EXPECT_EQ(copy_file("missing.txt", "dest.txt"), ENOENT);
    EXPECT_FALSE(exists("dest.txt"));
    write_file("source.txt", "text");
    EXPECT_EQ(copy_file("source.txt", "C:\\NODIR\\dest.txt"), ENOENT);
}

TEST_F(MessageSaveTest, SaveReplacesTheMessageAndLeavesNothingBeside) {
    write_file("quillo.dat", old);
    const std::string message = "Ann\r\n" + std::string(70000, 'm') + "\r\n/S\r\n";
    write_file("ppp1", message);
    EXPECT_EQ(save_message("C:\\ppp1"), 0);
    EXPECT_EQ(read_file("quillo.dat"), message);
    EXPECT_EQ(files_in(), (std::vector<std::string>{"ppp1", "quillo.dat"}));
}

TEST_F(MessageSaveTest, ASaveThatFailsHalfWayLeavesTheOldMessageWhole) {
    write_file("quillo.dat", old);
    write_file("ppp1", "Ann\r\n" + std::string(20000, 'm') + "\r\n/S\r\n");
    ChildResult result = run_in_child([] {
        limit_file_size(8192);   // the disk fills after 8 KiB of the new copy
        return save_message("C:\\ppp1") == EFBIG ? 0 : 1;
    });
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(read_file("quillo.dat"), old);
    EXPECT_EQ(files_in(), (std::vector<std::string>{"ppp1", "quillo.dat"}));
}

TEST_F(MessageSaveTest, AnEntryThatCannotBeWrittenSavesNothing) {
    write_file("quillo.dat", old);
    door_store_text(door_state.user_alias, "Ann");
    ChildResult result = run_in_child([] {
        limit_file_size(4096);
        // Lines of 79 characters until well past the limit, then a save and a key for the
        // notice that the message could not be saved.
        std::string keys;
        for (int i = 0; i < 80; ++i) keys += std::string(79, static_cast<char>('a' + i % 26)) + "\n";
        pc::host::type_text(keys + "/S\n ");
        enter_message();
        return static_cast<int>(pc::host::keys_queued());
    });
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(read_file("quillo.dat"), old);
    EXPECT_EQ(files_in(), std::vector<std::string>{"quillo.dat"});
    bool told = false;
    for (const std::string& row : result.rows)
        told |= row.find("Your message could not be saved; the old one stays.") != std::string::npos;
    EXPECT_TRUE(told);
}

// The board's SIGTERM may come at any machine call of an entry: whatever call it is, the program
// ends through its exit list with the old message or the new one whole, and neither the entry's
// temporary file nor the new copy beside quillo.dat is left. Every call from the last line typed
// to the end of the save is tried, and the help screen and typing before it at a stride.
TEST_F(MessageSaveTest, ATerminationAtAnyCallOfAnEntryLeavesOneWholeMessageAndNoFile) {
    write_file("quillo.dat", old);
    door_store_text(door_state.user_alias, "Ann");
    const std::string saved = "Ann\r\nnew text\r\n/S\r\n";
    auto entry = [] {
        pc::host::type_text("new text\n/S\n");
        enter_message();
    };

    uint64_t typed = 0, ended = 0;
    static uint64_t first_call = 0;
    ChildResult whole = run_in_child([&] {
        first_call = pc::host::machine_calls();
        entry();
        return 0;
    }, [] { return std::to_string(pc::host::machine_calls() - first_call); });
    ASSERT_EQ(whole.exit_code, 0);
    ended = std::stoull(whole.notes);
    ASSERT_EQ(read_file("quillo.dat"), saved);
    typed = ended > 400 ? ended - 400 : 1;

    for (uint64_t call = 1; call <= ended; call += call < typed ? 97 : 1) {
        write_file("quillo.dat", old);
        ChildResult result = run_in_child([&] {
            pc::host::terminate_at_call(pc::host::machine_calls() + call);
            entry();
            return 0;
        });
        const std::string message = read_file("quillo.dat");
        EXPECT_TRUE(message == old || message == saved) << "call " << call << ": " << message;
        EXPECT_EQ(files_in(), std::vector<std::string>{"quillo.dat"}) << "call " << call;
        EXPECT_EQ(result.exit_code, 128 + SIGTERM) << "call " << call;
        if (HasFailure()) break;
    }
}
