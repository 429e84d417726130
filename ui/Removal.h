#pragma once
// "Safely remove when done": after a Copy that ended "Fertig", the medium of
// its destination is unmounted and switched off, so it can be pulled at once
// (Linux: through UDisks2, the system's disk service; Windows: the
// configuration manager's eject request, as "Safely Remove Hardware" does).
// What the system refuses (a file still open there, a medium that is no
// removable one, no leave to do it) is said in one line, and nothing else
// changes. Nothing here waits for the system on the UI thread.

#include <QCheckBox>
#include <QObject>
#include <QString>

class TRemoval : public QObject {
    Q_OBJECT
public:
    // box is the window's check box for it: enabled while the system can be
    // asked, its tool tip saying what it does or why it cannot.
    explicit TRemoval(QCheckBox* box, QObject* parent = nullptr);

    // A run into destination has ended; succeeded when with "Fertig" and no
    // error. With the box checked, the medium is removed then.
    void RunEnded(const QString& destination, bool succeeded)
    {
        if (succeeded && m_box->isChecked() && m_box->isEnabled())
            Remove(destination);
    }

    // The texts the status shows, German as the job's are.
    static QString RemovingText() { return tr("Werfe das Medium aus \u2026"); }
    static QString RemovedText() { return tr("Das Medium kann jetzt entfernt werden"); }
    static QString RefusedText(const QString& reason) { return tr("Nicht ausgeworfen: %1").arg(reason); }

signals:
    // A line for the status: the removal under way, done, or refused.
    void Told(const QString& line);

private:
    void Remove(const QString& destination);
    void ShowAvailability();

    QCheckBox* m_box;
};
