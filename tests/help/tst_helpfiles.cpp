// The help files as built: one per language and system. Each speaks its
// language, carries the picture of the real window, and keeps to its own
// system: the Windows help holds none of the Linux-only parts of the sources
// (nor "/proc", "libchm1", "SIGTERM", "Debian", "UDisks"), the Linux help none of the
// Windows-only parts, and each holds its own system's parts.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

#include <cstring>

#include "ChmFile.h"
#include "HelpControl.h"

namespace {

const QStringList kTopics = {QStringLiteral("main.htm"), QStringLiteral("media.htm"), QStringLiteral("copy.htm"),
                             QStringLiteral("messages.htm"), QStringLiteral("Vantrel.hhc")};

// Text as a reader sees it: no tags, entities of the sources as they are,
// all white space one blank.
QString Plain(QString html)
{
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return html.simplified();
}

// The parts of the sources between <!--system--> and <!--/system-->.
QStringList SystemParts(const QString& language, const QString& system)
{
    QStringList parts;
    const QRegularExpression part(QStringLiteral("<!--%1-->(.*?)<!--/%1-->").arg(system),
                                  QRegularExpression::DotMatchesEverythingOption);
    for (const QString& topic : kTopics) {
        QFile file(QStringLiteral(VANTREL_HELP_SOURCES "/%1/%2").arg(language, topic));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = part.globalMatch(text); match.hasNext();) {
            const QString plain = Plain(match.next().captured(1));
            if (!plain.isEmpty())
                parts << plain;
        }
    }
    return parts;
}

}  // namespace

class TestHelpFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(LoadHtmlHelp(), "chmlib (libchm.so.1) reads the help files"); }
    void cleanupTestCase() { UnloadHtmlHelp(); }

    void eachHelpFileKeepsToItsSystemAndLanguage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("entry");  // of the contents, read in the file's code page
        const QStringList linux = QStringLiteral(VANTREL_LINUX_HELP).split(u'|');
        const QStringList windows = QStringLiteral(VANTREL_WINDOWS_HELP).split(u'|');
        QCOMPARE(linux.size(), 2);
        QCOMPARE(windows.size(), 2);
        const struct {
            const char* name;
            QString path;
            const char* language;
            const char* system;
        } files[] = {{"Linux, English", linux[0], "en", "linux"},
                     {"Linux, German", linux[1], "de", "linux"},
                     {"Windows, English", windows[0], "en", "windows"},
                     {"Windows, German", windows[1], "de", "windows"}};
        for (const auto& file : files) {
            const bool german = std::strcmp(file.language, "de") == 0;
            QTest::newRow(file.name) << file.path << file.language << file.system
                                     << (german ? "Vantrel-Hilfe" : "Vantrel Help")
                                     << (german ? "Das Fenster von Vantrel" : "The Vantrel window")
                                     << (german ? "Medien und ihre Kapazität" : "Media and their capacities");
        }
    }
    void eachHelpFileKeepsToItsSystemAndLanguage()
    {
        QFETCH(QString, path);
        QFETCH(QString, language);
        QFETCH(QString, system);
        QFETCH(QString, title);
        QFETCH(QString, heading);
        QFETCH(QString, entry);
        std::unique_ptr<TChmFile> chm = TChmFile::Open(path);
        QVERIFY2(chm, qPrintable(path));
        QCOMPARE(chm->Title(), title);
        QCOMPARE(chm->TopicForContext(1), std::optional<QString>(QStringLiteral("/main.htm")));

        QString html;
        for (const QString& topic : kTopics) {
            const std::optional<QByteArray> bytes = chm->Read(u'/' + topic);
            QVERIFY2(bytes, qPrintable(topic));
            html += DecodeHelpText(*bytes) + u'\n';
        }
        QVERIFY(html.contains(QStringLiteral("<h1>%1</h1>").arg(heading)));
        QVERIFY(html.contains(QStringLiteral("<param name=\"Name\" value=\"%1\">").arg(entry)));
        QVERIFY2(!html.contains(QStringLiteral("<!--")), "a system's mark is left in the topics");
        const QString text = Plain(html);

        const QString other = system == u"linux" ? QStringLiteral("windows") : QStringLiteral("linux");
        const QStringList own = SystemParts(language, system);
        const QStringList foreign = SystemParts(language, other);
        QVERIFY(own.size() >= 10);
        QVERIFY(foreign.size() >= 10);
        for (const QString& part : own)
            QVERIFY2(text.contains(part), qPrintable(QStringLiteral("missing: ") + part));
        for (const QString& part : foreign)
            QVERIFY2(!text.contains(part), qPrintable(QStringLiteral("of %1: %2").arg(other, part)));
        if (system == u"windows") {
            for (const char* linuxWord : {"/proc", "libchm1", "SIGTERM", "Debian", "KDE", "/media/", "UDisks"})
                QVERIFY2(!text.contains(QLatin1String(linuxWord)), linuxWord);
        } else {
            for (const char* windowsWord : {"hhctrl.ocx", "(C:)", "E:\\"})
                QVERIFY2(!text.contains(QLatin1String(windowsWord)), windowsWord);
        }

        // The picture of the window: the real window's client area.
        const std::optional<QByteArray> picture = chm->Read(QStringLiteral("/window.png"));
        QVERIFY(picture);
        QCOMPARE(QImage::fromData(*picture).size(), QSize(727, 439));
    }
};

QTEST_MAIN(TestHelpFiles)
#include "tst_helpfiles.moc"
