/*
 * Derives the tool's folder from the program's path alone, touching the file system only to choose
 * between two readme places.
 */
#include "host/ToolFolder.h"

#include <filesystem>

namespace host {

std::string ToolFolderOf(FileSystem& files, const std::string& executable, ReadmeLayout layout) {
    namespace fs = std::filesystem;
    if (executable.empty()) {
        return ".";
    }
    const fs::path folder = fs::path(executable).parent_path();
    if (layout == ReadmeLayout::BesideProgramOrInstalled) {
        // For /usr/bin/editor this gives /usr/share/grvx3-soundtrack-editor.
        const fs::path installed = folder.parent_path() / kInstalledDataFolder;
        // A readme beside the program wins; with none in either place, the program's folder is
        // still the answer.
        if (!files.FileExists((folder / kReadmeName).string()) &&
            files.FileExists((installed / kReadmeName).string())) {
            return installed.string();
        }
    }
    return folder.string();
}

}  // namespace host
