#pragma once
// The one language a user sees, chosen once at start from the desktop's
// languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, as Qt reads them), and
// the catalogues that give it: Vantrel's own (built from translations/,
// embedded in the program) and Qt's (qtbase_<language>.qm). With no
// catalogue of ours for any of the user's languages, the program shows its
// source texts: the window's English texts and the framework's German ones.

#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>

class QCoreApplication;

// The languages Vantrel has a catalogue for.
inline const QStringList kCatalogueLanguages = {QStringLiteral("de"), QStringLiteral("en")};

// The first of uiLanguages ("de-AT", "en-Latn-US", "C", ... in the user's
// order of preference) whose language Vantrel has a catalogue for, as its
// two-letter code; empty when there is none.
QString ChooseLanguage(const QStringList& uiLanguages);

// The language the program shows, once TTranslations is installed; empty
// while the source texts are shown.
QString UiLanguage();

// Installs the catalogues of one language into the application for as long
// as it lives. An empty language installs nothing: the source texts stay.
// Qt's own catalogue is looked for beside the program (translations/, as
// the Windows bundle has it), then where Qt keeps it; without it Qt's own
// texts stay English.
class TTranslations {
public:
    explicit TTranslations(const QString& language);
    ~TTranslations();
    TTranslations(const TTranslations&) = delete;
    TTranslations& operator=(const TTranslations&) = delete;

    QString Language() const { return m_language; }
    // Whether Qt's catalogue for the language was found and installed.
    bool HasQtCatalogue() const { return m_qtInstalled; }

private:
    QString m_language;
    QTranslator m_vantrel;
    QTranslator m_qt;
    bool m_vantrelInstalled = false;
    bool m_qtInstalled = false;
    bool m_localeChanged = false;  // the default locale was set to the language's
};
