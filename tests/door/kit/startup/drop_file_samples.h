// One drop file of each text format, laid out as a board of that family writes it for a
// remote caller on COM2 at 19200 bit/s.
#pragma once
#include <string>
#include <vector>

inline std::vector<std::string> sample_door_sys() {
    return {
        "COM2:", "19200", "8", "3", "38400", "Y", "Y", "Y", "Y",
        "Ann Caller",                   // 10 full name
        "Springfield, IL",              // 11
        "217-555-0134",                 // 12 home phone
        "217-555-0199",                 // 13 data phone
        "SECRET",                       // 14
        "110",                          // 15 security
        "42", "11-21-26", "2700",
        "45",                           // 19 minutes left
        "GR",                           // 20
        "23", "N", "1,2,3", "1", "12-31-27", "17", "Z", "4", "12", "0", "1024", "01-15-70",
        "C:\\BBS\\MAIN\\", "C:\\BBS\\GEN\\", "Sam Sysop",
        "Annie",                        // 36 alias
        "00:00", "Y", "Y", "Y", "7", "0", "11-20-26", "14:02", "19:30", "99", "0", "300",
        "2048", "Likes doors", "3", "27",
    };
}

inline std::vector<std::string> sample_dorinfo_def() {
    return {
        "The Board", "SAM", "SYSOP", "COM2", "19200 BAUD,N,8,1", "0",
        "ANN",                          // 7 first name
        "CALLER",                       // 8 last name
        "Springfield, IL",              // 9
        "1",                            // 10 graphics
        "110",                          // 11
        "45",                           // 12 minutes
        "-1",
    };
}

inline std::vector<std::string> sample_chain_txt() {
    return {
        "17",
        "Annie",                        // 2 alias
        "Ann Caller",                   // 3 real name
        "", "34", "F", "0", "11/21/26", "80", "25",
        "110",                          // 11 security
        "0", "0",
        "1",                            // 14 ANSI
        "1",
        "2700.000",                     // 16 seconds left
        "C:\\BBS\\GFILES\\", "C:\\BBS\\DATA\\", "850.LOG",
        "19200",                        // 20 speed
        "2",                            // 21 port
        "The Board", "Sam Sysop", "50520", "120", "0", "0", "0", "0", "8N1", "38400",
    };
}

inline std::vector<std::string> sample_tribbs_sys() {
    return {
        "17",
        "Ann Caller",                   // 2
        "SECRET",
        "110",                          // 4
        "N",
        "Y",                            // 6 ANSI
        "45",                           // 7
        "217-555-0134",                 // 8
        "Springfield, IL", "01/15/70",
        "3",                            // 11 node
        "2",                            // 12 port
        "19200",                        // 13 speed
        "38400", "Y",
        "Y",                            // 16 error correcting
        "The Board", "Sam Sysop",
        "Annie",                        // 19 alias
    };
}

inline std::vector<std::string> sample_callinfo_bbs() {
    return {
        "Ann Caller",                   // 1
        "4",                            // 2 speed code: 19200
        "Springfield, IL",              // 3
        "110",                          // 4
        "45",                           // 5
        "COLOR",                        // 6
        "SECRET", "17", "3", "14:02", "14:02 11-21-26", "A", "0", "99", "0", "2048",
        "217-555-0134",                 // 17
        "11-20-26 19:30", "NOVICE", "Zmodem", "X", "1", "1", "0", "1", "1", "0", "8",
        "COM2",                         // 29
        "", "", "19200",
        "MNP/ARQ Connection",           // 33
        "11-21-26 14:02:11",
        "3",                            // 35 node
        "0",
    };
}

inline std::vector<std::string> sample_sfdoors_dat() {
    return {
        "17",
        "Ann Caller",                   // 2
        "SECRET", "Ann",
        "19200",                        // 5
        "2",                            // 6
        "45",                           // 7
        "50520", "C:\\SF\\",
        "TRUE",                         // 10
        "110",                          // 11
        "4", "12", "90", "50520", "5", "0", "2048", "1", "1",
        "TRUE",                         // 21 error correcting
        "FALSE", "FALSE",
        "3",                            // 24 node
        "FALSE",
    };
}

// DOOR32.SYS as a board writes it for a caller on a serial line (type 1).
inline std::vector<std::string> sample_door32_sys() {
    return {
        "1",                            // 1 line type: serial
        "2",                            // 2 the port's handle
        "19200",                        // 3 speed
        "The Board 1.07",               // 4 board software
        "17",                           // 5 user record
        "Ann Caller",                   // 6 real name
        "Annie",                        // 7 handle
        "110",                          // 8 security
        "45",                           // 9 minutes left
        "1",                            // 10 emulation: ANSI
        "3",                            // 11 node
    };
}
