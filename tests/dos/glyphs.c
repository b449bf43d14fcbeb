/* Shows all 256 characters of the adapter's font, light grey on black, one after the other
 * from the top left corner of the 80 x 25 text screen with no cursor, and waits for a key: a
 * screenshot of it gives the glyph of every character, to read the text of other screenshots. */
#include <dpmi.h>
#include <go32.h>
#include <sys/movedata.h>

int main(void) {
    __dpmi_regs r = {0};
    r.x.ax = 0x0003;
    __dpmi_int(0x10, &r);
    r.x.ax = 0x0100;
    r.x.cx = 0x2000;
    __dpmi_int(0x10, &r);
    static unsigned char cells[80 * 25 * 2];
    for (int i = 0; i < 80 * 25; ++i) {
        cells[2 * i] = i < 256 ? (unsigned char)i : ' ';
        cells[2 * i + 1] = 0x07;
    }
    dosmemput(cells, sizeof cells, 0xB8000);
    r.x.ax = 0;
    __dpmi_int(0x16, &r);
    return 0;
}
