/*
 * Sends each help request past one replaceable observer, then by command to the platform's
 * control.
 */
#include "HelpControl.h"

#include <utility>

namespace {

THtmlHelpObserver& Observer()
{
    static THtmlHelpObserver observer;
    return observer;
}

}  // namespace

void SetHtmlHelpObserver(THtmlHelpObserver observer)
{
    Observer() = std::move(observer);
}

THelpHandle HtmlHelpA(THelpHandle caller, const char* file, unsigned command, std::uintptr_t data)
{
    try {
        // This runs before the installed check, so requests are observed even without a control. A
        // throwing observer lands in the catch below: the control is never called and the caller
        // gets an empty handle.
        if (const THtmlHelpObserver& observer = Observer())
            observer(THtmlHelpRequest{caller, file ? std::string(file) : std::string(), command, data});
        if (!HtmlHelpInstalled())
            return nullptr;
        switch (command) {
        case HH_HELP_CONTEXT: return file ? ShowHelpTopic(caller, file, data) : nullptr;
        case HH_CLOSE_ALL: CloseAllHelpWindows(caller); return nullptr;
        default: return nullptr;
        }
    } catch (...) {
        // The control reports nothing to its caller but the missing window.
        return nullptr;
    }
}
