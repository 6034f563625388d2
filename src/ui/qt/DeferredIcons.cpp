#include "ui/qt/DeferredIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyleOption>
#include <functional>
#include <memory>
#include <utility>

namespace ui {

namespace {

// An icon made by `make` the first time anything asks for its sizes or pixels.
class DeferredIconEngine : public QIconEngine {
public:
    using Maker = std::function<QIcon()>;

    explicit DeferredIconEngine(Maker make)
        : m_state(std::make_shared<State>(State{std::move(make), {}, false})) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return Icon().isNull(); }
    QString key() const override { return QStringLiteral("grvx3-deferred"); }
    // Copies share the one icon, made once for all of them.
    QIconEngine* clone() const override { return new DeferredIconEngine(m_state); }

private:
    struct State {
        Maker Make;
        QIcon Made;
        bool IsMade;
    };

    explicit DeferredIconEngine(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    const QIcon& Icon() {
        if (!m_state->IsMade) {
            m_state->Made = m_state->Make();
            m_state->IsMade = true;
        }
        return m_state->Made;
    }

    std::shared_ptr<State> m_state;
};

}  // namespace

DeferredIconStyle::DeferredIconStyle(const QString& baseKey) : QProxyStyle(baseKey) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                      const QWidget* widget) const {
    if (standardIcon != SP_ToolBarHorizontalExtensionButton &&
        standardIcon != SP_ToolBarVerticalExtensionButton) {
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
    // The base style picks the arrow's direction from the option or, without one, from the
    // application's layout direction; the widget may be gone by the time the icon is drawn.
    const Qt::LayoutDirection direction =
        option != nullptr ? option->direction : QGuiApplication::layoutDirection();
    QStyle* base = baseStyle();
    return QIcon(new DeferredIconEngine([base, standardIcon, direction] {
        QStyleOption placed;
        placed.direction = direction;
        return base->standardIcon(standardIcon, &placed, nullptr);
    }));
}

void UseDeferredIconStyle() {
    QApplication::setStyle(new DeferredIconStyle(QApplication::style()->name()));
}

}  // namespace ui
