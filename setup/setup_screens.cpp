#include "setup/setup_screens.h"

#include <array>
#include <string>
#include <string_view>

#include "setup/console.h"
#include "setup/setup_files.h"
#include "setup/setup_ini.h"
#include "setup/setup_print.h"

namespace {

constexpr std::string_view KEY_PROMPT = "|3P|Er|3e|Es|3s |Ea|3n|Ey |3k|Ee|3y |Et|3o |Ec|3o|En|3t|Ei|3n|Eu|3e|E.|3.|E.";
constexpr std::string_view SPLASH_KEY_PROMPT = "|7P|Er|7e|Es|7s |Ea|7n|Ey |7k|Ee|7y |Et|7o |Ec|7o|En|7t|Ei|7n|Eu|7e|E.|7.|E.";

struct DropFileChoice {
    const char* shown;
    const char* keyword;
};
constexpr std::array<DropFileChoice, 8> DROP_FILE_CHOICES = {{
    {"1. GAP (DOOR.SYS)", "GAP"},
    {"2. DORINFO1.DEF", "RBBS"},
    {"3. CHAIN.TXT", "WWIV"},
    {"4. CALLINFO.BBS", "WC"},
    {"5. SFDOORS.DAT", "SF"},
    {"6. TRIBBS", "TRIBBS"},
    {"7. PCBoard", "PCB"},
    {"8. DOOR32.SYS", "DOOR32"},
}};
constexpr char LAST_CHOICE = static_cast<char>('0' + DROP_FILE_CHOICES.size());
// The setup screen's window, rows 11-25: the list scrolls it, so the question ends up this
// many rows above the bottom.
constexpr int WINDOW_TOP = 11;
constexpr int WINDOW_ROWS = 25 - WINDOW_TOP + 1;
constexpr int CHOICE_QUESTION_ROW = WINDOW_ROWS - static_cast<int>(DROP_FILE_CHOICES.size());

std::string rule(int length) { return std::string(static_cast<std::size_t>(length), '\xC4'); }

void press_any_key(std::string_view prompt) {
    setup_print(prompt);
    console_read_key();
}

std::string read_answer() { return console_read_line(ANSWER_LIMIT); }

// A file that could not be written or deleted: one line with its name and the reason.
void show_file_error(std::string_view action, const std::string& name, const std::string& reason) {
    setup_print("|b");
    console_write_text(std::string(action) + " \"" + name + "\": " + reason);
    setup_print("\n");
}

}  // namespace

bool read_setup_ini() {
    switch (load_setup_ini(setup_ini_path, setup_ini)) {
    case SetupIniStatus::Ok:
        return true;
    case SetupIniStatus::Missing:
        setup_print("|4\nError #S1001 - Setup INI File Missing or Corrupt!|b\nPlease report to Norvale\n");
        break;
    case SetupIniStatus::Corrupt:
        setup_print("|4\nError #S1002 - Setup INI File Missing or Corrupt!|b\nPlease report to Norvale\n");
        break;
    }
    press_any_key(KEY_PROMPT);
    return false;
}

void show_splash() {
    console_clear_screen();
    constexpr std::string_view MAKER = "Norvale";
    std::string text = "\n\n\n";
    // Diagonal bands of bullets, the maker's name running down through them.
    for (int row = 0; row < 15; ++row) {
        text += std::string(28, ' ');
        char colour = 0;
        for (int cell = 0; cell < 24; ++cell) {
            int band = (row + cell) % 32;
            char code = band < 8 ? '8' : band < 16 ? '7' : band < 24 ? 'E' : '7';
            if (code != colour) {
                text += '|';
                text += code;
                colour = code;
            }
            bool letter = row >= 1 && row <= static_cast<int>(MAKER.size()) && cell == row + 14;
            text += letter ? MAKER[static_cast<std::size_t>(row - 1)] : '\xF9';
        }
        text += '\n';
    }
    text += '\n';
    text += std::string(24, ' ') + "|EQuality Software for the future!\n\n\n\n";
    setup_print(text);
    press_any_key(SPLASH_KEY_PROMPT);
}

void show_main_menu() {
    console_clear_screen();
    setup_print("|eNorvale All-Purpose Setup Utility\n|a" + rule(44));
    setup_print("\n|3(|eS|3)|e Setup Program");
    setup_print("\n|3(|eR|3)|e Reset Program Data Files");
    setup_print("\n|3(|eC|3)|e Create Batch File");
    setup_print("\n|3(|eQ|3)|e Quit");
    setup_print("\n|a" + rule(44));
    setup_print("\n\n|3Choice [|eS|3,|eR|3,|eC|3,|eQ|3] ");
}

void setup_door() {
    console_show_cursor(true);
    console_set_wrap(true);
    setup_print("|eSetup Program\n");
    setup_print("\n|e");
    console_set_window(WINDOW_TOP, 1, 25, 80);
    console_write_text(setup_ini.ini_title);
    setup_print("\n|3" + rule(80));

    DoorConfig config;
    setup_print("|eWhat is the name of the BBS?  ");
    config.bbs_name = read_answer();
    setup_print("\n\nWhat is the name of the SysOp?  ");
    config.sysop_name = read_answer();
    setup_print("\n\nWhat is the locked COM port rate?  ");
    config.locked_rate = read_answer();
    setup_print("\n\nWhat dropfile do you want to use?");
    std::string list = "|3";
    for (const DropFileChoice& choice : DROP_FILE_CHOICES) list += std::string("\n") + choice.shown;
    setup_print(list);

    console_set_position(CHOICE_QUESTION_ROW, 36);  // after the question and its two spaces
    int digit = 0;
    while (digit == 0) {
        int key = console_read_key();
        if (key >= '1' && key <= LAST_CHOICE) digit = key - '0';
    }
    config.keyword = DROP_FILE_CHOICES[static_cast<std::size_t>(digit - 1)].keyword;
    console_write_text(std::to_string(digit));

    setup_print("|e\n\n\n\n\n\n\n\n\nWhere is the dropfile located (include a backslash(\\) at the end)?  ");
    config.drop_file_dir = read_answer();

    std::string reason = replace_file(setup_ini.ini_config_file, door_config_text(config), false);
    if (!reason.empty()) {
        show_file_error("Cannot create", setup_ini.ini_config_file, reason);
        press_any_key(KEY_PROMPT);
    }

    console_set_window(1, 1, 25, 80);
    show_main_menu();
}

void reset_data_file() {
    setup_print("|eReset Data Files\n\n");
    std::string reason;
    switch (delete_file(setup_ini.ini_data_file, reason)) {
    case DeleteResult::Deleted:
        setup_print("Resetting the data file.\n");
        break;
    case DeleteResult::Missing:
        setup_print("The data file has already been reset!\n");
        break;
    case DeleteResult::Failed:
        // Still there: saying it was reset would be wrong.
        show_file_error("Cannot delete", setup_ini.ini_data_file, reason);
        break;
    }
    press_any_key(KEY_PROMPT);
    show_main_menu();
}

void create_batch_file() {
    console_set_wrap(true);
    setup_print("|eSetup Program\n\n|e");
    console_write_text(setup_ini.ini_title);
    setup_print(" Batch File Creation");
    setup_print("\n|3" + rule(80));

    setup_print("|eEnter the path and name of the batch file:  ");
    std::string path = read_answer();
    StartFile start;
    start.program_file = setup_ini.ini_program_file;
    start.config_file = setup_ini.ini_config_file;
    setup_print("|e\n\nWhere is the program located? (No backslash '\\') - ");
    start.program_dir = read_answer();
    setup_print("|E\n\nWhere is your BBS located? (No backslash '\\') - ");
    start.bbs_dir = read_answer();

    StartFileText file = start_file_for(path, start, setup_program_dir);
    std::string reason = replace_file(path, file.text, file.executable);
    if (!reason.empty()) {
        show_file_error("Cannot create", path, reason);
        press_any_key(KEY_PROMPT);
    } else if (!file.note.empty()) {
        setup_print("|3" + file.note + "\n");
        press_any_key(KEY_PROMPT);
    }
    show_main_menu();
}

int run_nrvsetup() {
    if (!read_setup_ini()) return 0;
    show_splash();
    show_main_menu();
    for (;;) {
        int key = console_read_key();
        if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
        switch (key) {
        case 'S':
            setup_door();
            break;
        case 'R':
            reset_data_file();
            break;
        case 'C':
            create_batch_file();
            break;
        case 'Q':
            setup_print("|EQuit");
            return 0;
        default:
            break;
        }
    }
}
