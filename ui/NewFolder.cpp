#include "NewFolder.h"

#include "MessageBoxes.h"
#include "ShellTexts.h"
#include "WindowPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

namespace {

// Enough for any folder a person fills by hand; a folder that holds all of
// them has something else going on, and the user is told.
constexpr int kMaxNumber = 9999;

}  // namespace

QString NewFolderName(int number)
{
    return number <= 1 ? TShellTexts::tr("Neuer Ordner") : TShellTexts::tr("Neuer Ordner (%1)").arg(number);
}

TNewFolder MakeNewFolder(const QString& folder)
{
    // Made by trying, not by looking first: the call that makes the folder
    // is the one that says whether the name was free.
    for (int number = 1; number <= kMaxNumber; ++number) {
        const QString path = JoinPath(folder, NewFolderName(number));
        const TFolderAttempt attempt = TryMakeFolder(path);
        if (attempt.Made)
            return {path, {}};
        if (!attempt.NameTaken)
            return {{}, attempt.Reason};
    }
    return {{}, TShellTexts::tr("Alle Namen bis %1 sind vergeben").arg(NewFolderName(kMaxNumber))};
}

QString RenameRefusal(const QString& path, const QString& newName)
{
    // The file-system model takes no separator in a name; nothing reached
    // the disk.
    const QString separators = QDir::separator() == u'/' ? QStringLiteral("/") : TShellTexts::tr("/ oder \\");
    if (QDir::toNativeSeparators(newName).contains(QDir::separator()) || newName.contains(u'/'))
        return TShellTexts::tr("Ein Name darf kein %1 enthalten").arg(separators);
    return TryRenameAndBack(path, JoinPath(QFileInfo(path).path(), newName));
}

void ReportNewFolderFailed(QObject* context, const QString& folder, const QString& reason)
{
    const QString text = TShellTexts::tr("Neuen Ordner in %1 anlegen ist fehlgeschlagen: %2")
                             .arg(QDir::toNativeSeparators(folder), reason);
    QMetaObject::invokeMethod(
        context, [text]() { ShowErrorBox(text); }, Qt::QueuedConnection);
}
