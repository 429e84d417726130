#pragma once
// Vantrel's one window: the source browser, the destination tree, the medium
// list and the Copy button, and the host through which the copy job reports.

#include <memory>
#include <vector>

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "CopyJob.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QProgressBar;
class QPushButton;
class TShellListView;
class TShellTreeView;
class TSpinEdit;
class THookHelpSystem;
class TInputBlock;
class TJobRunner;
class TRunSources;
class TTaskbarProgress;
class TRemoval;
class TSleepInhibit;
class TEndNotice;
class QTimer;

// A list of small images, shared by controls that show them by index.
class TImageList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void Add(const QIcon& image) { m_images.append(image); }
    int Count() const { return static_cast<int>(m_images.size()); }
    QIcon Image(int index) const { return m_images.value(index); }

private:
    QList<QIcon> m_images;
};

class TForm1 : public QWidget, public TJobHost {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls, in the window's declaration order; each objectName is its member name.
    QMenu* FilePopUp = nullptr;
    QAction* SelectAll1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    TShellTreeView* SourceDirs = nullptr;
    TShellListView* SourceFiles = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    TShellTreeView* DestDirs = nullptr;
    QComboBox* Size = nullptr;
    TImageList* Medien = nullptr;
    QPushButton* Go = nullptr;
    QProgressBar* MyDone = nullptr;
    QLineEdit* Status = nullptr;
    QCheckBox* Albums = nullptr;
    TSpinEdit* sTracks = nullptr;
    QLabel* lTracks = nullptr;
    QCheckBox* Verify = nullptr;     // "Verify copies": read every copy back after the flush
    QCheckBox* MusicOnly = nullptr;  // "Music files only": folders give their music files alone
    QCheckBox* Eject = nullptr;      // "Safely remove when done": the medium goes after a run that ends "Fertig"
    // XPManifest1 has no counterpart here: the manifest only matters to the
    // Windows build, which takes it from res/. Nor has the hidden list
    // Auswahl: the candidate pool lives in the job (TCandidatePool), which
    // knows no window, so the list would hold nothing.

    // The inputs of a run as the controls hold them now.
    TJobSettings JobSettings() const;

    // TJobHost, on the controls named above.
    void EnableCopy(bool enabled) override;
    void ShowStatus(const TJobText& text) override;
    void ShowPhase(TRunPhase phase) override;
    void RepaintWindow() override;
    void SetProgressMax(std::int32_t count) override;
    void SetProgressPosition(std::int32_t position) override;
    void ShowInformation(const TJobText& text) override;
    void ShowWarning(const TJobText& text) override;
    bool AskConfirmation(const TJobText& text) override;
    TRefillAnswer AskReplaceOrAdd(const TJobText& text) override;
    void ShowProgressText(const TJobText& text, const std::string& copyInProgress) override;
    void ShowResult(const TJobText& text) override;
    void DeselectSource(std::int32_t index) override;

    // Whether a Copy run is under way.
    bool JobRunning() const;
    // Ends the program as closing the window does, also while a box of the
    // run is open (Ctrl+C, SIGTERM): a run stops after the copy in progress,
    // then the window closes. Asked again while the stopped run waits for
    // the medium, it gives up the run (RunAbandoned), as a second close does.
    void EndProgram();
    TJobRunner* JobRunner() const { return m_runner; }

    // Handlers.
    void FormCreate();
    void SelectAll1Click();
    void GoClick();
    void AlbumsClick();
    void FormDestroy();

signals:
    // A Copy run has ended and the window shows its end.
    void RunFinished();
    // Asked a second time to end while a stopped run still waits for the
    // medium: the program is to end now, without the run; why says what the
    // user should know about the medium.
    void RunAbandoned(const QString& why);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnRunFinished();
    void ForgetRunList();
    // Asks "Kopieren abbrechen?" while a run goes on; Ja stops it, and when
    // closing, closes the window after it.
    void AskStop(bool closing);
    // Asks the run to stop; when it does not end soon, the status says it
    // waits for the medium.
    void StopRun();
    void ShowMediumWait();
    // True when this end request (a close, a signal) is the second one while
    // a stopped run waits for the medium; then the program ends now.
    bool AbandonRun();
    void ApplyProgressText();
    void ShowRunPercent();  // in the title and on the task-bar entry, while a run goes on
    void CreateControls();
    void SetTabOrder();
    void CenterOnScreen();

    bool m_copyHadFocus = false;  // Go had the focus when the run disabled it
    TJobRunner* m_runner = nullptr;
    TInputBlock* m_inputBlock = nullptr;  // set while a run goes on
    bool m_closeAfterRun = false;
    bool m_stopAsked = false;         // the run was asked to stop
    bool m_writingMedium = false;     // the run has told it writes to the medium
    bool m_waitingForMedium = false;  // the status says the stop waits for the medium
    QTimer* m_stopWait = nullptr;     // how long a stop may take before the status says so
    // The source list as it stood when the run started: the job's indices
    // point into it, while the list itself may be read again meanwhile.
    std::shared_ptr<const TRunSources> m_runSources;
    QPointer<QMessageBox> m_stopBox;  // the open "Kopieren abbrechen?" box
    // The newest progress text waits here until the bar's next turn: a few
    // updates a second are enough to read, and the rest cost nothing.
    QTimer* m_progressPace = nullptr;
    bool m_progressWaiting = false;
    QString m_progressText;
    QString m_progressTip;
    int m_runPercent = -1;  // shown in the title; -1 outside a run
    std::unique_ptr<TTaskbarProgress> m_taskbar;
    // Around a run: the medium's removal after it, no sleep during it, a notice at its end.
    TRemoval* m_removal = nullptr;
    TSleepInhibit* m_sleepInhibit = nullptr;
    TEndNotice* m_endNotice = nullptr;
    QString m_runDestination;
    bool m_ownsHelpHook = false;  // FormCreate installed AppHelpHook
};

// The application's main window; set by the program's start-up.
extern TForm1* Form1;
// The one help hook, installed by FormCreate and released by FormDestroy.
extern std::unique_ptr<THookHelpSystem> AppHelpHook;
