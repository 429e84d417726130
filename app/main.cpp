// Start-up and end of Vantrel.

#include <clocale>

#include "Application.h"
#include "Unit1.h"

int main(int argc, char* argv[])
{
    // File names are ordered with strcoll, so collation follows the user's locale.
    std::setlocale(LC_ALL, "");

    TApplication application(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Vantrel"));
    TApplication::setApplicationDisplayName(QStringLiteral("Vantrel"));

    Form1 = new TForm1;
    Form1->show();
    const int result = application.exec();

    // FormDestroy runs here, while the application object still exists.
    delete Form1;
    Form1 = nullptr;
    return result;
}
