#pragma once
// Our help window: one top-level window per help file, with the file's table
// of contents on the left and the topic on the right. Everything it shows is
// read from the CHM; links lead to other topics of the same file.

#include "HelpControl.h"

#include <QMainWindow>
#include <QTextBrowser>

#include <cstdint>
#include <memory>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;
class TChmFile;

// The topic view: resources (topics, style sheets, images) come out of the file.
class THelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    THelpBrowser(const TChmFile& file, QWidget* parent = nullptr);

    // The URL of an object of the file: scheme "chm", path the object path.
    static QUrl UrlOf(const QString& objectPathWithAnchor);

    QVariant loadResource(int type, const QUrl& name) override;

protected:
    // A new palette (the desktop's theme changed) shows the topic in its colours.
    void changeEvent(QEvent* event) override;

private:
    const TChmFile& m_file;
};

class THelpWindow : public QMainWindow {
    Q_OBJECT
public:
    // Title: the file's own title, else its file name.
    THelpWindow(std::unique_ptr<TChmFile> file, const QString& path);
    ~THelpWindow() override;

    const QString& FilePath() const { return m_path; }
    TChmFile& File() { return *m_file; }
    THelpBrowser* Browser() const { return m_browser; }
    QTreeWidget* Contents() const { return m_contents; }

    // Shows an object of the file ("/main.htm#anchor").
    void ShowTopic(const QString& objectPathWithAnchor);

    // Shows the window, restores it when minimised, raises and activates it.
    // The first time, the window gets a size that fits the screen it opens
    // on and is centred there.
    void Present();

    // Closes the file while the widget itself has to stay (no application left
    // to destroy it under).
    void ReleaseFile();

private:
    void FollowLink(const QUrl& link);
    void BuildContents();
    void MarkContentsItem(const QUrl& source);
    void FitToScreen();

    std::unique_ptr<TChmFile> m_file;
    QString m_path;
    THelpBrowser* m_browser;
    QTreeWidget* m_contents;
    bool m_placed = false;
};

// The geometry of a window that would like wanted (its client size) on a
// screen with the available area given, leaving room for a frame of about
// frame pixels on each side: wanted where it fits, else smaller, and centred.
QRect FittedGeometry(QSize wanted, const QRect& available, int frame);

// The help windows the control has opened.
//   ShowHelpContext: opens context of the CHM at path (an existing file) in
//     that file's window, made when needed, and presents it. Returns the window,
//     or nullptr, showing nothing, when the file is no CHM or the context has no topic.
//   CloseHelpWindows: closes and destroys them all.
//   ReleaseHelpWindows: at unload; destroys them while an application exists,
//     else only closes their files.
QWidget* ShowHelpContext(const QString& path, std::uint32_t context);
void CloseHelpWindows();
void ReleaseHelpWindows();

// The help window behind a handle that HtmlHelpA returned; nullptr for none.
QWidget* HelpWidget(THelpHandle window);

// The entries of a .hhc table of contents as tree items (text = Name,
// Qt::UserRole = object path with anchor, empty when the entry has no Local).
QList<QTreeWidgetItem*> ParseContents(const QString& hhc);
