#pragma once
// One member of a channel's user list, and a view of a list's members in order. Plain data: the
// list that keeps them is TUserList (display/chat_windows.h).
#include <array>
#include <memory>
#include <string>
#include <vector>

// The mode prefix record of one user-list item: [0] '+', [1] '%', [2] '@', each #0 when not set.
using TUserModes = std::array<char, 3>;

struct TUserItem {
    std::string Text; // nickname with its highest status mark, if any
    TUserModes Modes{0, 0, 0};
    std::string Key; // CaseMapFold(Text) under the server's case mapping, the sort key
    // Status marks beyond the three of Modes, as the server's PREFIX names them ("~", "&", ...).
    std::string Marks;
    // What the server told of the member, when it did (userhost-in-names, chghost, account-notify,
    // extended-join, away-notify).
    std::string Address; // "user@host"
    std::string Account; // empty: not logged in, or not known
    bool Away = false;
};

// The items of a list in order, as TUserItem references; the list keeps them at fixed addresses.
class TUserItems {
public:
    using Base = std::vector<std::unique_ptr<TUserItem>>::const_iterator;
    struct Iterator {
        Base It;
        const TUserItem& operator*() const { return **It; }
        const TUserItem* operator->() const { return It->get(); }
        Iterator& operator++() {
            ++It;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return It != o.It; }
        bool operator==(const Iterator& o) const { return It == o.It; }
    };
    explicit TUserItems(const std::vector<std::unique_ptr<TUserItem>>& items) : m_items(items) {}
    Iterator begin() const { return {m_items.begin()}; }
    Iterator end() const { return {m_items.end()}; }
    size_t size() const { return m_items.size(); }
    const TUserItem& operator[](size_t i) const { return *m_items[i]; }

private:
    const std::vector<std::unique_ptr<TUserItem>>& m_items;
};
