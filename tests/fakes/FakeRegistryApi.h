#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/FileSearch.h"
#include "host/ProfileApi.h"
#include "host/RegistryApi.h"

namespace fakes {

// A registry of one key that records every call with its arguments. Queries answer from `values`
// the way the Windows call does (size probe, 234 for a small buffer); every answer can be forced.
class RecordingRegistryApi : public host::RegistryApi {
public:
    struct Call {
        std::string name;  // "Open", "Query", "Create", "Set" or "Close"
        Key key = 0;       // the root or handle passed
        std::string text;  // the key path or value name
        std::uint32_t access = 0;
        std::uint32_t options = 0;
        std::string className;
        bool typeGiven = false;
        bool dataGiven = false;
        std::uint32_t size = 0;           // the size passed in
        std::uint32_t type = 0;           // the registry type written
        std::vector<std::uint8_t> bytes;  // the data written
    };

    static constexpr Key kHandle = 0x4242;

    static Call MakeCall(const char* name, Key key, const std::string& text) {
        Call call;
        call.name = name;
        call.key = key;
        call.text = text;
        return call;
    }

    std::int32_t RegOpenKeyExA(Key root, const std::string& subKey, std::uint32_t options,
                               std::uint32_t access, Key& result) override {
        Call call = MakeCall("Open", root, subKey);
        call.access = access;
        call.options = options;
        calls.push_back(call);
        if (openAnswer != 0) {
            return openAnswer;
        }
        result = kHandle;
        openKeys.insert(kHandle);
        return 0;
    }

    std::int32_t RegQueryValueExA(Key key, const std::string& valueName, std::uint32_t* type,
                                  std::uint8_t* data, std::uint32_t* size) override {
        Call call = MakeCall("Query", key, valueName);
        call.typeGiven = type != nullptr;
        call.dataGiven = data != nullptr;
        call.size = size != nullptr ? *size : 0;
        calls.push_back(call);
        const std::size_t queryNumber = ++queries;
        if (failQuery && *failQuery == queryNumber) {
            return failAnswer;
        }
        const auto it = values.find(valueName);
        if (it == values.end()) {
            return kErrorFileNotFound;
        }
        const auto needed = static_cast<std::uint32_t>(it->second.size());
        if (type != nullptr) {
            *type = storedType;
        }
        if (data == nullptr) {
            *size = needed;
            return 0;
        }
        if (*size < needed) {
            *size = needed;
            return kErrorMoreData;
        }
        std::copy(it->second.begin(), it->second.end(), data);
        *size = needed;
        return 0;
    }

    std::int32_t RegCreateKeyExA(Key root, const std::string& subKey, const std::string& className,
                                 std::uint32_t options, std::uint32_t access, Key& result,
                                 std::uint32_t* disposition) override {
        Call call = MakeCall("Create", root, subKey);
        call.className = className;
        call.options = options;
        call.access = access;
        call.dataGiven = disposition != nullptr;
        calls.push_back(call);
        if (createAnswer != 0) {
            return createAnswer;
        }
        result = kHandle;
        openKeys.insert(kHandle);
        return 0;
    }

    std::int32_t RegSetValueExA(Key key, const std::string& valueName, std::uint32_t type,
                                const std::uint8_t* data, std::uint32_t size) override {
        Call call = MakeCall("Set", key, valueName);
        call.type = type;
        call.size = size;
        call.dataGiven = data != nullptr;
        if (data != nullptr) {
            call.bytes.assign(data, data + size);
        }
        calls.push_back(call);
        return setAnswer;
    }

    std::int32_t RegCloseKey(Key key) override {
        calls.push_back(MakeCall("Close", key, ""));
        openKeys.erase(key);
        return closeAnswer;
    }

    // The names of the calls made, in order, e.g. "Open Query Query Close".
    std::string Sequence() const {
        std::string sequence;
        for (const Call& call : calls) {
            sequence += (sequence.empty() ? "" : " ") + call.name;
        }
        return sequence;
    }

    std::map<std::string, std::vector<std::uint8_t>> values;  // by exact value name
    std::uint32_t storedType = kRegSz;
    std::int32_t openAnswer = 0;
    std::int32_t createAnswer = 0;
    std::int32_t setAnswer = 0;
    std::int32_t closeAnswer = 0;
    std::optional<std::size_t> failQuery;  // the 1-based query that answers `failAnswer`
    std::int32_t failAnswer = 0;
    std::size_t queries = 0;
    std::set<Key> openKeys;  // keys handed out and not closed yet
    std::vector<Call> calls;
};

// Profile calls that record their arguments and answer from a script.
class RecordingProfileApi : public host::ProfileApi {
public:
    struct Call {
        std::string name;  // "GetString", "GetInt" or "Write"
        std::string section, entry, text, file;
        std::uint32_t size = 0;
        std::int32_t fallback = 0;
    };

    std::uint32_t GetPrivateProfileStringA(const std::string& section, const std::string& entry,
                                           const std::string& fallback, char* buffer,
                                           std::uint32_t size, const std::string& file) override {
        calls.push_back({.name = "GetString",
                         .section = section,
                         .entry = entry,
                         .text = fallback,
                         .file = file,
                         .size = size,
                         .fallback = 0});
        const std::size_t room = size > 0 ? size - 1 : 0;
        const std::size_t copied = std::min(room, bufferText.size());
        std::memcpy(buffer, bufferText.data(), copied);
        buffer[copied] = '\0';
        return count;
    }

    std::uint32_t GetPrivateProfileIntA(const std::string& section, const std::string& entry,
                                        std::int32_t fallback, const std::string& file) override {
        calls.push_back({.name = "GetInt",
                         .section = section,
                         .entry = entry,
                         .text = "",
                         .file = file,
                         .size = 0,
                         .fallback = fallback});
        return intAnswer;
    }

    bool WritePrivateProfileStringA(const std::string& section, const std::string& entry,
                                    const std::string& value, const std::string& file) override {
        calls.push_back({.name = "Write",
                         .section = section,
                         .entry = entry,
                         .text = value,
                         .file = file,
                         .size = 0,
                         .fallback = 0});
        return writeAnswer;
    }

    std::string bufferText;   // what a string read places in the buffer
    std::uint32_t count = 0;  // the count that a string read answers
    std::uint32_t intAnswer = 0;
    bool writeAnswer = true;
    std::vector<Call> calls;
};

// A directory search that knows a fixed set of file names and records what it was asked.
class FakeFileSearch : public host::FileSearch {
public:
    bool FindOrdinaryFile(const std::string& pattern) override {
        patterns.push_back(pattern);
        return files.count(pattern) > 0;
    }

    std::set<std::string> files;
    std::vector<std::string> patterns;
};

}  // namespace fakes
