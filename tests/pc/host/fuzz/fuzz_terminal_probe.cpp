// The terminal probe's answer reader from any bytes a caller sends, and against each kind of
// terminal. The first byte picks the question and how the bytes are cut (the length of each
// piece, 1-16); the rest are the caller's. Read whole and in pieces, the probe gives the same
// keys and the same findings; it never invents a byte, and what it takes out is whole answers;
// after the decision it holds nothing. Then a terminal of the kind the second byte picks is
// asked and its answers are cut in among the caller's keys (without ESC, which a key of the
// caller's may begin an answer with): every key comes through in order, and the probe finds the
// terminal's width and wrap rule.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "pc/host/lines/terminal_probe.h"
#include "tests/support/terminal_model.h"

namespace {

using pc::host::TerminalProbe;
using pc::host::WrapRule;

struct Found {
    std::string keys;
    int answers;
    bool utf8;
    int width;
    WrapRule wrap;
    std::string back;
    bool operator==(const Found&) const = default;
};

Found read(TerminalProbe::Asks asks, const std::string& input, std::size_t piece) {
    TerminalProbe p(asks);
    Found f;
    for (std::size_t at = 0; at < input.size(); at += piece) {
        const std::string part = input.substr(at, piece);
        p.from_caller(reinterpret_cast<const uint8_t*>(part.data()), part.size(), f.keys);
    }
    p.decide(f.keys);
    f.answers = p.answers();
    f.utf8 = p.utf8();
    f.width = p.width();
    f.wrap = p.wrap();
    f.back = f.answers > 0 ? p.cursor_back() : "";
    // Nothing held after the decision: a lone ESC goes on at once.
    std::string late;
    const uint8_t esc = 0x1B;
    p.from_caller(&esc, 1, late);
    if (late != "\x1b") std::abort();
    return f;
}

bool is_subsequence(const std::string& part, const std::string& whole) {
    std::size_t at = 0;
    for (char c : whole)
        if (at < part.size() && part[at] == c) ++at;
    return at == part.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return -1;
    const auto asks = data[0] & 0x80 ? TerminalProbe::Asks::Screen : TerminalProbe::Asks::CodePageAndScreen;
    const std::size_t piece = data[0] % 16 + 1;
    const int kind = data[1] % 4;
    const std::string input(reinterpret_cast<const char*>(data + 2), size - 2);

    const Found whole = read(asks, input, input.size() + 1);
    if (!(read(asks, input, piece) == whole) || !(read(asks, input, 1) == whole)) std::abort();
    if (!is_subsequence(whole.keys, input)) std::abort();
    // Each answer taken out is ESC [ digits ; digits R, 6 bytes at least; none, nothing taken.
    const std::size_t taken = input.size() - whole.keys.size();
    if (taken < 6u * static_cast<std::size_t>(whole.answers) || (taken > 0 && whole.answers == 0)) std::abort();

    // A terminal of one kind answers, the caller's keys cut in among its answers.
    std::unique_ptr<test_support::CallerScreen> terminal;
    WrapRule rule = WrapRule::AtOnce;
    int width = 80;
    if (kind == 0) {
        terminal = std::make_unique<test_support::AtOnceTerminal>(25);
    } else {
        width = kind == 2 ? 132 : 80;
        auto model = std::make_unique<test_support::TerminalModel>(25, width, test_support::TerminalModel::Charset::Cp437);
        model->set_auto_wrap(kind != 3);
        rule = kind == 3 ? WrapRule::None : WrapRule::Deferred;
        terminal = std::move(model);
    }
    TerminalProbe asked(asks);
    terminal->feed(asked.question());
    const std::string answers = terminal->take_answers();
    std::string keys = input;
    keys.erase(std::remove(keys.begin(), keys.end(), '\x1b'), keys.end());
    // A terminal sends each answer whole: keys come between them.
    std::string mixed;
    std::size_t key = 0;
    for (std::size_t at = 0; at < answers.size();) {
        const std::size_t end = answers.find('R', at);
        if (end == std::string::npos) std::abort();
        const std::size_t typed = std::min(keys.size() - key, piece - 1);
        mixed += keys.substr(key, typed) + answers.substr(at, end + 1 - at);
        key += typed;
        at = end + 1;
    }
    mixed += keys.substr(key);
    const Found found = read(asks, mixed, piece);
    if (found.keys != keys || found.width != width || found.wrap != rule) std::abort();
    return 0;
}
