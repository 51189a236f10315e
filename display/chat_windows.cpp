#include "display/chat_windows.h"

#include "text/text_util.h"

#include <algorithm>

namespace {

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

} // namespace

int TUserList::Add(const std::string& text) {
    auto upper = UpperCase(text);
    auto it = std::upper_bound(m_items.begin(), m_items.end(), upper,
                               [](const std::string& u, const TUserItem& item) { return u < item.Key; });
    it = m_items.insert(it, TUserItem{text, ModesOf(text), upper});
    if (Changed)
        Changed();
    return static_cast<int>(it - m_items.begin());
}

void TUserList::Delete(int index) {
    if (index < 0 || index >= Count())
        return;
    m_items.erase(m_items.begin() + index);
    if (Changed)
        Changed();
}

void TUserList::Clear() {
    m_items.clear();
    if (Changed)
        Changed();
}

void TUserList::SetItems(std::vector<TUserItem> items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const TUserItem& a, const TUserItem& b) { return a.Key < b.Key; });
    m_items = std::move(items);
    if (Changed)
        Changed();
}

void TUserList::AddItems(std::vector<TUserItem> items) {
    auto byKey = [](const TUserItem& a, const TUserItem& b) { return a.Key < b.Key; };
    std::stable_sort(items.begin(), items.end(), byKey);
    size_t old = m_items.size();
    m_items.insert(m_items.end(), std::make_move_iterator(items.begin()),
                   std::make_move_iterator(items.end()));
    std::inplace_merge(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(old), m_items.end(),
                       byKey);
    if (Changed)
        Changed();
}

int TUserList::IndexOf(const std::string& text) const {
    // The list is sorted by upper-cased text, so a binary search finds the first candidate.
    auto upper = UpperCase(text);
    auto it = std::lower_bound(m_items.begin(), m_items.end(), upper,
                               [](const TUserItem& item, const std::string& u) { return item.Key < u; });
    if (it != m_items.end() && it->Key == upper)
        return static_cast<int>(it - m_items.begin());
    return -1;
}

TChatWindows::TChatWindows(ViewFactory factory) : m_factory(std::move(factory)) {}

bool TChatWindows::IsChannelName(const std::string& name) {
    return StartsWithChannelChar(name);
}

int TChatWindows::Create(const std::string& name) {
    if (name.empty())
        return -1;
    auto w = std::make_unique<TChatWindow>();
    w->WindowName = name;
    if (static_cast<unsigned char>(w->WindowName[0]) == 0xFF)
        w->WindowName[0] = static_cast<char>(0xDF);
    w->TabImage = m_windows.empty() ? 1 : 2;
    w->OutputView = m_factory();
    w->OutputView->Clear();
    int index = Count();
    if (IsChannelName(w->WindowName) && index > 0) {
        w->UserList = std::make_unique<TUserList>();
        TUserList* list = w->UserList.get();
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
    m_windows.push_back(std::move(w));
    emit WindowCreated(index);
    return index;
}

int TChatWindows::Find(const std::string& name, int first) const {
    // Runs for every shown line: compare in place, without upper-casing each caption into a copy.
    auto upper = UpperCase(name);
    for (int i = std::max(first, 0); i < Count(); ++i) {
        const std::string& caption = At(i).WindowName;
        if (caption.size() != upper.size())
            continue;
        size_t k = 0;
        while (k < upper.size() &&
               UpperChar(static_cast<unsigned char>(caption[k])) == static_cast<unsigned char>(upper[k]))
            ++k;
        if (k == upper.size())
            return i;
    }
    return -1;
}

void TChatWindows::Destroy(int index) {
    if (index < 0 || index >= Count())
        return;
    // The view may still be shown by the widget: tell it first, free afterwards.
    emit WindowDestroyed(index);
    m_windows.erase(m_windows.begin() + index);
    if (m_active > index || m_active >= Count())
        m_active = std::max(0, std::min(m_active > index ? m_active - 1 : m_active, Count() - 1));
    emit ActiveChanged(m_active);
}

void TChatWindows::Move(int from, int to) {
    if (from <= 0 || to <= 0 || from >= Count() || to >= Count() || from == to)
        return;
    auto w = std::move(m_windows[static_cast<size_t>(from)]);
    m_windows.erase(m_windows.begin() + from);
    m_windows.insert(m_windows.begin() + to, std::move(w));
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
    emit ActiveChanged(index);
}

void TChatWindows::SetCaption(int index, const std::string& name) {
    if (index < 0 || index >= Count())
        return;
    At(index).WindowName = name;
    emit CaptionChanged(index);
}

void TChatWindows::SetTabImage(int index, int image) {
    if (index < 0 || index >= Count() || At(index).TabImage == image)
        return;
    At(index).TabImage = image;
    emit TabImageChanged(index);
}
