#include "Languages.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>

namespace {

QString& ShownLanguage()
{
    static QString language;
    return language;
}

// Where Qt's catalogues are: beside the program first (the Windows bundle
// and the portable zip carry them in translations/), then Qt's own folder.
QStringList QtCatalogueFolders()
{
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

}  // namespace

QString ChooseLanguage(const QStringList& uiLanguages)
{
    for (const QString& name : uiLanguages) {
        const QLocale locale(name);
        if (locale.language() == QLocale::C)
            continue;
        const QString code = QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
        if (kCatalogueLanguages.contains(code))
            return code;
    }
    return {};
}

QString UiLanguage()
{
    return ShownLanguage();
}

TTranslations::TTranslations(const QString& language)
{
    if (language.isEmpty() || !QCoreApplication::instance())
        return;
    m_vantrelInstalled = m_vantrel.load(QStringLiteral(":/vantrel/translations/vantrel_%1.qm").arg(language))
        && QCoreApplication::installTranslator(&m_vantrel);
    if (!m_vantrelInstalled)
        return;  // nothing of ours in that language: Qt's alone would mix two
    m_language = language;
    ShownLanguage() = language;
    for (const QString& folder : QtCatalogueFolders()) {
        if (m_qt.load(QStringLiteral("qtbase_") + language, folder)) {
            m_qtInstalled = QCoreApplication::installTranslator(&m_qt);
            break;
        }
    }
    // Texts Qt takes from the locale rather than from a catalogue (the type
    // names of files, sizes, dates) follow the language shown, also where
    // the desktop's locale has another one (LANGUAGE=fr:de).
    if (QLocale().language() != QLocale(language).language()) {
        QLocale::setDefault(QLocale(language));
        m_localeChanged = true;
    }
}

TTranslations::~TTranslations()
{
    if (m_localeChanged)
        QLocale::setDefault(QLocale::system());
    if (m_qtInstalled)
        QCoreApplication::removeTranslator(&m_qt);
    if (m_vantrelInstalled)
        QCoreApplication::removeTranslator(&m_vantrel);
    if (!m_language.isEmpty())
        ShownLanguage().clear();
}
