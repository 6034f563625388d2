#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/Dialogs.h"

namespace ui {

// A window's boxes and dialogs, with the window brought up to date with the rows before each one
// opens, so that it shows them as they stand while the box covers it.
class RenderedDialogs : public host::Dialogs {
public:
    // Each box and dialog opens through `dialogs` once `render` has drawn the window anew.
    RenderedDialogs(host::Dialogs& dialogs, std::function<void()> render);

    host::MsgAnswer MsgBox(const std::string& text, host::MsgButtons buttons,
                           const std::string& title) override;
    std::string ShowOpenDialog(std::int16_t DialogMode, const std::string& DialogTitle,
                               const std::string& InitialName, const std::string& Filter,
                               const std::string& InitialDir,
                               const std::string& DefaultExt) override;
    std::string BrowseFolder(const std::string& Prompt) override;

private:
    host::Dialogs& m_dialogs;
    std::function<void()> m_render;
};

}  // namespace ui
