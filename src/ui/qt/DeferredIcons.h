#pragma once

#include <QProxyStyle>

namespace ui {

// The window's style, with the menu bar's overflow button icon read only when it is first drawn.
// The toolkit's menu bar makes that button as it is built, and its icon is an image file that
// has the toolkit look through its image-format plugins before the window's first frame; but
// the button shows only when the menus no longer fit the bar, which File and Help always do.
// Every other icon, and the drawing itself, is the base style's.
class DeferredIconStyle : public QProxyStyle {
public:
    // A proxy of the style named `baseKey` (the one the toolkit chose, with its overrides).
    explicit DeferredIconStyle(const QString& baseKey);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Puts DeferredIconStyle in place of the application's style; call before the first widget.
void UseDeferredIconStyle();

}  // namespace ui
