/*
 * Translates the main window's menus, toolbar hints, status bar and registered widgets from the
 * loaded language file, and runs the Language menu that picks that file. A state object, kept as a
 * child of the window, holds the registrations, hooks and language items. Menu items are matched
 * by the English caption saved on each action at its first lookup, so captions must still be
 * English at that moment. A click on a language item loads its file and then has ApplyLanguage
 * walk the menus, hints, registered texts and hooks, in that order.
 */
#include "config/ui/language_ui.h"

#include "app/client.h"
#include "app/ui/main_frame.h"
#include "config/home_dir.h"
#include "config/language_menu.h"
#include "config/language_tables.h"
#include "text/text_codec.h"
#include "text/text_util.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QWidget>
#include <vector>

namespace {

// The English texts live on the action itself because a translation overwrites its text, and
// lookups in the language tables need the original wording.
constexpr const char* kEnglishCaption = "quorvelEnglishCaption";
constexpr const char* kEnglishHint = "quorvelEnglishHint";
// Set on the items of the Language menu; ApplyToMenuAction leaves such items alone, since their
// captions are names of language files.
constexpr const char* kLanguageCaption = "quorvelLanguageCaption";

struct TRegisteredText {
    std::string section;
    int index;
    // Becomes null when the element is destroyed, so a registration may outlive its widget;
    // ApplyLanguage skips the null ones.
    QPointer<QObject> element;
    TTextRole role;
};

struct TRegisteredMenu {
    QPointer<QMenu> menu;
    std::string table;
};

// Per-window language state, kept as a child of the main window.
class TLanguageUi : public QObject {
public:
    explicit TLanguageUi(QObject* parent) : QObject(parent) { setObjectName("LanguageUi"); }
    std::vector<TRegisteredText> texts;
    std::vector<TRegisteredMenu> menus;
    std::vector<std::function<void()>> hooks;
    QActionGroup* group = nullptr;
    QList<QAction*> items;
    QPointer<QAction> ticked;
};

// Creates the state on first use, so registrations may arrive before the Language menu is built.
TLanguageUi& State(TMainFrame& form) {
    auto* ui = form.findChild<TLanguageUi*>("LanguageUi", Qt::FindDirectChildrenOnly);
    if (!ui)
        ui = new TLanguageUi(&form);
    return *ui;
}

QString WithoutMnemonics(QString s) {
    s.remove('&');
    return s;
}

// The English caption an action had when it was first seen.
QString EnglishCaption(QAction* a) {
    // The first call fixes the caption for good; made after a translation, it would save the
    // translated text and the lookup by English text would miss.
    QVariant v = a->property(kEnglishCaption);
    if (!v.isValid()) {
        v = WithoutMnemonics(a->text());
        a->setProperty(kEnglishCaption, v);
    }
    return v.toString();
}

QString EnglishHint(QAction* a) {
    QVariant v = a->property(kEnglishHint);
    if (!v.isValid()) {
        v = a->toolTip();
        a->setProperty(kEnglishHint, v);
    }
    return v.toString();
}

// The entry of `section` whose English text of the given kind is `english`; 0 when none.
int EntryFor(const char* section, const QString& english, TLanguageElement kind) {
    // The first match wins. Captions are compared exactly, letter case included, with mnemonic
    // marks removed on the table's side; the caller's text must come without them.
    for (int i = 0; i < kLanguageEntryCount; ++i) {
        const TLanguageEntry& e = kLanguageEntries[i];
        if (e.kind == kind && SameText(e.section, section) && english == WithoutMnemonics(e.english))
            return e.index;
    }
    return 0;
}

bool Busy(TMainFrame& form) {
    return form.Client().State().Connected || form.Client().State().Connecting;
}

// Which (section, entry) a menu item of a table takes; section empty when none.
std::pair<const char*, int> MenuEntry(TMainFrame& form, const std::string& table, const QString& english) {
    if (table == "Main") {
        // This item changes with the connection, so its entry follows the current state and not
        // the caption first seen: 7 while connected or connecting, 6 otherwise.
        if (english == "Connect" || english == "Disconnect")
            return {"Main", Busy(form) ? 7 : 6};
        return {"Main", EntryFor("Main", english, TLanguageElement::MenuCaption)};
    }
    if (table == "TabPopup") {
        if (english == "Close Active Tab")
            return {"Hints", 14};
        if (english == "Away")
            return {"Hints", 27};
        // Hints is tried first; 0 from it falls through to NamePopup, where 0 then means that the
        // item keeps its text.
        if (int k = EntryFor("Hints", english, TLanguageElement::MenuCaption))
            return {"Hints", k};
        return {"NamePopup", EntryFor("NamePopup", english, TLanguageElement::MenuCaption)};
    }
    if (table == "NamePopup" || table == "ChannelPopup")
        return {table == "NamePopup" ? "NamePopup" : "ChannelPopup",
                EntryFor(table.c_str(), english, TLanguageElement::MenuCaption)};
    return {"", 0};
}

void ApplyToMenuAction(TMainFrame& form, QAction* a, const std::string& table) {
    if (a->isSeparator() || a->property(kLanguageCaption).isValid())
        return;
    auto [section, index] = MenuEntry(form, table, EnglishCaption(a));
    const TLanguageTexts& lang = form.Client().Language();
    // Index 0 means no table entry was found, and the file may also lack a known one; both leave
    // the present caption standing.
    if (index > 0 && lang.Has(section, index))
        a->setText(ToQt(lang.Text(section, index, "")));
    if (QMenu* sub = a->menu())
        for (QAction* child : sub->actions())
            ApplyToMenuAction(form, child, table);
}

void ApplyToToolBar(TMainFrame& form) {
    if (!form.ToolBar())
        return;
    const TLanguageTexts& lang = form.Client().Language();
    for (QAction* a : form.ToolBar()->actions()) {
        if (a->isSeparator())
            continue;
        int k = EntryFor("Hints", EnglishHint(a), TLanguageElement::ToolHint);
        if (k > 0 && lang.Has("Hints", k))
            a->setToolTip(PlainToolTip(ToQt(lang.Text("Hints", k, ""))));
    }
}

void ApplyToStatusBar(TMainFrame& form) {
    const TLanguageTexts& lang = form.Client().Language();
    const std::pair<int, int> hints[] = {{0, 26}, {1, 11}, {2, 25}};
    for (auto [panel, k] : hints)
        if (form.StatusPanel(panel) && lang.Has("Hints", k))
            SetPlainText(form.StatusPanel(panel), ToQt(lang.Text("Hints", k, "")), TTextRole::Hint);
    const TConnectionState& st = form.Client().State();
    // Panel 1 also shows the connection state: entry 12 while connecting, 13 when idle. Once
    // connected its text is left alone here.
    if (QLabel* p = form.StatusPanel(1); p && !st.Connected) {
        int k = st.Connecting ? 12 : 13;
        if (lang.Count("Hints") >= k)
            p->setText(" " + ToQt(lang.Text("Hints", k, "")));
    }
}

void ClickLanguageItem(TMainFrame& form, QAction* item) {
    TLanguageUi& ui = State(form);
    std::string caption = FromQt(item->property(kLanguageCaption).toString());
    TLanguageTexts& lang = form.Client().Language();
    // The setting and the tick change only after the file has loaded. Qt has already toggled the
    // clicked item by now, which is why the loop at the end sets every tick afresh.
    if (lang.LoadLanguageFile(caption + ".lng")) {
        ApplyLanguage(form);
        ui.ticked = item;
        lang.TickedCaption = caption;
        form.Client().Settings().Language = caption;
    }
    // A refused file leaves the ticks as they were.
    for (QAction* a : ui.items)
        a->setChecked(a == ui.ticked);
}

} // namespace

QString PlainToolTip(const QString& text) {
    // Text that Qt would not take for markup passes unchanged. Otherwise it is escaped, so angle
    // brackets show as typed, and the pre style keeps its spaces and line breaks.
    if (text.isEmpty() || !Qt::mightBeRichText(text))
        return text;
    return "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>";
}

void SetPlainText(QObject* element, const QString& text, TTextRole role) {
    if (!element)
        return;
    if (role == TTextRole::Hint) {
        if (auto* a = qobject_cast<QAction*>(element))
            a->setToolTip(PlainToolTip(text));
        else if (auto* w = qobject_cast<QWidget*>(element))
            w->setToolTip(PlainToolTip(text));
        return;
    }
    // The order of these tests matters: labels, buttons, group boxes and menus are all widgets,
    // and a menu is a window too, so the general window case must come last.
    if (auto* a = qobject_cast<QAction*>(element))
        a->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(element)) {
        l->setTextFormat(Qt::PlainText);
        l->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(element))
        b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(element))
        g->setTitle(text);
    else if (auto* m = qobject_cast<QMenu*>(element))
        m->setTitle(text);
    else if (auto* w = qobject_cast<QWidget*>(element); w && w->isWindow())
        w->setWindowTitle(text);
}

void RegisterLanguageText(TMainFrame& form, const char* section, int index, QObject* element,
                          TTextRole role) {
    State(form).texts.push_back({section, index, element, role});
}

void RegisterLanguageMenu(TMainFrame& form, QMenu* menu, const char* table) {
    State(form).menus.push_back({menu, table});
}

void RegisterLanguageHook(TMainFrame& form, std::function<void()> hook) {
    State(form).hooks.push_back(std::move(hook));
}

void ApplyLanguage(TMainFrame& form) {
    TLanguageUi& ui = State(form);
    for (QAction* a : form.menuBar()->actions())
        ApplyToMenuAction(form, a, "Main");
    for (auto& m : ui.menus)
        if (m.menu)
            for (QAction* a : m.menu->actions())
                ApplyToMenuAction(form, a, m.table);
    ApplyToToolBar(form);
    ApplyToStatusBar(form);
    const TLanguageTexts& lang = form.Client().Language();
    for (auto& t : ui.texts)
        if (t.element && lang.Has(t.section, t.index))
            SetPlainText(t.element, ToQt(lang.Text(t.section, t.index, "")), t.role);
    // Hooks run last so that a text depending on the program's state can override the fixed entry
    // set just before.
    for (auto& hook : ui.hooks)
        hook();
}

void BuildLanguageMenu(TMainFrame& form) {
    TLanguageUi& ui = State(form);
    QMenu* menu = form.LanguageMenu();
    // Allows a rebuild: the old items leave the menu at once but are deleted later, from the event
    // loop, so one still handling its click stays valid.
    for (QAction* a : ui.items) {
        menu->removeAction(a);
        a->deleteLater();
    }
    ui.items.clear();
    if (!ui.group) {
        ui.group = new QActionGroup(&ui);
        ui.group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    }
    // Sorted by name without regard to case: the order the desktop's directory listing gives.
    const QStringList files =
        QDir(HomeDirectory())
            .entryList({"*.lng"}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QString& f : files) {
        QString caption = ToQt(LanguageCaption(FromQt(f)));
        // A doubled ampersand shows as one in a menu. The property keeps the undoubled name, from
        // which ClickLanguageItem builds the file name.
        auto* a = new QAction(QString(caption).replace('&', "&&"), menu);
        a->setProperty(kLanguageCaption, caption);
        a->setCheckable(true);
        ui.group->addAction(a);
        menu->addAction(a);
        ui.items.push_back(a);
        QObject::connect(a, &QAction::triggered, &ui, [&form, a] { ClickLanguageItem(form, a); });
    }
    menu->menuAction()->setVisible(!ui.items.isEmpty());
}

QList<QAction*> LanguageItems(TMainFrame& form) {
    return State(form).items;
}

void ChooseStartupLanguage(TMainFrame& form, bool russianSystem) {
    TLanguageUi& ui = State(form);
    std::vector<std::string> captions;
    // Captions go in menu order, so the index handed back picks the matching item; triggering it
    // takes the same path as a user's click.
    for (QAction* a : ui.items)
        captions.push_back(FromQt(a->property(kLanguageCaption).toString()));
    ::ChooseStartupLanguage(captions, form.Client().Settings().Language, russianSystem,
                            [&](int i) { ui.items[i]->trigger(); });
}

void ChooseStartupLanguage(TMainFrame& form) {
    ChooseStartupLanguage(form, QLocale::system().language() == QLocale::Russian);
}

QAction* FindMenuItem(TMainFrame& form, const char* english) {
    QString want = WithoutMnemonics(english);
    bool connectItem = want == "Connect";
    std::function<QAction*(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* a : actions) {
            if (a->isSeparator())
                continue;
            // Going by the saved English caption keeps the search working after a translation. An
            // item is tested before its submenu, so the first match in menu order is returned.
            QString e = EnglishCaption(a);
            if (e == want || (connectItem && e == "Disconnect"))
                return a;
            if (a->menu())
                if (QAction* found = walk(a->menu()->actions()))
                    return found;
        }
        return nullptr;
    };
    return walk(form.menuBar()->actions());
}
