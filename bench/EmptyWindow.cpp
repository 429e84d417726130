// The references for the start-up benchmark: an empty Qt Widgets window with
// the client size and window flags of Vantrel's main window, and nothing in
// it; with --label, the same window showing one line of text, the least a
// window with words in it pays for (the font configuration, a font, and the
// accessibility bridge its first control wakes).

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[])
{
    const bool label = argc > 1 && std::strcmp(argv[1], "--label") == 0;
    QApplication application(argc, argv);
    QWidget window(nullptr,
                   Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                       | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window.setWindowTitle(QStringLiteral("Empty"));
    window.setFixedSize(727, 439);
    if (label)
        (new QLabel(QStringLiteral(" Source "), &window))->move(8, 8);
    window.show();
    return application.exec();
}
