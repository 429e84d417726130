/*
 * Shows topics of a CHM help file in a top-level window, one per file, kept in a shared list.
 * ShowHelpContext finds or makes the window and hands its browser a chm: URL; loadResource then
 * answers requests for pages, style sheets and images from the open file. Followed links and
 * contents entries go through the same setSource path, and a change of topic marks its entry in
 * the tree that ParseContents built. The window owns the file and the browser only borrows it, so
 * the browser must go first. The list has no lock and holds widgets, so everything here belongs on
 * the GUI thread.
 */
#include "HelpViewer.h"

#include "ChmFile.h"
#include "HelpPalette.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>

#include <vector>

namespace {

constexpr auto kScheme = "chm";

// Closing a window only hides it, since WA_DeleteOnClose is not set, so its entry stays usable for
// the next request. The QPointers do not own: one whose window was destroyed elsewhere turns null.
std::vector<QPointer<THelpWindow>>& Windows()
{
    static std::vector<QPointer<THelpWindow>> windows;
    return windows;
}

// The comparison is exact, so path must be in the canonical form that ShowHelpContext stores.
THelpWindow* WindowFor(const QString& path)
{
    for (const QPointer<THelpWindow>& window : Windows())
        if (window && window->FilePath() == path)
            return window;
    return nullptr;
}

// Brings the ways a topic is written to one object path: "ms-its:other.chm::/a.htm" gives
// "/a.htm", "sub\b.htm" gives "/sub/b.htm". A bare "#anchor" and an empty string get no slash, so
// an entry without a target stays recognisable as empty.
QString ObjectPathOf(QString local)
{
    local = local.trimmed();
    local.replace(u'\\', u'/');
    if (const qsizetype store = local.indexOf(QStringLiteral("::")); store >= 0)
        local = local.mid(store + 2);
    if (!local.isEmpty() && !local.startsWith(u'/') && !local.startsWith(u'#'))
        local.prepend(u'/');
    return local;
}

QString UnescapeHtml(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // The ampersand comes last: "&amp;lt;" must end as the text "&lt;", and done first it would be
    // unescaped twice, to "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

}  // namespace

// --- THelpBrowser ---

THelpBrowser::THelpBrowser(const TChmFile& file, QWidget* parent) : QTextBrowser(parent), m_file(file)
{
    setObjectName(QStringLiteral("HelpTopic"));
    // Links are ours to follow: inside the file, or out to the desktop's browser.
    setOpenLinks(false);
}

// The anchor has to be split off first, because setPath would take the "#" as part of the object's
// name. "/main.htm#top" becomes path "/main.htm" with fragment "top".
QUrl THelpBrowser::UrlOf(const QString& objectPathWithAnchor)
{
    QString path = objectPathWithAnchor;
    QString anchor;
    if (const qsizetype hash = path.indexOf(u'#'); hash >= 0) {
        anchor = path.mid(hash + 1);
        path.truncate(hash);
    }
    QUrl url;
    url.setScheme(QString::fromLatin1(kScheme));
    url.setPath(path);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name)
{
    // Relative names count from the topic on show: "style.css" asked for by /sub/a.htm is read as
    // /sub/style.css.
    const QUrl url = name.isRelative() ? source().resolved(name) : name;
    // The base class is not asked for other schemes, so a page cannot pull in files from the disk.
    if (url.scheme() != QLatin1String(kScheme))
        return {};
    const std::optional<QByteArray> bytes = m_file.Read(url.path());
    if (!bytes)
        return {};
    switch (type) {
    case QTextDocument::HtmlResource: return DecodeHelpText(*bytes);
    // The palette's rules stand after the file's own, so they win where both set the same property
    // with equal weight.
    case QTextDocument::StyleSheetResource: return DecodeHelpText(*bytes) + PaletteStyleSheet(palette());
    case QTextDocument::ImageResource: {
        QImage image;
        if (!image.loadFromData(*bytes))
            return {};
        return image;
    }
    default: return *bytes;
    }
}

void THelpBrowser::changeEvent(QEvent* event)
{
    QTextBrowser::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !source().isEmpty()) {
        // The style sheet was read with the old colours and is kept with the
        // document; reading the topic again reads it anew.
        const int scroll = verticalScrollBar()->value();
        // Clearing also empties the scroll range, which is why the position is read before it and
        // set again only after the reload.
        document()->clear();
        reload();
        verticalScrollBar()->setValue(scroll);
    }
}

// --- THelpWindow ---

THelpWindow::THelpWindow(std::unique_ptr<TChmFile> file, const QString& path)
    : QMainWindow(nullptr),
      m_file(std::move(file)),
      m_path(path)
{
    setObjectName(QStringLiteral("HelpWindow"));
    // The help window must not keep the program alive once the main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The parameter file is already moved from and null here; only m_file may be used.
    const QString title = m_file->Title();
    setWindowTitle(title.isEmpty() ? QFileInfo(path).fileName() : title);

    m_contents = new QTreeWidget;
    m_contents->setObjectName(QStringLiteral("HelpContents"));
    m_contents->header()->hide();
    m_contents->setAccessibleName(tr("Contents"));
    m_browser = new THelpBrowser(*m_file);
    m_browser->setAccessibleName(tr("Topic"));

    auto* splitter = new QSplitter;
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 3);
    setCentralWidget(splitter);

    QToolBar* bar = addToolBar(tr("Navigation"));
    bar->setMovable(false);
    QAction* back = bar->addAction(tr("Back"), m_browser, &QTextBrowser::backward);
    QAction* forward = bar->addAction(tr("Forward"), m_browser, &QTextBrowser::forward);
    // Both start disabled because there is no history yet; the browser's signals switch them from
    // then on.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &THelpWindow::FollowLink);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &THelpWindow::MarkContentsItem);
    // Activation serves the keyboard, and the click handler below makes a single click enough.
    // Entries without a topic, such as plain chapter headings, do nothing.
    connect(m_contents, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        if (const QString topic = item->data(0, Qt::UserRole).toString(); !topic.isEmpty())
            ShowTopic(topic);
    });
    connect(m_contents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (const QString topic = item->data(0, Qt::UserRole).toString(); !topic.isEmpty())
            ShowTopic(topic);
    });

    BuildContents();
    splitter->setSizes({230, 770});
    resize(1000, 720);
}

// The room is held to at least 1 by 1, so a tiny screen never yields a negative size. For example,
// 1000 by 720 wanted on 1366 by 768 with frame 40 leaves room for 1286 by 688, giving 1000 by 688.
QRect FittedGeometry(QSize wanted, const QRect& available, int frame)
{
    const QSize room(std::max(available.width() - 2 * frame, 1), std::max(available.height() - 2 * frame, 1));
    QRect geometry(QPoint(), wanted.boundedTo(room));
    geometry.moveCenter(available.center());
    return geometry;
}

void THelpWindow::FitToScreen()
{
    // The screen the user works on: the active window's, else the primary.
    QScreen* screen = nullptr;
    if (QWidget* active = QApplication::activeWindow(); active && active != this)
        screen = active->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame is not known before the window manager has framed the
    // window; a title bar's height is a fair guess for it.
    const int frame = 2 * fontMetrics().height();
    setGeometry(FittedGeometry(size(), screen->availableGeometry(), frame));
}

// Members are destroyed before the base class deletes the child widgets, so without the explicit
// delete the browser would outlive m_file. Deleting it also takes it out of the splitter, so it is
// not deleted twice.
THelpWindow::~THelpWindow()
{
    // The browser reads from m_file; take it down while the file is still open.
    delete m_browser;
}

void THelpWindow::ShowTopic(const QString& objectPathWithAnchor)
{
    // The type is given outright, so the topic is loaded as HTML whatever its name ends in.
    m_browser->setSource(THelpBrowser::UrlOf(objectPathWithAnchor), QTextDocument::HtmlResource);
}

void THelpWindow::Present()
{
    // Only the first showing places the window; later requests keep the size and position the user
    // gave it.
    if (!m_placed) {
        m_placed = true;
        FitToScreen();
    }
    // Only the minimised bit is cleared, so a maximised window comes back maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void THelpWindow::ReleaseFile()
{
    m_file->Close();
}

// Web, mail and FTP links go to the desktop. A link with "::" loses all before it, so its topic is
// looked up in this window's file; other links are resolved against the current topic.
void THelpWindow::FollowLink(const QUrl& link)
{
    const QString scheme = link.scheme().toLower();
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto" || scheme == u"ftp") {
        QDesktopServices::openUrl(link);
        return;
    }
    const QString text = link.toString();
    QUrl target;
    if (text.contains(QStringLiteral("::")))
        target = THelpBrowser::UrlOf(ObjectPathOf(text));  // ms-its:other.chm::/topic.htm
    else
        target = m_browser->source().resolved(link);
    if (target.scheme() != QLatin1String(kScheme))
        return;
    // A jump within the current page needs no lookup. A target the file lacks is ignored, which
    // keeps the present topic on show instead of an empty page.
    if (target.path() == m_browser->source().path() || m_file->Exists(target.path()))
        m_browser->setSource(target, QTextDocument::HtmlResource);
}

void THelpWindow::BuildContents()
{
    QString hhc = m_file->ContentsFile();
    std::optional<QByteArray> bytes = m_file->Read(hhc);
    // Without a readable contents file the tree stays empty, and topics can still be shown.
    if (!bytes)
        return;
    m_contents->addTopLevelItems(ParseContents(DecodeHelpText(*bytes)));
    m_contents->expandAll();
}

// Anchors are left out of the comparison, so the first entry in tree order that points into the
// page is marked. If none does, the earlier mark stays.
void THelpWindow::MarkContentsItem(const QUrl& source)
{
    const QString topic = source.path();
    const QSignalBlocker blocker(m_contents);
    for (QTreeWidgetItemIterator it(m_contents); *it; ++it) {
        QString local = (*it)->data(0, Qt::UserRole).toString();
        // Without a "#", indexOf gives -1, and truncating there would empty the path; the full
        // size leaves it whole.
        local.truncate(local.indexOf(u'#') >= 0 ? local.indexOf(u'#') : local.size());
        if (local.compare(topic, Qt::CaseInsensitive) == 0) {
            m_contents->setCurrentItem(*it);
            return;
        }
    }
}

// --- The window list ---

QWidget* ShowHelpContext(const QString& path, std::uint32_t context)
{
    // The canonical path makes links and relative spellings of one file share a window. It is
    // empty when the file does not exist.
    const QString key = QFileInfo(path).canonicalFilePath();
    if (key.isEmpty())
        return nullptr;
    THelpWindow* window = WindowFor(key);
    std::unique_ptr<TChmFile> opened;
    // opened owns a newly opened file until a window takes it over, so the early returns below
    // release it. For an existing window it stays null.
    TChmFile* file = window ? &window->File() : (opened = TChmFile::Open(key)).get();
    if (!file)
        return nullptr;
    // The topic is looked up before any window is made, so a failed request leaves nothing on
    // screen.
    const std::optional<QString> topic = file->TopicForContext(context);
    if (!topic)
        return nullptr;
    if (!window) {
        window = new THelpWindow(std::move(opened), key);
        Windows().emplace_back(window);
    }
    window->ShowTopic(*topic);
    window->Present();
    return window;
}

void CloseHelpWindows()
{
    std::vector<QPointer<THelpWindow>> windows;
    // The shared list is emptied before the first delete, so code run by a window's destruction
    // never meets a list that is being walked.
    windows.swap(Windows());
    for (QPointer<THelpWindow>& window : windows)
        delete window.data();
}

void ReleaseHelpWindows()
{
    if (QCoreApplication::instance()) {
        CloseHelpWindows();
        return;
    }
    // Widgets cannot be destroyed without an application, so they are left alone, and clearing the
    // list drops just the pointers to them.
    for (QPointer<THelpWindow>& window : Windows())
        if (window)
            window->ReleaseFile();
    Windows().clear();
}

// --- The table of contents ---

QList<QTreeWidgetItem*> ParseContents(const QString& hhc)
{
    // A .hhc is HTML of nested <ul> lists whose <li> hold an
    // <object type="text/sitemap"> with <param name="Name"/"Local" value=...>.
    // Compilers and editors write it loosely (tags unclosed, any case), so we
    // read only those tags and ignore the rest.
    static const QRegularExpression kTag(QStringLiteral(R"(<\s*(/?)\s*(ul|object|param)\b([^>]*)>)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kAttribute(
        QStringLiteral(R"re(([A-Za-z-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"));

    QList<QTreeWidgetItem*> top;
    // Holds, for each open list, the entry its items go under. For entry A, a nested list with B,
    // then C: the outer list pushes nullptr, so A is top level; the inner one pushes A, so B goes
    // under A; its end pops back, and C is top level again.
    std::vector<QTreeWidgetItem*> parents;  // nullptr: top level
    QTreeWidgetItem* last = nullptr;
    bool inEntry = false;
    QString name;
    QString local;

    for (QRegularExpressionMatchIterator it = kTag.globalMatch(hhc); it.hasNext();) {
        const QRegularExpressionMatch tag = it.next();
        const bool closing = !tag.captured(1).isEmpty();
        const QString kind = tag.captured(2).toLower();
        QString paramName;
        QString paramValue;
        QString objectType;
        for (QRegularExpressionMatchIterator a = kAttribute.globalMatch(tag.captured(3)); a.hasNext();) {
            const QRegularExpressionMatch attribute = a.next();
            const QString key = attribute.captured(1).toLower();
            // At most one of the three groups matched (double-quoted, single-quoted or bare), so
            // joining them gives the value.
            const QString value = attribute.captured(2) + attribute.captured(3) + attribute.captured(4);
            if (key == u"name")
                paramName = value.toLower();
            else if (key == u"value")
                paramValue = UnescapeHtml(value);
            else if (key == u"type")
                objectType = value.trimmed().toLower();
        }
        if (kind == u"ul") {
            // A list holds the children of the entry just before it.
            if (!closing) {
                parents.push_back(last);
            } else if (!parents.empty()) {
                // The entry that owned the list becomes the last one again, so a second list right
                // after it also lands there. A stray closing tag with no open list is skipped.
                last = parents.back();
                parents.pop_back();
            }
        } else if (kind == u"object") {
            if (!closing) {
                // Only sitemap entries are topics; "text/site properties" is not.
                inEntry = objectType == u"text/sitemap";
                name.clear();
                local.clear();
            } else if (inEntry) {
                // The item is made at the closing tag, when both name and target have been read.
                inEntry = false;
                if (name.isEmpty() && local.isEmpty())
                    continue;
                // An entry without a name shows its target as text; one with neither was dropped
                // above.
                auto* item = new QTreeWidgetItem(QStringList(name.isEmpty() ? local : name));
                item->setData(0, Qt::UserRole, ObjectPathOf(local));
                QTreeWidgetItem* parent = parents.empty() ? nullptr : parents.back();
                if (parent)
                    parent->addChild(item);
                else
                    top.append(item);
                last = item;
            }
        } else if (kind == u"param" && inEntry) {
            if (paramName == u"name")
                name = paramValue;
            else if (paramName == u"local")
                local = paramValue;
        }
    }
    // Lists left unclosed lose nothing, since each item was linked in as its object closed. The
    // caller takes ownership of the top-level items, and each of them owns its children.
    return top;
}
