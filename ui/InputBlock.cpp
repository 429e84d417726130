#include "InputBlock.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

TInputBlock::TInputBlock(QWidget* window) : QObject(window), m_window(window)
{
    qApp->installEventFilter(this);
}

TInputBlock::~TInputBlock()
{
    qApp->removeEventFilter(this);
}

bool TInputBlock::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod: break;
    default: return false;
    }
    // Qt gives the focus on a mouse press before the application's filters
    // see the event at the widget, so it is stopped at the window as well.
    if (watched->isWindowType()) {
        if (watched != m_window->windowHandle())
            return false;
    } else {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != m_window)
            return false;
    }
    if (event->type() == QEvent::KeyPress && m_onEscape) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Not from inside the filter: the handler may open a modal box.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat())
            QTimer::singleShot(0, this, [this] {
                if (m_onEscape)
                    m_onEscape();
            });
    }
    // An accepted override keeps the shortcut map from acting on the key
    // (Ctrl+A, the Alt+C mnemonic) before the key itself is swallowed here.
    event->accept();
    return true;
}
