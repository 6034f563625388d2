#include "host/ToolFolder.h"

#include <filesystem>
#include <system_error>

namespace host {

std::string ToolFolderOf(const std::string& executable, ReadmeLayout layout) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(executable).parent_path();
    if (layout == ReadmeLayout::BesideProgramOrInstalled) {
        const fs::path installed = folder.parent_path() / kInstalledDataFolder;
        std::error_code failed;
        if (!fs::is_regular_file(folder / "readme.txt", failed) &&
            fs::is_regular_file(installed / "readme.txt", failed)) {
            return installed.string();
        }
    }
    return folder.string();
}

}  // namespace host
