#include "ShellDialogs.h"

#include "MessageBoxes.h"
#include "ShellFormat.h"
#include "ShellTexts.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What a window manager's title bar takes beside the text: icon, close,
// minimise and maximise buttons, and margins.
constexpr int kTitleBarButtons = 140;

}  // namespace

TShellItemMenu::TShellItemMenu(QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("ShellItemMenu"));
    // The shell's own entries, German in the source.
    m_open = addAction(tr("Ö&ffnen"));
    m_rename = addAction(tr("&Umbenennen"));
    addSeparator();
    m_newFolder = addAction(tr("&Neuer Ordner"));
    addSeparator();
    m_properties = addAction(tr("&Eigenschaften"));
    setDefaultAction(m_open);
    connect(m_open, &QAction::triggered, this, [this]() { OpenShellItem(m_path); });
    connect(m_rename, &QAction::triggered, this, &TShellItemMenu::RenameRequested);
    connect(m_newFolder, &QAction::triggered, this, [this]() { emit NewFolderRequested(m_newFolderIn); });
    connect(m_properties, &QAction::triggered, this, [this]() { ShowShellProperties(m_path, parentWidget()); });
}

void TShellItemMenu::Popup(const QString& path, bool canRename, const QPoint& globalPos, const QString& newFolderIn)
{
    m_path = path;
    m_newFolderIn = newFolderIn;
    m_rename->setEnabled(canRename);
    m_newFolder->setEnabled(!newFolderIn.isEmpty());
    popup(globalPos, m_open);
}

TShellPropertiesDialog::TShellPropertiesDialog(const QString& path, QWidget* parent) : QDialog(parent), m_path(path)
{
    const QFileInfo info(path);
    const QString name = info.fileName().isEmpty() ? path : info.fileName();
    setObjectName(QStringLiteral("ShellProperties"));
    setWindowTitle(tr("Eigenschaften von %1").arg(name));

    const QLocale locale;
    const QString folder = info.isRoot() ? QString() : QDir::toNativeSeparators(info.absolutePath());

    auto* form = new QFormLayout;
    auto addField = [this, form](const QString& label, const char* objectName, const QString& text) {
        auto* field = new QLabel(text, this);
        field->setObjectName(QLatin1String(objectName));
        field->setTextFormat(Qt::PlainText);
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, field);
    };
    addField(tr("Name:"), "NameField", name);
    // A drive's root lies in no folder; a folder's size would mean reading
    // all of it, which a slow or hung medium could take long for.
    if (!folder.isEmpty())
        addField(tr("Ordner:"), "FolderField", folder);
    if (info.isFile()) {
        addField(tr("Größe:"), "SizeField",
                 tr("%1 (%2 Bytes)").arg(ShellSize(info.size()), locale.toString(info.size())));
    }
    addField(tr("Typ:"), "TypeField", ShellTypeName(info));
    addField(tr("Geändert:"), "ModifiedField", locale.toString(info.lastModified(), QLocale::ShortFormat));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The title bar shows the whole title: room for its text and the window
    // manager's buttons, within a part of the screen.
    // Title bars set their text in the desktop's font, often bold.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int title = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + kTitleBarButtons;
    int widest = title;
    if (const QScreen* screen = parent ? parent->screen() : QApplication::primaryScreen())
        widest = std::min(title, screen->availableGeometry().width() * 2 / 3);
    setMinimumWidth(std::max(sizeHint().width(), widest));
}

QString ShellTypeName(const QFileInfo& info)
{
    // The shell's type names; the desktop's own would come in its language.
    if (info.isDir())
        return info.isRoot() ? TShellTexts::tr("Laufwerk") : TShellTexts::tr("Dateiordner");
    if (const QString system = ShellFileType(info.fileName()); !system.isEmpty())
        return system;
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return TShellTexts::tr("Datei");
    return TShellTexts::tr("%1-Datei").arg(suffix.toUpper());
}

void OpenShellItem(const QString& path)
{
    if (!path.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

TShellPropertiesDialog* ShowShellProperties(const QString& path, QWidget* parent)
{
    auto* dialog = new TShellPropertiesDialog(path, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

void ReportRenameFailed(QObject* context, const QString& newName, const QString& reason)
{
    QString text = TShellTexts::tr("Umbenennen nach %1 ist fehlgeschlagen").arg(newName);
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    QMetaObject::invokeMethod(
        context, [text]() { ShowErrorBox(text); }, Qt::QueuedConnection);
}
