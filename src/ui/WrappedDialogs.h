#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/Dialogs.h"

namespace ui {

// Boxes and dialogs that open through `dialogs`, each inside `wrap`: it is handed the opening of
// the box and makes it, with whatever must come before it or around it.
class WrappedDialogs : public host::Dialogs {
public:
    using Wrap = std::function<void(const std::function<void()>& open)>;

    WrappedDialogs(host::Dialogs& dialogs, Wrap wrap);

    host::MsgAnswer MsgBox(const std::string& text, host::MsgButtons buttons,
                           const std::string& title) override;
    std::string ShowOpenDialog(std::int16_t DialogMode, const std::string& DialogTitle,
                               const std::string& InitialName, const std::string& Filter,
                               const std::string& InitialDir,
                               const std::string& DefaultExt) override;
    std::string BrowseFolder(const std::string& Prompt) override;

private:
    host::Dialogs& m_dialogs;
    Wrap m_wrap;
};

}  // namespace ui
