#include "host/SettingsStore.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "host/AsciiCase.h"

namespace host {

namespace {

constexpr std::uint32_t kIniFile = 1;
constexpr std::uint32_t kInvalidLocation = 0;
constexpr std::uint32_t kOptionsNone = 0;
constexpr std::uint32_t kIniBufferSize = 255;

struct RootName {
    const char* abbreviation;
    std::uint32_t key;
};

// Compared in this order, the first match winning.
constexpr std::array<RootName, 6> kRoots = {{
    {"HKCU", 0x80000001},
    {"HKLM", 0x80000002},
    {"HKU", 0x80000003},
    {"HKDD", 0x80000006},
    {"HKCC", 0x80000005},
    {"HKCR", 0x80000000},
}};

// A whole decimal integer with an optional sign and nothing else; nothing when the text is no
// number or does not fit 64 bits.
std::optional<std::int64_t> ParseDecimal(const std::string& text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') {
            return std::nullopt;
        }
    }
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return number;
}

// The text form of a value; nothing for a null, which cannot become text.
std::optional<std::string> ToText(const SettingValue& value) {
    if (std::holds_alternative<std::monostate>(value)) {
        return std::nullopt;
    }
    return SettingText(value);
}

// The Boolean reading of a value: a Boolean, any nonzero number, "True"/"False" in any letter
// case or a decimal number's text.
std::optional<bool> ToBoolean(const SettingValue& value) {
    if (const bool* flag = std::get_if<bool>(&value)) {
        return *flag;
    }
    if (const std::int32_t* number = std::get_if<std::int32_t>(&value)) {
        return *number != 0;
    }
    if (const std::string* text = std::get_if<std::string>(&value)) {
        if (EqualsIgnoringAsciiCase(*text, "TRUE")) {
            return true;
        }
        if (EqualsIgnoringAsciiCase(*text, "FALSE")) {
            return false;
        }
        if (const auto number = ParseDecimal(*text)) {
            return *number != 0;
        }
    }
    return std::nullopt;
}

// The 16-bit signed integer that a "D" write stores; a Boolean counts as -1 or 0.
std::optional<std::int16_t> ToInteger16(const SettingValue& value) {
    std::optional<std::int64_t> wide;
    if (const bool* flag = std::get_if<bool>(&value)) {
        wide = *flag ? -1 : 0;
    } else if (const std::int32_t* number = std::get_if<std::int32_t>(&value)) {
        wide = *number;
    } else if (const std::string* text = std::get_if<std::string>(&value)) {
        wide = ParseDecimal(*text);
    }
    if (!wide || *wide < -32768 || *wide > 32767) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(*wide);
}

std::array<std::uint8_t, 4> LittleEndian32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

}  // namespace

std::string SettingText(const SettingValue& value) {
    if (const std::string* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const bool* flag = std::get_if<bool>(&value)) {
        return *flag ? "True" : "False";
    }
    if (const std::int32_t* number = std::get_if<std::int32_t>(&value)) {
        return std::to_string(*number);
    }
    return std::string();
}

std::uint32_t SettingsStore::ResolveRoot(const std::string& Location) {
    const std::string upper = AsciiUpper(Location);
    for (const RootName& root : kRoots) {
        if (upper == root.abbreviation) {
            return root.key;
        }
    }
    // Only a path that names an ordinary file is taken for an INI file; the search sees the
    // location exactly as the caller wrote it.
    if (m_search.FindOrdinaryFile(Location)) {
        return kIniFile;
    }
    return kInvalidLocation;
}

std::int32_t SettingsStore::ReadSetting(const std::string& Location, const std::string& Key,
                                        const std::string& ValueName, const std::string& ValueType,
                                        const SettingValue& Default, SettingValue& Result) {
    Result = Default;
    std::int32_t answer = kInvalid;
    const std::uint32_t root = ResolveRoot(Location);
    if (root == kInvalidLocation) {
        return kInvalid;
    }
    const std::string type = AsciiUpper(ValueType);

    if (root == kIniFile) {
        if (type == "S") {
            const std::optional<std::string> fallback = ToText(Default);
            if (!fallback) {
                // A default with no text form cannot serve as the fallback: the read is
                // abandoned before any call is made.
                return answer;
            }
            std::array<char, kIniBufferSize> buffer{};
            std::uint32_t count = m_profile.GetPrivateProfileStringA(
                Key, ValueName, *fallback, buffer.data(), kIniBufferSize, Location);
            if (count > kIniBufferSize) {
                count = kIniBufferSize;
            }
            Result = std::string(buffer.data(), count);
        } else {
            // No caller of the store reads numbers from INI files, so the integer is asked for
            // but nothing of it is delivered: the default stands.
            m_profile.GetPrivateProfileIntA(Key, ValueName, 0, Location);
        }
        return 0;
    }

    RegistryApi::Key key = 0;
    answer = m_registry.RegOpenKeyExA(root, Key, kOptionsNone, RegistryApi::kKeyQueryValue, key);
    if (answer != 0) {
        return answer;
    }

    std::uint32_t storedType = 0;
    if (type == "S") {
        // A probe with room for nothing asks for the value's size, so that text of any length
        // fits the second query's buffer exactly.
        std::uint8_t probe = 0;
        std::uint32_t size = 0;
        answer = m_registry.RegQueryValueExA(key, ValueName, &storedType, &probe, &size);
        std::vector<std::uint8_t> data;
        if (answer == RegistryApi::kErrorMoreData) {
            data.assign(size, 0);
            answer = m_registry.RegQueryValueExA(key, ValueName, &storedType, data.data(), &size);
        }
        if (answer != 0) {
            m_registry.RegCloseKey(key);
            return answer;
        }
        if (size > 0) {
            // The last byte is taken to be the terminating NUL.
            const std::size_t stored = std::min<std::size_t>(size, data.size());
            const auto textLength = static_cast<std::ptrdiff_t>(stored > 0 ? stored - 1 : 0);
            Result = std::string(data.begin(), data.begin() + textLength);
        }
    } else if (type == "B") {
        std::array<std::uint8_t, 2> data{};
        std::uint32_t size = data.size();
        answer = m_registry.RegQueryValueExA(key, ValueName, &storedType, data.data(), &size);
        if (answer != 0) {
            m_registry.RegCloseKey(key);
            return answer;
        }
        Result = (data[0] | data[1]) != 0;
    } else if (type == "D") {
        std::array<std::uint8_t, 4> data{};
        std::uint32_t size = data.size();
        answer = m_registry.RegQueryValueExA(key, ValueName, &storedType, data.data(), &size);
        if (answer != 0) {
            m_registry.RegCloseKey(key);
            return answer;
        }
        const std::uint32_t bits =
            static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
            static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
        Result = static_cast<std::int32_t>(bits);
    }
    return m_registry.RegCloseKey(key);
}

std::int32_t SettingsStore::WriteSetting(const std::string& Location, const std::string& Key,
                                         const std::string& ValueName, const std::string& ValueType,
                                         const SettingValue& Value) {
    std::int32_t answer = kInvalid;
    const std::uint32_t root = ResolveRoot(Location);
    if (root == kInvalidLocation) {
        return kInvalid;
    }
    const std::string type = AsciiUpper(ValueType);

    if (root == kIniFile) {
        if (type != "S") {
            return kInvalid;
        }
        const std::optional<std::string> text = ToText(Value);
        if (!text) {
            return answer;
        }
        // The INI back end reports nothing, so its answer does not reach the caller.
        m_profile.WritePrivateProfileStringA(Key, ValueName, *text, Location);
        return 0;
    }

    RegistryApi::Key key = 0;
    std::uint32_t disposition = 0;
    answer = m_registry.RegCreateKeyExA(root, Key, "", kOptionsNone,
                                        RegistryApi::kKeySetValue | RegistryApi::kKeyCreateSubKey,
                                        key, &disposition);
    if (answer != 0) {
        return answer;
    }

    // A value that cannot take the form its type letter names is not written; the key created
    // above stays, and the caller gets the create call's answer.
    std::vector<std::uint8_t> data;
    std::uint32_t registryType = 0;
    bool convertible = true;
    if (type == "S") {
        if (const std::optional<std::string> text = ToText(Value)) {
            data.assign(text->begin(), text->end());
            data.push_back(0);
            registryType = RegistryApi::kRegSz;
        } else {
            convertible = false;
        }
    } else if (type == "B") {
        if (const std::optional<bool> flag = ToBoolean(Value)) {
            const std::uint8_t byte = *flag ? 0xFF : 0x00;
            data = {byte, byte};
            registryType = RegistryApi::kRegBinary;
        } else {
            convertible = false;
        }
    } else if (type == "D") {
        if (const std::optional<std::int16_t> number = ToInteger16(Value)) {
            const auto bytes =
                LittleEndian32(static_cast<std::uint32_t>(static_cast<std::int32_t>(*number)));
            data.assign(bytes.begin(), bytes.end());
            registryType = RegistryApi::kRegDword;
        } else {
            convertible = false;
        }
    }

    if (!convertible) {
        m_registry.RegCloseKey(key);
        return answer;
    }
    if (registryType != 0) {
        answer = m_registry.RegSetValueExA(key, ValueName, registryType, data.data(),
                                           static_cast<std::uint32_t>(data.size()));
        if (answer != 0) {
            m_registry.RegCloseKey(key);
            return answer;
        }
    }
    return m_registry.RegCloseKey(key);
}

}  // namespace host
