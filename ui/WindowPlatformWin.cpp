#include "WindowPlatform.h"

#include <QGuiApplication>

QFont DialogFont()
{
    // The system's dialog font at the size the layout was made for, drawn
    // as its face is, with no width of our own asked for. "MS Shell Dlg 2" is
    // a name the system maps to a face; where Qt's list of faces does not
    // carry it, the platform's default font (the system's message font)
    // stands in, never a face Qt picks by itself.
    QFont font(QStringLiteral("MS Shell Dlg 2"), 8);
    font.setFamilies({QStringLiteral("MS Shell Dlg 2"), QGuiApplication::font().family()});
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void OnSessionEnd(QObject*, std::function<void()>)
{
    // Windows asks first whether the session may end and may then go on
    // after all; there the session's real end stops the run
    // (app/EndSignalsWin.cpp).
}
