// Telnet on the caller's line, through libtelnet: bytes from the caller in, the door's data and
// the answers for the caller out; the door's bytes in, what goes on the wire out. Pure: it
// touches no descriptor, so tests and fuzzers drive it directly.
//
// The door's side offers to echo and to suppress go-ahead, asks for the client's window size
// (NAWS), accepts binary both ways and refuses every other option. Negotiation and
// subnegotiation never reach the door; IAC IAC is one FFh; CR NUL and CR LF reach it as they
// came (it takes either as one Enter, as on a line without telnet). The door's FFh goes out as
// IAC IAC; CR stays CR.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct telnet_t;
union telnet_event_t;

namespace pc::host {

class TelnetFilter {
public:
    TelnetFilter();
    ~TelnetFilter();
    TelnetFilter(const TelnetFilter&) = delete;
    TelnetFilter& operator=(const TelnetFilter&) = delete;

    // The door's opening offers, sent once when the caller is connected.
    void open(std::string& to_caller);
    // Bytes from the caller: data for the door is appended to to_door, answers to to_caller.
    // An answer that repeats the last one about the same option while that one still waits in
    // to_caller is folded into it, so a caller who asks again and again without reading makes
    // nothing grow. to_caller is taken to hold what waits on the wire, all of it put there by
    // this filter (its front is what has left).
    void from_caller(const uint8_t* bytes, std::size_t size, std::string& to_door, std::string& to_caller);
    // The door's bytes, framed for the wire and appended to to_caller.
    void to_caller(const uint8_t* bytes, std::size_t size, std::string& to_caller);
    // The caller has answered both opening offers, yes or no: a client that takes them up
    // reads its keyboard key by key from now on.
    bool offers_answered() const { return echo_answered_ && sga_answered_; }
    // The width of the client's window as it last said (it says again when the window changes
    // size); 0 until it has said one.
    int window_width() const { return window_width_; }

private:
    // The last answer about an option: its verb and where it ends in the wire's bytes.
    struct Answer {
        uint8_t verb = 0;
        uint64_t end = 0;
    };

    static void on_event(::telnet_t*, ::telnet_event_t* event, void* self);
    void restart();
    void feed(const char* bytes, std::size_t size);
    void put_on_wire(const char* bytes, std::size_t size);
    bool repeats_waiting_answer(const char* bytes, std::size_t size);

    telnet_t* telnet_ = nullptr;
    std::string* door_ = nullptr;    // where the current call puts data
    std::string* wire_ = nullptr;    // where the current call puts what goes to the caller
    bool compress_started_ = false;  // the caller asked for compression nobody agreed to
    bool in_long_subnegotiation_ = false;  // past libtelnet's buffer, until IAC SE
    bool echo_answered_ = false, sga_answered_ = false;
    int window_width_ = 0;
    uint64_t wire_total_ = 0;  // bytes this filter has put on the wire
    uint64_t wire_left_ = 0;   // of those, the ones that have left, as from_caller found it
    std::array<Answer, 256> ours_{}, theirs_{};  // WILL/WONT, and DO/DONT
};

}  // namespace pc::host
