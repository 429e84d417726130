#pragma once
// Drive labels read off the UI thread. Asking a drive for its label waits
// for the drive: a network share whose server is gone, a card reader that
// does not answer. Each drive is asked on a thread of its own, so one that
// hangs holds up neither the window nor the other drives; each answer comes
// back through the event loop of the reader's thread.

#include <QChar>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TDriveLabelReader : public QObject {
    Q_OBJECT
public:
    // How one drive's label is read (on a worker thread): the label, empty
    // when the drive has none or cannot be asked.
    using TReadLabel = std::function<QString(QChar letter)>;

    explicit TDriveLabelReader(TReadLabel read, QObject* parent = nullptr);
    // Threads still waiting for a drive are left to end on their own; what
    // they read then is dropped.
    ~TDriveLabelReader() override;

    // Asks every drive of letters; LabelRead follows once for each answer,
    // in the order the drives answer. A thread that cannot be started
    // leaves that drive without a label.
    void Start(const QList<QChar>& letters);

signals:
    void LabelRead(QChar letter, const QString& label);

private:
    struct TMailbox;
    TReadLabel m_read;
    std::shared_ptr<TMailbox> m_mailbox;
};
