#include "MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionProgressBar>
#include <QTimer>

#include "AccessibleNames.h"
#include "EndNotice.h"
#include "InputBlock.h"
#include "JobRunner.h"
#include "JobTexts.h"
#include "MediumBox.h"
#include "MessageBoxes.h"
#include "Removal.h"
#include "RunSources.h"
#include "ShellViews.h"
#include "SleepInhibit.h"
#include "SpinEdit.h"
#include "TaskbarProgress.h"
#include "WindowPlatform.h"
#include "VantrelResources.h"
#include "HelpHook.h"

TForm1* Form1 = nullptr;
std::unique_ptr<THookHelpSystem> AppHelpHook;

namespace {

// Qt draws a 0-to-0 range as an endlessly running busy bar; an empty source
// list gives the job exactly that range, and the bar should then look empty.
class TProgressBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void initStyleOption(QStyleOptionProgressBar* option) const override
    {
        QProgressBar::initStyleOption(option);
        if (option->minimum == 0 && option->maximum == 0) {
            option->maximum = 1;
            option->progress = 0;
        }
    }
};

template <typename T> T* Named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

QString FromJob(const std::string& text)
{
    return QString::fromStdString(text);
}

// The bar's text outside the copies: its percentage, so even at 0 % it reads
// as a progress bar and not as an empty field.
const QString kPercentFormat = QStringLiteral("%p %");
constexpr int kProgressTextMs = 250;

// A stop ends a run within about a second (a copy under way removes itself
// at its next chunk, a worker in a hung source is left behind after 1 s);
// one that takes longer waits for the medium, most often in the final flush.
constexpr int kStopWaitMs = 2000;

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vantrel"));
    setFixedSize(727, 439);
    setProperty("helpContext", 1);

    setWindowIcon(VantrelDiscIcon());

    setFont(DialogFont());

    CreateControls();
    NameControls(*this);
    SetTabOrder();
    m_runner = new TJobRunner(*this, this);
    connect(m_runner, &TJobRunner::Finished, this, &TForm1::OnRunFinished);
    m_taskbar = std::make_unique<TTaskbarProgress>(this);
    m_removal = new TRemoval(Eject, this);
    connect(m_removal, &TRemoval::Told, this, [this](const QString& line) {
        if (!JobRunning())  // a new run's status is the run's
            Status->setText(line);
    });
    m_sleepInhibit = new TSleepInhibit(this);
    m_endNotice = new TEndNotice(this);
    m_progressPace = new QTimer(this);
    m_progressPace->setSingleShot(true);
    m_progressPace->setInterval(kProgressTextMs);
    connect(m_progressPace, &QTimer::timeout, this, [this] {
        if (m_progressWaiting)
            ApplyProgressText();
    });
    m_stopWait = new QTimer(this);
    m_stopWait->setSingleShot(true);
    m_stopWait->setInterval(kStopWaitMs);
    connect(m_stopWait, &QTimer::timeout, this, &TForm1::ShowMediumWait);
    OnSessionEnd(this, [this] {
        if (JobRunning())
            EndProgram();
    });
    CenterOnScreen();

    FormCreate();

    // The tree would pick its first row itself when it first gets the focus;
    // make the computer node current so the file list does not move.
    if (!SourceDirs->currentIndex().isValid())
        SourceDirs->SelectPath(QString());
    SourceDirs->setFocus(Qt::OtherFocusReason);
}

TForm1::~TForm1()
{
    // A run still going ends first: its host calls act on the controls.
    delete m_runner;
    m_runner = nullptr;
    // Runs before QWidget's destructor takes the controls down.
    FormDestroy();
}

void TForm1::CreateControls()
{
    FilePopUp = Named(new QMenu(this), "FilePopUp");
    FilePopUp->setFont(font());  // a popup is a window of its own and inherits no font
    SelectAll1 = Named(new QAction(tr("Select All"), this), "SelectAll1");
    SelectAll1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    SelectAll1->setShortcutContext(Qt::WidgetShortcut);
    SelectAll1->setShortcutVisibleInContextMenu(true);
    FilePopUp->addAction(SelectAll1);

    GroupBox1 = Named(new QGroupBox(tr(" Source "), this), "GroupBox1");
    GroupBox1->setGeometry(8, 8, 713, 209);

    SourceDirs = Named(new TShellTreeView(GroupBox1), "SourceDirs");
    SourceDirs->setGeometry(8, 16, 169, 185);

    SourceFiles = Named(new TShellListView(GroupBox1), "SourceFiles");
    SourceFiles->setGeometry(192, 16, 513, 185);
    SourceFiles->addAction(SelectAll1);  // Ctrl+A works while the list has the focus
    SourceFiles->SetEmptyMenu(FilePopUp);

    GroupBox2 = Named(new QGroupBox(tr(" Destination "), this), "GroupBox2");
    GroupBox2->setGeometry(8, 224, 713, 209);

    lTracks = Named(new QLabel(tr("Tracks."), GroupBox2), "lTracks");
    lTracks->setGeometry(360, 106, 49, 13);

    DestDirs = Named(new TShellTreeView(GroupBox2), "DestDirs");
    DestDirs->setGeometry(8, 16, 169, 185);

    Medien = Named(new TImageList(this), "Medien");
    Medien->Add(VantrelImageIcon(QStringLiteral(":/vantrel/medium-disc.png")));
    Medien->Add(VantrelImageIcon(QStringLiteral(":/vantrel/medium-flash.png")));

    Size = Named(new TMediumBox(GroupBox2), "Size");
    Size->setGeometry(192, 16, 145, 22);
    Size->setEditable(false);
    Size->setIconSize(QSize(16, 16));
    Size->setMaxVisibleItems(8);
    for (const TMedium& medium : kMedia) {
        Size->addItem(Medien->Image(medium.Kind == TMediumKind::Disc ? 0 : 1), MediumLabel(medium));
        // The long form does not fit the closed box; the open list keeps it.
        if (medium.Kind == TMediumKind::FreeSpace)
            Size->setItemData(Size->count() - 1, tr("Free space"), TMediumBox::CaptionRole);
    }
    // The open list may be wider than the closed box, which keeps its place.
    int widest = 0;
    for (int i = 0; i < Size->count(); ++i)
        widest = std::max(widest, Size->fontMetrics().horizontalAdvance(Size->itemText(i)));
    Size->view()->setMinimumWidth(widest + Size->iconSize().width() + 24);
    Size->setCurrentIndex(-1);  // FormCreate chooses the first medium

    Go = Named(new QPushButton(tr("&Copy"), GroupBox2), "Go");
    Go->setGeometry(368, 16, 75, 25);
    Go->setDefault(false);
    // Outside a dialog Qt's push button ignores Enter unless it is auto-default;
    // this only lets Enter press the focused button, it makes no default button.
    Go->setAutoDefault(true);

    // The status and the bar reach as far right as the file list above: a
    // run's result ("149 Files, 1 Disk, 15 Alben, 498 MB kopiert; 8 MB frei")
    // is read whole, in the design's font and in Tahoma alike.
    MyDone = Named(new TProgressBar(GroupBox2), "MyDone");
    MyDone->setGeometry(192, 80, 513, 17);
    MyDone->setOrientation(Qt::Horizontal);
    MyDone->setRange(0, 100);
    MyDone->setValue(0);
    MyDone->setTextVisible(true);
    MyDone->setAlignment(Qt::AlignCenter);
    MyDone->setFormat(kPercentFormat);
    MyDone->setFocusPolicy(Qt::NoFocus);

    Status = Named(new QLineEdit(GroupBox2), "Status");
    Status->setGeometry(192, 48, 513, 21);
    Status->setReadOnly(true);
    Status->setFocusPolicy(Qt::StrongFocus);  // read-only, yet on the Tab round
    QPalette statusPalette = Status->palette();
    statusPalette.setColor(QPalette::Base, statusPalette.color(QPalette::Window));
    Status->setPalette(statusPalette);

    Albums = Named(new QCheckBox(tr("Make Albums every "), GroupBox2), "Albums");
    Albums->setGeometry(192, 104, 121, 17);
    Albums->setTristate(false);
    Albums->setChecked(true);

    sTracks = Named(new TSpinEdit(GroupBox2), "sTracks");
    sTracks->setGeometry(312, 101, 41, 22);
    sTracks->SetRange(5, 50);
    sTracks->SetIncrement(1);
    sTracks->SetMaxLength(2);
    sTracks->SetValue(5);
    sTracks->setEnabled(true);

    // Under the album row, in the same column: a row of its own keeps the
    // group's rhythm. Checked at every start; the read-back is what proves
    // the copies are on the medium.
    Verify = Named(new QCheckBox(tr("Verify copies"), GroupBox2), "Verify");
    Verify->setGeometry(192, 128, 121, 17);
    Verify->setTristate(false);
    Verify->setChecked(true);

    // Beside it, the other choice of what a run takes: a player counts every
    // file of a folder against its limit, so folders give their music alone.
    MusicOnly = Named(new QCheckBox(tr("Music files only"), GroupBox2), "MusicOnly");
    MusicOnly->setGeometry(320, 128, 121, 17);
    MusicOnly->setTristate(false);
    MusicOnly->setChecked(true);

    // The group's free lower right corner, clear of the settings a run is
    // made with: it says what happens after the run. Off at every start.
    Eject = Named(new QCheckBox(tr("Safely remove when done"), GroupBox2), "Eject");
    Eject->setGeometry(544, 184, 161, 17);
    Eject->setTristate(false);
    Eject->setChecked(false);

    BindShellViews(SourceDirs, SourceFiles);

    connect(SelectAll1, &QAction::triggered, this, &TForm1::SelectAll1Click);
    connect(Go, &QPushButton::clicked, this, &TForm1::GoClick);
    connect(Albums, &QCheckBox::toggled, this, &TForm1::AlbumsClick);
}

void TForm1::SetTabOrder()
{
    const QList<QWidget*> order = {SourceDirs, SourceFiles, DestDirs, Size,      Go,   Status,
                                   Albums,     sTracks,     Verify,   MusicOnly, Eject};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TForm1::CenterOnScreen()
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame the window manager adds is not known before the window
        // is mapped, so the client area is what gets centred.
        QRect client = rect();
        client.moveCenter(screen->availableGeometry().center());
        setGeometry(client);
    }
}

TJobSettings TForm1::JobSettings() const
{
    TJobSettings settings;
    settings.DestinationPath = JobPath(DestDirs->SelectedPath());
    settings.MediumIndex = Size->currentIndex();
    settings.MakeAlbums = Albums->isChecked();
    settings.TracksPerAlbum = sTracks->Value();  // the text as it stands, 5 to 50
    settings.Verify = Verify->isChecked();
    settings.MusicOnly = MusicOnly->isChecked();
    return settings;
}

// --- TJobHost ---

void TForm1::EnableCopy(bool enabled)
{
    // Disabling the focused button sends the focus on to the next control;
    // bring it back after the run, so a keyboard user is still on Copy.
    if (!enabled)
        m_copyHadFocus = Go->hasFocus();
    Go->setEnabled(enabled);
    if (enabled && m_copyHadFocus)
        Go->setFocus(Qt::OtherFocusReason);
}

void TForm1::ShowStatus(const TJobText& text)
{
    Status->setText(ShownText(text));
}

void TForm1::ShowPhase(TRunPhase phase)
{
    // The flush may hang for as long as the medium stalls; a stop cannot
    // cut it short, so the user learns at once what the stop waits for.
    m_writingMedium = phase == TRunPhase::Flushing;
    if (m_writingMedium && m_stopAsked)
        ShowMediumWait();
}

void TForm1::RepaintWindow()
{
    // The status and the bar are painted now, so the user sees every status
    // the job asks for; the event loop paints the rest of the window as
    // usual, since it goes on beside the run.
    Status->repaint();
    MyDone->repaint();
}

void TForm1::SetProgressMax(std::int32_t count)
{
    MyDone->setMaximum(count);
    ShowRunPercent();
}

// QProgressBar repaints itself, and the window with it, at once whenever the
// bar visibly grows: up to a few hundred synchronous paints a phase, which
// held the UI thread that also serves the run. The run goes on beside the
// event loop, so the bar is painted with the next turn instead.
static void MoveBar(QProgressBar* bar, int value)
{
    bar->setUpdatesEnabled(false);
    bar->setValue(value);
    bar->setUpdatesEnabled(true);  // schedules the paint
}

void TForm1::SetProgressPosition(std::int32_t position)
{
    MoveBar(MyDone, position);
    ShowRunPercent();
}

void TForm1::ShowRunPercent()
{
    if (!m_inputBlock)
        return;  // no run: the title stays "Vantrel"
    const qint64 range = qint64(MyDone->maximum()) - MyDone->minimum();
    const int percent = range > 0 ? int((qint64(MyDone->value()) - MyDone->minimum()) * 100 / range) : 0;
    if (percent == m_runPercent)
        return;
    m_runPercent = percent;
    setWindowTitle(tr("%1 % – Vantrel").arg(percent));
    m_taskbar->Show(percent);
}

void TForm1::ShowProgressText(const TJobText& text, const std::string& copyInProgress)
{
    m_progressText = ShownText(text);
    m_progressTip = FromJob(copyInProgress);
    m_progressWaiting = true;
    if (!m_progressPace->isActive())
        ApplyProgressText();
}

void TForm1::ApplyProgressText()
{
    m_progressWaiting = false;
    // "%" is the bar's placeholder sign; a file name may hold one.
    MyDone->setFormat(QString(m_progressText).replace(u'%', QStringLiteral("%%")));
    MyDone->setToolTip(m_progressTip);
    m_progressPace->start();
}

void TForm1::ShowResult(const TJobText& text)
{
    m_progressPace->stop();
    m_progressWaiting = false;
    const QString result = ShownText(text);
    MyDone->setFormat(QString(result).replace(u'%', QStringLiteral("%%")));
    MyDone->setToolTip(result);  // the bar may be too narrow for all of it
    m_endNotice->ShowResult(result);
}

void TForm1::ShowInformation(const TJobText& text)
{
    ShowInformationBox(this, ShownText(text));
}

void TForm1::ShowWarning(const TJobText& text)
{
    ShowWarningBox(this, ShownText(text));
}

bool TForm1::AskConfirmation(const TJobText& text)
{
    // Nein is the default: Enter pressed by habit writes nothing.
    return ShowQuestionBox(this, ShownText(text), false);
}

TRefillAnswer TForm1::AskReplaceOrAdd(const TJobText& text)
{
    // Abbrechen is the default, as Nein is of the other questions.
    const QStringList answers = {tr("&Ersetzen"), tr("&Hinzufügen"), tr("&Abbrechen")};
    const TRefillAnswer given[] = {TRefillAnswer::Replace, TRefillAnswer::Add, TRefillAnswer::Stop};
    return given[ShowChoiceBox(this, ShownText(text), answers, 2)];
}

void TForm1::DeselectSource(std::int32_t index)
{
    if (!m_runSources || SourceFiles->RowsVersion() == m_runSources->RowsVersion()) {
        SourceFiles->DeselectEntry(index);
        return;
    }
    // The list was read again since the run started (files came, went or
    // were renamed), so the run's entry is found by its path.
    const QString path = m_runSources->PathOf(index);
    if (!path.isEmpty())
        SourceFiles->DeselectPath(path);
}

// --- Handlers ---

void TForm1::FormCreate()
{
    Size->setCurrentIndex(0);
    // The size probe opens its files O_RDONLY by itself, so there is no
    // process-wide open mode to set here.

    // From here on every help request of the application goes to the hook.
    // There is one hook: a second window (only tests make one) leaves the
    // first window's hook in place.
    if (!AppHelpHook) {
        AppHelpHook = std::make_unique<THookHelpSystem>("Vantrel.chm", "");
        m_ownsHelpHook = true;
    }
}

void TForm1::FormDestroy()
{
    CloseAllHelpWindows();
    // The release closes the help windows once more and puts the previous
    // help handler back; only the window that installed the hook releases it.
    if (m_ownsHelpHook) {
        AppHelpHook.reset();
        m_ownsHelpHook = false;
    }
}

void TForm1::SelectAll1Click()
{
    SourceFiles->SelectAllEntries();
}

void TForm1::AlbumsClick()
{
    sTracks->setEnabled(Albums->isChecked());
}

void TForm1::GoClick()
{
    // Nothing may throw through Qt's event dispatch: an error shows its box here.
    try {
        if (m_runner->IsRunning())
            return;
        // Input would reach the controls while the job reads the window's
        // settings and list through its host; the job owns them until it ends.
        m_inputBlock = new TInputBlock(this);
        m_inputBlock->SetEscapeHandler([this] { AskStop(false); });
        m_progressPace->stop();
        m_progressWaiting = false;
        MyDone->setFormat(kPercentFormat);
        MyDone->setToolTip(QString());
        m_runPercent = -1;
        m_stopAsked = false;
        m_waitingForMedium = false;
        m_writingMedium = false;
        m_runSources = std::make_shared<const TRunSources>(SourceFiles->Folder(), SourceFiles->EntryNames(),
                                                           SourceFiles->EntrySelection(), SourceFiles->RowsVersion());
        if (!m_runner->Start(JobSettings(), m_runSources)) {
            delete m_inputBlock;
            m_inputBlock = nullptr;
            ForgetRunList();
            return;
        }
        m_runDestination = DestDirs->SelectedPath();
        m_sleepInhibit->Take(tr("Copying to %1").arg(QDir::toNativeSeparators(m_runDestination)));
        m_endNotice->RunStarted();
    } catch (const std::exception& error) {
        // No run started (no thread to be had): the window is the user's again.
        if (!JobRunning()) {
            delete m_inputBlock;
            m_inputBlock = nullptr;
            ForgetRunList();
        }
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
    }
}

bool TForm1::JobRunning() const
{
    return m_runner && m_runner->IsRunning();
}

void TForm1::ForgetRunList()
{
    m_runSources.reset();
}

void TForm1::OnRunFinished()
{
    delete m_inputBlock;
    m_inputBlock = nullptr;
    ForgetRunList();
    m_stopWait->stop();
    m_stopAsked = false;
    m_waitingForMedium = false;
    // A question about a run that has ended has no answer left to give.
    if (m_stopBox)
        m_stopBox->close();
    m_runPercent = -1;
    setWindowTitle(QStringLiteral("Vantrel"));
    m_taskbar->Clear();
    m_sleepInhibit->Release();
    const std::string error = m_runner->LastError();
    emit RunFinished();
    if (m_closeAfterRun) {
        close();
        return;
    }
    m_endNotice->RunEnded(Status->text());
    m_removal->RunEnded(m_runDestination, error.empty() && m_runner->LastRun().Finished);
    if (!error.empty())
        ShowErrorBox(ShownJobString(error));
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing during a run asks first; Ja ends the run after the copy in
    // progress, and the window closes when the job has returned. The box is
    // not opened from inside the close.
    if (JobRunning()) {
        event->ignore();
        if (AbandonRun())
            return;
        if (m_stopAsked)
            m_closeAfterRun = true;  // the run was stopped already: nothing left to ask
        else if (!m_closeAfterRun)
            QTimer::singleShot(0, this, [this] { AskStop(true); });
        return;
    }
    QWidget::closeEvent(event);
}

void TForm1::AskStop(bool closing)
{
    if (!JobRunning() || m_closeAfterRun || m_stopBox || m_stopAsked)
        return;
    // While the user decides, the run begins nothing new and opens no box
    // over the question; Nein goes on where it was.
    m_runner->Pause(true);
    // Ja is the default: the user has just asked to stop.
    const bool stop = ShowQuestionBox(this, tr("Kopieren abbrechen?"), true, &m_stopBox);
    // Meanwhile the run may have ended, or the program been asked to end.
    if (!stop || !JobRunning() || m_closeAfterRun) {
        m_runner->Pause(false);
        return;
    }
    if (closing)
        m_closeAfterRun = true;
    StopRun();
}

void TForm1::StopRun()
{
    m_runner->RequestStop();
    if (m_stopAsked)
        return;
    m_stopAsked = true;
    if (m_writingMedium)
        ShowMediumWait();
    else
        m_stopWait->start();
}

void TForm1::ShowMediumWait()
{
    if (!JobRunning() || m_waitingForMedium)
        return;
    m_waitingForMedium = true;
    Status->setText(tr("Warte auf das Medium \u2026"));
}

bool TForm1::AbandonRun()
{
    if (!m_waitingForMedium || !m_closeAfterRun)
        return false;
    // The run's thread may be held by the medium for good; whoever ends the
    // program does so without it.
    const QString incomplete = tr("Das Medium ist möglicherweise unvollständig");
    Status->setText(incomplete);
    Status->repaint();
    emit RunAbandoned(incomplete);
    return true;
}

void TForm1::EndProgram()
{
    if (m_stopBox)
        m_stopBox->close();
    if (JobRunning()) {
        if (AbandonRun())
            return;
        m_closeAfterRun = true;
        StopRun();
        return;
    }
    close();
}
