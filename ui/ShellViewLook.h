#pragma once
// What the shell views share in how they look and follow the user: the
// focused view's selection stands out from the others', names cut off by the
// view's edge show whole in a tool tip, and the current item stays in view
// when rows come or go above it.

#include <QColor>
#include <QPalette>

class QAbstractItemView;
class QModelIndex;

// The selection colours of a view with and without the keyboard focus, from
// the palette the view would have by itself. With the focus: the palette's
// highlight. Without: a neutral tint of the ground with the normal text
// colour, so only the focused view shows the strong colour.
struct TSelectionColours {
    QColor Ground;
    QColor Text;
};
TSelectionColours FocusedSelection(const QPalette& palette);
TSelectionColours UnfocusedSelection(const QPalette& palette);

// Installs the three behaviours above on view (once, for its lifetime).
void FollowShellViewLook(QAbstractItemView* view);

// Whether the text of index is wider than the part of the view that shows it.
bool IsTextCut(const QAbstractItemView* view, const QModelIndex& index);
