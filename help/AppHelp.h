#pragma once
// The application object's help side: its one help-request slot OnHelp and the
// framework's F1 handling that feeds it. The window only sets its context
// (the dynamic property "helpContext"); nothing here knows the window.

#include <QObject>

#include <cstdint>
#include <functional>

class QWidget;

// WinHelp command numbers as the help requests carry them.
constexpr std::uint16_t HELP_CONTEXT = 1;
constexpr std::uint16_t HELP_QUIT = 2;
constexpr std::uint16_t HELP_INDEX = 3;
constexpr std::uint16_t HELP_CONTEXTPOPUP = 8;

// A help-request handler: Command, Data (the context number for HELP_CONTEXT),
// CallHelp (in/out: left true, the framework would go on to its default help).
// Returns whether the request was handled.
using THelpEvent = std::function<bool(std::uint16_t Command, std::int32_t Data, bool& CallHelp)>;

// The dynamic property that carries a widget's help context; 0 or unset means none.
inline constexpr const char* kHelpContextProperty = "helpContext";

class TAppHelp {
public:
    // The application's one help-request handler slot; empty means no handler.
    THelpEvent OnHelp;

    // Hands one request to OnHelp. There is no default help behind the slot, so
    // a request that the handler leaves to the default (CallHelp true, result
    // false) ends here with nothing shown. Returns the handler's result.
    bool HelpCommand(std::uint16_t command, std::int32_t data);
};

// The one application help object, as the framework's Application is one.
TAppHelp& AppHelp();

// The help context of w itself: its "helpContext" property, 0 when unset.
int HelpContextOf(const QWidget* w);

// The help key's walk: from start outward through its parents to the first
// widget whose context is not 0, ending at the window it belongs to (a dialog
// or message box is a window of its own). A popup (a menu, a drop-down list)
// is no boundary: the walk goes on from the widget that opened it.
// Returns 0 when nothing on the way carries a context.
int FindHelpContext(const QWidget* start);

// The framework's F1: an application-wide event filter that takes F1 (without
// Ctrl, Alt, Shift or Meta) where the key is delivered, walks for a context and
// sends HELP_CONTEXT with it through AppHelp(). Where no context is found, the
// key goes on as usual and no request is made.
class THelpKeyFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs the F1 filter on the running QApplication (once; later calls do
// nothing). Call it after the application object exists.
void InstallHelpKey();
