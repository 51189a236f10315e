#include "display/ui/tabs_view.h"

#include "app/client.h"
#include "config/text_codec.h"
#include "display/ui/rich_output_view.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

TTabsView::TTabsView(TClient& client, QWidget* parent) : QWidget(parent), m_client(client) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabBar = new QTabBar(this);
    m_tabBar->setObjectName("PageControl1");
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_tabBar);
    layout->addWidget(m_pages, 1);

    auto& w = m_client.Windows();
    connect(&w, &TChatWindows::WindowCreated, this, [this, &w](int index) {
        auto* view = dynamic_cast<QWidget*>(w.At(index).OutputView.get());
        m_pages->insertWidget(index, view);
        m_tabBar->insertTab(index, ToQt(w.At(index).WindowName));
    });
    connect(&w, &TChatWindows::WindowDestroyed, this, [this](int index) {
        QWidget* page = m_pages->widget(index);
        m_pages->removeWidget(page);
        m_tabBar->removeTab(index);
        // The model frees the view right after this signal; take it out of Qt's ownership first.
        if (page)
            page->setParent(nullptr);
    });
    connect(&w, &TChatWindows::ActiveChanged, this, [this](int index) {
        m_tabBar->setCurrentIndex(index);
        m_pages->setCurrentIndex(index);
    });
    connect(&w, &TChatWindows::CaptionChanged, this,
            [this, &w](int index) { m_tabBar->setTabText(index, ToQt(w.At(index).WindowName)); });
    connect(m_tabBar, &QTabBar::currentChanged, this, [this, &w](int index) {
        if (index >= 0 && index != w.ActiveIndex()) {
            w.SetActive(index);
            if (index > 0)
                m_client.ActiveWindowName = w.At(index).WindowName;
        }
        m_pages->setCurrentIndex(index);
    });
}
