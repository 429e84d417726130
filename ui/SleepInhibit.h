#pragma once
// Keeps the system from suspending while a run goes on, as file managers do
// during a copy: a machine that sleeps in the middle leaves a stick half
// written. Linux: the login manager's sleep inhibitor (org.freedesktop.login1,
// held as the file descriptor it hands out), or the desktop portal's where
// there is no login manager (a sandbox); Windows: the thread's execution
// state. Taking it asks without waiting; where nobody can be asked the run
// goes on as before.

#include <QObject>
#include <QString>

#include <memory>

class TSleepInhibit : public QObject {
    Q_OBJECT
public:
    explicit TSleepInhibit(QObject* parent = nullptr);
    ~TSleepInhibit() override;  // releases what is held

    // why is what the system shows to the user who asks what keeps it awake.
    void Take(const QString& why);
    void Release();
    bool Held() const;  // the system has granted it, and it is not released

private:
    struct THold;
    std::unique_ptr<THold> m_hold;
};
