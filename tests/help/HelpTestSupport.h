#pragma once
// Fixtures for the help tests: a window shaped like Vantrel's (help context 1
// on the window, the same kinds of focusable controls inside group boxes, a
// popup menu), a recorder for the application's help requests, and a watcher
// that answers modal message boxes.

#include "AppHelp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <cstdint>
#include <vector>

class TTestForm : public QWidget {
public:
    TTestForm()
    {
        setObjectName(QStringLiteral("Form1"));
        setWindowTitle(QStringLiteral("Vantrel"));
        setProperty("helpContext", 1);
        resize(727, 439);

        auto* source = new QGroupBox(QStringLiteral(" Source "), this);
        source->setGeometry(8, 8, 713, 209);
        Named(new QTreeView(source), "SourceDirs")->setGeometry(8, 16, 169, 185);
        Named(new QTreeView(source), "SourceFiles")->setGeometry(192, 16, 513, 185);

        auto* destination = new QGroupBox(QStringLiteral(" Destination "), this);
        destination->setObjectName(QStringLiteral("GroupBox2"));
        destination->setGeometry(8, 224, 713, 209);
        Named(new QTreeView(destination), "DestDirs")->setGeometry(8, 16, 169, 185);
        auto* size = Named(new QComboBox(destination), "Size");
        size->addItems({QStringLiteral("74 min / 650 MB"), QStringLiteral("80 min / 700 MB"),
                        QStringLiteral("32 MB"), QStringLiteral("64 MB")});
        size->setGeometry(192, 16, 145, 22);
        Named(new QPushButton(QStringLiteral("&Copy"), destination), "Go")->setGeometry(368, 16, 75, 25);
        auto* status = Named(new QLineEdit(destination), "Status");
        status->setReadOnly(true);
        status->setGeometry(192, 48, 249, 21);
        Named(new QProgressBar(destination), "MyDone")->setGeometry(192, 80, 249, 17);
        Named(new QCheckBox(QStringLiteral("Make Albums every "), destination), "Albums")
            ->setGeometry(192, 104, 121, 17);
        auto* tracks = Named(new QSpinBox(destination), "sTracks");
        tracks->setRange(5, 50);
        tracks->setGeometry(312, 101, 41, 22);

        FilePopUp = Named(new QMenu(this), "FilePopUp");
        FilePopUp->addAction(QStringLiteral("Select All"));
    }

    QMenu* FilePopUp;

private:
    template <typename W>
    static W* Named(W* w, const char* name)
    {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
};

struct THelpRequest {
    std::uint16_t command;
    std::int32_t data;
    bool operator==(const THelpRequest&) const = default;
};

// Puts itself into AppHelp().OnHelp and records every request, answering it
// as handled; takes itself out again when destroyed.
class THelpRequestRecorder {
public:
    THelpRequestRecorder()
    {
        AppHelp().OnHelp = [this](std::uint16_t command, std::int32_t data, bool& callHelp) {
            requests.push_back({command, data});
            callHelp = false;
            return true;
        };
    }
    ~THelpRequestRecorder() { AppHelp().OnHelp = nullptr; }

    std::vector<THelpRequest> requests;
};

// Answers every modal QMessageBox that comes up, with its default button,
// and remembers what it showed. Polls from the event loop that the box runs.
class TBoxAnswerer {
public:
    struct TSeen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QStringList buttons;
    };

    TBoxAnswerer()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start();
    }

    std::vector<TSeen> seen;

private:
    void Answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == m_answered)
            return;
        m_answered = box;
        TSeen entry{box->windowTitle(), box->text(), box->icon(), {}};
        for (QAbstractButton* button : box->buttons())
            entry.buttons << button->text().remove(u'&');
        seen.push_back(entry);
        if (QAbstractButton* button = box->defaultButton())
            button->click();
        else
            box->reject();
    }

    QTimer m_timer;
    QPointer<QMessageBox> m_answered;
};

// The top-level widgets that are shown, apart from the ones given.
inline QWidgetList VisibleWindowsBut(const QWidgetList& known)
{
    QWidgetList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !known.contains(w))
            shown << w;
    return shown;
}
