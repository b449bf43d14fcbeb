// A fuzz target's LLVMFuzzerTestOneInput run as a plain program over files, one call per file:
// the seeds and findings of each target replayed in a build without libFuzzer.
//   NAME_replay DIR|FILE...
// An input that trips a check aborts (the test fails); one that ends the program from inside
// the target fails it too, since under the fuzzer that is a finding as well.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

std::string current_input;

void fail_if_ended_inside_an_input() {
    if (current_input.empty()) return;
    std::fprintf(stderr, "\nthe program ended inside the target, input %s\n", current_input.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    std::atexit(fail_if_ended_inside_an_input);
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path path = argv[i];
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(path)) {
            inputs.push_back(path);
        } else {
            std::fprintf(stderr, "%s: no such file or directory\n", argv[i]);
            return 1;
        }
    }
    // A replay of nothing proves nothing.
    if (inputs.empty()) {
        std::fputs("no inputs to replay\n", stderr);
        return 1;
    }
    std::sort(inputs.begin(), inputs.end());
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
            return 1;
        }
        current_input = path.string();
        std::fprintf(stderr, "replaying %s\n", current_input.c_str());
        std::fflush(stderr);
        // A copy of exactly the input's size, so that a read past its end shows under a sanitizer.
        std::vector<uint8_t> data(bytes.begin(), bytes.end());
        static uint8_t nothing;
        LLVMFuzzerTestOneInput(data.empty() ? &nothing : data.data(), data.size());
        current_input.clear();
    }
    return 0;
}
