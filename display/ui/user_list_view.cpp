/*
 * Shows a user list owned by the model, rebuilding all rows from it on each refresh. It keeps only
 * a reference, so the view must be deleted before the list.
 */
#include "display/ui/user_list_view.h"

#include "display/chat_windows.h"
#include "text/text_codec.h"

#include <QColor>
#include <QPalette>
#include <QTimer>

TUserListView::TUserListView(const TUserList& list, QWidget* parent) : QListWidget(parent), m_list(list) {
    setObjectName("UserList");
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { emit UserDoubleClicked(FromQt(item->text())); });
    Refresh();
}

// Several changes in one turn of the event loop lead to a single rebuild.
void TUserListView::ScheduleRefresh() {
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        // A direct Refresh in the meantime has cleared the flag, and the timer then has nothing
        // left to do.
        if (m_refreshPending)
            Refresh();
    });
}

void TUserListView::Refresh() {
    m_refreshPending = false;
    QString current = currentItem() ? currentItem()->text() : QString();
    setUpdatesEnabled(false);
    clear();
    QStringList texts;
    texts.reserve(m_list.Count());
    for (const auto& item : m_list.Items())
        texts << ToQt(item.Text);
    addItems(texts);
    // Members the server reports away are drawn dimmer.
    const QColor dim = palette().color(QPalette::Disabled, QPalette::Text);
    int row = 0;
    // The same order as when the texts were added, so row matches the item.
    for (const auto& item : m_list.Items()) {
        if (item.Away)
            this->item(row)->setForeground(dim);
        ++row;
    }
    // clear() lost the current row; it is found again by its text, and a user who has gone leaves
    // none restored.
    if (!current.isEmpty()) {
        auto found = findItems(current, Qt::MatchExactly);
        if (!found.isEmpty())
            setCurrentItem(found.first());
    }
    setUpdatesEnabled(true);
}
