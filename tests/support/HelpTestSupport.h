#pragma once
// Recorders for the help tests: the application's help requests, the
// requests that reach the HTML Help control, and the windows that came up
// besides the ones a test knows.

#include "AppHelp.h"
#include "HelpControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <QWidgetList>

#include <cstdint>
#include <string>
#include <vector>

struct THelpRequest {
    std::uint16_t command;
    std::int32_t data;
    bool operator==(const THelpRequest&) const = default;
};

// Puts itself into AppHelp().OnHelp and records every request, answering it
// as handled; takes itself out again when destroyed.
class THelpRequestRecorder {
public:
    THelpRequestRecorder();
    ~THelpRequestRecorder();
    THelpRequestRecorder(const THelpRequestRecorder&) = delete;
    THelpRequestRecorder& operator=(const THelpRequestRecorder&) = delete;

    std::vector<THelpRequest> requests;
};

// One request as the HTML Help control got it; nullCaller: from the desktop.
struct TControlRequest {
    std::string file;
    unsigned command;
    std::uintptr_t data;
    bool nullCaller;
    bool operator==(const TControlRequest&) const = default;
};

// What F1 and the end of the program ask of the control.
inline const TControlRequest kContextOne{"Vantrel.chm", HH_HELP_CONTEXT, 1, true};
inline const TControlRequest kCloseAll{"", HH_CLOSE_ALL, 0, true};

// For QCOMPARE's failure message.
char* toString(const std::vector<TControlRequest>& requests);

// Observes the control (SetHtmlHelpObserver) and records every request;
// removes the observer again when destroyed.
class TControlRequestRecorder {
public:
    TControlRequestRecorder();
    ~TControlRequestRecorder();
    TControlRequestRecorder(const TControlRequestRecorder&) = delete;
    TControlRequestRecorder& operator=(const TControlRequestRecorder&) = delete;

    std::vector<TControlRequest> requests;
};

// The top-level widgets that are shown, apart from the ones given.
QWidgetList VisibleWindowsBut(const QWidgetList& known);
