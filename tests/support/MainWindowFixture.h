#pragma once
// Fixture pieces for the tests that need the main window: the real window,
// fresh per test, and small source trees on disk.

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QTest>

#include <memory>

#include "ShellViews.h"
#include "MainWindow.h"

// Reads each file below root that filters admit (QDir::Hidden takes in
// hidden files and folders too), as "relative/path" → content.
QMap<QString, QByteArray> FilesBelow(const QString& root, QDir::Filters filters = QDir::Files);

// Writes a file of size bytes whose content tells it apart from the others.
bool MakeFile(const QString& path, qint64 size);

// The real main window, shown and active as right after start; nullptr when
// it did not become active.
std::unique_ptr<TForm1> ShowForm();

// Selects folder in SourceDirs and waits until SourceFiles lists its files.
bool OpenSourceFolder(TForm1& form, const QString& folder, int files);

int SelectedEntries(const TForm1& form);
