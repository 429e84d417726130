// The main window the way a screen reader meets it: over the accessibility
// bus (AT-SPI), a separate process (atspi_walk.py, pyatspi) walks the
// window's accessible tree and finds every control by its role and name;
// during a real Copy run it hears the status field's text change up to
// "Fertig". Runs under Xvfb in a session bus of its own (atspi_test.sh),
// which skips when the bus cannot start.

#include <QAction>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "BoxRecorder.h"
#include "MainWindowFixture.h"

namespace {

struct TNode {
    int Depth = 0;
    QString Role;
    QString Name;
    QString Description;
    QString LabelledBy;
    bool Showing = false;
};

// The walker's output so far, read line by line.
class TWalker {
public:
    bool Start()
    {
        const QString script = qEnvironmentVariable("VANTREL_ATSPI_WALKER");
        if (script.isEmpty())
            return false;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString python = qEnvironmentVariable("VANTREL_ATSPI_PYTHON", QStringLiteral("python3"));
        m_process.start(python, {script, QString::number(::getpid())});
        return m_process.waitForStarted(10000);
    }

    // Reads what has come; true once the line is among the lines read.
    bool Has(const QString& line)
    {
        Read();
        return m_lines.contains(line);
    }

    QStringList Lines()
    {
        Read();
        return m_lines;
    }

    void Stop()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

    ~TWalker()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    void Read()
    {
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine()).chopped(1);
    }

    QProcess m_process;
    QStringList m_lines;
};

QList<TNode> Nodes(const QStringList& lines)
{
    QList<TNode> nodes;
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        if (fields.value(0) == u"NODE" && fields.size() >= 7)
            nodes.append({fields[1].toInt(), fields[2], fields[3], fields[4], fields[5], fields[6] == u"showing"});
    }
    return nodes;
}

}  // namespace

class TestMainWindowAtspi : public QObject {
    Q_OBJECT
private slots:
    void screenReaderFindsEveryControlAndHearsTheStatus();
};

void TestMainWindowAtspi::screenReaderFindsEveryControlAndHearsTheStatus()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("src")));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("out")));
    for (int i = 0; i < 12; ++i)
        QVERIFY(MakeFile(root.filePath(QStringLiteral("src/Lied %1.mp3").arg(i)), 20000 + i));
    std::unique_ptr<TForm1> form = ShowForm();
    QVERIFY(form);
    QVERIFY(OpenSourceFolder(*form, root.filePath(QStringLiteral("src")), 12));
    form->DestDirs->SelectPath(root.filePath(QStringLiteral("out")));
    form->SelectAll1->trigger();

    TWalker walker;
    QVERIFY2(walker.Start(), "the walker did not start (VANTREL_ATSPI_WALKER)");
    // The walker's requests are answered by this event loop.
    QTRY_VERIFY_WITH_TIMEOUT(walker.Has(QStringLiteral("READY")) || walker.Has(QStringLiteral("NOAPP")), 60000);
    QVERIFY2(!walker.Has(QStringLiteral("NOAPP")), "the program is not on the accessibility bus");

    // Role and name as AT-SPI reports them; the drop-down by its label.
    struct TExpected {
        const char* role;
        const char* name;
        bool described;
    };
    const TExpected expected[] = {
        {"frame", "Vantrel", false},
        {"panel", "Source", false},
        {"panel", "Destination", false},
        {"tree", "Source folders", true},
        {"tree", "Source files", true},
        {"tree", "Destination folder", true},
        {"combo box", "", true},  // name: the current medium; see below
        {"push button", "Copy", true},
        {"text", "Status", true},
        {"progress bar", "Progress", true},
        {"check box", "Make Albums every", true},
        {"spin button", "Tracks per album", false},
        {"label", "Tracks.", false},
    };
    const QList<TNode> nodes = Nodes(walker.Lines());
    QString tree;
    for (const TNode& node : nodes)
        tree += QStringLiteral("%1%2 '%3' [%4]%5\n")
                    .arg(QString(node.Depth * 2, u' '), node.Role, node.Name, node.LabelledBy,
                         node.Showing ? QString() : QStringLiteral(" hidden"));
    for (const TExpected& control : expected) {
        const QString role = QString::fromLatin1(control.role);
        const QString name = QString::fromUtf8(control.name);
        bool found = false;
        for (const TNode& node : nodes) {
            if (node.Role != role || !node.Showing)
                continue;
            const bool named =
                name.isEmpty() ? node.LabelledBy.split(u'|').contains(QStringLiteral("Medium")) : node.Name == name;
            if (named && (!control.described || !node.Description.isEmpty()))
                found = true;
        }
        QVERIFY2(found,
                 qPrintable(QStringLiteral("no %1 '%2'%3 in the tree:\n%4")
                                .arg(role, name.isEmpty() ? QStringLiteral("labelled Medium") : name,
                                     control.described ? QStringLiteral(" with a description") : QString(), tree)));
    }
    // The label after the tracks field names it.
    bool tracksLabelled = false;
    for (const TNode& node : nodes)
        tracksLabelled = tracksLabelled || (node.Name == u"Tracks per album" && node.LabelledBy.contains(u"Tracks."));
    QVERIFY2(tracksLabelled, qPrintable(tree));
    // Nothing the user can reach is nameless.
    for (const TNode& node : nodes) {
        if (!node.Showing)
            continue;
        if (node.Role == u"push button" || node.Role == u"check box" || node.Role == u"text" || node.Role == u"tree"
            || node.Role == u"tree table" || node.Role == u"progress bar" || node.Role == u"spin button")
            QVERIFY2(!node.Name.isEmpty(), qPrintable(QStringLiteral("a nameless %1 in:\n%2").arg(node.Role, tree)));
    }

    // A real run: the status field's changes reach the bus as they happen.
    TBoxRecorder boxes;
    form->GoClick();
    QTRY_COMPARE_WITH_TIMEOUT(form->Status->text(), QStringLiteral("Fertig"), 30000);
    const QString heard = QStringLiteral("TEXT\tinsert\ttext\tStatus\tFertig");
    QTRY_VERIFY_WITH_TIMEOUT(walker.Has(heard), 20000);
    QStringList statuses;
    for (const QString& line : walker.Lines())
        if (line.startsWith(QStringLiteral("TEXT\tinsert\ttext\tStatus\t")))
            statuses << line.section(u'\t', 4);
    qInfo("status texts heard over the bus: %s", qPrintable(statuses.join(u", ")));
    // More than the end: the steps before it were told as well.
    QVERIFY2(statuses.size() >= 3 && statuses.contains(QStringLiteral("Init")), qPrintable(statuses.join(u", ")));
    QVERIFY2(!walker.Lines().join(u'\n').contains(QStringLiteral("ERROR\t")), qPrintable(walker.Lines().join(u'\n')));
    walker.Stop();
}

QTEST_MAIN(TestMainWindowAtspi)
#include "tst_mainwindow_atspi.moc"
