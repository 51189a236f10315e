#pragma once
// The tab row and the pages: mirrors TChatWindows, holds no state of its own.
#include <QWidget>

class QTabBar;
class QStackedWidget;
class TClient;

class TTabsView : public QWidget {
    Q_OBJECT
public:
    TTabsView(TClient& client, QWidget* parent = nullptr);
    QTabBar* TabBar() const { return m_tabBar; }

private:
    TClient& m_client;
    QTabBar* m_tabBar = nullptr;
    QStackedWidget* m_pages = nullptr;
};
