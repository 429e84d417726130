// The run's percentage on the launcher entry: the signal docks read, sent on
// a session bus of the test's own (dbus-run-session).
#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>
#include <QWidget>

#include "TaskbarProgress.h"

class TLauncherEntrySpy : public QObject {
    Q_OBJECT
public:
    QList<QVariantMap> Updates;
    QStringList Entries;

public slots:
    void Update(const QString& entry, const QVariantMap& properties)
    {
        Entries << entry;
        Updates << properties;
    }
};

class TestTaskbarProgress : public QObject {
    Q_OBJECT
private slots:
    void percentagesReachTheLauncherEntry();
};

void TestTaskbarProgress::percentagesReachTheLauncherEntry()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || !QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus (run under dbus-run-session)");
    // The dock listens on a connection of its own, as another program would:
    // Qt holds back what the default connection receives until the event
    // loop first runs and may then hand it over out of order.
    QDBusConnection dock = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("dock"));
    QVERIFY(dock.isConnected());
    TLauncherEntrySpy spy;
    QVERIFY(dock.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                         QStringLiteral("Update"), &spy, SLOT(Update(QString, QVariantMap))));
    QWidget window;
    TTaskbarProgress progress(&window);
    progress.Clear();  // nothing shown yet: nothing to take back
    progress.Show(0);
    progress.Show(37);
    progress.Clear();
    QTRY_COMPARE(spy.Updates.size(), 3);
    QCOMPARE(spy.Entries, QStringList(3, QStringLiteral("application://vantrel.desktop")));
    QCOMPARE(spy.Updates[0].value(QStringLiteral("progress")).toDouble(), 0.0);
    QCOMPARE(spy.Updates[1].value(QStringLiteral("progress")).toDouble(), 0.37);
    QCOMPARE(spy.Updates[1].value(QStringLiteral("progress-visible")).toBool(), true);
    QCOMPARE(spy.Updates[2].value(QStringLiteral("progress-visible")).toBool(), false);
    QDBusConnection::disconnectFromBus(QStringLiteral("dock"));
}

QTEST_MAIN(TestTaskbarProgress)
#include "tst_taskbarprogress.moc"
