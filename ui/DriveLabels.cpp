#include "DriveLabels.h"

#include <QMetaObject>

#include <mutex>
#include <thread>
#include <utility>

// Shared by the reader and its threads: a thread posts to the reader only
// while the reader is alive, and the reader says it is gone under the lock.
struct TDriveLabelReader::TMailbox {
    std::mutex lock;
    TDriveLabelReader* reader = nullptr;
};

TDriveLabelReader::TDriveLabelReader(TReadLabel read, QObject* parent)
    : QObject(parent),
      m_read(std::move(read)),
      m_mailbox(std::make_shared<TMailbox>())
{
    m_mailbox->reader = this;
}

TDriveLabelReader::~TDriveLabelReader()
{
    const std::lock_guard<std::mutex> hold(m_mailbox->lock);
    m_mailbox->reader = nullptr;
}

void TDriveLabelReader::Start(const QList<QChar>& letters)
{
    for (const QChar letter : letters) {
        try {
            std::thread([read = m_read, mailbox = m_mailbox, letter] {
                QString label;
                try {
                    label = read(letter);
                } catch (...) {
                    // A drive that cannot be asked keeps the name of its kind.
                }
                const std::lock_guard<std::mutex> hold(mailbox->lock);
                if (TDriveLabelReader* reader = mailbox->reader) {
                    // Posted while the reader is alive; Qt drops it if the
                    // reader goes before the event loop delivers it.
                    QMetaObject::invokeMethod(
                        reader, [reader, letter, label] { emit reader->LabelRead(letter, label); },
                        Qt::QueuedConnection);
                }
            }).detach();
        } catch (...) {
            // No thread: the drive is shown without its label.
        }
    }
}
