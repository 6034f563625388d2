// The settings store over the SQLite registry, with key paths, value names and values of any
// bytes: what a write stores is what a read delivers, in the byte form of its type letter; a
// missing key or value answers 2, a bad key path 161 and an invalid location 99, each leaving the
// result at its default.
//
// Input: requests until the input ends. Each request is a byte (even: write, odd: read), the
// location, the key path, the value name, the type letter and a value (for a read, its default).
// Numbers are drawn near the edges of the conversions, so that the fuzzer meets them often.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "FuzzInput.h"
#include "ScratchFolder.h"
#include "fakes/FakeRegistryApi.h"
#include "host/SettingsStore.h"
#include "host/posix/SqliteRegistry.h"

namespace {

using host::SettingValue;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMaxRequests = 32;
constexpr std::int32_t kNotFound = 2;
constexpr std::int32_t kBadPathname = 161;
constexpr std::int32_t kMoreData = 234;

struct Root {
    const char* name;
    host::RegistryApi::Key key;
};
constexpr Root kRoots[] = {
    {"HKCU", 0x80000001}, {"HKLM", 0x80000002}, {"HKU", 0x80000003},
    {"HKDD", 0x80000006}, {"HKCC", 0x80000005}, {"HKCR", 0x80000000},
};

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// A location: one of the six root names in a letter case taken from the input, or any text.
std::string TakeLocation(fuzz::InputReader& input) {
    const std::uint8_t choice = input.Byte();
    if (choice % 8 >= 6) {
        return input.Text(24);
    }
    std::string name = kRoots[choice % 8].name;
    const std::uint8_t caseBits = input.Byte();
    for (std::size_t i = 0; i < name.size(); ++i) {
        if ((caseBits >> i) & 1) {
            name[i] = static_cast<char>(name[i] - 'A' + 'a');
        }
    }
    return name;
}

std::string TakeType(fuzz::InputReader& input) {
    static const char* const kLetters[] = {"S", "B", "D", "s", "b", "d", "X", ""};
    const std::uint8_t choice = input.Byte();
    return choice < 240 ? kLetters[choice % 8] : input.Text(2);
}

// A number near one of the edges the store's conversions meet (16, 32 and 64 bits), or any 32
// bits: a choice byte, then a signed offset from the edge or the four bytes.
std::int64_t TakeNumber(fuzz::InputReader& input) {
    static constexpr std::int64_t kEdges[] = {0,         INT16_MIN, INT16_MAX, INT32_MIN,
                                              INT32_MAX, INT64_MIN, INT64_MAX};
    const std::uint8_t choice = input.Byte() % 8;
    if (choice == std::size(kEdges)) {
        return static_cast<std::int32_t>(input.Long());
    }
    std::int64_t number = kEdges[choice];
    const auto offset = static_cast<std::int8_t>(input.Byte());
    if (__builtin_add_overflow(number, offset, &number)) {
        number = kEdges[choice];
    }
    return number;
}

// A number's decimal text, dressed by the bits of a byte as texts that are or are not numbers.
std::string TakeDecimalText(fuzz::InputReader& input) {
    const std::uint8_t dress = input.Byte();
    std::string text = std::to_string(TakeNumber(input));
    if (dress & 1) {
        text.insert(0, "+");
    }
    if (dress & 2) {
        text.insert(text.find_first_of("0123456789"), "0");
    }
    if (dress & 4) {
        text += ' ';
    }
    return text;
}

// A value: null, any text, a Boolean, a 32-bit integer or a number's text.
SettingValue TakeValue(fuzz::InputReader& input) {
    switch (input.Byte() % 5) {
        case 0:
            return std::monostate{};
        case 1:
            return input.Text(300);
        case 2:
            return (input.Byte() & 1) != 0;
        case 3:
            return static_cast<std::int32_t>(TakeNumber(input));
        default:
            return TakeDecimalText(input);
    }
}

// The forms a value takes, as the store's rules give them.
std::optional<std::string> TextForm(const SettingValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* flag = std::get_if<bool>(&value)) {
        return *flag ? "True" : "False";
    }
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        return std::to_string(*number);
    }
    return std::nullopt;
}

// A sign, then at least one digit and nothing else, within 64 bits.
std::optional<std::int64_t> Decimal(const std::string& text) {
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        at = 1;
    }
    if (at == text.size()) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(text[at] - '0');
        if (magnitude > (UINT64_C(9223372036854775808) - digit) / 10) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (!negative && magnitude > UINT64_C(9223372036854775807)) {
        return std::nullopt;
    }
    return negative ? static_cast<std::int64_t>(0 - magnitude)
                    : static_cast<std::int64_t>(magnitude);
}

std::optional<bool> BooleanForm(const SettingValue& value) {
    if (const auto* flag = std::get_if<bool>(&value)) {
        return *flag;
    }
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        return *number != 0;
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (Upper(*text) == "TRUE" || Upper(*text) == "FALSE") {
            return Upper(*text) == "TRUE";
        }
        if (const auto number = Decimal(*text)) {
            return *number != 0;
        }
    }
    return std::nullopt;
}

std::optional<std::int16_t> Integer16Form(const SettingValue& value) {
    std::optional<std::int64_t> wide;
    if (const auto* flag = std::get_if<bool>(&value)) {
        wide = *flag ? -1 : 0;
    } else if (const auto* number = std::get_if<std::int32_t>(&value)) {
        wide = *number;
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        wide = Decimal(*text);
    }
    if (!wide || *wide < INT16_MIN || *wide > INT16_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(*wide);
}

struct Stored {
    std::uint32_t type;
    Bytes bytes;
};

// The registry type and bytes a write stores; nothing when the value cannot take the form its
// type letter names, or the letter names no type.
std::optional<Stored> StoredForm(const std::string& type, const SettingValue& value) {
    const std::string letter = Upper(type);
    if (letter == "S") {
        const auto text = TextForm(value);
        if (!text) {
            return std::nullopt;
        }
        Bytes bytes(text->begin(), text->end());
        bytes.push_back(0);
        return Stored{host::RegistryApi::kRegSz, bytes};
    }
    if (letter == "B") {
        const auto flag = BooleanForm(value);
        if (!flag) {
            return std::nullopt;
        }
        const std::uint8_t byte = *flag ? 0xFF : 0x00;
        return Stored{host::RegistryApi::kRegBinary, {byte, byte}};
    }
    if (letter == "D") {
        const auto number = Integer16Form(value);
        if (!number) {
            return std::nullopt;
        }
        const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(*number));
        return Stored{
            host::RegistryApi::kRegDword,
            {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
             static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)}};
    }
    return std::nullopt;
}

struct Expected {
    std::int32_t answer;
    SettingValue result;
};

// What a read of stored bytes with a type letter delivers.
Expected ReadOf(const Bytes& bytes, const std::string& type, const SettingValue& fallback) {
    const std::string letter = Upper(type);
    if (letter == "S") {
        if (bytes.empty()) {
            return {0, fallback};
        }
        return {0, std::string(bytes.begin(), bytes.end() - 1)};
    }
    if (letter == "B" || letter == "D") {
        const std::size_t width = letter == "B" ? 2 : 4;
        if (bytes.size() > width) {
            return {kMoreData, fallback};
        }
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bits |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
        }
        if (letter == "B") {
            return {0, bits != 0};
        }
        return {0, static_cast<std::int32_t>(bits)};
    }
    return {0, fallback};
}

bool IsBadPath(const std::string& path) {
    return !path.empty() &&
           (path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string::npos);
}

// The store as the requests so far should have left it, by root key and folded names.
class Model {
public:
    using KeyId = std::pair<host::RegistryApi::Key, std::string>;

    static std::string NameOf(host::RegistryApi::Key key) {
        for (const Root& root : kRoots) {
            if (root.key == key) {
                return root.name;
            }
        }
        return {};
    }

    static std::optional<host::RegistryApi::Key> RootOf(const std::string& location) {
        for (const Root& root : kRoots) {
            if (Upper(location) == root.name) {
                return root.key;
            }
        }
        return std::nullopt;
    }

    void CreateKey(host::RegistryApi::Key root, const std::string& path) {
        const std::string folded = Lower(path);
        for (std::size_t at = folded.find('\\'); at != std::string::npos;
             at = folded.find('\\', at + 1)) {
            m_keys.insert({root, folded.substr(0, at)});
        }
        m_keys.insert({root, folded});
    }

    bool KeyExists(host::RegistryApi::Key root, const std::string& path) const {
        return path.empty() || m_keys.count({root, Lower(path)}) > 0;
    }

    void Store(host::RegistryApi::Key root, const std::string& path, const std::string& name,
               Stored stored) {
        m_values[{root, Lower(path), Lower(name)}] = std::move(stored);
    }

    const Stored* Find(host::RegistryApi::Key root, const std::string& path,
                       const std::string& name) const {
        const auto it = m_values.find({root, Lower(path), Lower(name)});
        return it == m_values.end() ? nullptr : &it->second;
    }

    const std::map<std::tuple<host::RegistryApi::Key, std::string, std::string>, Stored>& Values()
        const {
        return m_values;
    }

private:
    std::set<KeyId> m_keys;
    std::map<std::tuple<host::RegistryApi::Key, std::string, std::string>, Stored> m_values;
};

Expected ExpectedRead(const Model& model, const std::string& location, const std::string& path,
                      const std::string& name, const std::string& type,
                      const SettingValue& fallback) {
    const auto root = Model::RootOf(location);
    if (!root) {
        return {host::SettingsStore::kInvalid, fallback};
    }
    if (IsBadPath(path)) {
        return {kBadPathname, fallback};
    }
    if (!model.KeyExists(*root, path)) {
        return {kNotFound, fallback};
    }
    const std::string letter = Upper(type);
    if (letter != "S" && letter != "B" && letter != "D") {
        return {0, fallback};
    }
    const Stored* stored = model.Find(*root, path, name);
    if (stored == nullptr) {
        return {kNotFound, fallback};
    }
    return ReadOf(stored->bytes, type, fallback);
}

void CheckRead(host::SettingsStore& store, const Model& model, const std::string& location,
               const std::string& path, const std::string& name, const std::string& type,
               const SettingValue& fallback) {
    SettingValue result = std::string("\x01not set");
    const std::int32_t answer = store.ReadSetting(location, path, name, type, fallback, result);
    const Expected expected = ExpectedRead(model, location, path, name, type, fallback);
    FUZZ_CHECK(answer == expected.answer);
    FUZZ_CHECK(result == expected.result);
}

// The bytes of a value as the registry calls themselves deliver them.
void CheckStoredBytes(host::SqliteRegistry& registry, host::RegistryApi::Key root,
                      const std::string& path, const std::string& name, const Stored& stored) {
    host::RegistryApi::Key key = 0;
    FUZZ_CHECK(registry.RegOpenKeyExA(root, path, 0, host::RegistryApi::kKeyQueryValue, key) == 0);
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    FUZZ_CHECK(registry.RegQueryValueExA(key, name, &type, nullptr, &size) == 0);
    Bytes bytes(size);
    FUZZ_CHECK(registry.RegQueryValueExA(key, name, &type, bytes.data(), &size) == 0);
    FUZZ_CHECK(type == stored.type);
    FUZZ_CHECK(bytes == stored.bytes);
    FUZZ_CHECK(registry.RegCloseKey(key) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every input starts from an empty store.
    static const std::string database = fuzz::ScratchFolder() + "/registry.db";
    ::unlink(database.c_str());
    ::unlink((database + "-journal").c_str());

    host::SqliteRegistry registry(database);
    fakes::RecordingProfileApi profile;
    fakes::FakeFileSearch noFiles;
    host::SettingsStore store(registry, profile, noFiles);
    Model model;

    fuzz::InputReader input(data, size);
    for (std::size_t request = 0; request < kMaxRequests && !input.AtEnd(); ++request) {
        const bool isWrite = input.Byte() % 2 == 0;
        const std::string location = TakeLocation(input);
        const std::string path = input.Text(80);
        const std::string name = input.Text(40);
        const std::string type = TakeType(input);
        const SettingValue value = TakeValue(input);

        if (!isWrite) {
            CheckRead(store, model, location, path, name, type, value);
            continue;
        }
        const std::int32_t answer = store.WriteSetting(location, path, name, type, value);
        const auto root = Model::RootOf(location);
        if (!root) {
            FUZZ_CHECK(answer == host::SettingsStore::kInvalid);
            continue;
        }
        if (IsBadPath(path)) {
            FUZZ_CHECK(answer == kBadPathname);
            continue;
        }
        // The key is made even when the value cannot take its type's form.
        FUZZ_CHECK(answer == 0);
        model.CreateKey(*root, path);
        if (auto stored = StoredForm(type, value)) {
            model.Store(*root, path, name, *stored);
        }
        // Read back straight away with the same letter: exactly the value written, in its form.
        CheckRead(store, model, location, path, name, type, std::monostate{});
    }

    // No later write may have changed an earlier value, whatever its type is read as.
    for (const auto& [where, stored] : model.Values()) {
        const auto& [root, path, name] = where;
        CheckStoredBytes(registry, root, path, name, stored);
        const std::string location = Model::NameOf(root);
        for (const char* type : {"S", "B", "D"}) {
            CheckRead(store, model, location, path, name, type, std::monostate{});
        }
    }
    return 0;
}
