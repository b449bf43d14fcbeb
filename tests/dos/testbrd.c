/* A test board: answers the soft modem on a COM port as a board does (waits for the ring,
 * ATA, waits for CONNECT and the carrier, takes the rest of the result line), runs the door
 * with DTR left raised, then says "board" on the line when the caller is still there, drops
 * DTR and ends with the door's exit code.
 *
 *   TESTBRD port door [arguments]      port 1-4
 *
 * READY.TXT says when the caller may call. Its own failures: 200 no ring, 201 no connect,
 * 202 the door did not start, 203 usage. */
#include <dos.h>
#include <dpmi.h>
#include <go32.h>
#include <pc.h>
#include <process.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/farptr.h>

static const unsigned BASES[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
static unsigned base;

enum { RBR = 0, THR = 0, IER = 1, FCR = 2, LCR = 3, MCR = 4, LSR = 5, MSR = 6 };
enum { DTR = 0x01, RTS = 0x02, DCD = 0x80, DATA_READY = 0x01, THR_EMPTY = 0x20 };

static unsigned long ticks(void) { return _farpeekl(_dos_ds, 0x46C); }
static unsigned long ticks_for(unsigned seconds) { return seconds * 182UL / 10 + 1; }

static void send(const char *text) {
    for (; *text; ++text) {
        unsigned long start = ticks();
        while (!(inportb(base + LSR) & THR_EMPTY) && ticks() - start < 36) {}
        outportb(base + THR, (unsigned char)*text);
    }
}

/* Reads until `text` has come or the time is up; keeps the last bytes for the log. */
static char seen[512];
static size_t seen_length;

static int wait_for(const char *text, unsigned seconds) {
    unsigned long start = ticks();
    size_t length = strlen(text), matched = 0;
    while (ticks() - start < ticks_for(seconds)) {
        if (!(inportb(base + LSR) & DATA_READY)) {
            __dpmi_yield();
            continue;
        }
        char c = (char)inportb(base + RBR);
        if (seen_length < sizeof seen - 1) seen[seen_length++] = c;
        if (c == text[matched]) {
            if (++matched == length) return 1;
        } else {
            matched = c == text[0] ? 1 : 0;
        }
    }
    return 0;
}

/* Takes what is left of the modem's answer: bytes until the line has been quiet a while. */
static void drain(void) {
    unsigned long quiet = ticks();
    while (ticks() - quiet < 6) {
        if (inportb(base + LSR) & DATA_READY) {
            inportb(base + RBR);
            quiet = ticks();
        }
    }
}

static void note(const char *what) {
    FILE *f = fopen("BOARD.LOG", "a");
    if (!f) return;
    seen[seen_length] = 0;
    fprintf(f, "%s (line: %s)\n", what, seen);
    fclose(f);
}

int main(int argc, char **argv) {
    if (argc < 3 || argv[1][0] < '1' || argv[1][0] > '4') return 203;
    base = BASES[argv[1][0] - '1'];
    outportb(base + IER, 0);
    outportb(base + LCR, 0x80);  /* 115200 bit/s: the modem takes any speed */
    outportb(base + 0, 1);
    outportb(base + 1, 0);
    outportb(base + LCR, 0x03);  /* 8N1 */
    outportb(base + FCR, 0x07);
    outportb(base + MCR, DTR | RTS);
    while (inportb(base + LSR) & DATA_READY) inportb(base + RBR);
    /* The caller may call now: a call that came before DTR was up could be lost. */
    FILE *ready = fopen("READY.TXT", "w");
    if (ready) fclose(ready);

    if (!wait_for("RING", 600)) {
        note("no ring");
        return 200;
    }
    send("ATA\r");
    unsigned long start = ticks();
    int connected = wait_for("CONNECT", 30);
    while (connected && !(inportb(base + MSR) & DCD) && ticks() - start < ticks_for(30)) {}
    if (!connected || !(inportb(base + MSR) & DCD)) {
        note("no connect");
        return 201;
    }
    drain();
    note("connected");

    int code = spawnvp(P_WAIT, argv[2], argv + 2);
    if (code < 0) {
        note("the door did not start");
        return 202;
    }
    /* The door left the line up: the board is still there for the caller. */
    if (inportb(base + MSR) & DCD) send("board\r\n");
    /* The modem sends in its own time after the UART has taken the bytes: give it half a
     * second before the hang-up. */
    start = ticks();
    while (ticks() - start < 10) {}
    outportb(base + MCR, 0);
    note(code == 0 ? "the door ended, 0" : "the door ended, not 0");
    return code;
}
