// What a run asks of the desktop around it, heard on a bus of the test's own
// (one dbus-daemon as both the session and the system bus): the login
// manager's sleep inhibitor taken when a run starts and released when it
// ends, however it ends (its descriptor closed), or the desktop portal's
// where there is no login manager; and the notification at the end of a
// long run the user did not watch. The services are stand-ins that own
// their names on that bus and answer as the real ones do: CI has no desktop
// session, so no notification daemon, and no logind.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <poll.h>
#include <unistd.h>

#include "BoxRecorder.h"
#include "EndNotice.h"
#include "JobRunner.h"
#include "MainWindowFixture.h"
#include "PrivateBus.h"
#include "SleepInhibit.h"

namespace {

const QString kStandIns = QStringLiteral("vantrel-stand-ins");

// org.freedesktop.Notifications: records every notice.
class TNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct TNotice {
        QString app, icon, summary, body;
        QVariantMap hints;
    };
    QList<TNotice> Notices;

public slots:
    uint Notify(const QString& app, uint, const QString& icon, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int)
    {
        Notices.append({app, icon, summary, body, hints});
        return uint(Notices.size());
    }
};

// org.freedesktop.login1.Manager: hands out the write end of a pipe as the
// inhibitor and keeps the read end, which sees the end of the file once the
// program has closed its copy. May hold its answer back.
class TLogin : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~TLogin() override
    {
        if (ReadEnd >= 0)
            ::close(ReadEnd);
    }
    QStringList Asked;  // what, who, why, mode
    int ReadEnd = -1;
    bool HoldAnswer = false;
    QDBusMessage Held;

    // Whether the inhibitor handed out has been closed by every holder.
    bool Released() const
    {
        pollfd end{ReadEnd, POLLIN, 0};
        return ReadEnd >= 0 && ::poll(&end, 1, 0) == 1 && (end.revents & POLLHUP);
    }
    void Answer()
    {
        int ends[2];
        QVERIFY(::pipe(ends) == 0);
        ReadEnd = ends[0];
        QDBusConnection::connectToBus(QString(), kStandIns)
            .send(Held.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]))));
        ::close(ends[1]);  // the reply carried its own copy
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode)
    {
        Asked = {what, who, why, mode};
        Held = message();
        setDelayedReply(true);
        if (!HoldAnswer)
            Answer();
        return {};
    }
};

// org.freedesktop.portal.Inhibit, and the request it hands out, which lasts
// until the program closes it.
class TPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    uint Flags = 0;
    QString Reason;
    bool Closed = false;

public slots:
    QDBusObjectPath Inhibit(const QString&, uint flags, const QVariantMap& options)
    {
        Flags = flags;
        Reason = options.value(QStringLiteral("reason")).toString();
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1/vantrel"));
    }
};

class TPortalRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    explicit TPortalRequest(TPortal& portal) : m_portal(portal) {}

public slots:
    void Close() { m_portal.Closed = true; }

private:
    TPortal& m_portal;
};

// The stand-ins on their own connection, owning their names while they live.
struct TStandIns {
    explicit TStandIns(const QString& address, bool withLogin)
        : bus(QDBusConnection::connectToBus(address, kStandIns)),
          request(portal)
    {
        bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                           QDBusConnection::ExportAllSlots);
        bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
        bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal, QDBusConnection::ExportAllSlots);
        bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop/request/1/vantrel"), &request,
                           QDBusConnection::ExportAllSlots);
        bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
        if (withLogin) {
            bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &login, QDBusConnection::ExportAllSlots);
            bus.registerService(QStringLiteral("org.freedesktop.login1"));
        }
    }
    ~TStandIns() { QDBusConnection::disconnectFromBus(kStandIns); }

    QDBusConnection bus;
    TNotifications notifications;
    TLogin login;
    TPortal portal;
    TPortalRequest request;
};

// A window whose run holds until the test lets it go, and ends "Fertig".
std::unique_ptr<TForm1> HeldForm(std::atomic<bool>& go)
{
    auto form = ShowForm();
    if (!form)
        return nullptr;
    form->JobRunner()->SetJobBody([&go](TCopyJob&, const TJobSettings&, const TJobSources&, TJobHost& host) {
        host.EnableCopy(false);
        host.ShowStatus(TJobText::Words("Init"));
        while (!go)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        host.ShowResult(TJobText::Verbatim("3 Files, 1 Disk, 1 Album, 1 MB kopiert"));
        host.ShowStatus(TJobText::Words("Fertig"));
        host.EnableCopy(true);
    });
    return form;
}

}  // namespace

class TestRunNotice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void inhibitorHeldUntilReleased_data();
    void inhibitorHeldUntilReleased();
    void inhibitorAnsweredAfterTheRunEnded();
    void runHoldsTheInhibitor_data();
    void runHoldsTheInhibitor();
    void noticeAfterALongUnwatchedRun_data();
    void noticeAfterALongUnwatchedRun();
    void windowNoticesTheEndOfItsRun();

private:
    std::unique_ptr<TPrivateBus> m_bus;
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestRunNotice::initTestCase()
{
    QString why;
    m_bus = TPrivateBus::Start(why);
    if (!m_bus)
        QSKIP(qPrintable(why));
    // Before the program's first look at either bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->Address().toUtf8());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus->Address().toUtf8());
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    qputenv("HOME", QFile::encodeName(m_home->path()));
}

void TestRunNotice::cleanupTestCase()
{
    m_bus.reset();
}

void TestRunNotice::inhibitorHeldUntilReleased_data()
{
    QTest::addColumn<bool>("login");
    QTest::newRow("the login manager's") << true;
    QTest::newRow("the portal's, without a login manager") << false;
}

void TestRunNotice::inhibitorHeldUntilReleased()
{
    QFETCH(bool, login);
    TStandIns standIns(m_bus->Address(), login);
    TSleepInhibit inhibit;
    inhibit.Take(QStringLiteral("Copying to /media/STICK"));
    QTRY_VERIFY(inhibit.Held());
    if (login) {
        QCOMPARE(standIns.login.Asked, QStringList({"sleep", "Vantrel", "Copying to /media/STICK", "block"}));
        QVERIFY(!standIns.login.Released());
    } else {
        QCOMPARE(standIns.portal.Flags, 4u);  // suspending
        QCOMPARE(standIns.portal.Reason, QStringLiteral("Copying to /media/STICK"));
        QVERIFY(!standIns.portal.Closed);
    }
    inhibit.Release();
    QVERIFY(!inhibit.Held());
    if (login)
        QTRY_VERIFY(standIns.login.Released());
    else
        QTRY_VERIFY(standIns.portal.Closed);
}

// A short run may end before the login manager has answered: the
// inhibitor that comes then is let go at once.
void TestRunNotice::inhibitorAnsweredAfterTheRunEnded()
{
    TStandIns standIns(m_bus->Address(), true);
    standIns.login.HoldAnswer = true;
    TSleepInhibit inhibit;
    inhibit.Take(QStringLiteral("Copying"));
    QTRY_VERIFY(!standIns.login.Asked.isEmpty());
    inhibit.Release();
    standIns.login.Answer();
    QTRY_VERIFY(standIns.login.Released());
    QVERIFY(!inhibit.Held());
}

void TestRunNotice::runHoldsTheInhibitor_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("Fertig") << "Fertig";
    QTest::newRow("stopped with Escape") << "Escape";
    QTest::newRow("the window goes during the run") << "window";
}

void TestRunNotice::runHoldsTheInhibitor()
{
    QFETCH(QString, end);
    TStandIns standIns(m_bus->Address(), true);
    std::atomic<bool> go{false};
    auto form = HeldForm(go);
    QVERIFY(form);
    form->GoClick();
    QTRY_VERIFY(!standIns.login.Asked.isEmpty());
    QCOMPARE(standIns.login.Asked.first(), QStringLiteral("sleep"));
    QTRY_VERIFY(standIns.login.ReadEnd >= 0);
    QVERIFY(!standIns.login.Released());

    TBoxRecorder boxes;  // Enter: Ja to "Kopieren abbrechen?"
    if (end == u"Escape") {
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QTRY_COMPARE(boxes.Boxes.size(), 1);
    }
    go = true;
    if (end == u"window")
        form.reset();
    else
        QTRY_VERIFY(!form->JobRunning());
    QTRY_VERIFY(standIns.login.Released());
}

void TestRunNotice::noticeAfterALongUnwatchedRun_data()
{
    QTest::addColumn<bool>("longRun");
    QTest::addColumn<bool>("watched");  // in the active window
    QTest::addColumn<bool>("notice");
    QTest::newRow("long, not watched") << true << false << true;
    QTest::newRow("long, watched") << true << true << false;
    QTest::newRow("short, not watched") << false << false << false;
}

void TestRunNotice::noticeAfterALongUnwatchedRun()
{
    QFETCH(bool, longRun);
    QFETCH(bool, watched);
    QFETCH(bool, notice);
    TStandIns standIns(m_bus->Address(), true);
    QWidget window;
    if (watched) {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    TEndNotice end(&window);
    if (longRun)
        end.SetLongRun(std::chrono::milliseconds(0));  // as if ten seconds had passed
    end.RunStarted();
    end.ShowResult(QStringLiteral("12 Files, 1 Disk, 40 MB kopiert"));
    end.RunEnded(QStringLiteral("Fertig"));

    // A notice sent after it arrives after any the run's end sent.
    QWidget other;
    TEndNotice after(&other);
    after.SetLongRun(std::chrono::milliseconds(0));
    after.RunStarted();
    after.RunEnded(QStringLiteral("after"));
    QTRY_COMPARE(standIns.notifications.Notices.size(), notice ? 2 : 1);
    QCOMPARE(standIns.notifications.Notices.last().summary, QStringLiteral("Vantrel: after"));
    if (notice) {
        const TNotifications::TNotice& shown = standIns.notifications.Notices.first();
        QCOMPARE(shown.app, QStringLiteral("Vantrel"));
        QCOMPARE(shown.icon, QStringLiteral("vantrel"));
        QCOMPARE(shown.summary, QStringLiteral("Vantrel: Fertig"));
        QCOMPARE(shown.body, QStringLiteral("12 Files, 1 Disk, 40 MB kopiert"));
        QCOMPARE(shown.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("vantrel"));
    }
}

// The window tells its notice when a run starts, its result and its end.
void TestRunNotice::windowNoticesTheEndOfItsRun()
{
    TStandIns standIns(m_bus->Address(), true);
    std::atomic<bool> go{false};
    auto form = HeldForm(go);
    QVERIFY(form);
    auto* notice = form->findChild<TEndNotice*>(QStringLiteral("EndNotice"));
    QVERIFY(notice);
    notice->SetLongRun(std::chrono::milliseconds(0));  // as if ten seconds had passed
    form->GoClick();
    QTRY_COMPARE(form->Status->text(), QStringLiteral("Init"));
    // The user turns to another window and the run goes on.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    go = true;
    QTRY_VERIFY(!form->JobRunning());
    QTRY_COMPARE(standIns.notifications.Notices.size(), 1);
    QCOMPARE(standIns.notifications.Notices.first().summary, QStringLiteral("Vantrel: Fertig"));
    QCOMPARE(standIns.notifications.Notices.first().body, QStringLiteral("3 Files, 1 Disk, 1 Album, 1 MB kopiert"));
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrel"));
    TestRunNotice test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_runnotice.moc"
