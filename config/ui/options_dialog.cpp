#include "config/ui/options_dialog.h"

#include "app/client.h"
#include "app/shell.h"
#include "app/single_instance.h"
#include "app/ui/main_window.h"
#include "config/generate_name.h"
#include "config/options_platform.h"
#include "config/options_rules.h"
#include "config/text_codec.h"
#include "config/text_util.h"
#include "config/ui/language_ui.h"
#include "notify/sound_events.h"
#include "protocol/server_link.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValidator>

namespace {

constexpr const char* kLastPageProperty = "quorvelOptionsLastPage";
constexpr const char* kSoundStartProperty = "quorvelOptionsSoundStart";

// A length limit that, like the desktop's edit limit, applies to typing only; text set by the
// program is kept whole, so opening and OK never shorten a stored value.
class TLengthValidator : public QValidator {
public:
    TLengthValidator(int limit, QLineEdit* edit) : QValidator(edit), m_limit(limit) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { m_last = FromQt(t).size(); });
    }
    State validate(QString& input, int&) const override {
        size_t length = FromQt(input).size();
        // Shortening is always allowed, also below a longer text set by the program.
        if (length <= static_cast<size_t>(m_limit) || length < m_last)
            return Acceptable;
        return Invalid;
    }

private:
    int m_limit;
    size_t m_last = 0;
};

// One of the sixteen colour boxes: a click or the space bar picks its colour.
class TColorBox : public QFrame {
public:
    TColorBox(int number, QColor color, std::function<void(int)> picked, QWidget* parent)
        : QFrame(parent), m_number(number), m_picked(std::move(picked)) {
        setObjectName(QString("ColorBox%1").arg(number));
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setFixedSize(22, 22);
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, color);
        setPalette(p);
        setToolTip(QString::number(number));
    }

protected:
    void mousePressEvent(QMouseEvent*) override { m_picked(m_number); }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Space)
            m_picked(m_number);
        else
            QFrame::keyPressEvent(e);
    }

private:
    int m_number;
    std::function<void(int)> m_picked;
};

QColor ToColor(TRgb rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QFont ToQFont(const TViewFont& f) {
    QFont q(ToQt(f.Name));
    // Where the named font is missing, a fixed-pitch one stands in, as the views are laid out in columns.
    q.setStyleHint(QFont::TypeWriter);
    if (f.Size > 0)
        q.setPointSize(f.Size);
    q.setBold(f.Style.Bold);
    q.setItalic(f.Style.Italic);
    q.setUnderline(f.Style.Underline);
    q.setStrikeOut(f.Style.StrikeOut);
    return q;
}

TViewFont FromQFont(const QFont& q, int charset) {
    TViewFont f;
    f.Name = FromQt(q.family());
    f.Size = q.pointSize() > 0 ? q.pointSize() : 9;
    f.Charset = charset; // Qt chooses scripts itself; the stored character set is kept
    f.Style.Bold = q.bold();
    f.Style.Italic = q.italic();
    f.Style.Underline = q.underline();
    f.Style.StrikeOut = q.strikeOut();
    return f;
}

std::string TwoDigits(int n) {
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

// The slot (1..18) of an editor word, or 0.
int SlotOfWord(const std::string& word) {
    for (int k = 1; k <= 18; ++k)
        if (word == kColorSlots[static_cast<size_t>(k)].editorWord)
            return k;
    return 0;
}

// The six preview lines: slot words i+1, i+7 and i+13, the first two padded to 15 characters.
QString PreviewText() {
    QString out;
    for (int i = 0; i < 6; ++i) {
        if (i)
            out += '\n';
        out += QString(kColorSlots[static_cast<size_t>(i + 1)].editorWord).leftJustified(15, ' ');
        out += QString(kColorSlots[static_cast<size_t>(i + 7)].editorWord).leftJustified(15, ' ');
        out += QString(kColorSlots[static_cast<size_t>(i + 13)].editorWord);
    }
    return out;
}

// What OK needs from the main window and the desktop.
class TDialogEffects : public IOptionsEffects {
public:
    explicit TDialogEffects(TForm1& form) : m_form(form) {}
    void ConnectCommand() override {
        if (m_form.Shell().Connect)
            m_form.Shell().Connect();
        else if (QAction* connect = FindMenuItem(m_form, "Connect"))
            connect->trigger();
    }
    void ApplyWidgetColors() override {
        const TSettings& s = m_form.Client().Settings();
        QColor background = ToColor(SchemeColor(s.ActiveColors, SlotBackground));
        QFont font = ToQFont(TViewFont{s.FName, s.FSize, s.FCharset, StyleFromText(s.FStyle)});
        auto paint = [&](QWidget* w, QColor text) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, background);
            p.setColor(QPalette::Text, text);
            w->setPalette(p);
            w->setFont(font);
        };
        if (m_form.InputLine())
            paint(m_form.InputLine(), ToColor(SchemeColor(s.ActiveColors, SlotText)));
        for (QWidget* w : m_form.findChildren<QWidget*>())
            if (w->inherits("TUserListView"))
                paint(w, ToColor(SchemeColor(s.ActiveColors, SlotOtherText)));
    }
    void EnableSoundClick() override {
        if (QAction* a = FindMenuItem(m_form, "Enable Sound"))
            a->trigger();
        else
            m_form.Client().Settings().EnableSound = !m_form.Client().Settings().EnableSound;
    }
    bool StartWithSystemEnabled() override { return StartWithSystemEntryExists(); }
    void SetStartWithSystem(bool on) override { SetStartWithSystemEntry(on); }
    void SetSingleInstance(bool on) override {
        if (on)
            m_form.SingleInstance().Listen();
        else
            m_form.SingleInstance().Close();
    }
    void WriteOneInstance(bool on) override { WriteOneInstanceKey(on); }
    void SetPingPeriod(int ms) override {
        if (QTimer* ping = m_form.Client().Link().KeepAliveTimer(); ping && ms > 0)
            ping->setInterval(ms);
    }

private:
    TForm1& m_form;
};

QStringList ListTexts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

std::vector<std::string> ListEntries(const QListWidget* list) {
    std::vector<std::string> out;
    for (const QString& t : ListTexts(list))
        out.push_back(FromQt(t));
    return out;
}

// A memo's lines: every line ends with a line break, so "a\n\n" holds "a" and "".
std::vector<std::string> MemoLines(const QString& text) {
    std::vector<std::string> out;
    if (text.isEmpty())
        return out;
    QStringList lines = text.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (const QString& l : lines)
        out.push_back(FromQt(l));
    return out;
}

QString MemoText(const std::vector<std::string>& lines) {
    QString out;
    for (const std::string& l : lines)
        out += ToQt(l) + '\n';
    return out;
}

} // namespace

TForm12::TForm12(TForm1& form, TOptionsPage page, QWidget* parent)
    : QDialog(parent ? parent : &form), m_form(form), m_client(form.Client()) {
    setObjectName("Form12");
    setModal(true);
    TSettings& s = m_client.Settings();
    // The sound event names of the language file.
    for (int i = 0; i < kSoundEventCount; ++i)
        s.SoundEventNames[static_cast<size_t>(i)] =
            m_client.Text("Options", 55 + i, s.SoundEventNames[static_cast<size_t>(i)]);

    setWindowTitle(T(1, "Options"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName("BLPageControl1");
    m_pages->setUsesScrollButtons(false); // all nine page captions in sight
    layout->addWidget(m_pages);
    BuildConnectPage();
    BuildChannelsPage();
    BuildIrcPage();
    BuildPerformPage();
    BuildColorsPage();
    BuildSoundsPage();
    BuildOtherPage();
    BuildMiscPage();
    BuildSecurityPage();

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(T(2, "OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("BitBtn10");
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(T(3, "Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("BitBtn11");
    connect(buttons, &QDialogButtonBox::accepted, this, &TForm12::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TForm12::reject);
    layout->addWidget(buttons);

    m_pages->setCurrentIndex(static_cast<int>(page));
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == static_cast<int>(TOptionsPage::Colors))
            RedrawPreview();
    });

    Fill();
    m_opening = false;
}

TForm12::~TForm12() {
    // Closed without OK or Cancel (the window destroyed): the sound state is put back as Cancel does.
    if (!m_finished)
        CancelOptions(m_client, m_opened);
}

QString TForm12::T(int index, const char* english) const {
    return ToQt(m_client.Text("Options", index, english));
}

QCheckBox* TForm12::Check(QWidget* parent, const char* name, int index, const char* english) {
    auto* c = new QCheckBox(index > 0 ? T(index, english) : QString(english), parent);
    c->setObjectName(name);
    return c;
}

QLineEdit* TForm12::Edit(QWidget* parent, const char* name, int limit) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (limit > 0)
        e->setValidator(new TLengthValidator(limit, e));
    return e;
}

QGroupBox* TForm12::Group(QWidget* parent, const char* name, int index, const char* english) {
    auto* g = new QGroupBox(T(index, english), parent);
    g->setObjectName(name);
    return g;
}

int TForm12::AddSorted(QListWidget* list, const QString& text) {
    int row = 0;
    while (row < list->count() && QString::compare(list->item(row)->text(), text, Qt::CaseInsensitive) <= 0)
        ++row;
    list->insertItem(row, text);
    return row;
}

QWidget* TForm12::EditList(QWidget* parent, TEditList& l, const char* name, TListKind kind, int limit,
                           bool multi) {
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    l.kind = kind;
    l.edit = Edit(box, (std::string(name) + "Edit").c_str(), limit);
    l.list = new QListWidget(box);
    l.list->setObjectName((std::string(name) + "List").c_str());
    l.list->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
    l.list->installEventFilter(this);
    auto* add = new QToolButton(box);
    add->setObjectName((std::string(name) + "Add").c_str());
    add->setText("+");
    add->setToolTip(PlainToolTip(T(85, "Add")));
    auto* remove = new QToolButton(box);
    remove->setObjectName((std::string(name) + "Remove").c_str());
    remove->setText("-");
    remove->setToolTip(PlainToolTip(T(86, "Remove")));
    grid->addWidget(l.edit, 0, 0);
    grid->addWidget(add, 0, 1);
    grid->addWidget(remove, 0, 2);
    grid->addWidget(l.list, 1, 0, 1, 3);
    TEditList* lp = &l;
    connect(add, &QToolButton::clicked, this, [this, lp] { AddFromEdit(*lp); });
    connect(remove, &QToolButton::clicked, this, [this, lp] { RemoveSelected(*lp); });
    connect(l.edit, &QLineEdit::returnPressed, this, [this, lp] { AddFromEdit(*lp); });
    connect(l.list, &QListWidget::itemClicked, this,
            [lp](QListWidgetItem* item) { lp->edit->setText(item->text()); });
    return box;
}

void TForm12::AddFromEdit(TEditList& l) {
    std::string typed = FromQt(l.edit->text());
    std::string entry = l.kind == TListKind::Server    ? ServerListEntry(typed)
                        : l.kind == TListKind::Channel ? ChannelListEntry(typed)
                                                       : PlainListEntry(typed);
    if (entry.empty())
        return;
    AddSorted(l.list, ToQt(entry));
    l.edit->clear();
}

void TForm12::RemoveSelected(TEditList& l) {
    int row = l.list->currentRow();
    if (row < 0 || !RemovalAllowed(l.list->count(), l.kind != TListKind::Plain))
        return;
    delete l.list->takeItem(row);
    int next = SelectionAfterRemoval(row, l.list->count());
    if (next < 0)
        return;
    if (l.list->selectionMode() == QAbstractItemView::ExtendedSelection)
        l.list->setCurrentRow(next, QItemSelectionModel::NoUpdate);
    else
        l.list->setCurrentRow(next);
}

bool TForm12::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        for (TEditList* l : {&m_servers, &m_channels, &m_highlights, &m_ignores})
            if (watched == l->list) {
                RemoveSelected(*l);
                return true;
            }
    }
    if (m_preview && watched == m_preview->viewport()) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            QPointF p = me->position() + QPointF(m_preview->horizontalScrollBar()->value(),
                                                 m_preview->verticalScrollBar()->value());
            int pos = m_preview->document()->documentLayout()->hitTest(p, Qt::ExactHit);
            if (event->type() == QEvent::MouseMove)
                PreviewHover(pos);
            else
                PreviewClick(pos);
            return event->type() == QEvent::MouseButtonPress;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm12::BuildConnectPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);

    QGroupBox* personal = Group(page, "GroupBoxPersonal", 4, "Personal");
    auto* pg = new QGridLayout(personal);
    m_genNick = Check(personal, "CheckBox1", 9, "Nickname");
    m_genEmail = Check(personal, "CheckBox2", 10, "E-mail");
    m_genRealName = Check(personal, "CheckBox3", 11, "Real name");
    m_nickServ = Check(personal, "CheckBoxNickServ", 12, "Password");
    m_nickServ->setToolTip(PlainToolTip(T(91, "Check this option for NICKSERV identification")));
    m_nick = Edit(personal, "EditNickname", 32);
    m_email = Edit(personal, "EditEmail", 50);
    m_realName = Edit(personal, "EditRealName", 50);
    m_pass = Edit(personal, "EditPass", 50);
    m_pass->setEchoMode(QLineEdit::Password);
    pg->addWidget(m_genNick, 0, 0);
    pg->addWidget(m_nick, 0, 1);
    pg->addWidget(m_genEmail, 1, 0);
    pg->addWidget(m_email, 1, 1);
    pg->addWidget(m_genRealName, 2, 0);
    pg->addWidget(m_realName, 2, 1);
    pg->addWidget(m_nickServ, 3, 0);
    pg->addWidget(m_pass, 3, 1);
    connect(m_genNick, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            m_nick->setText(ToQt(GeneratedNickname()));
    });
    connect(m_genEmail, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            m_email->setText(ToQt(GeneratedEmail()));
    });
    connect(m_genRealName, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            m_realName->setText(ToQt(GeneratedRealName()));
    });

    QGroupBox* servers = Group(page, "GroupBoxServers", 5, "Servers");
    auto* sv = new QVBoxLayout(servers);
    auto* example = new QLabel(servers);
    example->setObjectName("LabelServerExample");
    example->setTextFormat(Qt::PlainText);
    example->setText(T(13, "Server:port, e.g. irc.example.net:6667"));
    sv->addWidget(example);
    sv->addWidget(EditList(servers, m_servers, "Server", TListKind::Server, 200, false));
    auto* row = new QHBoxLayout;
    m_autoConnect = Check(servers, "CheckBoxAutoConnect", 15, "Auto connect on startup");
    m_ssl = Check(servers, "CheckBoxSSL", 0, "SSL");
    row->addWidget(m_autoConnect);
    row->addWidget(m_ssl);
    sv->addLayout(row);
    m_reconnect = Check(servers, "CheckBoxReconnect", 40, "Reconnect on disconnection");
    sv->addWidget(m_reconnect);
    auto* ping = new QHBoxLayout;
    m_pingServer = Check(servers, "CheckBoxPing", 0, "");
    m_pingTime = Edit(servers, "EditPingTime", 3);
    m_pingTime->setMaximumWidth(50);
    ping->addWidget(m_pingServer);
    ping->addWidget(m_pingTime);
    ping->addStretch();
    sv->addLayout(ping);
    connect(m_pingTime, &QLineEdit::textChanged, this, &TForm12::PingEditChanged);

    QGroupBox* socks = Group(page, "GroupBoxSocks", 47, "SOCKS5 Proxy");
    auto* sg = new QGridLayout(socks);
    m_enableSocks = Check(socks, "CheckBoxSocks", 48, "Use proxy (host:port)");
    m_socksHost = Edit(socks, "EditSocksHost", 200);
    auto* user = new QLabel(T(75, "Username"), socks);
    user->setTextFormat(Qt::PlainText);
    m_socksUser = Edit(socks, "EditSocksUser", 200);
    auto* pass = new QLabel(T(76, "Password"), socks);
    pass->setTextFormat(Qt::PlainText);
    m_socksPass = Edit(socks, "EditSocksPass", 200);
    m_socksPass->setEchoMode(QLineEdit::Password);
    m_socksAuth = Check(socks, "CheckBoxSocksAuth", 49, "Perform user/pass authentication");
    sg->addWidget(m_enableSocks, 0, 0);
    sg->addWidget(m_socksHost, 0, 1);
    sg->addWidget(user, 1, 0);
    sg->addWidget(m_socksUser, 1, 1);
    sg->addWidget(pass, 2, 0);
    sg->addWidget(m_socksPass, 2, 1);
    sg->addWidget(m_socksAuth, 3, 0, 1, 2);

    v->addWidget(personal);
    v->addWidget(servers, 1);
    v->addWidget(socks);
    m_pages->addTab(page, T(78, "Connect"));
}

void TForm12::BuildChannelsPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    QGroupBox* channels = Group(page, "GroupBoxChannels", 6, "Channels");
    auto* cv = new QVBoxLayout(channels);
    auto* label = new QLabel(T(16, "Channel [key]"), channels);
    label->setTextFormat(Qt::PlainText);
    cv->addWidget(label);
    cv->addWidget(EditList(channels, m_channels, "Channel", TListKind::Channel, 200, true));
    v->addWidget(channels, 1);
    auto* enc = new QHBoxLayout;
    auto* encLabel = new QLabel(T(46, "Encoding"), page);
    encLabel->setTextFormat(Qt::PlainText);
    m_encoding = new QComboBox(page);
    m_encoding->setObjectName("ComboBoxEncoding");
    m_encoding->addItems({"PLAIN", "CP866", "KOI8-R", "MAC", "ISO-8859_5", "UTF-8"});
    enc->addWidget(encLabel);
    enc->addWidget(m_encoding);
    enc->addStretch();
    v->addLayout(enc);
    m_autoJoin = Check(page, "CheckBoxAutoJoin", 18, "Auto join selected channels on connect");
    m_rejoin = Check(page, "CheckBoxRejoin", 19, "Rejoin channel when kicked from it");
    v->addWidget(m_autoJoin);
    v->addWidget(m_rejoin);
    m_pages->addTab(page, T(79, "Channels"));
}

void TForm12::BuildIrcPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    QGroupBox* hl = Group(page, "GroupBoxHighlight", 25, "Highlight");
    auto* hv = new QVBoxLayout(hl);
    hv->addWidget(EditList(hl, m_highlights, "Highlight", TListKind::Plain, 200, false));
    m_highlightCase = Check(hl, "CheckBoxHighlightCase", 26, "Case sensitive highlighting");
    hv->addWidget(m_highlightCase);
    auto* match = new QHBoxLayout;
    auto* matchLabel = new QLabel(T(31, "Match on"), hl);
    matchLabel->setTextFormat(Qt::PlainText);
    m_matchOn = new QComboBox(hl);
    m_matchOn->setObjectName("ComboBoxMatchOn");
    m_matchOn->addItems({T(27, "Message Only"), T(28, "Nick and Message"), T(29, "Nickname Only")});
    match->addWidget(matchLabel);
    match->addWidget(m_matchOn);
    match->addStretch();
    hv->addLayout(match);
    QGroupBox* ig = Group(page, "GroupBoxIgnore", 45, "Ignore List");
    auto* iv = new QVBoxLayout(ig);
    iv->addWidget(EditList(ig, m_ignores, "Ignore", TListKind::Plain, 200, false));
    v->addWidget(hl);
    v->addWidget(ig);
    m_pages->addTab(page, T(80, "IRC"));
}

void TForm12::BuildPerformPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    QGroupBox* g = Group(page, "GroupBoxPerform", 77, "On connect perform these commands");
    auto* gv = new QVBoxLayout(g);
    m_perform = new QPlainTextEdit(g);
    m_perform->setObjectName("MemoPerform");
    m_perform->setFont(QFont("Courier New"));
    m_perform->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_perform->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    gv->addWidget(m_perform);
    v->addWidget(g, 1);
    m_executeBefore =
        Check(page, "CheckBoxExecuteBefore", 30, "Execute these commands before automatic join on channels");
    v->addWidget(m_executeBefore);
    m_pages->addTab(page, T(81, "Perform"));
}

void TForm12::BuildColorsPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    m_colorsGroup = Group(page, "GroupBoxColors", 8, "Colors");
    m_colorsCaption = m_colorsGroup->title();
    auto* gv = new QVBoxLayout(m_colorsGroup);
    m_preview = new QTextEdit(m_colorsGroup);
    m_preview->setObjectName("RichEdit1");
    m_preview->setReadOnly(true);
    m_preview->setAcceptRichText(false);
    m_preview->setLineWrapMode(QTextEdit::NoWrap);
    m_preview->setTextInteractionFlags(Qt::NoTextInteraction);
    m_preview->viewport()->setMouseTracking(true);
    m_preview->viewport()->installEventFilter(this);
    m_preview->setMinimumHeight(130);
    gv->addWidget(m_preview, 1);
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(2);
    for (int n = 0; n < 16; ++n) {
        QColor c = ToColor(PaletteRgb(n));
        if (n == 7)
            c = QColor(255, 128, 0);
        else if (n == 14)
            c = QColor(96, 96, 96);
        boxes->addWidget(new TColorBox(
            n, c, [this](int number) { ColorBoxClick(number); }, m_colorsGroup));
    }
    boxes->addStretch();
    gv->addLayout(boxes);
    auto* row = new QHBoxLayout;
    auto* schemeLabel = new QLabel(T(89, "Colors scheme"), m_colorsGroup);
    schemeLabel->setTextFormat(Qt::PlainText);
    m_schemes = new QComboBox(m_colorsGroup);
    m_schemes->setObjectName("ComboBox2");
    auto* fonts = new QPushButton(T(21, "Fonts"), m_colorsGroup);
    fonts->setObjectName("Button1");
    row->addWidget(schemeLabel);
    row->addWidget(m_schemes, 1);
    row->addWidget(fonts);
    gv->addLayout(row);
    v->addWidget(m_colorsGroup);
    connect(m_schemes, &QComboBox::currentIndexChanged, this, [this] {
        if (m_opening)
            return;
        m_values.ColorsEdited = true;
        RedrawPreview();
    });
    connect(fonts, &QPushButton::clicked, this, [this] {
        QFont f = ToQFont(m_values.EditFont);
        bool ok = false;
        if (ChooseFont)
            ok = ChooseFont(f);
        else
            f = QFontDialog::getFont(&ok, f, this);
        if (!ok)
            return;
        m_values.EditFont = FromQFont(f, m_values.EditFont.Charset);
        m_values.ColorsEdited = true;
        RedrawPreview();
    });
    m_pages->addTab(page, T(82, "Colors"));
}

void TForm12::BuildSoundsPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    QGroupBox* g = Group(page, "GroupBoxSounds", 51, "Available events");
    auto* gl = new QGridLayout(g);
    m_volume = new QSlider(Qt::Vertical, g);
    m_volume->setObjectName("TrackBar1");
    m_volume->setRange(0, 100);
    m_volume->setInvertedAppearance(true);
    m_events = new QListWidget(g);
    m_events->setObjectName("ListBox5");
    m_fileButton = new QPushButton(g);
    m_fileButton->setObjectName("Button2");
    m_play = new QToolButton(g);
    m_play->setObjectName("BitBtn9");
    m_play->setText(QString::fromUtf8("\u25B6"));
    m_stop = new QToolButton(g);
    m_stop->setObjectName("BitBtn12");
    m_stop->setText(QString::fromUtf8("\u25A0"));
    gl->addWidget(m_volume, 0, 0, 2, 1);
    gl->addWidget(m_events, 0, 1, 1, 3);
    gl->addWidget(m_fileButton, 1, 1);
    gl->addWidget(m_play, 1, 2);
    gl->addWidget(m_stop, 1, 3);
    v->addWidget(g, 1);
    m_enableSound = Check(page, "CheckBoxEnableSound", 53, "Enable sound events");
    m_ignoreRepeat = Check(page, "CheckBoxIgnoreRepeat", 54, "Ignore repeated sound request");
    v->addWidget(m_enableSound);
    v->addWidget(m_ignoreRepeat);
    connect(m_events, &QListWidget::currentRowChanged, this, [this] { ShowSoundEvent(); });
    connect(m_events, &QListWidget::itemDoubleClicked, this, [this] { SoundFileButton(); });
    connect(m_fileButton, &QPushButton::clicked, this, &TForm12::SoundFileButton);
    connect(m_volume, &QSlider::valueChanged, this, &TForm12::VolumeChanged);
    connect(m_play, &QToolButton::clicked, this, [this] {
        int row = m_events->currentRow();
        if (row >= 0 && row < kSoundEventCount)
            m_client.Sounds().PlaySoundFile(m_client.Settings().SoundFiles[static_cast<size_t>(row)]);
        UpdatePlayButtons();
    });
    connect(m_stop, &QToolButton::clicked, this, [this] {
        m_client.Sounds().StopSound();
        UpdatePlayButtons();
    });
    m_pages->addTab(page, T(83, "Sounds"));
}

void TForm12::BuildOtherPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto label = [](const QString& text, QWidget* parent) {
        auto* l = new QLabel(text, parent);
        l->setTextFormat(Qt::PlainText);
        return l;
    };

    QGroupBox* logs = Group(page, "GroupBoxLogs", 97, "Logs");
    auto* lv = new QGridLayout(logs);
    m_saveLog = Check(logs, "CheckBoxSaveLog", 20, "Save log file");
    m_logServer = Check(logs, "CheckBoxLogServer", 37, "Log server window messages too");
    m_separateLogs = Check(logs, "CheckBoxSeparateLogs", 94, "Separate logs");
    QCheckBox* logDir = Check(logs, "CheckBoxLogDir", 95, "Log directory");
    m_logPath = Edit(logs, "EditLogPath", 0);
    lv->addWidget(m_saveLog, 0, 0, 1, 2);
    lv->addWidget(m_logServer, 1, 0, 1, 2);
    lv->addWidget(m_separateLogs, 2, 0, 1, 2);
    lv->addWidget(logDir, 3, 0);
    lv->addWidget(m_logPath, 3, 1);

    QGroupBox* masks = Group(page, "GroupBoxMasks", 98, "Mask / Delay");
    auto* mv = new QGridLayout(masks);
    m_quoteMask = Edit(masks, "EditQuoteMask", 28);
    m_timeMask = Edit(masks, "EditTimeMask", 28);
    m_hintDelay = Edit(masks, "EditHintDelay", 2);
    mv->addWidget(label(T(88, "Quote mask (on Shift+Click)"), masks), 0, 0);
    mv->addWidget(m_quoteMask, 0, 1);
    mv->addWidget(label(T(87, "Message timestamp mask"), masks), 1, 0);
    mv->addWidget(m_timeMask, 1, 1);
    mv->addWidget(label(T(90, "Popup message delay in seconds"), masks), 2, 0);
    mv->addWidget(m_hintDelay, 2, 1);

    QGroupBox* plugins = Group(page, "GroupBoxPlugins", 99, "Plugins");
    auto* pv = new QGridLayout(plugins);
    m_enablePlugin = Check(plugins, "CheckBoxEnablePlugin", 92, "Allow plugin(s) on startup");
    QCheckBox* pluginDir = Check(plugins, "CheckBoxPluginDir", 96, "Plugin directory");
    m_pluginPath = Edit(plugins, "EditPluginPath", 0);
    pv->addWidget(m_enablePlugin, 0, 0, 1, 2);
    pv->addWidget(pluginDir, 1, 0);
    pv->addWidget(m_pluginPath, 1, 1);

    QGroupBox* exitGroup = Group(page, "GroupBoxExit", 100, "Exit");
    auto* ev = new QGridLayout(exitGroup);
    m_confirmExit = Check(exitGroup, "CheckBoxConfirmExit", 36, "Confirm exit");
    m_allowQuit = Check(exitGroup, "CheckBoxAllowQuit", 93, "Post quit message on exit");
    m_quitMessage = Edit(exitGroup, "EditQuitMessage", 200);
    ev->addWidget(m_confirmExit, 0, 0, 1, 2);
    ev->addWidget(m_allowQuit, 1, 0);
    ev->addWidget(m_quitMessage, 1, 1);

    QGroupBox* away = Group(page, "GroupBoxAway", 105, "Autoaway if no activity");
    auto* av = new QGridLayout(away);
    m_enableAway = Check(away, "CheckBoxEnableAway", 0, "");
    m_awayTime = Edit(away, "EditAwayTime", 3);
    m_changeNick = Check(away, "CheckBoxChangeNick", 107, "Change nickname");
    m_autoNick = Edit(away, "EditAutoNick", 32);
    m_autoaway = Check(away, "CheckBoxAutoaway", 108, "Perform /AWAY");
    m_awayMsg = Edit(away, "EditAwayMsg", 300);
    av->addWidget(m_enableAway, 0, 0);
    av->addWidget(m_awayTime, 0, 1);
    av->addWidget(m_changeNick, 1, 0);
    av->addWidget(m_autoNick, 1, 1);
    av->addWidget(m_autoaway, 2, 0);
    av->addWidget(m_awayMsg, 2, 1);
    connect(m_awayTime, &QLineEdit::textChanged, this, &TForm12::AwayEditChanged);

    grid->addWidget(logs, 0, 0);
    grid->addWidget(masks, 0, 1);
    grid->addWidget(plugins, 1, 0);
    grid->addWidget(exitGroup, 1, 1);
    grid->addWidget(away, 2, 0, 1, 2);
    m_pages->addTab(page, T(84, "Other"));
}

void TForm12::BuildMiscPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    QGroupBox* g = Group(page, "GroupBoxMisc", 101, "Misc");
    auto* gv = new QVBoxLayout(g);
    m_timestamp = Check(g, "CheckBoxTimestamp", 23, "Print message timestamp");
    m_flash = Check(g, "CheckBoxFlash", 24, "Flash application window on message");
    m_toTray = Check(g, "CheckBoxToTray", 35, "Minimize window to tray");
    m_autoPrivate = Check(g, "CheckBoxAutoPrivate", 38, "Autocreate incoming private window");
    m_focusPrivate = Check(g, "CheckBoxFocusPrivate", 109, "Bring new private window to front");
    m_autoSelection = Check(g, "CheckBoxAutoSelection", 41, "Autocopy selected text");
    m_showJoinQuit = Check(g, "CheckBoxShowJoinQuit", 42, "Join/Part/Quit messages in server window");
    m_showAddress = Check(g, "CheckBoxShowAddress", 43, "Show user address on join and quit");
    m_giveFocus = Check(g, "CheckBoxGiveFocus", 44, "Always give focus to text input line");
    m_xMinimize = Check(g, "CheckBoxXMinimize", 102, "Minimize to tray on [X] button press");
    m_startWithSystem = Check(g, "CheckBoxStartWithSystem", 103, "Run Quorvel at system startup");
    m_oneInstance = Check(g, "CheckBoxOneInstance", 104, "Allow only one Quorvel instance loaded");
    for (QCheckBox* c :
         {m_timestamp, m_flash, m_toTray, m_autoPrivate, m_focusPrivate, m_autoSelection, m_showJoinQuit,
          m_showAddress, m_giveFocus, m_xMinimize, m_startWithSystem, m_oneInstance})
        gv->addWidget(c);
    v->addWidget(g);
    v->addStretch();
    m_pages->addTab(page, T(101, "Misc"));
}

void TForm12::BuildSecurityPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    QGroupBox* g = Group(page, "GroupBoxSecurity", 115, "Security");
    auto* gv = new QVBoxLayout(g);
    m_disableDcc = Check(g, "CheckBoxDisableDCC", 110, "Disable DCC");
    m_disableCtcp = Check(g, "CheckBoxDisableCTCP", 111, "Disable CTCP");
    m_disablePrivate = Check(g, "CheckBoxDisablePrivate", 112, "Disable Private Chats");
    m_disableRun = Check(g, "CheckBoxDisableRun", 113, "Disable /RUN command");
    m_disablePlugins = Check(g, "CheckBoxDisablePlugins", 114, "Disable plugins");
    m_autoGet = Check(g, "CheckBoxAutoGet", 39, "Automatically get incoming files");
    for (QCheckBox* c :
         {m_disableDcc, m_disableCtcp, m_disablePrivate, m_disableRun, m_disablePlugins, m_autoGet})
        gv->addWidget(c);
    v->addWidget(g);
    v->addStretch();
    m_pages->addTab(page, T(115, "Security"));
}

void TForm12::Fill() {
    TSettings& s = m_client.Settings();
    m_values = OptionsFromSettings(s, StartWithSystemEntryExists());
    const TOptionsValues& v = m_values;

    m_nick->setText(ToQt(v.Nickname));
    m_email->setText(ToQt(v.Email));
    m_realName->setText(ToQt(v.RealName));
    m_pass->setText(ToQt(v.Pass));
    m_nickServ->setChecked(v.NickServerPass);
    // The items keep their original index until the selection is set.
    std::vector<QListWidgetItem*> serverItems;
    for (const std::string& entry : v.Servers)
        serverItems.push_back(m_servers.list->item(AddSorted(m_servers.list, ToQt(entry))));
    if (!serverItems.empty()) {
        bool inRange = v.ActiveServer >= 0 && v.ActiveServer < static_cast<int>(serverItems.size());
        m_servers.list->setCurrentItem(serverItems[inRange ? static_cast<size_t>(v.ActiveServer) : 0]);
    }
    m_autoConnect->setChecked(v.AutoConnect);
    m_ssl->setChecked(v.UseSSL);
    m_reconnect->setChecked(v.Reconnect);
    m_pingServer->setChecked(v.PingServer);
    m_pingTime->setText(ToQt(v.PingTime));
    PingEditChanged();
    m_enableSocks->setChecked(v.EnableSocks);
    m_socksHost->setText(ToQt(v.SocksHost));
    m_socksUser->setText(ToQt(v.SocksUser));
    m_socksPass->setText(ToQt(v.SocksPass));
    m_socksAuth->setChecked(v.EnableSocksAuth);

    // Channels: the items keep their original index until the focus and selection are set.
    std::vector<QListWidgetItem*> channelItems;
    for (const std::string& c : v.Channels)
        channelItems.push_back(m_channels.list->item(AddSorted(m_channels.list, ToQt(c))));
    for (int idx : v.HotChannels)
        if (idx >= 0 && idx < static_cast<int>(channelItems.size()))
            channelItems[static_cast<size_t>(idx)]->setSelected(true);
    if (v.ActiveChannel >= 0 && v.ActiveChannel < static_cast<int>(channelItems.size()))
        m_channels.list->setCurrentItem(channelItems[static_cast<size_t>(v.ActiveChannel)],
                                        QItemSelectionModel::NoUpdate);
    m_encoding->setCurrentIndex(v.Encoding >= 0 && v.Encoding < 6 ? v.Encoding : 0);
    m_autoJoin->setChecked(v.AutoJoin);
    m_rejoin->setChecked(v.Rejoin);

    for (const std::string& h : v.Highlights)
        AddSorted(m_highlights.list, ToQt(h));
    for (const std::string& i : v.Ignores)
        AddSorted(m_ignores.list, ToQt(i));
    m_highlightCase->setChecked(v.HighlightCase);
    m_matchOn->setCurrentIndex(v.HighlightType >= 0 && v.HighlightType < 3 ? v.HighlightType : -1);

    m_perform->setPlainText(MemoText(v.Perform));
    m_executeBefore->setChecked(v.ExecuteBefore);

    m_saveLog->setChecked(v.SaveLog);
    m_logServer->setChecked(v.LogServerWindow);
    m_separateLogs->setChecked(v.SeparateLogs);
    m_logPath->setText(ToQt(v.LogPath));
    m_quoteMask->setText(ToQt(v.QuoteMask));
    m_timeMask->setText(ToQt(v.TimeMask));
    m_hintDelay->setText(ToQt(v.HintDelay));
    m_enablePlugin->setChecked(v.EnablePlugin);
    m_pluginPath->setText(ToQt(v.PluginPath));
    m_confirmExit->setChecked(v.ConfirmExit);
    m_allowQuit->setChecked(v.AllowQuitMessage);
    m_quitMessage->setText(ToQt(v.QuitMessage));
    m_enableAway->setChecked(v.EnableAutoaway);
    m_awayTime->setText(ToQt(v.AutoawayTime));
    AwayEditChanged();
    m_changeNick->setChecked(v.ChangeNick);
    m_autoNick->setText(ToQt(v.AutoNick));
    m_autoaway->setChecked(v.Autoaway);
    m_awayMsg->setText(ToQt(v.AutoawayMsg));

    m_timestamp->setChecked(v.Timestamp);
    m_flash->setChecked(v.FlashWindow);
    m_toTray->setChecked(v.ToTray);
    m_autoPrivate->setChecked(v.AutoPrivate);
    m_focusPrivate->setChecked(v.AutoFocusPrivate);
    m_autoSelection->setChecked(v.AutoSelection);
    m_showJoinQuit->setChecked(v.ShowJoinQuit);
    m_showAddress->setChecked(v.ShowAddress);
    m_giveFocus->setChecked(v.GiveFocus);
    m_xMinimize->setChecked(v.XMinimize);
    m_startWithSystem->setChecked(v.StartWithSystem);
    m_oneInstance->setChecked(v.OneInstance);
    m_disableDcc->setChecked(v.DisableDCC);
    m_disableCtcp->setChecked(v.DisableCTCP);
    m_disablePrivate->setChecked(v.DisablePrivate);
    m_disableRun->setChecked(v.DisableRun);
    m_disablePlugins->setChecked(v.DisablePlugins);
    m_autoGet->setChecked(v.AutoGet);

    // Sounds: remembered, then quiet while the dialog is open.
    m_enableSound->setChecked(s.EnableSound);
    m_ignoreRepeat->setChecked(s.IgnoreRepeat);
    m_opened = OpenOptions(s);
    UpdatePlayButtons();
    m_volume->setValue(100 - s.SoundVolume);
    for (int i = 0; i < kSoundEventCount; ++i)
        m_events->addItem(ToQt(s.SoundEventNames[static_cast<size_t>(i)]));
    m_events->setCurrentRow(0);
    ShowSoundEvent();

    for (const TColorIdx& scheme : s.ColorSchemes)
        m_schemes->addItem(ToQt(scheme[SlotName]));
    m_schemes->setCurrentIndex(
        v.ColorSchemeActive >= 0 && v.ColorSchemeActive < m_schemes->count() ? v.ColorSchemeActive : 0);
    RedrawPreview();
}

TOptionsValues TForm12::Collect() const {
    TOptionsValues v = m_values; // the colour editor state and the fields no control shows
    v.Nickname = FromQt(m_nick->text());
    v.Email = FromQt(m_email->text());
    v.RealName = FromQt(m_realName->text());
    v.Pass = FromQt(m_pass->text());
    v.NickServerPass = m_nickServ->isChecked();
    v.Servers = ListEntries(m_servers.list);
    v.ActiveServer = m_servers.list->currentRow() < 0 ? 0 : m_servers.list->currentRow();
    v.AutoConnect = m_autoConnect->isChecked();
    v.UseSSL = m_ssl->isChecked();
    v.Reconnect = m_reconnect->isChecked();
    v.PingServer = m_pingServer->isChecked();
    v.PingTime = FromQt(m_pingTime->text());
    v.EnableSocks = m_enableSocks->isChecked();
    v.SocksHost = FromQt(m_socksHost->text());
    v.SocksUser = FromQt(m_socksUser->text());
    v.SocksPass = FromQt(m_socksPass->text());
    v.EnableSocksAuth = m_socksAuth->isChecked();
    v.Channels = ListEntries(m_channels.list);
    v.ActiveChannel = m_channels.list->currentRow() < 0 ? 0 : m_channels.list->currentRow();
    v.HotChannels.clear();
    for (int r = 0; r < m_channels.list->count(); ++r)
        if (m_channels.list->item(r)->isSelected())
            v.HotChannels.push_back(r);
    v.Encoding = m_encoding->currentIndex();
    v.AutoJoin = m_autoJoin->isChecked();
    v.Rejoin = m_rejoin->isChecked();
    v.Highlights = ListEntries(m_highlights.list);
    v.HighlightCase = m_highlightCase->isChecked();
    v.HighlightType = m_matchOn->currentIndex() < 0 ? m_values.HighlightType : m_matchOn->currentIndex();
    v.Ignores = ListEntries(m_ignores.list);
    v.Perform = MemoLines(m_perform->toPlainText());
    v.ExecuteBefore = m_executeBefore->isChecked();
    v.ColorSchemeActive = m_schemes->currentIndex() < 0 ? 0 : m_schemes->currentIndex();
    v.EnableSound = m_enableSound->isChecked();
    v.IgnoreRepeat = m_ignoreRepeat->isChecked();
    v.SaveLog = m_saveLog->isChecked();
    v.LogServerWindow = m_logServer->isChecked();
    v.SeparateLogs = m_separateLogs->isChecked();
    v.LogPath = FromQt(m_logPath->text());
    v.QuoteMask = FromQt(m_quoteMask->text());
    v.TimeMask = FromQt(m_timeMask->text());
    v.HintDelay = FromQt(m_hintDelay->text());
    v.EnablePlugin = m_enablePlugin->isChecked();
    v.PluginPath = FromQt(m_pluginPath->text());
    v.ConfirmExit = m_confirmExit->isChecked();
    v.AllowQuitMessage = m_allowQuit->isChecked();
    v.QuitMessage = FromQt(m_quitMessage->text());
    v.EnableAutoaway = m_enableAway->isChecked();
    v.AutoawayTime = FromQt(m_awayTime->text());
    v.ChangeNick = m_changeNick->isChecked();
    v.AutoNick = FromQt(m_autoNick->text());
    v.Autoaway = m_autoaway->isChecked();
    v.AutoawayMsg = FromQt(m_awayMsg->text());
    v.Timestamp = m_timestamp->isChecked();
    v.FlashWindow = m_flash->isChecked();
    v.ToTray = m_toTray->isChecked();
    v.AutoPrivate = m_autoPrivate->isChecked();
    v.AutoFocusPrivate = m_focusPrivate->isChecked();
    v.AutoSelection = m_autoSelection->isChecked();
    v.ShowJoinQuit = m_showJoinQuit->isChecked();
    v.ShowAddress = m_showAddress->isChecked();
    v.GiveFocus = m_giveFocus->isChecked();
    v.XMinimize = m_xMinimize->isChecked();
    v.StartWithSystem = m_startWithSystem->isChecked();
    v.OneInstance = m_oneInstance->isChecked();
    v.DisableDCC = m_disableDcc->isChecked();
    v.DisableCTCP = m_disableCtcp->isChecked();
    v.DisablePrivate = m_disablePrivate->isChecked();
    v.DisableRun = m_disableRun->isChecked();
    v.DisablePlugins = m_disablePlugins->isChecked();
    v.AutoGet = m_autoGet->isChecked();
    return v;
}

void TForm12::PingEditChanged() {
    std::string text = FromQt(m_pingTime->text());
    std::string kept = CaptionNumberEdit(text);
    if (kept != text) {
        m_pingTime->setText(ToQt(kept)); // comes back here with the emptied text
        return;
    }
    m_pingServer->setText(ToQt(FillCaption(FromQt(T(50, "Ping server every %s seconds")), kept)));
}

void TForm12::AwayEditChanged() {
    std::string text = FromQt(m_awayTime->text());
    std::string kept = CaptionNumberEdit(text);
    if (kept != text) {
        m_awayTime->setText(ToQt(kept));
        return;
    }
    m_enableAway->setText(ToQt(FillCaption(FromQt(T(106, "Enable after %s minutes")), kept)));
}

void TForm12::ShowSoundEvent() {
    int row = m_events->currentRow();
    if (row < 0 || row >= kSoundEventCount)
        return;
    const std::string& file = m_client.Settings().SoundFiles[static_cast<size_t>(row)];
    if (file.empty()) {
        m_fileButton->setText(T(52, "No Sound"));
        m_fileButton->setToolTip(PlainToolTip(T(52, "No Sound")));
    } else {
        m_fileButton->setText(ToQt(ShortSoundPath(file)).replace('&', "&&"));
        m_fileButton->setToolTip(PlainToolTip(ToQt(file)));
    }
}

void TForm12::SoundFileButton() {
    int row = m_events->currentRow();
    if (row < 0 || row >= kSoundEventCount)
        return;
    std::string& file = m_client.Settings().SoundFiles[static_cast<size_t>(row)];
    if (!file.empty()) {
        m_form.setProperty(kSoundStartProperty, ToQt(file));
        file.clear();
    } else {
        std::string chosen;
        if (ChooseSoundFile) {
            chosen = ChooseSoundFile();
        } else {
            QString start = m_form.property(kSoundStartProperty).toString();
            chosen = FromQt(
                QFileDialog::getOpenFileName(this, QString(), start, "Sound Files (*.mp3 *.ogg *.wav)"));
        }
        if (!chosen.empty())
            file = FromQt(QFileInfo(ToQt(chosen)).absoluteFilePath());
    }
    ShowSoundEvent();
}

void TForm12::VolumeChanged(int position) {
    TSettings& s = m_client.Settings();
    s.SoundVolume = 100 - position;
    m_client.Sounds().SetSoundVolume(s.SoundVolume);
    if (!m_opening)
        QToolTip::showText(QCursor::pos(), QString("%1%").arg(s.SoundVolume), m_volume, {}, 1000);
}

void TForm12::UpdatePlayButtons() {
    bool library = m_client.Sounds().SoundLibraryLoaded();
    bool playing = m_client.Sounds().Playing();
    m_play->setVisible(!playing);
    m_stop->setVisible(playing);
    m_play->setEnabled(library);
    m_stop->setEnabled(library);
}

const TColorIdx& TForm12::PreviewScheme() const {
    int i = m_schemes ? m_schemes->currentIndex() : 0;
    const auto& schemes = m_client.Settings().ColorSchemes;
    if (i <= 0 || i >= static_cast<int>(schemes.size()))
        return m_values.EditColors;
    return schemes[static_cast<size_t>(i)];
}

void TForm12::RedrawPreview() {
    if (!m_preview)
        return;
    const TColorIdx& scheme = PreviewScheme();
    QFont font = ToQFont(m_values.EditFont);
    m_preview->clear();
    m_preview->setFont(font);
    m_preview->setPlainText(PreviewText());
    QPalette p = m_preview->palette();
    p.setColor(QPalette::Base, ToColor(SchemeColor(scheme, SlotBackground)));
    m_preview->setPalette(p);
    m_preview->viewport()->setPalette(p);
    QString text = m_preview->toPlainText();
    for (int k = 1; k <= 18; ++k) {
        QString word = kColorSlots[static_cast<size_t>(k)].editorWord;
        int at = text.indexOf(word, 0, Qt::CaseSensitive);
        if (at < 0)
            continue;
        QTextCursor c(m_preview->document());
        c.setPosition(at);
        c.setPosition(at + static_cast<int>(word.size()), QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setFont(font);
        f.setForeground(ToColor(SchemeColor(scheme, k)));
        if (FromQt(word) == m_hoveredWord)
            f.setFontUnderline(true);
        c.setCharFormat(f);
    }
}

std::string TForm12::PreviewWordAt(int position) const {
    QString text = m_preview->toPlainText();
    auto blank = [&](int i) { return i < 0 || i >= text.size() || text[i] == ' ' || text[i] == '\n'; };
    if (blank(position))
        position -= 1; // the right half of a word's last character
    if (blank(position))
        return {};
    int start = position, end = position;
    while (!blank(start - 1))
        --start;
    while (!blank(end + 1))
        ++end;
    return FromQt(text.mid(start, end - start + 1));
}

void TForm12::PreviewHover(int position) {
    std::string word = position < 0 ? std::string() : PreviewWordAt(position);
    if (word == m_hoveredWord)
        return;
    m_hoveredWord = word;
    RedrawPreview();
}

void TForm12::PreviewClick(int position) {
    m_selectedWord = position < 0 ? std::string() : PreviewWordAt(position);
    SetGroupCaption();
}

void TForm12::SetGroupCaption() {
    QString suffix = m_selectedWord.empty() ? T(22, "Background") : ToQt(m_selectedWord);
    m_colorsGroup->setTitle(m_colorsCaption + " - " + suffix);
}

void TForm12::ColorBoxClick(int number) {
    m_values.ColorsEdited = true;
    if (m_schemes->currentIndex() != 0) {
        m_schemes->setCurrentIndex(0);
        RedrawPreview();
    }
    int slot = SlotOfWord(m_selectedWord);
    if (slot > 0 && m_preview->toPlainText().contains(ToQt(m_selectedWord)))
        m_values.EditColors[static_cast<size_t>(slot)] = TwoDigits(number);
    else if (m_selectedWord.empty())
        m_values.EditColors[SlotBackground] = TwoDigits(number);
    RedrawPreview();
}

void TForm12::BitBtn10Click() {
    if (m_finished)
        return;
    m_finished = true;
    TDialogEffects fx(m_form);
    if (!ApplyOptions(m_client, Collect(), m_opened, fx))
        CancelOptions(m_client, m_opened); // nothing applied: the live sound edits go back too
    m_form.setProperty(kLastPageProperty, m_pages->currentIndex());
}

void TForm12::BitBtn11Click() {
    if (m_finished)
        return;
    m_finished = true;
    CancelOptions(m_client, m_opened);
    m_form.setProperty(kLastPageProperty, m_pages->currentIndex());
}

void TForm12::accept() {
    BitBtn10Click();
    QDialog::done(QDialog::Accepted);
}

void TForm12::reject() {
    BitBtn11Click();
    QDialog::done(QDialog::Rejected);
}

TOptionsPage NextOptionsPage(TForm1& form) {
    QVariant last = form.property(kLastPageProperty);
    int page = last.isValid() ? last.toInt() : 0;
    if (page < 0 || page > static_cast<int>(TOptionsPage::Security) ||
        page == static_cast<int>(TOptionsPage::Colors))
        page = 0;
    return static_cast<TOptionsPage>(page);
}

void OpenOptionsDialog(TForm1& form) {
    OpenOptionsDialog(form, NextOptionsPage(form));
}

void OpenOptionsDialog(TForm1& form, TOptionsPage page) {
    TForm12 dialog(form, page, &form);
    dialog.exec();
}
