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

void NotifyHtmlHelpObserver(const THtmlHelpRequest& request)
{
    if (const THtmlHelpObserver& observer = Observer())
        observer(request);
}
