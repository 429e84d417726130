/*
 * Gives menu shortcuts German key names when no catalogue fits the user's language, and turns an
 * exception that leaves an event handler into an error box.
 */
#include "Application.h"

#include "MessageBoxes.h"

#include <QLocale>

#include <cstring>
#include <exception>

QString TFrameworkTexts::translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                                   int /*n*/) const
{
    if (context && sourceText && std::strcmp(context, "QShortcut") == 0) {
        if (std::strcmp(sourceText, "Ctrl") == 0)
            return QStringLiteral("Strg");
        if (std::strcmp(sourceText, "Shift") == 0)
            return QStringLiteral("Umschalt");
    }
    // A null string means "not translated here": Qt then asks the other installed translators and
    // falls back to the source text, so "Alt" stays "Alt".
    return {};
}

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      m_translations(ChooseLanguage(QLocale::system().uiLanguages()))
{
    if (m_translations.Language().isEmpty())
        installTranslator(&m_frameworkTexts);
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowErrorBox(tr("Unbekannter Fehler"));
    }
    return false;
}
