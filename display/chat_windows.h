#pragma once
// The tabs as a model: an ordered list of chat windows, tab 0 always the server window. The tab
// widget (display/ui) mirrors it through the signals below and holds no state of its own.
#include "display/output_view.h"

#include <QObject>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Mode prefix record of one user-list item: [0] '+', [1] '%', [2] '@', each #0 when not set.
using TUserModes = std::array<char, 3>;

struct TUserItem {
    std::string Text; // nickname with its mode prefix, if any
    TUserModes Modes{0, 0, 0};
    std::string Key; // CaseMapFold(Text) under the server's case mapping, the sort key
};

// The user list of a channel window, kept sorted by item text without regard to case, as the
// server's CASEMAPPING compares nicknames.
class TUserList {
public:
    // The mapping name the keys follow, read at each change; nullptr (the default) is "rfc1459".
    // Keys made under an older value are made again at the next change.
    void FollowCaseMapping(const std::string* mapping) { m_mapping = mapping; }
    const std::string& CaseMapping() const;
    // The key an item with this text has: compare it with Item(i).Key to find a nickname.
    std::string KeyOf(std::string_view text) const;
    int Count() const { return static_cast<int>(m_items.size()); }
    const TUserItem& Item(int i) const { return m_items[static_cast<size_t>(i)]; }
    TUserItem& Item(int i) { return m_items[static_cast<size_t>(i)]; }
    const std::vector<TUserItem>& Items() const { return m_items; }
    // Inserts at the sorted position; returns the index. Modes are derived from the first char.
    int Add(const std::string& text);
    void Delete(int index);
    void Clear();
    // Replaces all items at once (their keys are made here); sorts them, equal keys keeping their
    // order, and reports one change. Bulk updates of big lists use it instead of Add per item.
    void SetItems(std::vector<TUserItem> items);
    // Adds many items as Add would one by one, in one merge and one change.
    void AddItems(std::vector<TUserItem> items);
    // Index of the item whose text equals text (case-insensitive), or -1.
    int IndexOf(const std::string& text) const;
    // Called after every change so the widget can follow.
    std::function<void()> Changed;

private:
    // Makes every key again (and sorts) when the mapping changed since they were made.
    void Rekey();

    std::vector<TUserItem> m_items;
    const std::string* m_mapping = nullptr;
    std::string m_keyedWith = "rfc1459";
};

struct TChatWindow {
    std::string WindowName;
    std::unique_ptr<IOutputView> OutputView;
    std::unique_ptr<TUserList> UserList; // channel windows only
    int ActivityCounter = 0;
    int TabImage = 2;
};

class TChatWindows : public QObject {
    Q_OBJECT
public:
    using ViewFactory = std::function<std::unique_ptr<IOutputView>()>;
    explicit TChatWindows(ViewFactory factory);

    int Count() const { return static_cast<int>(m_windows.size()); }
    TChatWindow& At(int index) { return *m_windows[static_cast<size_t>(index)]; }
    const TChatWindow& At(int index) const { return *m_windows[static_cast<size_t>(index)]; }
    int ActiveIndex() const { return m_active; }
    TChatWindow& Active() { return At(m_active); }

    // Appends a tab (a first letter "я" becomes "Я", and a first byte 0xFF, Windows-1251's ya, 0xDF);
    // returns its index or -1 for an empty name.
    // The new tab is not activated.
    int Create(const std::string& name);
    // Lookup from `first` on, without regard to case as the server's CASEMAPPING compares names;
    // -1 when not found.
    int Find(const std::string& name, int first = 0) const;
    // The case mapping window names and user lists follow: the connection state's, once its owner
    // points here (until then "rfc1459"). The string must outlive the windows.
    void FollowCaseMapping(const std::string* mapping);
    const std::string& CaseMapping() const;
    // Frees the tab; the tab that followed becomes active when the active one is removed.
    void Destroy(int index);
    void Move(int from, int to);
    void SetActive(int index);
    void SetCaption(int index, const std::string& name);
    void SetTabImage(int index, int image);

    // Run on every new window after its view exists, before WindowCreated: the view settings.
    using WindowSetup = std::function<void(TChatWindow&)>;
    void SetWindowSetup(WindowSetup setup) { m_setup = std::move(setup); }

    static bool IsChannelName(const std::string& name);
    bool IsChannelWindow(int index) const { return index > 0 && IsChannelName(At(index).WindowName); }

signals:
    void WindowCreated(int index);
    void WindowDestroyed(int index);
    void WindowMoved(int from, int to);
    void ActiveChanged(int index);
    void CaptionChanged(int index);
    void TabImageChanged(int index);
    void UserListChanged(int index);

private:
    ViewFactory m_factory;
    const std::string* m_mapping = nullptr;
    WindowSetup m_setup;
    std::vector<std::unique_ptr<TChatWindow>> m_windows;
    int m_active = 0;
};
