// The caller's end of a COM port on the host: what the UART (or the FOSSIL) carries. A line
// buffers what arrived from the host until the port takes it, and what the port sent until
// the host takes it; carrier is "connected", CTS is "the host can take more".
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <poll.h>
#include <termios.h>

namespace pc::host {

class HostLine {
public:
    virtual ~HostLine() = default;

    bool carrier() const { return carrier_; }
    virtual bool cts() const { return carrier_ ? tx_.size() < TX_LIMIT : true; }
    bool dtr() const { return dtr_; }
    bool rts() const { return rts_; }

    // Changes whenever anything a port could see of the line changes.
    uint32_t generation() const { return generation_; }

    std::size_t rx_available() const { return rx_.size(); }
    int peek() const { return rx_.empty() ? -1 : rx_.front(); }
    int take();
    void discard_input() {
        rx_.clear();
        ++generation_;
    }
    // A byte from the port to the caller; dropped when the line is gone.
    void transmit(uint8_t byte);
    std::size_t tx_pending() const { return tx_.size(); }
    void discard_output() {
        tx_.clear();
        ++generation_;
    }

    // DTR falling hangs up lines that can be hung up.
    void set_dtr(bool on);
    void set_rts(bool on) {
        rts_ = on;
        ++generation_;
    }

    // Host side: pull waiting input and push pending output without blocking. Returns true
    // when something changed (bytes arrived, carrier dropped).
    virtual bool service() { return false; }
    virtual void add_poll_fds(std::vector<pollfd>&) const {}
    // SIGHUP from the board: the caller is gone.
    virtual void host_hang_up() {}
    // At power-off: give pending output a short while to leave.
    virtual void drain(int /*timeout_ms*/) {}
    // Closes what the line holds on the host.
    virtual void close() {}

    static constexpr std::size_t TX_LIMIT = 16384;
    static constexpr std::size_t RX_LIMIT = 65536;

protected:
    virtual void on_dtr_dropped() {}
    void lose_carrier() {
        carrier_ = false;
        tx_.clear();
        ++generation_;
    }

    std::deque<uint8_t> rx_;
    std::string tx_;
    bool carrier_ = true;
    bool dtr_ = false;
    bool rts_ = false;
    uint32_t generation_ = 0;
};

// A line whose far end is a test: bytes, carrier and CTS are set by hand.
class MemoryHostLine : public HostLine {
public:
    bool cts() const override { return cts_ready_; }
    void send(const std::string& bytes) {
        for (unsigned char c : bytes) rx_.push_back(c);
        ++generation_;
    }
    std::string take_received() {
        std::string out;
        out.swap(tx_);
        ++generation_;
        return out;
    }
    void set_carrier(bool present) {
        carrier_ = present;
        ++generation_;
    }
    void set_cts(bool ready) {
        cts_ready_ = ready;
        ++generation_;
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

// A line on host descriptors: the program's standard input and output, or one inherited
// descriptor (usually a socket the board passes). Never blocks: sockets are read with
// MSG_DONTWAIT, anything else only after poll() said it is ready, so the descriptor's flags,
// which the board shares, are left alone.
class FdHostLine : public HostLine {
public:
    FdHostLine(int in_fd, int out_fd, bool standard_streams);
    ~FdHostLine() override;
    bool service() override;
    void add_poll_fds(std::vector<pollfd>& fds) const override;
    void host_hang_up() override { disconnect(); }
    void drain(int timeout_ms) override;
    void close() override;
    int in_fd() const { return in_fd_; }
    int out_fd() const { return out_fd_; }

protected:
    void on_dtr_dropped() override;

private:
    void disconnect();
    bool read_some();
    void write_some();

    int in_fd_, out_fd_;
    bool standard_streams_;
    bool in_socket_ = false, out_socket_ = false;
    bool raw_tty_ = false;  // standard input was a terminal put into raw mode
    termios saved_tty_{};
    bool closed_ = false;
};

}  // namespace pc::host
