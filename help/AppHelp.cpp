#include "AppHelp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

bool TAppHelp::HelpCommand(std::uint16_t command, std::int32_t data)
{
    bool callHelp = true;
    if (!OnHelp)
        return false;
    return OnHelp(command, data, callHelp);
}

TAppHelp& AppHelp()
{
    static TAppHelp application;
    return application;
}

int HelpContextOf(const QWidget* w)
{
    if (!w)
        return 0;
    bool ok = false;
    const int context = w->property(kHelpContextProperty).toInt(&ok);
    return ok ? context : 0;
}

int FindHelpContext(const QWidget* start)
{
    for (const QWidget* w = start; w; w = w->parentWidget()) {
        if (const int context = HelpContextOf(w))
            return context;
        // A popup belongs to the control that opened it; any other window
        // (the main window, a dialog, a message box) ends the walk.
        if (w->isWindow() && w->windowType() != Qt::Popup)
            break;
    }
    return 0;
}

bool THelpKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    constexpr Qt::KeyboardModifiers kChordKeys =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (key->key() != Qt::Key_F1 || (key->modifiers() & kChordKeys))
        return false;
    // The window system's QWindow sees the key first; wait for the widget it
    // is delivered to (the focus widget, or the open popup).
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    const int context = FindHelpContext(widget);
    if (context == 0)
        return false;
    AppHelp().HelpCommand(HELP_CONTEXT, context);
    return true;
}

void InstallHelpKey()
{
    static QPointer<THelpKeyFilter> installed;
    if (installed || !qApp)
        return;
    installed = new THelpKeyFilter(qApp);
    qApp->installEventFilter(installed);
}
