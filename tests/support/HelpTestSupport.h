#pragma once
// Recorders for the help tests: the application's help requests, and the
// windows that came up besides the ones a test knows.

#include "AppHelp.h"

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

// The top-level widgets that are shown, apart from the ones given.
QWidgetList VisibleWindowsBut(const QWidgetList& known);
