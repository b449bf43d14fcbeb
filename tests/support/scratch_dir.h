// A scratch directory of the test's own in the system's temporary directory (/tmp, or TMPDIR;
// %TEMP% on Windows), and the file helpers the fixtures share.
// A fixture derives from it, makes it in SetUp and removes it, with all it holds, in TearDown.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

class ScratchDir {
protected:
    // Makes <temporary directory>/<prefix>-NNNNNN, a new one; false when it cannot be made.
    bool make_scratch_dir(const std::string& prefix) {
        namespace fs = std::filesystem;
        std::error_code error;
        fs::path base = fs::temp_directory_path(error);
        if (error) return false;
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            fs::path made = base / (prefix + "-" + std::to_string(random() % 1000000));
            if (fs::create_directory(made, error)) {
                dir = made.generic_string();
                return true;
            }
            if (error) return false;
        }
        return false;
    }
    void remove_scratch_dir() {
        if (dir.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    // Writes the bytes as the file's whole content, making the folders on its way.
    void write_file(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        std::ofstream out(path(name), std::ios::binary);
        out << bytes;
    }
    std::string read_file(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

    std::string dir;
};
