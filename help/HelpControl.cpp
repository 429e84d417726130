#include "HelpControl.h"

#include "ChmLib.h"
#include "HelpViewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <dlfcn.h>

#include <utility>

#ifndef VANTREL_HELP_DATADIR
#define VANTREL_HELP_DATADIR "/usr/share/vantrel"
#define VANTREL_HELP_RELATIVE_DATADIR "share/vantrel"
#endif

namespace {

struct TControl {
    bool loaded = false;  // LoadHtmlHelp ran and decided
    void* library = nullptr;
    TChmLib entries{};
    bool installed = false;
};

TControl& Control()
{
    static TControl control;
    return control;
}

template <typename Function> bool Resolve(void* library, const char* name, Function& entry)
{
    entry = reinterpret_cast<Function>(dlsym(library, name));
    return entry != nullptr;
}

// Where the control looks for a help file given by its bare name, in order:
// beside the executable, the installed data folder (first relative to the
// executable, so an installation under another prefix finds its own file),
// the current folder.
// A name with a folder in it is taken as it stands.
QString FindHelpFile(const QString& name)
{
    if (name.isEmpty())
        return {};
    if (name.contains(u'/')) {
        const QFileInfo info(name);
        return info.isFile() ? info.absoluteFilePath() : QString();
    }
    QStringList folders;
    if (QCoreApplication::instance()) {
        const QDir executableFolder(QCoreApplication::applicationDirPath());
        folders << executableFolder.path()
                << executableFolder.filePath(QStringLiteral("../" VANTREL_HELP_RELATIVE_DATADIR));
    }
    folders << QString::fromUtf8(VANTREL_HELP_DATADIR) << QDir::currentPath();
    for (const QString& folder : std::as_const(folders)) {
        const QFileInfo info(QDir(folder), name);
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return {};
}

QWidget* OpenTopic(const char* file, std::uintptr_t data)
{
    if (!file)
        return nullptr;
    QString name = QFile::decodeName(file);
    // "Vantrel.chm>main" names a window definition; our viewer has one kind of window.
    if (const qsizetype window = name.indexOf(u'>'); window >= 0)
        name.truncate(window);
    const QString path = FindHelpFile(name);
    if (path.isEmpty())
        return nullptr;
    return ShowHelpContext(path, static_cast<std::uint32_t>(data));
}

}  // namespace

const TChmLib* LoadedChmLib()
{
    const TControl& control = Control();
    return control.installed ? &control.entries : nullptr;
}

bool LoadHtmlHelp(const char* library)
{
    TControl& control = Control();
    if (control.loaded)
        return control.installed;
    control.loaded = true;
    control.library = library ? dlopen(library, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!control.library)
        return false;
    TChmLib& e = control.entries;
    control.installed = Resolve(control.library, "chm_open", e.open) && Resolve(control.library, "chm_close", e.close)
        && Resolve(control.library, "chm_resolve_object", e.resolve)
        && Resolve(control.library, "chm_retrieve_object", e.retrieve)
        && Resolve(control.library, "chm_enumerate", e.enumerate);
    if (!control.installed)
        control.entries = {};
    return control.installed;
}

void UnloadHtmlHelp()
{
    TControl& control = Control();
    // Every open file goes before the code that reads it.
    ReleaseHelpWindows();
    if (control.library)
        dlclose(control.library);
    control = TControl{};
}

bool HtmlHelpInstalled()
{
    return Control().installed;
}

THelpHandle ShowHelpTopic(THelpHandle, const char* file, std::uintptr_t data)
{
    return THelpHandle(OpenTopic(file, data));
}

void CloseAllHelpWindows(THelpHandle)
{
    CloseHelpWindows();
}

bool HelpFileFound(const char* file)
{
    if (!file)
        return false;
    try {
        QString name = QFile::decodeName(file);
        if (const qsizetype window = name.indexOf(u'>'); window >= 0)
            name.truncate(window);
        return !FindHelpFile(name).isEmpty();
    } catch (...) {
        return false;
    }
}

void BringHelpWindowToFront(THelpHandle window)
{
    if (QWidget* widget = HelpWidget(window)) {
        widget->raise();
        widget->activateWindow();
    }
}

QWidget* HelpWidget(THelpHandle window)
{
    return static_cast<QWidget*>(window.Native());
}
