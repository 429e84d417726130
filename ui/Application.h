#pragma once
// The application object: every exception that escapes an event handler ends
// in one error box, after which the program goes on with the next event.

#include <QApplication>
#include <QTranslator>

// The German key names the framework shows beside menu items ("Strg+A").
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
    TFrameworkTexts m_frameworkTexts;
};
