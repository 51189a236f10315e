#pragma once
// TOptionsDialog (the designer's "Form12"), the "Options" dialog: nine pages over a copy of the
// settings. The controls the key table declares (config/settings_table.cpp) are built, filled and
// read back from it; OK hands the copy to TOptionsApply (config/options_apply.h). Until then only
// the sound files and the volume change live, and Cancel restores them.
#include "config/options_apply.h"
#include "display/output_view.h"

#include <QDialog>
#include <QFont>
#include <functional>
#include <string>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QTextEdit;
class QToolButton;
class TClient;
class TMainFrame;

class TOptionsDialog : public QDialog {
    Q_OBJECT
public:
    TOptionsDialog(TMainFrame& form, TOptionsPage page, QWidget* parent = nullptr);
    ~TOptionsDialog() override;

    // OK and Cancel (also reached through the buttons, Enter and Esc).
    void OkClick();
    void CancelClick();
    // True once OK or Cancel has run.
    bool Finished() const { return m_finished; }

    // Replaceable system dialogs (tests answer them): the font dialog and the sound-file dialog.
    std::function<bool(QFont& font)> ChooseFont;
    std::function<std::string()> ChooseSoundFile;

    // The colour editor, as the mouse and the colour boxes drive it.
    std::string SelectedSlotWord() const { return m_selectedWord; }
    std::string HoveredSlotWord() const { return m_hoveredWord; }
    bool ColorsEdited() const { return m_edit.ColorsEdited; }
    const TColorIdx& EditColors() const { return m_edit.settings.ColorSchemes[0]; }
    // The blank-delimited word at a character position of the preview ("" for none).
    std::string PreviewWordAt(int position) const;
    void PreviewHover(int position);
    void PreviewClick(int position);
    void ColorBoxClick(int number);
    void RedrawPreview();
    QTextEdit* Preview() const { return m_preview; }

    QTabWidget* Pages() const { return m_pages; }

    void reject() override;
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildConnectPage();
    void BuildChannelsPage();
    void BuildIrcPage();
    void BuildPerformPage();
    void BuildColorsPage();
    void BuildSoundsPage();
    void BuildOtherPage();
    void BuildMiscPage();
    void BuildSecurityPage();
    void Fill();
    TOptionsEdit Collect() const;
    TViewFont EditFont() const;
    void FontsClick();

    QString OptionsText(int index, const char* english) const;
    // A check box that is no setting.
    QCheckBox* Check(QWidget* parent, const char* name, int index, const char* english);
    QLineEdit* Edit(QWidget* parent, const char* name, int limit);
    // The control the key table declares under that object name, with its caption or edit limit.
    QCheckBox* TableCheck(QWidget* parent, const char* name);
    QLineEdit* TableEdit(QWidget* parent, const char* name);
    QComboBox* TableCombo(QWidget* parent, const char* name);
    // The check boxes the key table lists in `group`, in table order.
    void ListTableChecks(QGroupBox* group, QBoxLayout* layout);
    QGroupBox* Group(QWidget* parent, const char* name, int index, const char* english);

    // The lists with an edit and Add/Remove buttons.
    enum class TListKind { Server, Channel, Plain };
    struct TEditList {
        QLineEdit* edit = nullptr;
        QListWidget* list = nullptr;
        TListKind kind = TListKind::Plain;
    };
    QWidget* EditList(QWidget* parent, TEditList& l, const char* name, TListKind kind, int limit, bool multi);
    void AddFromEdit(TEditList& l);
    void RemoveSelected(TEditList& l);
    static int AddSorted(QListWidget* list, const QString& text);

    void PingEditChanged();
    void AwayEditChanged();
    void ShowSoundEvent();
    void SoundFileButton();
    void VolumeChanged(int position);
    void UpdatePlayButtons();
    const TColorIdx& PreviewScheme() const;
    void SetGroupCaption();

    TMainFrame& m_form;
    TClient& m_client;
    TOptionsApply m_apply;
    TOptionsEdit m_edit; // what was filled at opening, and the colour editor's copy
    TOptionsOpening m_opened;
    bool m_opening = true;
    bool m_finished = false;
    std::string m_selectedWord;
    std::string m_hoveredWord;
    QString m_colorsCaption;

    QTabWidget* m_pages = nullptr;
    // Controls the dialog's own code needs besides filling and reading them.
    QLineEdit *m_nick = nullptr, *m_email = nullptr, *m_realName = nullptr;
    TEditList m_servers;
    QCheckBox* m_pingServer = nullptr;
    QLineEdit* m_pingTime = nullptr;
    TEditList m_channels;
    TEditList m_highlights, m_ignores;
    QPlainTextEdit* m_perform = nullptr;
    // Colors
    QGroupBox* m_colorsGroup = nullptr;
    QTextEdit* m_preview = nullptr;
    QComboBox* m_schemes = nullptr;
    // Sounds
    QSlider* m_volume = nullptr;
    QListWidget* m_events = nullptr;
    QPushButton* m_fileButton = nullptr;
    QToolButton *m_play = nullptr, *m_stop = nullptr;
    // Other
    QCheckBox* m_enableAway = nullptr;
    QLineEdit* m_awayTime = nullptr;
    // Misc: the start-with-system box is no setting
    QCheckBox* m_startWithSystem = nullptr;
};

// Opens the dialog modally on the last page shown (never "Colors"), or on `page`.
void OpenOptionsDialog(TMainFrame& form);
void OpenOptionsDialog(TMainFrame& form, TOptionsPage page);
// The page the next opening shows.
TOptionsPage NextOptionsPage(TMainFrame& form);
