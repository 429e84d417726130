#include "HelpTestSupport.h"

#include <QApplication>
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
    AppHelp().OnHelp = nullptr;
}

QWidgetList VisibleWindowsBut(const QWidgetList& known)
{
    QWidgetList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !known.contains(w))
            shown << w;
    return shown;
}
