#pragma once
// The application object: every exception that escapes an event handler ends
// in one error box, after which the program goes on with the next event. It
// shows the window in the user's language (l10n/Languages.h).

#include <QApplication>
#include <QTranslator>

#include "Languages.h"

// With no catalogue for the user's language: the German key names the
// framework shows beside menu items ("Strg+A"), as the window's design has
// them. A catalogue's language brings its own from Qt's catalogue.
class TFrameworkTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    TTranslations m_translations;
    TFrameworkTexts m_frameworkTexts;
};
