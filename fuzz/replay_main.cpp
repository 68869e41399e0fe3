// Runs a fuzz target over files (a corpus), so that ordinary builds check the
// corpus without libFuzzer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// The entry point of the fuzz target this file is linked with; each input is handed to it once, as
// libFuzzer would.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    int runs = 0;
    for (int a = 1; a < argc; ++a) {
        std::vector<std::filesystem::path> files;
        // A directory argument replays each entry it holds directly, with no recursion and in the
        // iterator's order; any other argument is read as one file.
        if (std::filesystem::is_directory(argv[a])) {
            for (const auto& e : std::filesystem::directory_iterator(argv[a])) files.push_back(e.path());
        } else {
            files.emplace_back(argv[a]);
        }
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            // Reads the whole file as raw bytes; a file that cannot be read gives an empty input,
            // which is still run and counted.
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++runs;
        }
    }
    std::printf("%d inputs replayed\n", runs);
    // Exits with 1 when nothing was replayed, so an empty or mistyped corpus path does not pass
    // silently.
    return runs > 0 ? 0 : 1;
}
