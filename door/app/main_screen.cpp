#include "door/app/main_screen.h"

#include "door/app/message_entry.h"
#include "door/app/message_view.h"
#include "door/app/pipe_print.h"
#include "door/kit/console/control_codes.h"
#include "door/kit/serial/key_input.h"

namespace {

#define UPPER_HALF_8 "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF"

// A 73-column bar, bright white on cyan with the name from column 34, and its dark grey
// shadow: one column to its right, and a row below shifted one column.
constexpr char TITLE_BAR[] = "|CL|B3|15" "                                 " "Quillo 1.0"
                             "                              " "|B0|08";
constexpr char TITLE_SHADOW[] = "\xDC\n " UPPER_HALF_8 UPPER_HALF_8 UPPER_HALF_8 UPPER_HALF_8
    UPPER_HALF_8 UPPER_HALF_8 UPPER_HALF_8 UPPER_HALF_8 UPPER_HALF_8 "\xDF\n";

int fold(int key) { return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key; }

}  // namespace

int ask_to_post() {
    pipe_print(TITLE_BAR);
    pipe_print(TITLE_SHADOW);
    show_current_message();
    pipe_print("|03Would you like to post a message? (|15yes|03/|15No|03) ");
    for (;;) {
        const int key = fold(door_get_key());
        // Enter, as CR or a lone LF, is the default No.
        if (key == CARRIAGE_RETURN || key == LINE_FEED || key == 'N') {
            pipe_print("|15No\n");
            return 0;
        }
        if (key == 'Y') {
            pipe_print("|15Yes\n");
            enter_message();
            return 1;
        }
    }
}
