#pragma once
// What the window's benchmarks share: the real main window listing a folder
// until both its views have settled, `ls -l` of the same folder as the
// reference, and the offscreen platform they run on.

#include <QString>

#include <optional>

class TForm1;

// Qt's offscreen platform unless QT_QPA_PLATFORM names another; call before
// the application is made.
void UseOffscreenUnlessSet();
// Leaves out the offscreen platform's warning for every window shown, so
// that the figures stay readable; call once the application is made.
void QuietOffscreenWarnings();

// ROUNDS from the environment, at least 1; 5 when it is not set.
int Rounds();

// Resident memory of this process in MiB.
double ResidentMiB();

// Seconds of `ls -l` of folder, output thrown away: what the file system
// costs to list with every entry's details, sorted by name.
std::optional<double> LsSeconds(const QString& folder);

struct TWindowListing {
    double Seconds = 0;   // from selecting the folder until the list showed every file
    double Before = 0;    // resident MiB with the window shown, before the listing
    double Complete = 0;  // when the list showed every file
    double Settled = 0;   // once both views had settled
};

// Shows form, selects folder in its source tree and waits until the file
// list shows files entries and neither view has changed for half a second
// (the source tree reads the folder too, to find its subfolders); nothing,
// with the reason on stderr, when either does not happen in 10 minutes.
std::optional<TWindowListing> ListInWindow(TForm1& form, const QString& folder, int files);
