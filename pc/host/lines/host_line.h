// The caller's end of a COM port on the host: what the UART (or the FOSSIL) carries. A line
// buffers what arrived from the host until the port takes it, and what the port sent until
// the host takes it; carrier is "connected", CTS is "the host can take more".
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "pc/host/lines/column_tracker.h"
#include "pc/host/lines/telnet_filter.h"
#include "pc/host/lines/terminal_probe.h"
#include "pc/host/lines/utf8_codec.h"
#include "pc/host/os/host_os.h"

namespace pc::host {

// Whether a terminal of this width and wrap rule needs the line ends added for an 80-column
// screen: a wider one always, an 80-column one unless it wraps at once, and one that said
// nothing never (its bytes stay the door's own); a narrower one cannot be helped.
bool needs_wrapping(int width, WrapRule wrap);

// Who hears of a line's changes: the UART the line is plugged into.
class LineListener {
public:
    virtual void line_changed() = 0;

protected:
    ~LineListener() = default;
};

class HostLine {
public:
    virtual ~HostLine() = default;

    bool carrier() const { return carrier_; }
    virtual bool cts() const { return carrier_ ? tx_.size() < TX_LIMIT : true; }
    bool dtr() const { return dtr_; }
    bool rts() const { return rts_; }

    // Told whenever anything a port could see of the line changes: bytes arrived or were
    // taken, carrier, CTS.
    void listen(LineListener* listener) { listener_ = listener; }

    std::size_t rx_available() const { return rx_.size(); }
    int peek() const { return rx_.empty() ? -1 : rx_.front(); }
    int take();
    void discard_input() {
        rx_.clear();
        notify_port();
    }
    // A byte from the port to the caller; dropped when the line is gone. A plain line's byte
    // drawn before column 80 and below the limit is stored here; the caller's screen edge,
    // translation and reaching the limit in transmit_slow().
    void transmit(uint8_t byte) {
        if (carrier_ && !telnet_ && !utf8_ && tx_.size() + 1 < TX_LIMIT && columns_.put_plain(byte)) {
            tx_.push_back(static_cast<char>(byte));
            return;
        }
        transmit_slow(byte);
    }
    // Telnet framing and UTF-8 for the caller's terminal, translated at the line: rx_ and the
    // port see the door's bytes, tx_ holds what goes on the wire. The telnet offers go out
    // at once.
    void set_translation(bool telnet, bool utf8);
    // The caller's screen (see column_tracker.h): a wrap rule and width the sysop set (Unknown
    // and 0: none), else what the terminal answers when asked. With ask set, the terminal is
    // asked just before the door's first escape sequence goes out (one that gets none can take
    // no cursor sequence either): the door waits meanwhile, 300 ms at most. Called when the
    // line opens, after set_translation().
    void set_screen(WrapRule wrap, int width, bool ask);
    // Asks the caller's terminal whether it shows UTF-8 and what its screen is, at once (see
    // terminal_probe.h), and translates as it answers; blocks for 1.3 s at most, however many
    // bytes come. Keys typed meanwhile stay for the port, in order. Called when the line opens,
    // after set_screen().
    void detect_code_page();
    bool utf8() const { return utf8_ != nullptr; }
    // What the line goes by: the width (0: unknown) and the wrap rule, and whether it adds the
    // line ends an 80-column screen needs.
    int screen_width() const;
    WrapRule wrap_rule() const { return forced_wrap_ != WrapRule::Unknown ? forced_wrap_ : found_wrap_; }
    bool wrapping() const { return columns_.wrapping(); }
    std::size_t tx_pending() const { return tx_.size(); }
    void discard_output() {
        tx_.clear();
        notify_port();
    }

    // DTR falling hangs up lines that can be hung up.
    void set_dtr(bool on);
    void set_rts(bool on) {
        rts_ = on;
        notify_port();
        on_modem_outputs();
    }
    // The UART's divisor latch and line control register, whenever the program sets them.
    virtual void set_line_control(uint16_t /*divisor*/, uint8_t /*lcr*/) {}

    // Host side: pull waiting input and push pending output without blocking. Returns true
    // when something changed (bytes arrived, carrier dropped).
    virtual bool service() { return false; }
    // Host side: push pending output only (before a sleep, whose wait sees any input).
    virtual void send_pending() { service(); }
    // What the host's sleep waits on for this line (see os::wait_for).
    virtual void add_waits(std::vector<os::Waitable>&) const {}
    // How soon the line must be looked at again when none of its waitables is ready (a
    // modem status that none signals); 0 = only when one is.
    virtual uint64_t look_again_us() const { return 0; }
    // SIGHUP from the board: the caller is gone.
    virtual void host_hang_up() {}
    // At power-off: give pending output a short while to leave.
    virtual void drain(int /*timeout_ms*/) {}
    // Closes what the line holds on the host.
    virtual void close() {}

    // What a line holds, whatever the caller sends: from TX_LIMIT bytes waiting for the caller
    // the port sees CTS down, and nothing more is read from the caller while that much waits
    // (telnet answers included) or RX_LIMIT bytes are unread; either goes past its bound by one
    // read's worth at most.
    static constexpr std::size_t TX_LIMIT = 16384;
    static constexpr std::size_t RX_LIMIT = 65536;

protected:
    // Whether the caller is read at all: telnet answers to his own bytes wait in tx_ beside the
    // program's output, so a caller who reads nothing is not read either once that reaches
    // its bound, and TCP's flow control holds him back until it drains.
    bool reading_caller() const {
        return carrier_ && rx_.size() < RX_LIMIT && tx_.size() < TX_LIMIT;
    }
    virtual void on_dtr_dropped() {}
    virtual void on_modem_outputs() {}
    // Bytes from the host, through the translation into rx_ (answers to the caller into tx_).
    void arrived(const uint8_t* bytes, std::size_t size);
    void lose_carrier() {
        carrier_ = false;
        tx_.clear();
        notify_port();
    }
    void transmit_slow(uint8_t byte);
    void notify_port() {
        if (listener_) listener_->line_changed();
    }

    std::deque<uint8_t> rx_;
    std::string tx_;
    bool carrier_ = true;
    bool dtr_ = false;
    bool rts_ = false;
    LineListener* listener_ = nullptr;

private:
    // Host side: serves the line until done() or the deadline (host clock), sleeping in the
    // host's wait.
    template <class Done>
    void serve_until(Done done, uint64_t deadline_us);
    void translate_held_input();
    // Puts the question to the terminal and waits for its answers (see detect_code_page()).
    void ask_terminal(TerminalProbe::Asks asks);
    void update_wrapping() { columns_.set_wrapping(needs_wrapping(screen_width(), wrap_rule())); }

    std::unique_ptr<TelnetFilter> telnet_;
    std::unique_ptr<Utf8Codec> utf8_;
    ColumnTracker columns_;
    // While the terminal is asked, and after that for its late answers until probe_until_us_.
    std::unique_ptr<TerminalProbe> probe_;
    uint64_t probe_until_us_ = 0;
    bool ask_screen_ = false;   // at the door's first escape sequence
    WrapRule forced_wrap_ = WrapRule::Unknown, found_wrap_ = WrapRule::Unknown;
    int forced_width_ = 0, found_width_ = 0, window_width_ = 0;
    std::string decoded_, encoded_, drawn_, keys_;  // scratch of the translation
};

// A line whose far end is a test: bytes, carrier and CTS are set by hand.
class MemoryHostLine : public HostLine {
public:
    bool cts() const override { return cts_ready_; }
    void send(const std::string& bytes) {
        arrived(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        notify_port();
    }
    std::string take_received() {
        std::string out;
        out.swap(tx_);
        notify_port();
        return out;
    }
    void set_carrier(bool present) {
        carrier_ = present;
        notify_port();
    }
    void set_cts(bool ready) {
        cts_ready_ = ready;
        notify_port();
    }
    void set_hang_up_on_dtr_drop(bool on) { hang_up_on_dtr_drop_ = on; }

protected:
    void on_dtr_dropped() override {
        if (hang_up_on_dtr_drop_) lose_carrier();
    }

private:
    bool cts_ready_ = true;
    bool hang_up_on_dtr_drop_ = false;
};

}  // namespace pc::host
