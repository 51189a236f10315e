/*
 * Keeps the ordered chat tabs and, for channel tabs, a member list sorted by case-folded key. One
 * vector owns the members in key order, while a hash index holds raw pointers to the same items,
 * so the two have to be changed together. A nickname search takes candidates from the index and
 * turns them back into list positions by binary search on the stored key. The case mapping is a
 * borrowed string that may change at any time, so a list remembers which mapping its keys were
 * made with. A list's Changed callback becomes a UserListChanged signal carrying the tab's current
 * index.
 */
#include "display/chat_windows.h"

#include "text/casemap.h"
#include "text/text_util.h"

#include <algorithm>

namespace {

// Looks at the first character alone, so at most one slot is set: "@+bob" gives {0, 0, '@'}. Empty
// or unprefixed text leaves all three at zero.
TUserModes ModesOf(const std::string& text) {
    TUserModes m{0, 0, 0};
    if (!text.empty()) {
        if (text[0] == '+')
            m[0] = '+';
        else if (text[0] == '%')
            m[1] = '%';
        else if (text[0] == '@')
            m[2] = '@';
    }
    return m;
}

// A name beginning with the small letter ya shows it as the capital: "я" in UTF-8, and 0xFF, its
// byte in Windows-1251, for text that is not UTF-8. Empty when the name keeps its first letter.
std::string CapitalYaLead(std::string_view name) {
    // The cast matters where char is signed: the byte would then read as -1 and never equal 0xFF.
    // Valid UTF-8 never contains this byte, so the two checks cannot both fit one name.
    if (!name.empty() && static_cast<unsigned char>(name[0]) == 0xFF)
        return "\xDF" + std::string(name.substr(1));
    if (name.size() >= 2 && name.compare(0, 2, "\xD1\x8F") == 0)
        return "\xD0\xAF" + std::string(name.substr(2));
    return {};
}

// Callers keep a reference to the result, so the string is static rather than a temporary.
const std::string& DefaultMapping() {
    static const std::string m = "rfc1459";
    return m;
}

} // namespace

// Read through the pointer on each call, so a new value in the owner's string takes effect without
// FollowCaseMapping being called again.
const std::string& TUserList::CaseMapping() const {
    return m_mapping ? *m_mapping : DefaultMapping();
}

std::string TUserList::KeyOf(std::string_view text) const {
    return CaseMapFold(text, CaseMapping());
}

void TUserList::Rekey() {
    if (m_keyedWith == CaseMapping())
        return;
    m_keyedWith = CaseMapping();
    for (auto& item : m_items)
        item->Key = KeyOf(item->Text);
    // A new mapping can make keys equal that differed before; the stable sort leaves such items in
    // their previous order.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const std::unique_ptr<TUserItem>& a, const std::unique_ptr<TUserItem>& b) {
                         return a->Key < b->Key;
                     });
    // The index still files the items under their old keys, so it is built afresh.
    Rebuild();
}

namespace {
bool KeyLess(const std::unique_ptr<TUserItem>& a, const std::unique_ptr<TUserItem>& b) {
    return a->Key < b->Key;
}
} // namespace

// An item with the key "@bob" is filed under "@bob" and "bob". The first character is dropped
// whatever it is, not just a mode sign. An empty key gets one entry, as substr(1) would throw on
// it.
void TUserList::IndexItem(TUserItem* item) {
    m_index.emplace(item->Key, item);
    if (!item->Key.empty())
        m_index.emplace(item->Key.substr(1), item);
}

// Uses the item's stored Key, so it has to run while that key is still the one the item was filed
// under.
void TUserList::UnindexItem(TUserItem* item) {
    auto drop = [this, item](const std::string& key) {
        auto [first, last] = m_index.equal_range(key);
        // Several items can share a key, for example "@bob" and "+bob" under "bob", so the entry
        // is picked by its pointer, not by key alone.
        for (auto it = first; it != last; ++it)
            if (it->second == item) {
                m_index.erase(it);
                // The erased iterator must not be advanced, so the search ends here.
                return;
            }
    };
    drop(item->Key);
    if (!item->Key.empty())
        drop(item->Key.substr(1));
}

void TUserList::Rebuild() {
    m_index.clear();
    m_index.reserve(m_items.size() * 2);
    for (auto& item : m_items)
        IndexItem(item.get());
}

int TUserList::Add(const std::string& text) {
    TUserItem item;
    item.Text = text;
    item.Modes = ModesOf(text);
    return Add(std::move(item));
}

int TUserList::Add(TUserItem item) {
    // The existing keys must follow the current mapping before the new one is compared with them,
    // or the binary search would run over a list sorted by other rules.
    Rekey();
    item.Key = KeyOf(item.Text);
    auto owned = std::make_unique<TUserItem>(std::move(item));
    // The upper bound puts the new item after those with an equal key, which keeps them in order
    // of arrival.
    auto it = std::upper_bound(m_items.begin(), m_items.end(), owned, KeyLess);
    // The item's heap address stays the same when its owner moves into the vector, so it can be
    // indexed first.
    IndexItem(owned.get());
    it = m_items.insert(it, std::move(owned));
    if (Changed)
        Changed();
    return static_cast<int>(it - m_items.begin());
}

void TUserList::Delete(int index) {
    if (index < 0 || index >= Count())
        return;
    // Must come before the erase, which frees the item whose key is read here.
    UnindexItem(m_items[static_cast<size_t>(index)].get());
    m_items.erase(m_items.begin() + index);
    if (Changed)
        Changed();
}

void TUserList::Clear() {
    m_items.clear();
    m_index.clear();
    if (Changed)
        Changed();
}

// The items with their keys, each at an address of its own, in key order.
std::vector<std::unique_ptr<TUserItem>> TUserList::KeyedAndSorted(std::vector<TUserItem> items) const {
    std::vector<std::unique_ptr<TUserItem>> owned;
    owned.reserve(items.size());
    for (auto& item : items) {
        item.Key = KeyOf(item.Text);
        owned.push_back(std::make_unique<TUserItem>(std::move(item)));
    }
    std::stable_sort(owned.begin(), owned.end(), KeyLess);
    return owned;
}

void TUserList::SetItems(std::vector<TUserItem> items) {
    // The old items are about to be dropped, so the mapping is just noted instead of making their
    // keys again.
    m_keyedWith = CaseMapping();
    std::vector<std::unique_ptr<TUserItem>> owned = KeyedAndSorted(std::move(items));
    m_items = std::move(owned);
    // Until this runs, the index still points at the items freed by the assignment above.
    Rebuild();
    if (Changed)
        Changed();
}

void TUserList::AddItems(std::vector<TUserItem> items) {
    Rekey();
    std::vector<std::unique_ptr<TUserItem>> owned = KeyedAndSorted(std::move(items));
    size_t old = m_items.size();
    // Indexed before the move below empties these pointers. Entries of the older items stay valid,
    // since merging moves their owners and not the items.
    for (auto& item : owned)
        IndexItem(item.get());
    m_items.insert(m_items.end(), std::make_move_iterator(owned.begin()),
                   std::make_move_iterator(owned.end()));
    // Both halves are sorted already. On equal keys the merge takes the older half first, the same
    // order as repeated Add calls give.
    std::inplace_merge(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(old), m_items.end(),
                       KeyLess);
    if (Changed)
        Changed();
}

int TUserList::SetText(int index, const std::string& text) {
    if (index < 0 || index >= Count())
        return -1;
    auto from = m_items.begin() + index;
    TUserItem* item = from->get();
    // Has to precede the new key, because the index entries are looked up by the old one.
    UnindexItem(item);
    item->Text = text;
    item->Key = KeyOf(text);
    IndexItem(item);
    // Only the items between the old and the new place shift, by one.
    auto greater = [](const std::string& key, const std::unique_ptr<TUserItem>& a) { return key < a->Key; };
    int at = index;
    // Moving towards the front: with keys a, c, e, changing e to b finds place 1, and the rotation
    // gives a, b, c.
    if (from != m_items.begin() && item->Key < (from - 1)->get()->Key) {
        auto to = std::upper_bound(m_items.begin(), from, item->Key, greater);
        std::rotate(to, from, from + 1);
        at = static_cast<int>(to - m_items.begin());
    } else if (from + 1 != m_items.end() && !(item->Key < (from + 1)->get()->Key)) {
        // Equal keys keep their order: the moved item goes after those already there.
        auto to = std::upper_bound(from + 1, m_items.end(), item->Key, greater);
        // Moving towards the end: with keys a, c, e, changing a to d gives the bound 2. The
        // rotation yields c, d, e, and the item sits one before the bound, at 1.
        std::rotate(from, from + 1, to);
        at = static_cast<int>(to - m_items.begin()) - 1;
    }
    if (Changed)
        Changed();
    return at;
}

int TUserList::IndexOf(const std::string& text) const {
    // The first of the items with this key in list order; keys made under another mapping than
    // today's are compared name by name until the next change makes them again.
    if (m_keyedWith != CaseMapping()) {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (SameName(m_items[i]->Text, text, CaseMapping()))
                return static_cast<int>(i);
        return -1;
    }
    auto upper = KeyOf(text);
    auto it = std::lower_bound(
        m_items.begin(), m_items.end(), upper,
        [](const std::unique_ptr<TUserItem>& item, const std::string& u) { return item->Key < u; });
    if (it != m_items.end() && (*it)->Key == upper)
        return static_cast<int>(it - m_items.begin());
    return -1;
}

int TUserList::IndexOfItem(const TUserItem* item) const {
    if (!item)
        return -1;
    // The lower bound lands on the first item with this key; the walk then tells items with equal
    // keys apart by address. The pointer must refer to a living item, as its Key is read.
    auto it = std::lower_bound(
        m_items.begin(), m_items.end(), item->Key,
        [](const std::unique_ptr<TUserItem>& i, const std::string& u) { return i->Key < u; });
    for (; it != m_items.end() && (*it)->Key == item->Key; ++it)
        if (it->get() == item)
            return static_cast<int>(it - m_items.begin());
    return -1;
}

std::vector<const TUserItem*> TUserList::Candidates(const std::string& nick) const {
    std::vector<const TUserItem*> found;
    if (m_keyedWith != CaseMapping()) {
        // Keys made under an older mapping: the same rule, name by name, until the next change.
        const std::string key = KeyOf(nick);
        for (const auto& item : m_items) {
            const std::string own = KeyOf(item->Text);
            // The empty check guards compare, which throws when its start position lies past the
            // end of the string.
            if (own == key || (!own.empty() && own.compare(1, std::string::npos, key) == 0))
                found.push_back(item.get());
        }
        return found;
    }
    auto [first, last] = m_index.equal_range(KeyOf(nick));
    for (auto it = first; it != last; ++it)
        if (std::find(found.begin(), found.end(), it->second) == found.end())
            found.push_back(it->second);
    return found;
}

int TUserList::FindMember(const std::string& nick) const {
    int best = -1;
    // The hash index returns candidates in no list order, so the smallest position is kept.
    for (const TUserItem* item : Candidates(nick)) {
        int at = IndexOfItem(item);
        if (at >= 0 && (best < 0 || at < best))
            best = at;
    }
    return best;
}

std::vector<int> TUserList::FindMembers(const std::string& nick) const {
    std::vector<int> found;
    for (const TUserItem* item : Candidates(nick)) {
        int at = IndexOfItem(item);
        if (at >= 0)
            found.push_back(at);
    }
    // Puts the positions into list order, which the hash index does not provide.
    std::sort(found.begin(), found.end());
    return found;
}

TChatWindows::TChatWindows(ViewFactory factory) : m_factory(std::move(factory)) {}

bool TChatWindows::IsChannelName(const std::string& name) {
    return StartsWithChannelChar(name);
}

int TChatWindows::Create(const std::string& name) {
    if (name.empty())
        return -1;
    auto w = std::make_unique<TChatWindow>();
    const std::string capital = CapitalYaLead(name);
    w->WindowName = capital.empty() ? name : capital;
    w->TabImage = m_windows.empty() ? 1 : 2;
    w->OutputView = m_factory();
    w->OutputView->Clear();
    int index = Count();
    // The first tab gets no member list, even when its name begins with a channel character.
    if (IsChannel(w->WindowName) && index > 0) {
        w->UserList = std::make_unique<TUserList>();
        TUserList* list = w->UserList.get();
        list->FollowCaseMapping(m_mapping);
        // The tab's index is searched for at each call because tabs can move or close after
        // creation. While the setup below runs, the window is not in the list yet, so changes made
        // there emit no signal.
        list->Changed = [this, list] {
            for (int i = 0; i < Count(); ++i)
                if (At(i).UserList.get() == list) {
                    emit UserListChanged(i);
                    break;
                }
        };
    }
    if (m_setup)
        m_setup(*w);
    // Stored before the signal, so that a handler can already reach the window through its index.
    m_windows.push_back(std::move(w));
    emit WindowCreated(index);
    return index;
}

int TChatWindows::Find(const std::string& name, int first) const {
    // Runs for every shown line: compare in place, without folding each caption into a copy.
    const std::string& mapping = CaseMapping();
    // Create gives no window a small ya as first letter; a name given with one still finds its
    // window, whatever the case mapping says of Cyrillic.
    const std::string capital = CapitalYaLead(name);
    // The view refers to either name or capital, and both outlive the loop.
    const std::string_view wanted = capital.empty() ? std::string_view(name) : std::string_view(capital);
    // A negative start counts as 0. Passing the last hit plus one continues the search.
    for (int i = std::max(first, 0); i < Count(); ++i)
        if (SameName(At(i).WindowName, wanted, mapping))
            return i;
    return -1;
}

// Hands the pointer to the lists that exist now; Create passes it to later ones. No key is made
// again here.
void TChatWindows::FollowCaseMapping(const std::string* mapping) {
    m_mapping = mapping;
    for (auto& w : m_windows)
        if (w->UserList)
            w->UserList->FollowCaseMapping(mapping);
}

const std::string& TChatWindows::CaseMapping() const {
    return m_mapping ? *m_mapping : DefaultMapping();
}

void TChatWindows::Destroy(int index) {
    if (index < 0 || index >= Count())
        return;
    // The view may still be shown by the widget: tell it first, free afterwards.
    emit WindowDestroyed(index);
    m_windows.erase(m_windows.begin() + index);
    // With three tabs and tab 2 active, removing tab 0 makes 1 active, and so does removing tab 2
    // itself. Once no tab is left the index rests at 0, so Count must be checked before Active is
    // used.
    if (m_active > index || m_active >= Count())
        m_active = std::max(0, std::min(m_active > index ? m_active - 1 : m_active, Count() - 1));
    // Sent even if the number is unchanged, since another window may now stand at it.
    emit ActiveChanged(m_active);
}

void TChatWindows::Move(int from, int to) {
    // Tab 0 can neither be moved nor displaced.
    if (from <= 0 || to <= 0 || from >= Count() || to >= Count() || from == to)
        return;
    auto w = std::move(m_windows[static_cast<size_t>(from)]);
    m_windows.erase(m_windows.begin() + from);
    // The target counts in the order after removal, so the tab ends up exactly at index to.
    m_windows.insert(m_windows.begin() + to, std::move(w));
    // The same window stays active under its new number: with tab 2 active, moving 1 to 3 makes it
    // 1, and moving 3 to 1 makes it 3. ActiveChanged is not sent for this.
    if (m_active == from)
        m_active = to;
    else if (from < m_active && to >= m_active)
        --m_active;
    else if (from > m_active && to <= m_active)
        ++m_active;
    emit WindowMoved(from, to);
}

void TChatWindows::SetActive(int index) {
    if (index < 0 || index >= Count())
        return;
    m_active = index;
    // Emitted also when the tab was active already.
    emit ActiveChanged(index);
}

void TChatWindows::SetCaption(int index, const std::string& name) {
    if (index < 0 || index >= Count())
        return;
    At(index).WindowName = name;
    emit CaptionChanged(index);
}

void TChatWindows::SetLabel(int index, const std::string& label) {
    if (index < 0 || index >= Count() || At(index).Label == label)
        return;
    At(index).Label = label;
    // Shares the caption's signal, so a handler has to look at both Label and WindowName.
    emit CaptionChanged(index);
}

void TChatWindows::SetTabImage(int index, int image) {
    if (index < 0 || index >= Count() || At(index).TabImage == image)
        return;
    At(index).TabImage = image;
    emit TabImageChanged(index);
}
