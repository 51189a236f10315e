#pragma once
// TOptionsDialog, the "Options" dialog: nine pages over the settings. Controls are filled from the
// settings at opening and written back by OK through ApplyOptions (config/options_apply.h); until
// then only the sound files and the volume change live, and Cancel restores them.
#include "config/options_apply.h"

#include <QDialog>
#include <QFont>
#include <functional>
#include <string>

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
class TMainWindow;

enum class TOptionsPage { Connect = 0, Channels, Irc, Perform, Colors, Sounds, Other, Misc, Security };

class TOptionsDialog : public QDialog {
    Q_OBJECT
public:
    TOptionsDialog(TMainWindow& form, TOptionsPage page, QWidget* parent = nullptr);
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
    bool ColorsEdited() const { return m_values.ColorsEdited; }
    const TColorIdx& EditColors() const { return m_values.EditColors; }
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
    TOptionsValues Collect() const;

    QString T(int index, const char* english) const;
    QCheckBox* Check(QWidget* parent, const char* name, int index, const char* english);
    QLineEdit* Edit(QWidget* parent, const char* name, int limit);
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

    TMainWindow& m_form;
    TClient& m_client;
    TOptionsValues m_values; // colour editor state and what was filled at opening
    TOptionsOpening m_opened;
    bool m_opening = true;
    bool m_finished = false;
    std::string m_selectedWord;
    std::string m_hoveredWord;
    QString m_colorsCaption;

    QTabWidget* m_pages = nullptr;
    // Connect
    QLineEdit *m_nick = nullptr, *m_email = nullptr, *m_realName = nullptr, *m_pass = nullptr;
    QCheckBox *m_genNick = nullptr, *m_genEmail = nullptr, *m_genRealName = nullptr, *m_nickServ = nullptr;
    TEditList m_servers;
    QCheckBox *m_autoConnect = nullptr, *m_ssl = nullptr, *m_reconnect = nullptr, *m_pingServer = nullptr;
    QLineEdit* m_pingTime = nullptr;
    QCheckBox *m_enableSocks = nullptr, *m_socksAuth = nullptr;
    QLineEdit *m_socksHost = nullptr, *m_socksUser = nullptr, *m_socksPass = nullptr;
    // Channels
    TEditList m_channels;
    QComboBox* m_encoding = nullptr;
    QCheckBox *m_autoJoin = nullptr, *m_rejoin = nullptr;
    // IRC
    TEditList m_highlights, m_ignores;
    QCheckBox* m_highlightCase = nullptr;
    QComboBox* m_matchOn = nullptr;
    // Perform
    QPlainTextEdit* m_perform = nullptr;
    QCheckBox* m_executeBefore = nullptr;
    // Colors
    QGroupBox* m_colorsGroup = nullptr;
    QTextEdit* m_preview = nullptr;
    QComboBox* m_schemes = nullptr;
    // Sounds
    QSlider* m_volume = nullptr;
    QListWidget* m_events = nullptr;
    QPushButton* m_fileButton = nullptr;
    QToolButton *m_play = nullptr, *m_stop = nullptr;
    QCheckBox *m_enableSound = nullptr, *m_ignoreRepeat = nullptr;
    // Other
    QCheckBox *m_saveLog = nullptr, *m_logServer = nullptr, *m_separateLogs = nullptr;
    QLineEdit *m_logPath = nullptr, *m_quoteMask = nullptr, *m_timeMask = nullptr, *m_hintDelay = nullptr;
    QCheckBox* m_enablePlugin = nullptr;
    QLineEdit* m_pluginPath = nullptr;
    QCheckBox *m_confirmExit = nullptr, *m_allowQuit = nullptr;
    QLineEdit* m_quitMessage = nullptr;
    QCheckBox *m_enableAway = nullptr, *m_changeNick = nullptr, *m_autoaway = nullptr;
    QLineEdit *m_awayTime = nullptr, *m_autoNick = nullptr, *m_awayMsg = nullptr;
    // Misc
    QCheckBox *m_timestamp = nullptr, *m_flash = nullptr, *m_toTray = nullptr, *m_autoPrivate = nullptr,
              *m_focusPrivate = nullptr, *m_autoSelection = nullptr, *m_showJoinQuit = nullptr,
              *m_showAddress = nullptr, *m_giveFocus = nullptr, *m_xMinimize = nullptr,
              *m_startWithSystem = nullptr, *m_oneInstance = nullptr;
    // Security
    QCheckBox *m_disableDcc = nullptr, *m_disableCtcp = nullptr, *m_disablePrivate = nullptr,
              *m_disableRun = nullptr, *m_disablePlugins = nullptr, *m_autoGet = nullptr;
};

// Opens the dialog modally on the last page shown (never "Colors"), or on `page`.
void OpenOptionsDialog(TMainWindow& form);
void OpenOptionsDialog(TMainWindow& form, TOptionsPage page);
// The page the next opening shows.
TOptionsPage NextOptionsPage(TMainWindow& form);
