/*
 * Records help traffic by placing lambdas in AppHelp().OnHelp and in the HTML Help observer for as
 * long as a recorder lives, and finds top-level windows that a test did not expect.
 */
#include "HelpTestSupport.h"

#include <QApplication>
#include <QByteArray>
#include <QWidget>

THelpRequestRecorder::THelpRequestRecorder()
{
    AppHelp().OnHelp = [this](std::uint16_t command, std::int32_t data, bool& callHelp) {
        requests.push_back({command, data});
        callHelp = false;
        return true;
    };
}

THelpRequestRecorder::~THelpRequestRecorder()
{
    // The lambda holds this, so it must be gone before the recorder is.
    AppHelp().OnHelp = nullptr;
}

char* toString(const std::vector<TControlRequest>& requests)
{
    QByteArray text;
    for (const TControlRequest& r : requests)
        text += "{\"" + QByteArray::fromStdString(r.file) + "\", " + QByteArray::number(r.command) + ", "
            + QByteArray::number(qulonglong(r.data)) + (r.nullCaller ? "" : ", with caller") + "} ";
    // QTest frees the returned text with delete[], so it has to come from qstrdup.
    return qstrdup(text.constData());
}

TControlRequestRecorder::TControlRequestRecorder()
{
    SetHtmlHelpObserver([this](const THtmlHelpRequest& r) {
        requests.push_back({r.file, r.command, r.data, !r.caller});
    });
}

TControlRequestRecorder::~TControlRequestRecorder()
{
    SetHtmlHelpObserver({});
}

QWidgetList VisibleWindowsBut(const QWidgetList& known)
{
    QWidgetList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !known.contains(w))
            shown << w;
    return shown;
}
