// Runs one fuzz target's entry point on each of its seeds and regression inputs. A broken property
// aborts with its message, which fails the test of that input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

struct Input {
    std::string name;  // "corpus_..." or "regression_...", from the file name
    std::filesystem::path path;
};

std::vector<Input> InputsIn(const std::string& folder, const std::string& kind) {
    std::vector<Input> inputs;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::string name = kind + "_" + entry.path().filename().string();
        std::replace_if(
            name.begin(), name.end(),
            [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        inputs.push_back({name, entry.path()});
    }
    std::sort(inputs.begin(), inputs.end(),
              [](const Input& a, const Input& b) { return a.name < b.name; });
    return inputs;
}

std::vector<Input> AllInputs() {
    std::vector<Input> inputs = InputsIn(GRVX3_FUZZ_CORPUS, "corpus");
    const std::vector<Input> regressions = InputsIn(GRVX3_FUZZ_REGRESSIONS, "regression");
    inputs.insert(inputs.end(), regressions.begin(), regressions.end());
    return inputs;
}

void PrintTo(const Input& input, std::ostream* os) {
    *os << input.path.filename();
}

class FuzzReplayTest : public testing::TestWithParam<Input> {};

TEST_P(FuzzReplayTest, KeepsEveryProperty) {
    std::ifstream in(GetParam().path, std::ios::binary);
    ASSERT_TRUE(in) << GetParam().path;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The properties are checked inside the entry point; the first one broken ends the process.
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzReplayTest, testing::ValuesIn(AllInputs()),
                         [](const testing::TestParamInfo<Input>& info) { return info.param.name; });

}  // namespace
