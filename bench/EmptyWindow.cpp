// The reference for the start-up benchmark: an empty Qt Widgets window with
// the client size and window flags of Vantrel's main window, and nothing in it.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window(nullptr,
                   Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                       | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window.setWindowTitle(QStringLiteral("Empty"));
    window.setFixedSize(727, 439);
    window.show();
    return application.exec();
}
