#include "HelpHook.h"

#include "HelpControl.h"
#include "Languages.h"

#include <QMessageBox>

#include <algorithm>
#include <thread>
#include <vector>
#include <utility>

namespace {

// The handler a hook installs; its type lets a hook tell its own handler
// (and another hook's) from anyone else's.
struct THookHandler {
    THookHelpSystem* hook;
    bool operator()(std::uint16_t command, std::int32_t data, bool& callHelp) const
    {
        return hook->HelpHook(command, data, callHelp);
    }
};

THookHelpSystem* HookOf(const THelpEvent& handler)
{
    const THookHandler* own = handler.target<THookHandler>();
    return own ? own->hook : nullptr;
}

// Every hook alive, so one released out of turn can be taken out of the chain.
std::vector<THookHelpSystem*>& LiveHooks()
{
    static std::vector<THookHelpSystem*> hooks;
    return hooks;
}

}  // namespace

THookHelpSystem::THookHelpSystem(std::string helpFile, std::string windowDefinition)
    : m_helpFile(std::move(helpFile)),
      m_windowDefinition(std::move(windowDefinition)),
      m_savedOnHelp(AppHelp().OnHelp)
{
    AppHelp().OnHelp = THookHandler{this};
    LiveHooks().push_back(this);
}

THookHelpSystem::~THookHelpSystem()
{
    CloseAllHelpWindows();
    std::vector<THookHelpSystem*>& live = LiveHooks();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (HookOf(AppHelp().OnHelp) == this) {
        AppHelp().OnHelp = std::move(m_savedOnHelp);
        return;
    }
    for (THookHelpSystem* later : live) {
        if (HookOf(later->m_savedOnHelp) == this) {
            later->m_savedOnHelp = std::move(m_savedOnHelp);
            return;
        }
    }
}

bool THookHelpSystem::HelpHook(std::uint16_t Command, std::int32_t Data, bool& CallHelp) noexcept
{
    CallHelp = false;
    if (Command != HELP_CONTEXT)
        return true;
    try {
        if (!HtmlHelpInstalled()) {
            ShowHtmlHelpNotInstalled();
            return true;
        }
        std::string file = LanguageHelpFile(m_helpFile);
        if (!m_windowDefinition.empty())
            file += '>' + m_windowDefinition;
        // The desktop (nullptr) calls, so the help window belongs to no window of ours.
        const auto context = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(Data));
        if (const THelpHandle window = HtmlHelpA(nullptr, file.c_str(), HH_HELP_CONTEXT, context))
            BringHelpWindowToFront(window);
        else if (!HelpFileFound(file.c_str()))
            ShowHelpFileMissing(m_helpFile);  // F1 never goes unanswered
        // A file that is there without the topic: the control's own affair.
    } catch (...) {
        // A help request never takes the program down; the control shows what it can.
    }
    return true;
}

void CloseAllHelpWindows() noexcept
{
    if (HtmlHelpInstalled())
        HtmlHelpA(nullptr, nullptr, HH_CLOSE_ALL, 0);
    std::this_thread::yield();
}

namespace {

void ShowHelpWarning(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vantrel"), text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace

void ShowHtmlHelpNotInstalled()
{
    ShowHelpWarning(QCoreApplication::translate("THookHelpSystem", kHtmlHelpNotInstalled));
}

void ShowHelpFileMissing(const std::string& helpFile)
{
    ShowHelpWarning(HelpFileMissingText(helpFile));
}

std::string LanguageHelpFile(const std::string& helpFile)
{
    const std::string language = UiLanguage().toStdString();
    if (language.empty() || language == "en")
        return helpFile;
    const std::size_t dot = helpFile.rfind('.');
    const std::string localized = dot == std::string::npos
        ? helpFile + '_' + language
        : helpFile.substr(0, dot) + '_' + language + helpFile.substr(dot);
    return HelpFileFound(localized.c_str()) ? localized : helpFile;
}

QString HelpFileMissingText(const std::string& helpFile)
{
    return QCoreApplication::translate("THookHelpSystem", kHelpFileMissing)
        .arg(QString::fromLocal8Bit(helpFile.c_str()));
}
