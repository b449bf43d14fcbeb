// A caller's keys into message entry: the first byte says how many of the next bytes are the
// caller's alias, the rest is what the caller types, followed by CR "/S" CR so that every entry
// ends. What is saved is the author, cut to 40, and whole lines of at most 79 characters with no
// control byte in them, the last one the "/S" that ended it and no earlier line a command; an
// entry that saves nothing had an abort typed; no temporary file stays behind. The message
// saved is then shown as the message view target checks it.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "door/app/message_entry.h"
#include "door/app/message_file.h"
#include "door/app/message_view.h"
#include "tests/door/app/fuzz/message_checks.h"
#include "tests/door/kit/fuzz/fuzz_machine.h"

namespace {

constexpr std::size_t MAX_TYPED = 900;   // less than the receive ring holds

bool any_control(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return is_message_control(static_cast<unsigned char>(c)); });
}

std::vector<std::string> dos_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) std::abort();   // a line without its line end
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return -1;
    const std::size_t alias_length = std::min<std::size_t>(data[0] % DOOR_TEXT_SIZE, size - 1);
    if (size - 1 - alias_length > MAX_TYPED) return -1;
    const std::string alias(reinterpret_cast<const char*>(data + 1), alias_length);
    const std::string typed(reinterpret_cast<const char*>(data + 1 + alias_length),
                            size - 1 - alias_length);

    ::unsetenv("TMP");
    pc::host::MemoryLine line = fuzz::start_visit(fuzz::Caller::Remote);
    door_store_text(door_state.user_alias, alias.c_str());
    line.send(typed + "\r/S\r");
    enter_message();

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::scratch()))
        left.push_back(entry.path().filename().string());
    if (left.empty()) {
        // Nothing saved: the caller typed an abort somewhere.
        if (typed.find_first_of("Aa") == std::string::npos) std::abort();
        return 0;
    }
    if (left.size() != 1 || left[0] != MESSAGE_FILE) std::abort();

    std::ifstream in(fuzz::scratch() + "/" + MESSAGE_FILE, std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), {}};
    const std::vector<std::string> lines = dos_lines(saved);
    if (lines.size() < 2) std::abort();
    std::string author = alias.substr(0, std::min(alias.find('\0'), std::size_t(AUTHOR_LENGTH)));
    author.erase(std::remove_if(author.begin(), author.end(),
                                [](char c) { return is_message_control(static_cast<unsigned char>(c)); }),
                 author.end());
    if (lines[0] != author) std::abort();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].size() > TYPED_LINE_SIZE - 1 || any_control(lines[i])) std::abort();
        const bool command = is_save_command(lines[i].c_str()) || is_abort_command(lines[i].c_str());
        if (command != (i == lines.size() - 1)) std::abort();
    }
    if (!is_save_command(lines.back().c_str())) std::abort();

    fuzz::press_keys_for_pauses(std::count(saved.begin(), saved.end(), '|'));
    line.take_received();
    show_current_message();
    if (!fuzz::may_pause(saved) && !fuzz::only_door_controls(line.take_received())) std::abort();
    return 0;
}
