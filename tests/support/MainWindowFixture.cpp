/*
 * Builds small source trees, reads trees back as maps and drives a real TForm1 for the window
 * tests. ShowForm() and OpenSourceFolder() run the event loop until the window or its file list is
 * ready, so a test can act right after them.
 */
#include "MainWindowFixture.h"

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

QMap<QString, QByteArray> FilesBelow(const QString& root, QDir::Filters filters)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, filters, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(root).relativeFilePath(path), file.readAll());
    }
    return files;
}

bool MakeFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray content(size, '\0');
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    // The encoded file name repeats over the content: "a.mp3" with size 7 gives "a.mp3a.".
    for (qint64 i = 0; i < size; ++i)
        content[i] = name.isEmpty() ? 'x' : name[i % name.size()];
    return file.write(content) == size;
}

std::unique_ptr<TForm1> ShowForm()
{
    auto form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();  // no window manager does it for us
    if (!QTest::qWaitForWindowActive(form.get()))
        return nullptr;
    return form;
}

bool OpenSourceFolder(TForm1& form, const QString& folder, int files)
{
    form.SourceDirs->SelectPath(folder);
    // Both must hold, so a list that names the folder but still lacks entries keeps the wait
    // going.
    return QTest::qWaitFor(
        [&] { return form.SourceFiles->Folder() == folder && form.SourceFiles->EntryCount() == files; });
}

int SelectedEntries(const TForm1& form)
{
    int selected = 0;
    for (int i = 0; i < form.SourceFiles->EntryCount(); ++i)
        selected += form.SourceFiles->IsEntrySelected(i) ? 1 : 0;
    return selected;
}
