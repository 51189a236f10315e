#pragma once
// The user list of a channel window: mirrors the window's TUserList, rebuilt once per burst of
// changes (a NAMES reply adds hundreds of items one by one).
#include <QListWidget>
#include <string>

class TUserList;

class TUserListView : public QListWidget {
    Q_OBJECT
public:
    TUserListView(const TUserList& list, QWidget* parent = nullptr);
    // The model changed; the items follow on the next pass of the event loop.
    void ScheduleRefresh();
    // Rebuilds the items now.
    void Refresh();

signals:
    // Double click on an item: its text as the list holds it (mode prefix included).
    void UserDoubleClicked(const std::string& itemText);

private:
    const TUserList& m_list;
    bool m_refreshPending = false;
};
