#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fakes/ScratchFolder.h"

namespace fakes {

// The body of a fake program that records the file that runs and its arguments, each ended by a
// NUL byte, since a line break may stand inside an argument. The record appears whole, by a
// rename, in a file named after the label and the process.
inline std::string RecordingBody(const std::string& arguments = R"("$0" "$@")") {
    return "printf '%s\\0' " + arguments + " > \"$out.part\" && mv \"$out.part\" \"$out\"\n";
}

// Fake programs, shell scripts that leave a record of each run in one folder, and the records
// they left. Started programs run on their own, so the records are waited for.
class RecordingPrograms {
public:
    using Words = std::vector<std::string>;

    explicit RecordingPrograms(std::string recordsFolder) : m_records(std::move(recordsFolder)) {
        ::mkdir(m_records.c_str(), 0700);
    }

    // Writes a shell script at `path`, its folders included, that records under `label`.
    void Make(const std::string& path, const std::string& label,
              const std::string& body = RecordingBody()) const {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ScratchFolder::Put(path, "#!/bin/sh\nout='" + m_records + "/" + label + "'.$$\n" + body);
        ::chmod(path.c_str(), 0755);
    }

    // The records of `count` runs under `label`, sorted, once they are all there (or after 10 s).
    std::vector<Words> Records(const std::string& label, std::size_t count = 1) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<std::string> files;
        while (files.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            files.clear();
            for (const std::string& name : ScratchFolder::Names(m_records)) {
                if (name.rfind(label + ".", 0) == 0 && !name.ends_with(".part")) {
                    files.push_back(name);
                }
            }
        }
        std::vector<Words> runs;
        for (const std::string& file : files) {
            Words words;
            std::string text = ScratchFolder::Read(m_records + "/" + file);
            for (std::size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos;
                 start = end + 1) {
                words.push_back(text.substr(start, end - start));
            }
            runs.push_back(words);
        }
        std::sort(runs.begin(), runs.end());
        return runs;
    }

    // Forgets every record so far.
    void Clear() const {
        std::filesystem::remove_all(m_records);
        ::mkdir(m_records.c_str(), 0700);
    }

private:
    std::string m_records;
};

}  // namespace fakes
