// The nine pages of the options dialog: their controls, captions and limits.
#include "config/ui/options_dialog.h"
#include "config/ui/options_widgets.h"

#include "app/client.h"
#include "app/shell.h"
#include "app/single_instance.h"
#include "app/ui/main_frame.h"
#include "config/generate_name.h"
#include "config/options_platform.h"
#include "config/options_rules.h"
#include "config/ui/language_ui.h"
#include "notify/sound_events.h"
#include "protocol/server_link.h"
#include "text/text_codec.h"
#include "text/text_util.h"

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

using namespace options_widgets;

// Gives the box its caption and object name. A positive `index` takes the text from OptionsText,
// with `english` passed along; zero or less shows `english` as it stands, so a caption without a
// translation entry still works. The object name matters beyond styling: the key table refers to
// its controls by that name, and BuildMiscPage looks one up with findChild.
QCheckBox* TOptionsDialog::Check(QWidget* parent, const char* name, int index, const char* english) {
    auto* c = new QCheckBox(index > 0 ? OptionsText(index, english) : QString(english), parent);
    c->setObjectName(name);
    return c;
}

// Finds the declaration by object name and takes the caption and text index from it, so neither is
// written on the page itself. `name` must be declared in the key table: the result is dereferenced
// right after Q_ASSERT, which checks only in builds with Qt assertions on. A renamed control has
// to be renamed in both places.
QCheckBox* TOptionsDialog::TableCheck(QWidget* parent, const char* name) {
    const TSettingDecl* d = FindControlDecl(name);
    Q_ASSERT(d);
    return Check(parent, name, d->control.textIndex, d->control.caption);
}

// Works like TableCheck, but takes the edit limit from the declaration instead of a caption. A new
// limit in the key table therefore reaches the field without a change to the page.
QLineEdit* TOptionsDialog::TableEdit(QWidget* parent, const char* name) {
    const TSettingDecl* d = FindControlDecl(name);
    Q_ASSERT(d);
    return Edit(parent, name, d->editLimit);
}

// Creates an empty box and checks that the name is declared. The caller adds the items, and does
// so before the page is finished; their order fixes the positions 0, 1, 2 and so on, so code that
// selects or reads by index depends on it.
QComboBox* TOptionsDialog::TableCombo(QWidget* parent, const char* name) {
    Q_ASSERT(FindControlDecl(name));
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

// Matches on the object name of the group, which Group must have set before this runs and which
// must equal the declaration's `listedIn` text exactly. Declarations that are not Edited() are
// passed over. When nothing matches, the layout stays as it was. The boxes get the group as
// parent, so findChild on the group finds them.
void TOptionsDialog::ListTableChecks(QGroupBox* group, QBoxLayout* layout) {
    for (const TSettingDecl& d : SettingDecls())
        if (d.control.Edited() && group->objectName() == d.control.listedIn)
            layout->addWidget(Check(group, d.control.objectName, d.control.textIndex, d.control.caption));
}

// Attaches a length validator when the limit is above zero; with zero or less the field accepts
// text of any length that QLineEdit itself allows. EditList passes 200 for its lists, while
// TableEdit passes the declared limit.
QLineEdit* TOptionsDialog::Edit(QWidget* parent, const char* name, int limit) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // The edit is the validator's parent and so deletes it; setValidator by itself does not take
    // ownership.
    if (limit > 0)
        e->setValidator(new TLengthValidator(limit, e));
    return e;
}

// Unlike Check, it has no untranslated case: the caption goes through OptionsText whatever the
// index. The object name is also the key by which ListTableChecks decides which boxes belong in
// the group.
QGroupBox* TOptionsDialog::Group(QWidget* parent, const char* name, int index, const char* english) {
    auto* g = new QGroupBox(OptionsText(index, english), parent);
    g->setObjectName(name);
    return g;
}

// Builds an edit with Add and Remove buttons above a list, and stores the edit, the list and the
// kind in `l` for AddFromEdit and RemoveSelected. Object names come from `name`: "Server" gives
// ServerEdit, ServerList, ServerAdd and ServerRemove. The connections keep the address of `l`, so
// it must live as long as the returned widget; the callers pass members of the dialog.
QWidget* TOptionsDialog::EditList(QWidget* parent, TEditList& l, const char* name, TListKind kind, int limit,
                                  bool multi) {
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    l.kind = kind;
    // The joined name is a temporary that lives until the call returns. That is long enough, since
    // Edit turns it into the object name before then.
    l.edit = Edit(box, (std::string(name) + "Edit").c_str(), limit);
    l.list = new QListWidget(box);
    l.list->setObjectName((std::string(name) + "List").c_str());
    l.list->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
    // Lets the dialog's eventFilter see the events of the list before the list handles them. All
    // lists built here share that one filter, which has to tell them apart by the watched object.
    l.list->installEventFilter(this);
    auto* add = new QToolButton(box);
    add->setObjectName((std::string(name) + "Add").c_str());
    add->setText("+");
    add->setToolTip(PlainToolTip(OptionsText(85, "Add")));
    auto* remove = new QToolButton(box);
    remove->setObjectName((std::string(name) + "Remove").c_str());
    remove->setText("-");
    remove->setToolTip(PlainToolTip(OptionsText(86, "Remove")));
    grid->addWidget(l.edit, 0, 0);
    grid->addWidget(add, 0, 1);
    grid->addWidget(remove, 0, 2);
    grid->addWidget(l.list, 1, 0, 1, 3);
    // The handlers capture a pointer, since capturing the struct by value would leave them working
    // on a copy instead of the dialog's member.
    TEditList* lp = &l;
    connect(add, &QToolButton::clicked, this, [this, lp] { AddFromEdit(*lp); });
    connect(remove, &QToolButton::clicked, this, [this, lp] { RemoveSelected(*lp); });
    // Return in the edit does the same as the Add button. QLineEdit emits this signal only while
    // its validator, if it has one, accepts the text.
    connect(l.edit, &QLineEdit::returnPressed, this, [this, lp] { AddFromEdit(*lp); });
    // A click copies the entry into the edit, replacing what was typed there, so it can serve as
    // the start of a changed entry. The list itself is not altered by this.
    connect(l.list, &QListWidget::itemClicked, this,
            [lp](QListWidgetItem* item) { lp->edit->setText(item->text()); });
    return box;
}

// Lays out four groups from top to bottom: personal data, servers, SOCKS5 proxy, and SASL with
// TLS. The page starts without a parent and passes to the tab widget in addTab, so m_pages must
// exist before any Build method is called. Tabs appear in the order of those calls.
void TOptionsDialog::BuildConnectPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);

    QGroupBox* personal = Group(page, "GroupBoxPersonal", 4, "Personal");
    auto* pg = new QGridLayout(personal);
    // These three boxes are made with Check, not TableCheck, because they trigger an action and
    // hold no setting. What they change is the text of the edit beside them, and that edit is the
    // control the table declares.
    auto* genNick = Check(personal, "CheckBox1", 9, "Nickname");
    auto* genEmail = Check(personal, "CheckBox2", 10, "E-mail");
    auto* genRealName = Check(personal, "CheckBox3", 11, "Real name");
    // Ticking one of them replaces the value beside it: said where the user looks first.
    genNick->setToolTip(PlainToolTip("Tick to replace the nickname with a random one"));
    genEmail->setToolTip(PlainToolTip("Tick to replace the e-mail address with a random one"));
    genRealName->setToolTip(PlainToolTip("Tick to replace the real name with a random one"));
    auto* nickServ = TableCheck(personal, "CheckBoxNickServ");
    nickServ->setToolTip(PlainToolTip(OptionsText(91, "Check this option for NICKSERV identification")));
    m_nick = TableEdit(personal, "EditNickname");
    m_email = TableEdit(personal, "EditEmail");
    m_realName = TableEdit(personal, "EditRealName");
    auto* password = TableEdit(personal, "EditPass");
    // Password mode masks the display alone; text() still returns the real characters, so the
    // field is read back like any other.
    password->setEchoMode(QLineEdit::Password);
    pg->addWidget(genNick, 0, 0);
    pg->addWidget(m_nick, 0, 1);
    pg->addWidget(genEmail, 1, 0);
    pg->addWidget(m_email, 1, 1);
    pg->addWidget(genRealName, 2, 0);
    pg->addWidget(m_realName, 2, 1);
    pg->addWidget(nickServ, 3, 0);
    pg->addWidget(password, 3, 1);
    // Uses clicked, which fires on a user's action and not on setChecked, so code that sets the
    // box cannot overwrite the name. Ticking puts in a generated value; unticking does nothing and
    // does not bring the earlier text back. Ticking again generates anew. The e-mail and real name
    // boxes follow the same pattern.
    connect(genNick, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            m_nick->setText(ToQt(GeneratedNickname()));
    });
    connect(genEmail, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            m_email->setText(ToQt(GeneratedEmail()));
    });
    connect(genRealName, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            m_realName->setText(ToQt(GeneratedRealName()));
    });

    QGroupBox* servers = Group(page, "GroupBoxServers", 5, "Servers");
    auto* sv = new QVBoxLayout(servers);
    auto* example = new QLabel(servers);
    example->setObjectName("LabelServerExample");
    // QLabel guesses the format by default and would render a caption that looks like HTML as rich
    // text. Plain text shows the translated string character for character; the other labels on
    // these pages are set the same way.
    example->setTextFormat(Qt::PlainText);
    example->setText(OptionsText(13, "Server:port, e.g. irc.example.net:6667"));
    sv->addWidget(example);
    sv->addWidget(EditList(servers, m_servers, "Server", TListKind::Server, 200, false));
    auto* row = new QHBoxLayout;
    auto* autoConnect = TableCheck(servers, "CheckBoxAutoConnect");
    auto* ssl = TableCheck(servers, "CheckBoxSSL");
    row->addWidget(autoConnect);
    row->addWidget(ssl);
    sv->addLayout(row);
    auto* reconnect = TableCheck(servers, "CheckBoxReconnect");
    sv->addWidget(reconnect);
    auto* ping = new QHBoxLayout;
    m_pingServer = TableCheck(servers, "CheckBoxPing");
    m_pingTime = TableEdit(servers, "EditPingTime");
    m_pingTime->setMaximumWidth(50);
    ping->addWidget(m_pingServer);
    ping->addWidget(m_pingTime);
    ping->addStretch();
    sv->addLayout(ping);
    // textChanged also fires when code changes the text with setText, not just on typing, so
    // PingEditChanged must cope with being called while the dialog is being filled.
    connect(m_pingTime, &QLineEdit::textChanged, this, &TOptionsDialog::PingEditChanged);

    QGroupBox* socks = Group(page, "GroupBoxSocks", 47, "SOCKS5 Proxy");
    auto* sg = new QGridLayout(socks);
    auto* enableSocks = TableCheck(socks, "CheckBoxSocks");
    auto* socksHost = TableEdit(socks, "EditSocksHost");
    auto* user = new QLabel(OptionsText(75, "Username"), socks);
    user->setTextFormat(Qt::PlainText);
    auto* socksUser = TableEdit(socks, "EditSocksUser");
    auto* pass = new QLabel(OptionsText(76, "Password"), socks);
    pass->setTextFormat(Qt::PlainText);
    auto* socksPass = TableEdit(socks, "EditSocksPass");
    socksPass->setEchoMode(QLineEdit::Password);
    auto* socksAuth = TableCheck(socks, "CheckBoxSocksAuth");
    sg->addWidget(enableSocks, 0, 0);
    sg->addWidget(socksHost, 0, 1);
    sg->addWidget(user, 1, 0);
    sg->addWidget(socksUser, 1, 1);
    sg->addWidget(pass, 2, 0);
    sg->addWidget(socksPass, 2, 1);
    sg->addWidget(socksAuth, 3, 0, 1, 2);

    QGroupBox* login = Group(page, "GroupBoxSasl", 116, "SASL login and TLS");
    auto* lg = new QGridLayout(login);
    auto* sasl = TableCombo(login, "ComboBoxSasl");
    // The positions are 0 for no login, 1 for PLAIN and 2 for EXTERNAL. Insert a new method at the
    // end, or the existing positions shift.
    sasl->addItems({OptionsText(117, "No SASL login"), OptionsText(118, "PLAIN (account and password)"),
                    OptionsText(119, "EXTERNAL (client certificate)")});
    auto* account = new QLabel(OptionsText(120, "Account (empty: nickname)"), login);
    account->setTextFormat(Qt::PlainText);
    auto* saslUser = TableEdit(login, "EditSaslUser");
    auto* saslPassLabel = new QLabel(OptionsText(76, "Password"), login);
    saslPassLabel->setTextFormat(Qt::PlainText);
    auto* saslPass = TableEdit(login, "EditSaslPass");
    saslPass->setEchoMode(QLineEdit::Password);
    auto* certLabel = new QLabel(OptionsText(121, "Client certificate (PEM file with its key)"), login);
    certLabel->setTextFormat(Qt::PlainText);
    auto* cert = TableEdit(login, "EditClientCert");
    lg->addWidget(sasl, 0, 0, 1, 2);
    lg->addWidget(account, 1, 0);
    lg->addWidget(saslUser, 1, 1);
    lg->addWidget(saslPassLabel, 2, 0);
    lg->addWidget(saslPass, 2, 1);
    lg->addWidget(certLabel, 3, 0);
    lg->addWidget(cert, 3, 1);
    lg->addWidget(TableCheck(login, "CheckBoxSaslFail"), 4, 0, 1, 2);
    lg->addWidget(TableCheck(login, "CheckBoxUseSTS"), 5, 0, 1, 2);

    v->addWidget(personal);
    // The stretch factor gives the spare height to the server list, while the other three groups
    // keep the height they ask for.
    v->addWidget(servers, 1);
    v->addWidget(socks);
    v->addWidget(login);
    m_pages->addTab(page, OptionsText(78, "Connect"));
}

// Puts the channel list in its group and leaves the encoding and the two join boxes directly on
// the page. This is the one list built with `multi` set, so several channels can be selected
// together with Ctrl or Shift; the server, highlight and ignore lists allow a single selection.
void TOptionsDialog::BuildChannelsPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    QGroupBox* channels = Group(page, "GroupBoxChannels", 6, "Channels");
    auto* cv = new QVBoxLayout(channels);
    auto* label = new QLabel(OptionsText(16, "Channel [key]"), channels);
    label->setTextFormat(Qt::PlainText);
    cv->addWidget(label);
    cv->addWidget(EditList(channels, m_channels, "Channel", TListKind::Channel, 200, true));
    v->addWidget(channels, 1);
    auto* enc = new QHBoxLayout;
    auto* encLabel = new QLabel(OptionsText(46, "Encoding"), page);
    encLabel->setTextFormat(Qt::PlainText);
    auto* encoding = TableCombo(page, "ComboBoxEncoding");
    // Encoding names are shown untranslated. Their positions run from 0 for PLAIN to 6 for CP1251,
    // with UTF-8 at 5, and reordering them would change what an index means.
    encoding->addItems({"PLAIN", "CP866", "KOI8-R", "MAC", "ISO-8859_5", "UTF-8", "CP1251"});
    enc->addWidget(encLabel);
    enc->addWidget(encoding);
    enc->addStretch();
    v->addLayout(enc);
    auto* autoJoin = TableCheck(page, "CheckBoxAutoJoin");
    auto* rejoin = TableCheck(page, "CheckBoxRejoin");
    v->addWidget(autoJoin);
    v->addWidget(rejoin);
    m_pages->addTab(page, OptionsText(79, "Channels"));
}

// Both lists are of the Plain kind, with single selection and a limit of 200. The case box and the
// "Match on" choice sit inside the highlight group because they belong to that list, not to the
// ignore list below it.
void TOptionsDialog::BuildIrcPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    QGroupBox* hl = Group(page, "GroupBoxHighlight", 25, "Highlight");
    auto* hv = new QVBoxLayout(hl);
    hv->addWidget(EditList(hl, m_highlights, "Highlight", TListKind::Plain, 200, false));
    auto* highlightCase = TableCheck(hl, "CheckBoxHighlightCase");
    hv->addWidget(highlightCase);
    auto* match = new QHBoxLayout;
    auto* matchLabel = new QLabel(OptionsText(31, "Match on"), hl);
    matchLabel->setTextFormat(Qt::PlainText);
    auto* matchOn = TableCombo(hl, "ComboBoxMatchOn");
    // Positions 0, 1 and 2 stand for message only, nick and message, and nickname only, in the
    // same order as the text indexes 27 to 29.
    matchOn->addItems({OptionsText(27, "Message Only"), OptionsText(28, "Nick and Message"),
                       OptionsText(29, "Nickname Only")});
    match->addWidget(matchLabel);
    match->addWidget(matchOn);
    match->addStretch();
    hv->addLayout(match);
    QGroupBox* ig = Group(page, "GroupBoxIgnore", 45, "Ignore List");
    auto* iv = new QVBoxLayout(ig);
    iv->addWidget(EditList(ig, m_ignores, "Ignore", TListKind::Plain, 200, false));
    v->addWidget(hl);
    v->addWidget(ig);
    m_pages->addTab(page, OptionsText(80, "IRC"));
}

// The command memo is not created by a table helper; it is kept in m_perform so that the dialog's
// own code can fill and read it. The box below it does come from the key table.
void TOptionsDialog::BuildPerformPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    QGroupBox* g = Group(page, "GroupBoxPerform", 77, "On connect perform these commands");
    auto* gv = new QVBoxLayout(g);
    m_perform = new QPlainTextEdit(g);
    m_perform->setObjectName("MemoPerform");
    m_perform->setFont(QFont("Courier New"));
    // Without wrapping, one line on screen is one line of the text, so a long command cannot be
    // mistaken for two.
    m_perform->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_perform->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    gv->addWidget(m_perform);
    v->addWidget(g, 1);
    auto* executeBefore = TableCheck(page, "CheckBoxExecuteBefore");
    v->addWidget(executeBefore);
    m_pages->addTab(page, OptionsText(81, "Perform"));
}

// Builds the preview, the row of colour boxes, and the scheme and font controls. Nothing is drawn
// here: the preview gets its text later through RedrawPreview, and the scheme list is still empty
// when this returns.
void TOptionsDialog::BuildColorsPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    m_colorsGroup = Group(page, "GroupBoxColors", 8, "Colors");
    // Keeps the caption as first translated, so the group's title can later be changed and built
    // again from the original text.
    m_colorsCaption = m_colorsGroup->title();
    auto* gv = new QVBoxLayout(m_colorsGroup);
    m_preview = new QTextEdit(m_colorsGroup);
    m_preview->setObjectName("RichEdit1");
    m_preview->setReadOnly(true);
    m_preview->setAcceptRichText(false);
    m_preview->setLineWrapMode(QTextEdit::NoWrap);
    // Switches off QTextEdit's own selection and link handling, leaving the mouse to the dialog's
    // eventFilter and the PreviewHover and PreviewClick methods.
    m_preview->setTextInteractionFlags(Qt::NoTextInteraction);
    // Without tracking, Qt sends move events only while a button is held, and hovering over a word
    // would go unnoticed.
    m_preview->viewport()->setMouseTracking(true);
    // The filter goes on the viewport because a scroll area receives its mouse events there;
    // installed on m_preview itself it would miss them.
    m_preview->viewport()->installEventFilter(this);
    m_preview->setMinimumHeight(130);
    gv->addWidget(m_preview, 1);
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(2);
    for (int n = 0; n < 16; ++n) {
        QColor c = ToColor(PaletteRgb(n));
        // Boxes 7 and 14 are painted in fixed colours instead of their palette entries. This
        // affects the look of the box alone: its number stays `n`, so a click on the orange one
        // still calls ColorBoxClick(7).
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
    auto* schemeLabel = new QLabel(OptionsText(89, "Colors scheme"), m_colorsGroup);
    schemeLabel->setTextFormat(Qt::PlainText);
    m_schemes = new QComboBox(m_colorsGroup);
    m_schemes->setObjectName("ComboBox2");
    auto* fonts = new QPushButton(OptionsText(21, "Fonts"), m_colorsGroup);
    fonts->setObjectName("Button1");
    row->addWidget(schemeLabel);
    row->addWidget(m_schemes, 1);
    row->addWidget(fonts);
    gv->addLayout(row);
    v->addWidget(m_colorsGroup);
    // The signal also fires when code changes the selection, for instance when the first item is
    // added to an empty box and the index goes from -1 to 0. The m_opening check keeps such
    // changes from marking the colours as edited before the user has touched anything.
    connect(m_schemes, &QComboBox::currentIndexChanged, this, [this] {
        if (m_opening)
            return;
        m_edit.ColorsEdited = true;
        RedrawPreview();
    });
    connect(fonts, &QPushButton::clicked, this, &TOptionsDialog::FontsClick);
    m_pages->addTab(page, OptionsText(82, "Colors"));
}

// Joins the event list with a volume slider, a file button and the play and stop buttons. The two
// sound boxes come from the key table; the other controls are members, since their handlers act on
// the running client instead of waiting for OK.
void TOptionsDialog::BuildSoundsPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    QGroupBox* g = Group(page, "GroupBoxSounds", 51, "Available events");
    auto* gl = new QGridLayout(g);
    m_volume = new QSlider(Qt::Vertical, g);
    m_volume->setObjectName("TrackBar1");
    m_volume->setRange(0, 100);
    // A vertical slider normally has its minimum at the bottom. Inverted, it shows 0 at the top
    // and 100 at the bottom; value() itself is not converted, so code that reads or sets it must
    // keep this direction in mind.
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
    auto* enableSound = TableCheck(page, "CheckBoxEnableSound");
    auto* ignoreRepeat = TableCheck(page, "CheckBoxIgnoreRepeat");
    v->addWidget(enableSound);
    v->addWidget(ignoreRepeat);
    connect(m_events, &QListWidget::currentRowChanged, this, [this] { ShowSoundEvent(); });
    connect(m_events, &QListWidget::itemDoubleClicked, this, [this] { SoundFileButton(); });
    connect(m_fileButton, &QPushButton::clicked, this, &TOptionsDialog::SoundFileButton);
    // valueChanged fires for setValue as well as for dragging, so filling the slider with a new
    // position also reaches VolumeChanged.
    connect(m_volume, &QSlider::valueChanged, this, &TOptionsDialog::VolumeChanged);
    // Plays from the client's current settings, not from m_edit, because sound files change live
    // while the dialog is open. The row serves directly as the index into SoundFiles, so the list
    // must hold the events in that order. With no selection currentRow() is -1 and nothing is
    // played, yet the buttons are updated all the same.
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
    m_pages->addTab(page, OptionsText(83, "Sounds"));
}

// Arranges five groups in a grid of two columns: logs and masks, then plugins and exit, then the
// away group across the full width. Most controls come from the key table; the away box and its
// time are kept as members for AwayEditChanged.
void TOptionsDialog::BuildOtherPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto label = [](const QString& text, QWidget* parent) {
        auto* l = new QLabel(text, parent);
        l->setTextFormat(Qt::PlainText);
        return l;
    };

    QGroupBox* logs = Group(page, "GroupBoxLogs", 97, "Logs");
    auto* lv = new QGridLayout(logs);
    auto* saveLog = TableCheck(logs, "CheckBoxSaveLog");
    auto* logServer = TableCheck(logs, "CheckBoxLogServer");
    auto* separateLogs = TableCheck(logs, "CheckBoxSeparateLogs");
    // Made with Check because the box is no setting of its own; the table declares the path edit
    // beside it. Its state therefore has to be set and interpreted by the dialog's code. The
    // plugin directory box below works the same way.
    QCheckBox* logDir = Check(logs, "CheckBoxLogDir", 95, "Log directory");
    auto* logPath = TableEdit(logs, "EditLogPath");
    lv->addWidget(saveLog, 0, 0, 1, 2);
    lv->addWidget(logServer, 1, 0, 1, 2);
    lv->addWidget(separateLogs, 2, 0, 1, 2);
    lv->addWidget(logDir, 3, 0);
    lv->addWidget(logPath, 3, 1);

    QGroupBox* masks = Group(page, "GroupBoxMasks", 98, "Mask / Delay");
    auto* mv = new QGridLayout(masks);
    auto* quoteMask = TableEdit(masks, "EditQuoteMask");
    auto* timeMask = TableEdit(masks, "EditTimeMask");
    auto* hintDelay = TableEdit(masks, "EditHintDelay");
    mv->addWidget(label(OptionsText(88, "Quote mask (on Shift+Click)"), masks), 0, 0);
    mv->addWidget(quoteMask, 0, 1);
    mv->addWidget(label(OptionsText(87, "Message timestamp mask"), masks), 1, 0);
    mv->addWidget(timeMask, 1, 1);
    mv->addWidget(label(OptionsText(90, "Popup message delay in seconds"), masks), 2, 0);
    mv->addWidget(hintDelay, 2, 1);

    QGroupBox* plugins = Group(page, "GroupBoxPlugins", 99, "Plugins");
    auto* pv = new QGridLayout(plugins);
    auto* enablePlugin = TableCheck(plugins, "CheckBoxEnablePlugin");
    QCheckBox* pluginDir = Check(plugins, "CheckBoxPluginDir", 96, "Plugin directory");
    auto* pluginPath = TableEdit(plugins, "EditPluginPath");
    pv->addWidget(enablePlugin, 0, 0, 1, 2);
    pv->addWidget(pluginDir, 1, 0);
    pv->addWidget(pluginPath, 1, 1);

    QGroupBox* exitGroup = Group(page, "GroupBoxExit", 100, "Exit");
    auto* ev = new QGridLayout(exitGroup);
    auto* confirmExit = TableCheck(exitGroup, "CheckBoxConfirmExit");
    auto* allowQuit = TableCheck(exitGroup, "CheckBoxAllowQuit");
    auto* quitMessage = TableEdit(exitGroup, "EditQuitMessage");
    ev->addWidget(confirmExit, 0, 0, 1, 2);
    ev->addWidget(allowQuit, 1, 0);
    ev->addWidget(quitMessage, 1, 1);

    QGroupBox* away = Group(page, "GroupBoxAway", 105, "Autoaway if no activity");
    auto* av = new QGridLayout(away);
    m_enableAway = TableCheck(away, "CheckBoxEnableAway");
    m_awayTime = TableEdit(away, "EditAwayTime");
    auto* changeNick = TableCheck(away, "CheckBoxChangeNick");
    auto* autoNick = TableEdit(away, "EditAutoNick");
    auto* autoaway = TableCheck(away, "CheckBoxAutoaway");
    auto* awayMsg = TableEdit(away, "EditAwayMsg");
    av->addWidget(m_enableAway, 0, 0);
    av->addWidget(m_awayTime, 0, 1);
    av->addWidget(changeNick, 1, 0);
    av->addWidget(autoNick, 1, 1);
    av->addWidget(autoaway, 2, 0);
    av->addWidget(awayMsg, 2, 1);
    // As with the ping time, this runs for text set by code as well as for typed text.
    connect(m_awayTime, &QLineEdit::textChanged, this, &TOptionsDialog::AwayEditChanged);

    grid->addWidget(logs, 0, 0);
    grid->addWidget(masks, 0, 1);
    grid->addWidget(plugins, 1, 0);
    grid->addWidget(exitGroup, 1, 1);
    grid->addWidget(away, 2, 0, 1, 2);
    m_pages->addTab(page, OptionsText(84, "Other"));
}

void TOptionsDialog::BuildMiscPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    // kMiscChecks is both the object name of the group and the key ListTableChecks compares with
    // `listedIn`, so a different name here would leave the group without its table boxes.
    QGroupBox* g = Group(page, kMiscChecks, 101, "Misc");
    auto* gv = new QVBoxLayout(g);
    ListTableChecks(g, gv);
    // The start-with-system box is no setting; it stands above the single-instance box.
    m_startWithSystem = Check(g, "CheckBoxStartWithSystem", 103, "Run Quorvel at system startup");
    // The table boxes must already be in the layout, or the search finds nothing. If the
    // single-instance box is at position 4, the new box is inserted at 4 and pushes it to 5. If
    // the table does not list that box, indexOf gives -1 and the new one goes to the end.
    int oneInstance = gv->indexOf(g->findChild<QCheckBox*>("CheckBoxOneInstance"));
    gv->insertWidget(oneInstance < 0 ? gv->count() : oneInstance, m_startWithSystem);
    v->addWidget(g);
    v->addStretch();
    m_pages->addTab(page, OptionsText(101, "Misc"));
}

// Every box on this page comes from the key table, so a declaration listed under kSecurityChecks
// appears here without a change to this method. The closing stretch keeps the group at the top of
// the page.
void TOptionsDialog::BuildSecurityPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    QGroupBox* g = Group(page, kSecurityChecks, 115, "Security");
    auto* gv = new QVBoxLayout(g);
    ListTableChecks(g, gv);
    v->addWidget(g);
    v->addStretch();
    m_pages->addTab(page, OptionsText(115, "Security"));
}
