/*
 * Builds the modal options dialog, fills its controls from a working copy of the settings and
 * hands the edited copy over when OK is pressed. Controls declared in the settings table are
 * matched by object name in Fill and read back the same way in Collect, while lists, perform
 * lines, colours and sounds have code of their own. Sound files and the volume are changed in the
 * client's live settings at once, so the state remembered on opening is needed to undo them.
 * OkClick, CancelClick and the destructor share m_finished, so a dialog is applied or cancelled
 * just once.
 */
#include "config/ui/options_dialog.h"
#include "config/ui/options_widgets.h"

#include "app/client.h"
#include "app/shell.h"
#include "app/single_instance.h"
#include "app/ui/main_frame.h"
#include "config/generate_name.h"
#include "config/options_platform.h"
#include "config/options_rules.h"
#include "config/settings_file.h"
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
#include <QFontInfo>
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

namespace {

// Both properties live on the main window, so the last page and the starting path for sound files
// outlast each dialog.
constexpr const char* kLastPageProperty = "quorvelOptionsLastPage";
constexpr const char* kSoundStartProperty = "quorvelOptionsSoundStart";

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
    // Row 0 takes slots 1, 7 and 13, row 5 takes 6, 12 and 18, so every slot from 1 to 18 is used
    // once. RedrawPreview and SlotOfWord find the slots again by these words.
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
    explicit TDialogEffects(TMainFrame& form) : m_form(form) {}
    void ConnectCommand() override {
        // The shell's own connect handler has precedence; the menu item is triggered only when
        // none is set.
        if (m_form.Shell().Connect)
            m_form.Shell().Connect();
        else if (QAction* connect = FindMenuItem(m_form, "Connect"))
            connect->trigger();
    }
    void ApplyWidgetColors() override {
        const TSettings& s = m_form.Client().Settings();
        QColor background = ToColor(SchemeColor(s.ActiveColors, SlotBackground));
        QFont font = ToQFont(TViewFont{s.FName, s.FSize, s.FCharset, TextToFontStyle(s.FStyle)});
        auto paint = [&](QWidget* w, QColor text) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, background);
            p.setColor(QPalette::Text, text);
            w->setPalette(p);
            w->setFont(font);
        };
        if (m_form.InputLine())
            paint(m_form.InputLine(), ToColor(SchemeColor(s.ActiveColors, SlotText)));
        // User lists are matched by class name through Qt's meta-object, so this code needs no
        // header of theirs, but renaming that class would silently stop them being painted.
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
        // A period of 0 or less leaves the interval as it is, as does a link without a timer.
        if (QTimer* ping = m_form.Client().Link().KeepAliveTimer(); ping && ms > 0)
            ping->setInterval(ms);
    }

private:
    TMainFrame& m_form;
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
    // Splitting "a\n\n" gives "a", "" and ""; the last piece only marks the final line break and
    // is dropped. A text without that break, such as "a", keeps its only line.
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

TOptionsDialog::TOptionsDialog(TMainFrame& form, TOptionsPage page, QWidget* parent)
    : QDialog(parent ? parent : &form), m_form(form), m_client(form.Client()),
      m_apply(m_client.OptionsNeeds(), m_client.Settings(), m_client.State(), m_client.Language()) {
    setObjectName("Form12");
    setModal(true);
    TSettings& s = m_client.Settings();
    // The sound event names of the language file.
    for (int i = 0; i < kSoundEventCount; ++i)
        s.SoundEventNames[static_cast<size_t>(i)] =
            m_client.Text("Options", 55 + i, s.SoundEventNames[static_cast<size_t>(i)]);

    setWindowTitle(OptionsText(1, "Options"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName("BLPageControl1");
    m_pages->setUsesScrollButtons(false); // all nine page captions in sight
    layout->addWidget(m_pages);
    // All pages must exist before Fill runs, since it finds their controls by object name.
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
    QPushButton* ok = buttons->addButton(OptionsText(2, "OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("BitBtn10");
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(OptionsText(3, "Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("BitBtn11");
    connect(buttons, &QDialogButtonBox::accepted, this, &TOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TOptionsDialog::reject);
    layout->addWidget(buttons);

    // Chosen before the signal is connected, so opening on the colour page causes no redraw yet;
    // Fill draws the preview once the schemes are loaded.
    m_pages->setCurrentIndex(static_cast<int>(page));
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == static_cast<int>(TOptionsPage::Colors))
            RedrawPreview();
    });

    Fill();
    // Until here the flag keeps VolumeChanged from popping up its tool tip while Fill sets the
    // slider.
    m_opening = false;
}

TOptionsDialog::~TOptionsDialog() {
    // Closed without OK or Cancel (the window destroyed): the sound state is put back as Cancel does.
    if (!m_finished)
        m_apply.Cancel(m_opened);
}

QString TOptionsDialog::OptionsText(int index, const char* english) const {
    return ToQt(m_client.Text("Options", index, english));
}

int TOptionsDialog::AddSorted(QListWidget* list, const QString& text) {
    // An equal text goes behind those already there, and duplicates are not filtered: "beta" added
    // to "Alpha", "Beta" lands in row 2.
    int row = 0;
    while (row < list->count() && QString::compare(list->item(row)->text(), text, Qt::CaseInsensitive) <= 0)
        ++row;
    list->insertItem(row, text);
    return row;
}

void TOptionsDialog::AddFromEdit(TEditList& l) {
    std::string typed = FromQt(l.edit->text());
    std::string entry = l.kind == TListKind::Server    ? ServerListEntry(typed)
                        : l.kind == TListKind::Channel ? ChannelListEntry(typed)
                                                       : PlainListEntry(typed);
    if (entry.empty())
        return;
    int row = AddSorted(l.list, ToQt(entry));
    // A server just added is the one to connect to.
    if (l.kind == TListKind::Server)
        l.list->setCurrentRow(row);
    l.edit->clear();
}

void TOptionsDialog::RemoveSelected(TEditList& l) {
    int row = l.list->currentRow();
    if (row < 0 || !RemovalAllowed(l.list->count(), l.kind != TListKind::Plain))
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here. The count passed
    // on below is already the reduced one.
    delete l.list->takeItem(row);
    int next = SelectionAfterRemoval(row, l.list->count());
    if (next < 0)
        return;
    // Moving the current row would normally select it too. In a multiple-selection list that would
    // change the marked rows, which Collect saves as HotChannels for the channel list.
    if (l.list->selectionMode() == QAbstractItemView::ExtendedSelection)
        l.list->setCurrentRow(next, QItemSelectionModel::NoUpdate);
    else
        l.list->setCurrentRow(next);
}

bool TOptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    // Delete in one of the four editable lists is consumed even when the removal is refused, so
    // the key does not travel on to the list.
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
            // The mouse position is relative to the visible part, while the hit test wants
            // document coordinates, hence the scroll offsets. An exact hit test gives -1 off the
            // text, which the handlers read as no word.
            QPointF p = me->position() + QPointF(m_preview->horizontalScrollBar()->value(),
                                                 m_preview->verticalScrollBar()->value());
            int pos = m_preview->document()->documentLayout()->hitTest(p, Qt::ExactHit);
            if (event->type() == QEvent::MouseMove)
                PreviewHover(pos);
            else
                PreviewClick(pos);
            // A press is consumed, so the editor does not place a cursor or start a selection;
            // moves go on to it.
            return event->type() == QEvent::MouseButtonPress;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TOptionsDialog::Fill() {
    m_edit = m_apply.Edit(StartWithSystemEntryExists());
    const TSettings& v = m_edit.settings;

    // Every control the key table declares.
    for (const TSettingDecl& d : SettingDecls()) {
        if (!d.control.Edited())
            continue;
        QWidget* w = findChild<QWidget*>(d.control.objectName);
        TControlValue value = ControlValue(d, v);
        // The value's alternative has to fit the widget: a check box needs a bool, an edit a
        // string, a list an int. A mismatch between control kind and widget makes std::get throw;
        // a name that finds no widget is passed over.
        if (auto* check = qobject_cast<QCheckBox*>(w)) {
            check->setChecked(std::get<bool>(value));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(ToQt(std::get<std::string>(value)));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            int index = std::get<int>(value);
            combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
        }
    }
    // Called outright since setting a text equal to the present one emits no change signal, and
    // the captions would miss their number.
    PingEditChanged();
    AwayEditChanged();
    m_startWithSystem->setChecked(m_edit.StartWithSystem);

    // Servers: the items keep their original index until the selection is set.
    std::vector<QListWidgetItem*> serverItems;
    for (const std::string& entry : v.Servers)
        serverItems.push_back(m_servers.list->item(AddSorted(m_servers.list, ToQt(entry))));
    if (!serverItems.empty()) {
        // Sorting moves the rows, so the saved index is resolved through the item pointers: with
        // servers "b", "a" and index 0, "b" sits in row 1 and is the one selected. A bad index
        // selects the first saved server.
        bool inRange = v.ActiveServer >= 0 && v.ActiveServer < static_cast<int>(serverItems.size());
        m_servers.list->setCurrentItem(serverItems[inRange ? static_cast<size_t>(v.ActiveServer) : 0]);
    }

    // Channels: the items keep their original index until the focus and selection are set.
    std::vector<QListWidgetItem*> channelItems;
    for (const std::string& c : v.Channels)
        channelItems.push_back(m_channels.list->item(AddSorted(m_channels.list, ToQt(c))));
    for (int idx : v.HotChannels)
        if (idx >= 0 && idx < static_cast<int>(channelItems.size()))
            channelItems[static_cast<size_t>(idx)]->setSelected(true);
    // NoUpdate moves the focus alone; a plain call would replace the selection just restored from
    // HotChannels.
    if (v.ActiveChannel >= 0 && v.ActiveChannel < static_cast<int>(channelItems.size()))
        m_channels.list->setCurrentItem(channelItems[static_cast<size_t>(v.ActiveChannel)],
                                        QItemSelectionModel::NoUpdate);

    for (const std::string& h : v.HighlightWords)
        AddSorted(m_highlights.list, ToQt(h));
    for (const std::string& i : v.IgnoreMasks)
        AddSorted(m_ignores.list, ToQt(i));
    m_perform->setPlainText(MemoText(v.Perform));

    // Sounds: remembered, then quiet while the dialog is open.
    TSettings& s = m_client.Settings();
    // m_opened is what Cancel gets to restore the sounds, so it is taken before the slider and the
    // sound page touch the live settings.
    m_opened = m_apply.Open();
    UpdatePlayButtons();
    // The slider runs the other way round from the volume: 70 is shown at position 30, and
    // VolumeChanged turns it back.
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

TOptionsEdit TOptionsDialog::Collect() const {
    TOptionsEdit e = m_edit; // the colour editor state and the fields no control shows
    TSettings& v = e.settings;
    for (const TSettingDecl& d : SettingDecls()) {
        if (!d.control.Edited())
            continue;
        QWidget* w = findChild<QWidget*>(d.control.objectName);
        if (auto* check = qobject_cast<QCheckBox*>(w))
            SetFromControl(d, v, check->isChecked());
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            SetFromControl(d, v, FromQt(edit->text()));
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            SetFromControl(d, v, combo->currentIndex());
    }
    e.StartWithSystem = m_startWithSystem->isChecked();
    v.Servers = ListEntries(m_servers.list);
    // Lists are saved in their sorted order, so the row numbers are the new indexes: servers "b",
    // "a" with "b" chosen come back as "a", "b" and index 1. No current row becomes 0.
    v.ActiveServer = m_servers.list->currentRow() < 0 ? 0 : m_servers.list->currentRow();
    v.Channels = ListEntries(m_channels.list);
    v.ActiveChannel = m_channels.list->currentRow() < 0 ? 0 : m_channels.list->currentRow();
    // The copy still holds the old indexes, which need not match the sorted channels.
    v.HotChannels.clear();
    for (int r = 0; r < m_channels.list->count(); ++r)
        if (m_channels.list->item(r)->isSelected())
            v.HotChannels.push_back(r);
    v.HighlightWords = ListEntries(m_highlights.list);
    v.IgnoreMasks = ListEntries(m_ignores.list);
    v.Perform = MemoLines(m_perform->toPlainText());
    v.ColorSchemeActive = m_schemes->currentIndex() < 0 ? 0 : m_schemes->currentIndex();
    return e;
}

TViewFont TOptionsDialog::EditFont() const {
    const TSettings& v = m_edit.settings;
    return TViewFont{v.FName, v.FSize, v.FCharset, TextToFontStyle(v.FStyle)};
}

void TOptionsDialog::FontsClick() {
    QFont f = ToQFont(EditFont());
    // The family the views really draw with: a stored name that is not installed would otherwise
    // leave the dialog on the first font of its list.
    f.setFamily(QFontInfo(f).family());
    bool ok = false;
    if (ChooseFont)
        ok = ChooseFont(f);
    else
        f = QFontDialog::getFont(&ok, f, this);
    if (!ok)
        return;
    // A QFont carries no charset, so the former one is handed along.
    TViewFont chosen = FromQFont(f, m_edit.settings.FCharset);
    TSettings& v = m_edit.settings;
    v.FName = chosen.Name;
    v.FSize = chosen.Size;
    v.FCharset = chosen.Charset;
    v.FStyle = FontStyleToText(chosen.Style);
    m_edit.ColorsEdited = true;
    RedrawPreview();
}

void TOptionsDialog::PingEditChanged() {
    std::string text = FromQt(m_pingTime->text());
    std::string kept = CaptionNumberEdit(text);
    // If the text had to be changed, setting it raises the signal again and the nested call fills
    // the caption; going on here would do the work twice.
    if (kept != text) {
        m_pingTime->setText(ToQt(kept)); // comes back here with the emptied text
        return;
    }
    m_pingServer->setText(ToQt(FillCaption(FromQt(OptionsText(50, "Ping server every %s seconds")), kept)));
}

void TOptionsDialog::AwayEditChanged() {
    std::string text = FromQt(m_awayTime->text());
    std::string kept = CaptionNumberEdit(text);
    if (kept != text) {
        m_awayTime->setText(ToQt(kept));
        return;
    }
    m_enableAway->setText(ToQt(FillCaption(FromQt(OptionsText(106, "Enable after %s minutes")), kept)));
}

void TOptionsDialog::ShowSoundEvent() {
    int row = m_events->currentRow();
    if (row < 0 || row >= kSoundEventCount)
        return;
    const std::string& file = m_client.Settings().SoundFiles[static_cast<size_t>(row)];
    if (file.empty()) {
        m_fileButton->setText(OptionsText(52, "No Sound"));
        m_fileButton->setToolTip(PlainToolTip(OptionsText(52, "No Sound")));
    } else {
        // Ampersands are doubled because a button would take a single one for a mnemonic mark; the
        // tool tip shows the full path as it is.
        m_fileButton->setText(ToQt(ShortSoundPath(file)).replace('&', "&&"));
        m_fileButton->setToolTip(PlainToolTip(ToQt(file)));
    }
}

void TOptionsDialog::SoundFileButton() {
    int row = m_events->currentRow();
    if (row < 0 || row >= kSoundEventCount)
        return;
    // One button does both jobs: with a file set it clears it, without one it asks for a file. The
    // reference points into the live settings, so the change holds at once and Cancel has to undo
    // it.
    std::string& file = m_client.Settings().SoundFiles[static_cast<size_t>(row)];
    if (!file.empty()) {
        // The cleared path becomes the starting point of the next file choice, also in later
        // dialogs on this window.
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
        // An aborted choice comes back empty and leaves the event without a sound.
        if (!chosen.empty())
            file = FromQt(QFileInfo(ToQt(chosen)).absoluteFilePath());
    }
    ShowSoundEvent();
}

void TOptionsDialog::VolumeChanged(int position) {
    TSettings& s = m_client.Settings();
    s.SoundVolume = 100 - position;
    m_client.Sounds().SetSoundVolume(s.SoundVolume);
    if (!m_opening)
        QToolTip::showText(QCursor::pos(), QString("%1%").arg(s.SoundVolume), m_volume, {}, 1000);
}

void TOptionsDialog::UpdatePlayButtons() {
    bool library = m_client.Sounds().SoundLibraryLoaded();
    bool playing = m_client.Sounds().Playing();
    m_play->setVisible(!playing);
    m_stop->setVisible(playing);
    m_play->setEnabled(library);
    m_stop->setEnabled(library);
}

const TColorIdx& TOptionsDialog::PreviewScheme() const {
    int i = m_schemes ? m_schemes->currentIndex() : 0;
    const auto& schemes = m_client.Settings().ColorSchemes;
    // Scheme 0 is the one being edited and comes from the working copy; the others are read from
    // the client's settings. The test also catches -1, when no scheme is selected, and an index
    // past the end.
    if (i <= 0 || i >= static_cast<int>(schemes.size()))
        return m_edit.settings.ColorSchemes[0];
    return schemes[static_cast<size_t>(i)];
}

void TOptionsDialog::RedrawPreview() {
    if (!m_preview)
        return;
    const TColorIdx& scheme = PreviewScheme();
    QFont font = ToQFont(EditFont());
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

std::string TOptionsDialog::PreviewWordAt(int position) const {
    QString text = m_preview->toPlainText();
    // Positions outside the text count as blank, which ends both scans at the edges without
    // further checks.
    auto blank = [&](int i) { return i < 0 || i >= text.size() || text[i] == ' ' || text[i] == '\n'; };
    if (blank(position))
        position -= 1; // the right half of a word's last character
    if (blank(position))
        return {};
    // With "ab" at the start of the text and position 2, the step back gives 1, the scans find
    // start 0 and end 1, and two characters are taken.
    int start = position, end = position;
    while (!blank(start - 1))
        --start;
    while (!blank(end + 1))
        ++end;
    return FromQt(text.mid(start, end - start + 1));
}

void TOptionsDialog::PreviewHover(int position) {
    std::string word = position < 0 ? std::string() : PreviewWordAt(position);
    // Mouse moves within one word stop here; otherwise each would rebuild the whole preview.
    if (word == m_hoveredWord)
        return;
    m_hoveredWord = word;
    RedrawPreview();
}

void TOptionsDialog::PreviewClick(int position) {
    // A click beside the words clears the selection, which then stands for the background colour.
    m_selectedWord = position < 0 ? std::string() : PreviewWordAt(position);
    SetGroupCaption();
}

void TOptionsDialog::SetGroupCaption() {
    QString suffix = m_selectedWord.empty() ? OptionsText(22, "Background") : ToQt(m_selectedWord);
    m_colorsGroup->setTitle(m_colorsCaption + " - " + suffix);
}

void TOptionsDialog::ColorBoxClick(int number) {
    m_edit.ColorsEdited = true;
    // Colour clicks edit scheme 0 only, so a click while another scheme is shown switches to it
    // first.
    if (m_schemes->currentIndex() != 0) {
        m_schemes->setCurrentIndex(0);
        RedrawPreview();
    }
    int slot = SlotOfWord(m_selectedWord);
    // A known word sets its own slot, no word sets the background, and any other word changes no
    // colour. Number 4 is stored as "04".
    if (slot > 0 && m_preview->toPlainText().contains(ToQt(m_selectedWord)))
        m_edit.settings.ColorSchemes[0][static_cast<size_t>(slot)] = TwoDigits(number);
    else if (m_selectedWord.empty())
        m_edit.settings.ColorSchemes[0][SlotBackground] = TwoDigits(number);
    RedrawPreview();
}

void TOptionsDialog::OkClick() {
    if (m_finished)
        return;
    // Set before applying, so a second OK or Cancel returns at once and the destructor does not
    // undo what was applied.
    m_finished = true;
    TDialogEffects fx(m_form);
    if (!m_apply.Apply(Collect(), m_opened, fx))
        m_apply.Cancel(m_opened); // nothing applied: the live sound edits go back too
    m_form.setProperty(kLastPageProperty, m_pages->currentIndex());
}

void TOptionsDialog::CancelClick() {
    if (m_finished)
        return;
    m_finished = true;
    m_apply.Cancel(m_opened);
    m_form.setProperty(kLastPageProperty, m_pages->currentIndex());
}

void TOptionsDialog::accept() {
    OkClick();
    QDialog::done(QDialog::Accepted);
}

// Qt also calls this for Escape and the window's close button, so these cancel too.
void TOptionsDialog::reject() {
    CancelClick();
    QDialog::done(QDialog::Rejected);
}

TOptionsPage NextOptionsPage(TMainFrame& form) {
    QVariant last = form.property(kLastPageProperty);
    int page = last.isValid() ? last.toInt() : 0;
    // Reopening on the colour page is ruled out: a remembered 4 gives page 0, while 5 opens the
    // sounds page. Numbers outside the tabs also fall back to 0.
    if (page < 0 || page > static_cast<int>(TOptionsPage::Security) ||
        page == static_cast<int>(TOptionsPage::Colors))
        page = 0;
    return static_cast<TOptionsPage>(page);
}

void OpenOptionsDialog(TMainFrame& form) {
    OpenOptionsDialog(form, NextOptionsPage(form));
}

void OpenOptionsDialog(TMainFrame& form, TOptionsPage page) {
    // The dialog lives on the stack for the length of exec; its destructor then runs, and cancels
    // only if neither OK nor Cancel did their work.
    TOptionsDialog dialog(form, page, &form);
    dialog.exec();
}
