#pragma once
// The tabs as a model: an ordered list of chat windows, tab 0 always the server window. The tab
// widget (display/ui) mirrors it through the signals below and holds no state of its own.
#include "display/output_view.h"
#include "display/user_item.h"

#include <QObject>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The user list of a channel window, kept sorted by item text without regard to case (equal texts
// in the order they came). Items live at fixed addresses behind the order, so an insertion or a
// removal moves pointers only, and an index from each item's key and its key without the first
// character finds a member without walking the list.
class TUserList {
public:
    // The mapping name the keys follow, read at each change; nullptr (the default) is "rfc1459".
    // Keys made under an older value are made again at the next change.
    void FollowCaseMapping(const std::string* mapping) { m_mapping = mapping; }
    const std::string& CaseMapping() const;
    // The key an item with this text has: compare it with an item's Key to find a nickname.
    std::string KeyOf(std::string_view text) const;
    int Count() const { return static_cast<int>(m_items.size()); }
    const TUserItem& Item(int i) const { return *m_items[static_cast<size_t>(i)]; }
    // For the member's marks and details; its Text and Key change through SetText only.
    TUserItem& Item(int i) { return *m_items[static_cast<size_t>(i)]; }
    // The items in list order as TUserItem references (valid until the list changes).
    TUserItems Items() const { return TUserItems(m_items); }
    // Inserts at the sorted position; returns the index. Modes are derived from the first char.
    int Add(const std::string& text);
    // Inserts a prepared item (its Key is set here); returns the index.
    int Add(TUserItem item);
    void Delete(int index);
    void Clear();
    // Replaces all items at once (their keys are made here); sorts them, equal keys keeping their
    // order, and reports one change. Bulk updates of big lists use it instead of Add per item.
    void SetItems(std::vector<TUserItem> items);
    // Adds many items (their keys are made here) as Add would one by one, in one merge and one change.
    void AddItems(std::vector<TUserItem> items);
    // Gives an item a new text (its marks and details stay) and moves it to its sorted place;
    // returns its new index.
    int SetText(int index, const std::string& text);
    // Index of the item whose text equals text (case-insensitive), or -1.
    int IndexOf(const std::string& text) const;
    // Index of the first item in list order whose text, or whose text without its first character,
    // equals nick (case-insensitive), or -1.
    int FindMember(const std::string& nick) const;
    // Every such item's index, in list order.
    std::vector<int> FindMembers(const std::string& nick) const;
    // The item's index in list order (found by its key), or -1 when it is not in this list.
    int IndexOfItem(const TUserItem* item) const;
    // Tells the widget about a change made through Item(i) (marks or details).
    void NotifyChanged() {
        if (Changed)
            Changed();
    }
    // Called after every change so the widget can follow.
    std::function<void()> Changed;

private:
    std::vector<std::unique_ptr<TUserItem>> KeyedAndSorted(std::vector<TUserItem> items) const;
    void IndexItem(TUserItem* item);
    void UnindexItem(TUserItem* item);
    void Rebuild();
    // Makes every key again (sorts, indexes) when the mapping changed since they were made.
    void Rekey();
    std::vector<const TUserItem*> Candidates(const std::string& nick) const;

    std::vector<std::unique_ptr<TUserItem>> m_items;
    // Each item under its Key and under its Key without the first character.
    std::unordered_multimap<std::string, TUserItem*> m_index;
    const std::string* m_mapping = nullptr;
    std::string m_keyedWith = "rfc1459";
};

struct TChatWindow {
    std::string WindowName;
    std::string Label;
    std::unique_ptr<IOutputView> OutputView;
    std::unique_ptr<TUserList> UserList; // channel windows only
    // Who spoke here, most recent first (nick completion).
    std::vector<std::string> RecentSpeakers;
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

    // With the classic channel characters "#" and "&".
    static bool IsChannelName(const std::string& name);
    // With the characters the server named (CHANTYPES); "#&" until it does.
    bool IsChannel(const std::string& name) const {
        return !name.empty() && m_channelTypes.find(name[0]) != std::string::npos;
    }
    void SetChannelTypes(const std::string& types) { m_channelTypes = types.empty() ? "#&" : types; }
    bool IsChannelWindow(int index) const { return index > 0 && IsChannel(At(index).WindowName); }
    // What the tab shows instead of the window name when not empty (the network's name on the
    // server tab); the name stays what lines are matched against.
    void SetLabel(int index, const std::string& label);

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
    std::string m_channelTypes = "#&";
};
