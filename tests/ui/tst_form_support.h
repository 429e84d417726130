#pragma once
// Fixture pieces for the main-window tests: a fresh window per test and small
// source trees on disk.

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

#include "ShellViews.h"
#include "Unit1.h"

// Writes a file of size bytes whose content tells it apart from the others.
inline bool MakeFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray content(size, '\0');
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    for (qint64 i = 0; i < size; ++i)
        content[i] = name.isEmpty() ? 'x' : name[i % name.size()];
    return file.write(content) == size;
}

// A window shown and active, as right after start.
inline std::unique_ptr<TForm1> ShowForm()
{
    auto form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();  // no window manager does it for us
    if (!QTest::qWaitForWindowActive(form.get()))
        return nullptr;
    return form;
}

// Selects folder in SourceDirs and waits until SourceFiles lists its files.
inline bool OpenSourceFolder(TForm1& form, const QString& folder, int files)
{
    form.SourceDirs->SelectPath(folder);
    return QTest::qWaitFor([&] {
        return form.SourceFiles->Folder() == folder && form.SourceFiles->EntryCount() == files;
    });
}

inline int SelectedEntries(const TForm1& form)
{
    int selected = 0;
    for (int i = 0; i < form.SourceFiles->EntryCount(); ++i)
        selected += form.SourceFiles->IsEntrySelected(i) ? 1 : 0;
    return selected;
}
