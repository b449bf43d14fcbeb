// The Debian package and the door-directory install of this build, as a sysop meets them: the
// package's fields and files, the door run from the unpacked package for a local logon,
// nrvsetup finding its settings in the shared directory, the manual pages.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/pty_screen.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;
using test_support::PtyScreen;

namespace {

test_support::ProgramRun shell(const std::string& command) {
    return test_support::run_program({.program = "/bin/sh", .args = {"-c", command}});
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files (not directories) under root, as paths from it.
std::set<std::string> files_under(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory()) out.insert(fs::relative(entry.path(), root).string());
    return out;
}

const std::set<std::string> INSTALLED_FILES = {
    "bin/quillo",
    "bin/nrvsetup",
    "bin/quillo-node",
    "share/quillo/nrvsetup.ini",
    "share/quillo/quillo.cfg",
    "share/doc/quillo/README.md",
    "share/doc/quillo/copyright",
    "share/doc/quillo/changelog.gz",
    "share/man/man1/quillo.1.gz",
    "share/man/man1/nrvsetup.1.gz",
    "share/man/man1/quillo-node.1.gz",
};

class ScratchDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillo-package-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    fs::path dir;
};

// The package unpacked as dpkg would install it, under dir/root.
class UnpackedPackage : public ScratchDirectory {
protected:
    void SetUp() override {
        ScratchDirectory::SetUp();
        root = dir / "root";
        test_support::ProgramRun unpack = shell("dpkg -x " + quoted(PACKAGE_FILE) + " " + quoted(root));
        ASSERT_EQ(unpack.status, 0) << unpack.err;
    }
    fs::path root;
};

}  // namespace

TEST(DebianPackage, FieldsNameTheVersionTheArchitectureAndTheLibrariesItNeeds) {
    test_support::ProgramRun fields = shell("dpkg-deb -f " + quoted(PACKAGE_FILE));
    ASSERT_EQ(fields.status, 0) << fields.err;
    const std::string& f = fields.out;
    EXPECT_NE(f.find("Package: quillo\n"), std::string::npos) << f;
    EXPECT_NE(f.find("Version: " QUILLO_VERSION "\n"), std::string::npos) << f;
    EXPECT_NE(f.find("Architecture: " PACKAGE_ARCHITECTURE "\n"), std::string::npos) << f;
    EXPECT_NE(f.find("Maintainer: " QUILLO_MAINTAINER "\n"), std::string::npos) << f;
    EXPECT_NE(f.find("Description: "), std::string::npos) << f;
    // Worked out from the programs by dpkg-shlibdeps, with versions.
    std::string depends = f.substr(f.find("Depends: "));
    depends = depends.substr(0, depends.find('\n'));
    for (const char* library : {"libc6 (>= ", "libncursesw6", "libtinfo6", "libtelnet"})
        EXPECT_NE(depends.find(library), std::string::npos) << depends;
    // The C++ run time is linked into the programs, except in a sanitizer's build.
    EXPECT_EQ(depends.find("libstdc++6") == std::string::npos, CXX_RUNTIME_LINKED_IN) << depends;
    EXPECT_EQ(depends.find("libgcc-s1") == std::string::npos, CXX_RUNTIME_LINKED_IN) << depends;
    // Every extended description line fits lintian's 80 columns.
    std::istringstream lines(f.substr(f.find("Description: ")));
    std::string line;
    std::getline(lines, line);
    int described = 0;
    while (std::getline(lines, line) && line.rfind(' ', 0) == 0) {
        ++described;
        EXPECT_LE(line.size(), 80u) << line;
    }
    EXPECT_GT(described, 0) << f;
}

TEST(DebianPackage, HoldsTheProgramsAndTheirFilesUnderUsrAndNothingElse) {
    test_support::ProgramRun list = shell("dpkg-deb -c " + quoted(PACKAGE_FILE));
    ASSERT_EQ(list.status, 0) << list.err;
    std::set<std::string> files;
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string mode, owner, size, date, time, name;
        words >> mode >> owner >> size >> date >> time >> name;
        EXPECT_EQ(owner, "root/root") << line;
        if (mode[0] == 'd') continue;
        ASSERT_EQ(name.rfind("./usr/", 0), 0u) << line;
        name = name.substr(6);
        files.insert(name);
        EXPECT_EQ(mode, name.rfind("bin/", 0) == 0 ? "-rwxr-xr-x" : "-rw-r--r--") << line;
    }
    EXPECT_EQ(files, INSTALLED_FILES);
}

TEST_F(UnpackedPackage, TheDoorRunsFromItForALocalLogon) {
    fs::path door = dir / "door";
    fs::create_directory(door);
    fs::copy_file(root / "usr/share/quillo/quillo.cfg", door / "quillo.cfg");
    PtyScreen screen({
        .program = (root / "usr/bin/quillo").string(),
        .args = {"quillo.cfg", "LOCAL"},
        .env = {{"QUILLO_DRIVE_C", door.string()}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}},
        .cwd = door.string(),
    });
    ASSERT_TRUE(screen.started()) << screen.error();
    ASSERT_TRUE(screen.wait_for_text("Please enter your name:")) << screen.text();
    screen.send("Sam Sysop\r");
    ASSERT_TRUE(screen.wait_for_text("Would you like to post a message? (yes/No)")) << screen.text();
    EXPECT_TRUE(screen.wait_for_row_text(24, "Sam Sysop")) << screen.text();
    screen.send("N");
    ASSERT_TRUE(screen.wait_for_text("Press any key to continue...")) << screen.text();
    screen.send(" ");
    EXPECT_EQ(screen.wait_exit(), 0);

    test_support::ProgramRun version =
        test_support::run_program({.program = (root / "usr/bin/quillo").string(), .args = {"--version"}});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Quillo " QUILLO_VERSION "\n");
}

// A door directory with nothing in it: the settings come from usr/share/quillo, and the start
// script runs the door installed beside nrvsetup.
TEST_F(UnpackedPackage, SetupTakesItsSettingsFromTheSharedDirectoryAndStartsTheInstalledDoor) {
    fs::path door = dir / "door";
    fs::create_directory(door);
    PtyScreen screen({
        .program = (root / "usr/bin/nrvsetup").string(),
        .args = {},
        .env = {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}},
        .cwd = door.string(),
    });
    ASSERT_TRUE(screen.started()) << screen.error();
    ASSERT_TRUE(screen.wait_for_row_text(24, "Press any key to continue...")) << screen.text();
    screen.send(" ");
    ASSERT_TRUE(screen.wait_for_row_text(9, "Choice [S,R,C,Q]")) << screen.text();
    screen.send("c");
    ASSERT_TRUE(screen.wait_for_text("Enter the path and name of the batch file:")) << screen.text();
    screen.send((door / "start.sh").string() + "\r");
    ASSERT_TRUE(screen.wait_for_text("Where is the program located?")) << screen.text();
    screen.send(door.string() + "\r");
    ASSERT_TRUE(screen.wait_for_text("Where is your BBS located?")) << screen.text();
    screen.send(dir.string() + "\r");
    ASSERT_TRUE(screen.wait_for_text("Wrote a shell script")) << screen.text();
    screen.send(" ");
    ASSERT_TRUE(screen.wait_for_row_text(9, "Choice [S,R,C,Q]")) << screen.text();
    screen.send("q");
    EXPECT_EQ(screen.wait_exit(), 0);
    EXPECT_EQ(read_text(door / "start.sh"),
              "#!/bin/sh\ncd " + door.string() + "\n" + (root / "usr/bin/quillo").string() +
                  " quillo.cfg ${1+\"$1\"}\ncd " + dir.string() + "\n");
}

TEST_F(UnpackedPackage, ManualPagesReadCleanlyAndCoverTheSettingsAndExitCodes) {
    struct Page {
        const char* file;
        std::vector<std::string> parts;
    } pages[] = {
        {"quillo.1.gz", {"QUILLO_COM1", "tcp-listen", "QUILLO_CONSOLE", "QUILLO_DRIVE_C",
                         "EXIT STATUS", "EXAMPLES", "--version", "quillo-node", QUILLO_VERSION}},
        {"nrvsetup.1.gz", {"nrvsetup.ini", "/usr/share/quillo", "EXIT STATUS", "EXAMPLES",
                           "--help"}},
    };
    for (const Page& page : pages) {
        std::string path = quoted((root / "usr/share/man/man1" / page.file).string());
        // groff's warnings (-ww) name any roff mistake; there must be none.
        test_support::ProgramRun check = shell("gzip -dc " + path + " | groff -man -Tutf8 -ww -z");
        EXPECT_EQ(check.status, 0) << page.file;
        EXPECT_EQ(check.err, "") << page.file;
        test_support::ProgramRun text = shell("gzip -dc " + path + " | groff -man -rHY=0 -Tascii -P-cbou");
        ASSERT_EQ(text.status, 0) << text.err;
        for (const std::string& part : page.parts)
            EXPECT_NE(text.out.find(part), std::string::npos) << page.file << ": " << part;
    }
    // man quillo-node shows quillo's page, through its link.
    test_support::ProgramRun node = shell("MANPATH=" + quoted((root / "usr/share/man").string()) +
                                          " MANWIDTH=200 man -P cat quillo-node 2>&1");
    EXPECT_EQ(node.status, 0) << node.out;
    EXPECT_NE(node.out.find("per-node wrapper"), std::string::npos) << node.out;
}

// The door's page keeps up with the PC's settings: every name and value that the settings
// table of pc/host/README.md gives in backquotes is in quillo(1) too.
TEST_F(UnpackedPackage, TheDoorsPageNamesEverySettingOfThePc) {
    std::string page = quoted((root / "usr/share/man/man1/quillo.1.gz").string());
    test_support::ProgramRun text = shell("gzip -dc " + page + " | groff -man -rHY=0 -Tascii -P-cbou");
    ASSERT_EQ(text.status, 0) << text.err;
    auto lower = [](std::string t) {
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    const std::string manual = lower(text.out);
    std::istringstream readme(read_text(HOST_README));
    int rows = 0;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("| `QUILLO_", 0) != 0) continue;
        ++rows;
        // The name and values columns, not the default.
        std::string columns = line.substr(0, line.rfind('|', line.size() - 2));
        for (std::size_t open = columns.find('`'); open != std::string::npos;) {
            std::size_t close = columns.find('`', open + 1);
            if (close == std::string::npos) break;
            std::string word = columns.substr(open + 1, close - open - 1);
            EXPECT_NE(manual.find(lower(word)), std::string::npos) << "quillo(1) lacks " << word;
            open = columns.find('`', close + 1);
        }
    }
    EXPECT_GE(rows, 8) << "the settings table of " << HOST_README << " was not found";
}

// The MIT licence, in the tree's LICENSE and in the package's machine-readable copyright file:
// the same terms, word for word.
TEST_F(UnpackedPackage, CopyrightIsMachineReadableAndGrantsTheLicenceOfTheTree) {
    const std::string copyright = read_text(root / "usr/share/doc/quillo/copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u)
        << copyright;
    EXPECT_NE(copyright.find("\nFiles: *\nCopyright: "), std::string::npos) << copyright;
    EXPECT_NE(copyright.find(" The Quillo developers\nLicense: Expat\n"), std::string::npos) << copyright;
    const std::string licence = read_text(fs::path(SOURCE_DIR) / "LICENSE");
    ASSERT_EQ(licence.rfind("MIT License\n", 0), 0u) << licence;
    EXPECT_NE(licence.find("Copyright (c) "), std::string::npos);
    EXPECT_NE(licence.find(" the Quillo developers\n"), std::string::npos);

    // The stand-alone licence text of the copyright file: its lines indented by one space, an
    // empty line written as " .".
    std::size_t from = copyright.find("\nLicense: Expat\n", copyright.find("\nLicense: Expat\n") + 1);
    ASSERT_NE(from, std::string::npos) << "no stand-alone licence paragraph:\n" << copyright;
    std::istringstream lines(copyright.substr(from + std::string("\nLicense: Expat\n").size()));
    std::string terms;
    for (std::string line; std::getline(lines, line);) {
        ASSERT_FALSE(line.empty() || line[0] != ' ') << line;
        terms += (line == " ." ? "" : line.substr(1)) + "\n";
    }
    const std::string permission = licence.substr(licence.find("Permission is hereby granted"));
    EXPECT_EQ(terms, permission);
}

// A changelog as Debian keeps a native package's: compressed without a name or time stamp,
// its first entry for this version, signed by the package's maintainer.
TEST_F(UnpackedPackage, ChangelogNamesThisVersionAndTheMaintainer) {
    const fs::path changelog = root / "usr/share/doc/quillo/changelog.gz";
    const std::string packed = read_text(changelog);
    ASSERT_GE(packed.size(), 10u);
    EXPECT_EQ(packed.substr(4, 4), std::string(4, '\0')) << "a time stamp in the gzip header";
    EXPECT_EQ(packed[3] & 0x08, 0) << "a file name in the gzip header";
    test_support::ProgramRun text = shell("gzip -dc " + quoted(changelog.string()));
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out.rfind("quillo (" QUILLO_VERSION ") unstable; urgency=", 0), 0u) << text.out;
    EXPECT_NE(text.out.find("\n -- " QUILLO_MAINTAINER "  "), std::string::npos) << text.out;
    // dpkg reads it as a changelog.
    std::ofstream(dir / "changelog") << text.out;
    test_support::ProgramRun parsed = shell("dpkg-parsechangelog -l " + quoted((dir / "changelog").string()) + " -S Maintainer");
    EXPECT_EQ(parsed.status, 0) << parsed.err;
    EXPECT_EQ(parsed.out, QUILLO_MAINTAINER "\n");
}

// The maintainer is a setting of the build: a packager's own name goes into the control file's
// settings and the changelog.
TEST_F(ScratchDirectory, TheMaintainerIsASettingOfThePackageBuild) {
    const std::string maintainer = "Pat Packager <pat@packager.test>";
    test_support::ProgramRun configure = shell(
        quoted(CMAKE_PROGRAM) + " -S " + quoted(SOURCE_DIR) + " -B " + quoted((dir / "build").string()) +
        " -DQUILLO_TESTS=OFF " + quoted("-DQUILLO_MAINTAINER=" + maintainer) + " >/dev/null");
    ASSERT_EQ(configure.status, 0) << configure.err;
    test_support::ProgramRun build = shell(quoted(CMAKE_PROGRAM) + " --build " + quoted((dir / "build").string()) +
                                           " --target package_changelog >/dev/null");
    ASSERT_EQ(build.status, 0) << build.err;
    const std::string settings = read_text(dir / "build/CPackConfig.cmake");
    EXPECT_NE(settings.find("set(CPACK_DEBIAN_PACKAGE_MAINTAINER \"" + maintainer + "\")"), std::string::npos);
    test_support::ProgramRun changelog = shell("gzip -dc " + quoted((dir / "build/packaging/changelog.gz").string()));
    ASSERT_EQ(changelog.status, 0) << changelog.err;
    EXPECT_NE(changelog.out.find("\n -- " + maintainer + "  "), std::string::npos) << changelog.out;
}

// cmake --install --prefix DIR for a door of its own: the same files under DIR, and nrvsetup
// run in DIR/bin (as README tells the sysop) finds its settings.
TEST(DoorDirectoryInstall, SameFilesAndSetupRunsInItsBin) {
    EXPECT_EQ(files_under(INSTALL_DIR), INSTALLED_FILES);
    PtyScreen screen({
        .program = std::string(INSTALL_DIR) + "/bin/nrvsetup",
        .args = {},
        .env = {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}},
        .cwd = std::string(INSTALL_DIR) + "/bin",
    });
    ASSERT_TRUE(screen.started()) << screen.error();
    ASSERT_TRUE(screen.wait_for_row_text(24, "Press any key to continue...")) << screen.text();
    screen.send(" ");
    ASSERT_TRUE(screen.wait_for_row_text(9, "Choice [S,R,C,Q]")) << screen.text();
    screen.send("q");
    EXPECT_EQ(screen.wait_exit(), 0);
}
