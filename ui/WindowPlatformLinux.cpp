#include "WindowPlatform.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QSessionManager>

QFont DialogFont()
{
    // The classic 8-point dialog font; where it is missing, Qt picks the
    // desktop's sans font. Those are wider, and the fixed control sizes were
    // made for the narrow classic font ("Make Albums every " would lose its
    // last letter), so the stand-in is asked for a little narrower.
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    if (QFontInfo(font).family() != font.family())
        font.setStretch(QFont::SemiCondensed);
    return font;
}

void OnSessionEnd(QObject* context, std::function<void()> end)
{
#ifndef QT_NO_SESSIONMANAGER
    // The end of the desktop session stops a run without asking; the close
    // that follows then finds the window already on its way out.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, context,
                     [end = std::move(end)](QSessionManager&) { end(); });
#else
    (void)context;
    (void)end;
#endif
}
