// Several nodes of one board at once: doors on one door directory, their callers posting and
// viewing the one message while the others replace it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/door/app/door_on_a_line.h"

using namespace door_test;

namespace {

constexpr int NODES = 4;
constexpr int ROUNDS = 4;
const std::string QUESTION = "Would you like to post a message?";
const std::string RULE(80, '\xC4');

std::string typed_line(int node, int round, int line) {
    return "node " + std::to_string(node) + " round " + std::to_string(round) + " line " +
           std::to_string(line) + " of this message";
}

// A message as a viewer's terminal shows it, colours and line ends left out.
std::string shown(const std::string& author, const std::vector<std::string>& lines) {
    std::string text = author + RULE;
    for (const std::string& line : lines) text += line;
    return text + RULE;
}

// What the caller received, without the door's escape sequences (ESC [ ... letter) and line ends.
std::string without_controls(const std::string& received) {
    std::string text;
    for (std::size_t i = 0; i < received.size(); ++i) {
        const char c = received[i];
        if (c == '\x1b' && i + 1 < received.size() && received[i + 1] == '[') {
            i += 2;
            while (i < received.size() && !(received[i] >= '@' && received[i] <= '~')) ++i;
        } else if (c != '\r' && c != '\n') {
            text += c;
        }
    }
    return text;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

// Each of four callers posts four messages of two lines while the others do the same, and sees
// the main screen again after every save: every message any of them is shown is one that was
// posted (or the first one), whole, never a mix, a part or none; quillo.dat is the last one
// saved, whole, and nothing is left beside it.
TEST(QuilloNodes, EveryViewIsAWholeMessageWhileOthersPost) {
    DoorDirectory dir;
    const std::string first = "Old Author\r\nthe first message\r\n/S\r\n";
    write_bytes(dir.path / "quillo.dat", first);
    std::set<std::string> posted = {shown("Old Author", {"the first message"})};
    std::set<std::string> files = {first};
    for (int node = 1; node <= NODES; ++node)
        for (int round = 1; round <= ROUNDS; ++round) {
            posted.insert(shown("Jane", {typed_line(node, round, 1), typed_line(node, round, 2)}));
            files.insert("Jane\r\n" + typed_line(node, round, 1) + "\r\n" + typed_line(node, round, 2) +
                         "\r\n/S\r\n");
        }

    // The doors start one after the other; their callers then act at once, each on its own.
    std::vector<std::unique_ptr<DoorOnALine>> doors;
    for (int node = 1; node <= NODES; ++node) {
        doors.push_back(std::make_unique<DoorOnALine>(dir, LineKind::Socket, "Jane", false,
                                                      "node" + std::to_string(node) + ".log"));
        ASSERT_TRUE(doors.back()->started());
    }
    std::vector<std::string> failures(NODES);
    std::vector<std::thread> callers;
    for (int node = 1; node <= NODES; ++node) {
        callers.emplace_back([&, node] {
            DoorOnALine& door = *doors[static_cast<std::size_t>(node - 1)];
            for (int round = 1; round <= ROUNDS; ++round) {
                const auto questions = static_cast<std::size_t>(round);
                if (!door.receive_until([&](const std::string& r) { return count(r, QUESTION) >= questions; }) ||
                    !door.send("y") ||
                    !door.receive_until([&](const std::string& r) { return count(r, "Abort your message.") >= questions; }) ||
                    !door.send(typed_line(node, round, 1) + "\r" + typed_line(node, round, 2) + "\r/S\r")) {
                    failures[static_cast<std::size_t>(node - 1)] = "stuck in round " + std::to_string(round);
                    return;
                }
            }
            if (!door.receive_until([&](const std::string& r) { return count(r, QUESTION) > ROUNDS; }) ||
                !door.send("n"))
                failures[static_cast<std::size_t>(node - 1)] = "no last question";
        });
    }
    for (std::thread& caller : callers) caller.join();

    for (int node = 1; node <= NODES; ++node) {
        SCOPED_TRACE("node " + std::to_string(node));
        DoorOnALine& door = *doors[static_cast<std::size_t>(node - 1)];
        EXPECT_EQ(failures[static_cast<std::size_t>(node - 1)], "");
        EXPECT_EQ(door.wait_exit(), 0);
        // Every main screen: "Written by: ", the message between its two rules, the question.
        const std::string text = without_controls(door.received());
        int views = 0;
        for (std::size_t at = text.find("Written by: "); at != std::string::npos;
             at = text.find("Written by: ", at + 1)) {
            const std::size_t start = at + 12;
            const std::size_t end = text.find(QUESTION, start);
            ASSERT_NE(end, std::string::npos);
            const std::string view = text.substr(start, end - start);
            EXPECT_EQ(posted.count(view), 1u) << "view " << views << ": " << view;
            ++views;
        }
        EXPECT_EQ(views, ROUNDS + 1);
    }
    EXPECT_EQ(files.count(read_bytes(dir.path / "quillo.dat")), 1u);
    for (const std::string& name : dir.left_behind()) {
        EXPECT_TRUE(name.ends_with(".log")) << "left behind: " << name;
    }
}
