// The files nrvsetup writes: the door's configuration file and the file that starts the door
// (a DOS or Windows batch file, or a shell script), and the delete of the message file. The
// texts are the same everywhere; writing, deleting and the choice of start file are each
// system's own (host_posix.cpp, host_windows.cpp).
#pragma once

#include <string>
#include <string_view>

// The door's configuration file: keyword, drop-file directory, board, sysop, locked rate.
struct DoorConfig {
    std::string keyword;
    std::string drop_file_dir;
    std::string bbs_name;
    std::string sysop_name;
    std::string locked_rate;
};

// What starts the door from the board.
struct StartFile {
    std::string program_dir;
    std::string program_file;
    std::string config_file;
    std::string bbs_dir;
};

// Five lines as the door reads them, each ended by CR LF.
std::string door_config_text(const DoorConfig& config);

// A name ending in ".bat", in any case: the DOS batch file. Anything else gets a shell script.
bool is_batch_file_name(std::string_view path);
// The four lines of the DOS batch file, CR LF.
std::string batch_file_text(const StartFile& start);
// The same steps for a Windows command prompt: the changes of directory change the drive too,
// and a program or file name with a blank is quoted.
std::string windows_batch_file_text(const StartFile& start);
// The same steps for /bin/sh, each value quoted so that spaces and quotes in paths stay text.
// Lines end in LF alone: a CR would become part of every command.
std::string shell_script_text(const StartFile& start);

// The door a shell script starts: the program file in program_dir when it is there (or a name
// with a path, as it stands); else, for a door installed with nrvsetup (a package puts both in
// /usr/bin and leaves the door's directory to its files), the one in installed_dir; else the
// name as given.
std::string door_program_to_start(const std::string& program_dir, const std::string& program_file,
                                  const std::string& installed_dir);

// What Create Batch File writes for the name typed, on this system: the text, whether it is
// made executable, and a note for the sysop ("" for none). installed_dir is nrvsetup's own
// directory (see door_program_to_start).
struct StartFileText {
    std::string text;
    bool executable = false;
    std::string note;
};
StartFileText start_file_for(const std::string& path, StartFile start,
                             const std::string& installed_dir);

// Replaces the file at `path` whole: the text is written beside it and renamed into place, so
// a failure leaves the old file (or none) and never a half-written one. Returns "" on success,
// else the system's reason. A new file gets read and write permission (and execute when
// `executable`), less the umask; a file that exists keeps its permission.
std::string replace_file(const std::string& path, std::string_view text, bool executable);

enum class DeleteResult { Deleted, Missing, Failed };
// Deletes a file; on failure `reason` holds the system's reason.
DeleteResult delete_file(const std::string& path, std::string& reason);
