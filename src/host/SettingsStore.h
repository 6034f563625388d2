#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "host/FileSearch.h"
#include "host/ProfileApi.h"
#include "host/RegistryApi.h"

namespace host {

// A setting's value: text, a Boolean or a 32-bit integer; std::monostate stands for a value that
// has no text form at all (a null).
using SettingValue = std::variant<std::monostate, std::string, bool, std::int32_t>;

// The settings store: one addressing scheme (location, key, value name, type letter) over the
// registry and INI files. Keeps no state between calls.
class SettingsStore {
public:
    static constexpr std::int32_t kInvalid = 99;

    SettingsStore(RegistryApi& registry, ProfileApi& profile, FileSearch& search)
        : m_registry(registry), m_profile(profile), m_search(search) {}

    // The root key that `Location` names, 1 for an existing INI file, 0 when it is invalid.
    std::uint32_t ResolveRoot(const std::string& Location);

    // Reads one value into `Result`, which starts as `Default`; answers 0, 99 or the failing
    // registry call's code.
    std::int32_t ReadSetting(const std::string& Location, const std::string& Key,
                             const std::string& ValueName, const std::string& ValueType,
                             const SettingValue& Default, SettingValue& Result);

    // Writes one value in the form `ValueType` names; answers 0, 99 or the failing call's code.
    std::int32_t WriteSetting(const std::string& Location, const std::string& Key,
                              const std::string& ValueName, const std::string& ValueType,
                              const SettingValue& Value);

private:
    RegistryApi& m_registry;
    ProfileApi& m_profile;
    FileSearch& m_search;
};

// The text form of a value as a text variable receives it ("True"/"False" for a Boolean, decimal
// for an integer, empty for a null).
std::string SettingText(const SettingValue& value);

}  // namespace host
