#include "ShellViewLook.h"

#include "Colours.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolTip>

#include <algorithm>

namespace {

class TViewLook : public QObject {
public:
    explicit TViewLook(QAbstractItemView* view) : QObject(view), m_view(view), m_viewObject(view)
    {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        ApplyPalette();
        QAbstractItemModel* model = view->model();
        Watch(model);
    }

    // A view gets another model when it shows another folder.
    void Watch(QAbstractItemModel* model)
    {
        if (model == m_model)
            return;
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_model = model;
        if (!model)
            return;
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, &TViewLook::NoteCurrent);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TViewLook::NoteCurrent);
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &TViewLook::NoteCurrent);
        connect(model, &QAbstractItemModel::rowsInserted, this, &TViewLook::KeepCurrent);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TViewLook::KeepCurrent);
        connect(model, &QAbstractItemModel::layoutChanged, this, &TViewLook::KeepCurrent);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // While the view is being destroyed it is a plain widget already (its
        // last focus events come from there): nothing of it may be asked.
        if (!qobject_cast<QAbstractItemView*>(m_viewObject))
            return false;
        if (watched == m_view) {
            switch (event->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::ApplicationPaletteChange: ApplyPalette(); break;
            default: break;
            }
            Watch(m_view->model());
        } else if (watched == m_view->viewport() && event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = m_view->indexAt(help->pos());
            // A tool tip of the model's own wins; else the whole text where it is cut.
            if (index.isValid() && !index.data(Qt::ToolTipRole).isValid()) {
                if (IsTextCut(m_view, index))
                    QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), m_view->viewport(),
                                       m_view->visualRect(index));
                else
                    QToolTip::hideText();
                return true;
            }
        }
        return false;
    }

private:
    void ApplyPalette()
    {
        // The palette the view would have without ours: the application's
        // for its class, with what its parent set.
        QPalette palette = m_view->parentWidget() ? m_view->parentWidget()->palette() : QApplication::palette(m_view);
        const TSelectionColours colours = m_view->hasFocus() ? FocusedSelection(palette) : UnfocusedSelection(palette);
        // Both groups: the focus decides, not whether the window is active.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Highlight, colours.Ground);
            palette.setColor(group, QPalette::HighlightedText, colours.Text);
        }
        if (palette != m_view->palette())
            m_view->setPalette(palette);
    }

    void NoteCurrent()
    {
        const QModelIndex current = m_view->currentIndex();
        m_current = current;
        m_currentShown = current.isValid() && m_view->viewport()->rect().intersects(m_view->visualRect(current));
    }

    void KeepCurrent()
    {
        if (!m_currentShown)
            return;
        m_currentShown = false;
        // The view lays its rows out later; scroll once it has.
        QMetaObject::invokeMethod(
            this,
            [this, current = m_current]() {
                if (current.isValid() && current == m_view->currentIndex())
                    m_view->scrollTo(current, QAbstractItemView::EnsureVisible);
            },
            Qt::QueuedConnection);
    }

    QAbstractItemView* m_view;
    QObject* m_viewObject;  // the same, asked for its type while it is destroyed
    QPointer<QAbstractItemModel> m_model;
    QPersistentModelIndex m_current;
    bool m_currentShown = false;
};

}  // namespace

TSelectionColours FocusedSelection(const QPalette& palette)
{
    return {palette.color(QPalette::Active, QPalette::Highlight),
            palette.color(QPalette::Active, QPalette::HighlightedText)};
}

TSelectionColours UnfocusedSelection(const QPalette& palette)
{
    const QColor ground = palette.color(QPalette::Active, QPalette::Base);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    return {MixColours(ground, text, 0.2), text};
}

void FollowShellViewLook(QAbstractItemView* view)
{
    new TViewLook(view);
}

bool IsTextCut(const QAbstractItemView* view, const QModelIndex& index)
{
    if (!index.isValid() || !view->itemDelegateForIndex(index))
        return false;
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = view->fontMetrics();
    const QSize icon = view->iconSize();
    const int small = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    option.decorationSize = icon.isValid() ? icon : QSize(small, small);
    option.features = QStyleOptionViewItem::HasDisplay;
    if (index.data(Qt::DecorationRole).isValid())
        option.features |= QStyleOptionViewItem::HasDecoration;
    const int needed = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
    // Only the width counts: a row scrolled out of view is not cut.
    const QRect rect = view->visualRect(index);
    const int shown = std::min(rect.right(), view->viewport()->width() - 1) - std::max(rect.left(), 0) + 1;
    return needed > shown;
}
