#include "ui/qt/QtDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QString>

#include "ui/qt/QtText.h"

namespace ui {

host::MsgAnswer QtDialogs::MsgBox(const std::string& text, host::MsgButtons buttons,
                                  const std::string& title) {
    QMessageBox box(m_owner);
    box.setWindowTitle(ToQt(title));
    // Message texts use CR LF between lines; the box wants LF alone.
    QString shown = ToQt(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(shown);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    if (buttons == host::MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setIcon(QMessageBox::Question);
        return box.exec() == QMessageBox::Yes ? host::MsgAnswer::Yes : host::MsgAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return host::MsgAnswer::OK;
}

std::string QtNameFilter(const std::string& filter) {
    std::string result;
    std::size_t start = 0;
    while (start < filter.size()) {
        const std::size_t descriptionEnd = filter.find('\0', start);
        if (descriptionEnd == std::string::npos) {
            break;
        }
        const std::size_t patternEnd = filter.find('\0', descriptionEnd + 1);
        const std::string description = filter.substr(start, descriptionEnd - start);
        // An empty description ends the list, as a second NUL does in the Windows form.
        if (description.empty()) {
            break;
        }
        const std::string pattern = filter.substr(
            descriptionEnd + 1,
            patternEnd == std::string::npos ? std::string::npos : patternEnd - descriptionEnd - 1);
        if (!result.empty()) {
            result += ";;";
        }
        // Patterns are separated by ";" in the filter and by blanks in Qt's.
        std::string patterns = pattern;
        for (char& c : patterns) {
            if (c == ';') {
                c = ' ';
            }
        }
        result += description + " (" + patterns + ")";
        if (patternEnd == std::string::npos) {
            break;
        }
        start = patternEnd + 1;
    }
    return result;
}

QString WithDefaultSuffix(const QString& path, const QString& suffix) {
    // A folder's name is left alone, so typing it still opens the folder.
    const QFileInfo typed(path);
    if (suffix.isEmpty() || !typed.suffix().isEmpty() || typed.isDir()) {
        return path;
    }
    const QString withSuffix = path + QLatin1Char('.') + suffix;
    return QFileInfo(withSuffix).isFile() ? withSuffix : path;
}

namespace {

// The file dialog for opening, which adds the default extension only where that names an
// existing file: Qt's own default suffix is added to every name without one, so "song" would be
// refused when only "song" exists.
class OpenFileDialog : public QFileDialog {
public:
    OpenFileDialog(QWidget* owner, const QString& title, const QString& suffix)
        : QFileDialog(owner, title), m_suffix(suffix) {}

    // The file chosen, empty when none was.
    QString Chosen() const {
        return m_withSuffix.isEmpty() ? selectedFiles().value(0) : m_withSuffix;
    }

protected:
    void accept() override {
        m_withSuffix.clear();
        const QStringList typed = selectedFiles();
        if (typed.size() == 1) {
            const QString chosen = WithDefaultSuffix(typed.first(), m_suffix);
            // The name with the extension names an existing file, so it is taken as if typed.
            if (chosen != typed.first()) {
                m_withSuffix = chosen;
                QDialog::accept();
                return;
            }
        }
        // The dialog itself refuses a name that does not exist, with its message.
        QFileDialog::accept();
    }

private:
    QString m_suffix;
    QString m_withSuffix;
};

}  // namespace

std::string QtDialogs::ShowOpenDialog(std::int16_t DialogMode, const std::string& DialogTitle,
                                      const std::string& InitialName, const std::string& Filter,
                                      const std::string& InitialDir,
                                      const std::string& DefaultExt) {
    if (DialogMode != 1) {
        return {};
    }
    std::string suffix = DefaultExt;
    if (suffix.rfind("*.", 0) == 0) {
        suffix.erase(0, 2);
    }
    OpenFileDialog dialog(m_owner, ToQt(DialogTitle), ToQt(suffix));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only an existing file can be chosen: the dialog refuses any other name with its message,
    // so the user can correct it instead of the change ending without a word.
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The first filter is the one the dialog starts with.
    dialog.setNameFilter(ToQt(QtNameFilter(Filter)));
    if (!InitialDir.empty()) {
        dialog.setDirectory(QFile::decodeName(InitialDir.c_str()));
    }
    dialog.selectFile(ToQt(InitialName));
    if (dialog.exec() != QDialog::Accepted || dialog.Chosen().isEmpty()) {
        return {};
    }
    return FromQtPath(QFileInfo(dialog.Chosen()).absoluteFilePath());
}

std::string QtDialogs::BrowseFolder(const std::string& Prompt) {
    QFileDialog dialog(m_owner, ToQt(Prompt));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // A game run through Wine lies below a hidden folder, such as ~/.wine/drive_c or Steam's
    // ~/.local/share/Steam, which the user must be able to click through.
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    dialog.setLabelText(QFileDialog::LookIn, ToQt(Prompt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    const QFileInfo chosen(dialog.selectedFiles().first());
    // Only a real folder counts; anything else comes back like a cancel.
    if (!chosen.isDir()) {
        return {};
    }
    return FromQtPath(chosen.absoluteFilePath());
}

}  // namespace ui
