#pragma once

#include <QByteArray>
#include <QTimer>
#include <memory>

#include "monitor/MonitorCore.h"
#include "ui/FramelessDialog.h"
#include "ui/TrayIcon.h"

class CAlertNotifier;
class CBrowserSlot;
class CImageButton;
class CRefreshProgress;
class CSizeGrip;
class CSplitterBar;
class QAbstractButton;
class QLabel;
class QUrl;
class TerminationSignal;

// The program's main window: the advisory tree on the left, the content pane for the selected
// item, the banner pane along the bottom, the command buttons in the header band, the Online
// and Offline indicators, and the tray icon. The controller core it derives from does the
// work; this class gives it a screen.
//
// It runs as a modal window (DoModal) and ends through the exit confirmation. However it ends,
// normally, by the session's logout or by SIGTERM, the settings and "Sentinex.dat" are saved.
//
// A refresh hands its downloads and its rebuild to a worker thread and waits in a local event
// loop, so the window keeps answering: it shows the progress in its header band with a cancel
// button (Esc cancels too), a busy cursor over the tree, and Update and Settings wait. Ending
// the program cancels a running refresh. At start-up the window appears after a second even
// when the first download has not ended by then.
class CMonitorDlg : public CFramelessDialog, public CMonitorCore, private TreeMessageSink {
    Q_OBJECT
public:
    static constexpr int kBannerBand = 95;  // from the horizontal bar to the client bottom
    static constexpr int kMinPointX = 620;
    static constexpr int kMinPointY = 435;
    // How long the start-up's first download may keep the window off the screen.
    static constexpr int kStartUpPatienceMs = 1000;

    explicit CMonitorDlg(QWidget* parent = nullptr);
    ~CMonitorDlg() override;

    // The whole life of the window: the start-up, the window shown (or hidden in the tray when
    // it was hidden at the last exit), the event loop until the window ends, DestroyWindow.
    // Returns QDialog::Accepted or QDialog::Rejected.
    int DoModal();

    // The start-up, before the window is shown: controls, settings, geometry, timer, tray
    // icon, splash, the first refresh, the start pages.
    void OnInitDialog();
    // Shows the window, or leaves it in the tray (minimised where there is no tray) when it was
    // hidden there at the last exit.
    void ShowInitialState();
    // The last step of every ending: saves the settings, removes the tray icon and saves the
    // tree. Runs once; later calls do nothing.
    void DestroyWindow();

    // Lays the controls out for a client size; -1, -1 stands for the current one.
    void Layout(int cx = -1, int cy = -1);

    // Into the tray, or minimised where there is none; the window stays where neither can be.
    void HideToTray();
    // A click, middle click or double-click on the tray icon: brings a hidden window back.
    void OnTrayActivated();
    // The tray menu's "Show Window", or a later start in the same directory asking for the
    // window: out of the tray if it is hidden there, raised and activated. During the start-up
    // the window is shown when it is ready, even if it was hidden at the last exit.
    void BringToFront();

    void OnOK();
    void OnSettings();
    void OnHelp();
    void OnMaximize();
    void OnRestore();
    void OnAbout();

    // The screen hooks of the controller core.
    void ShowMessageBox(const std::string& text, const std::string& caption,
                        MessageIcon icon) override;
    void ShowConnection(bool bOnline) override;
    // The Offline indicator's tool tip tells why.
    void ShowOfflineReason(const std::string& reason) override;
    void NavigateContent(const std::string& target) override;
    void NavigateBanner(const std::string& target) override;
    void ShowContentPage(const std::string& page, const std::string& fileName) override;
    void NotifyAlert(const AlertNotice& notice) override;
    void SetTrayIcon(bool bAlertIcon) override;
    bool IsWindowShown() const override;
    // Shown once the event loop runs again: the keyword lists are saved while the settings
    // dialog is being destroyed, which is no place for a nested event loop.
    void ShowSettingsProblem(const std::string& problem) override;
    // On a worker thread, with the window's events flowing meanwhile.
    void RunAside(const std::function<void()>& work) override;
    void OnRefreshRunning(bool bRunning) override;
    bool CanStartScheduledRefresh() const override;

    // The notification's action: the window up, the alert item with this key selected.
    void ShowAlertItem(const QByteArray& itemKey);

    CTrayIcon& Tray() { return m_tray; }
    CAlertNotifier& Notifier() { return *m_pNotifier; }
    bool IsEnded() const { return m_bEnded; }

    void done(int result) override;

protected:
    // The exit confirmation: QDialog::Accepted ("Yes"), CExitConfirmDlg::kMinimizeToTray or
    // QDialog::Rejected (closed). Tests answer it.
    virtual int ConfirmExit();
    // Hands a page to the desktop's browser; false when none could be started.
    virtual bool OpenInBrowser(const QUrl& url);

    // Whether the platform says when the window is minimised; Wayland does not.
    virtual bool ReportsMinimisation() const;
    // Whether the desktop minimises the window on request; weston's XWayland does not.
    virtual bool CanMinimize() const;

    bool IsWindowIconic() const override;
    Rect GetWindowRectangle() const override;
    bool CanMoveBySurface() const override { return !m_bMaximized; }
    void OnHeaderContextMenu(const QPoint& globalPos) override;

    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void CreateControls();
    void DescribeControls();
    void ConfigureControls();
    void PlaceSavedWindow();
    void ShowInTray(bool bHidden);
    // Whether the window can leave the screen with a way back: into the tray, or minimised.
    bool CanLeaveScreen() const;
    // The window is back from the tray (or from the taskbar, where there is no tray).
    void ReturnFromTray();
    // Maximize or Restore button, grip hidden or shown.
    void ShowMaximizedControls(bool bMaximized);
    void OnWindowStateChange();
    // Saves what the exit saves, without ending: the logout's chance to keep the user's work.
    void SaveState();
    void OnTerminationSignal();
    // The start-up's first download takes long: the window shows meanwhile.
    void ShowDuringStartUp();
    // The browser panes come right after the window's first paint, which they would hold up
    // (or at once when the window is off the screen); their pages wait for them.
    void CreateBrowserPanesSoon();
    void ShowTreeMessage(const std::string& text, const std::string& caption,
                         MessageIcon icon) override;

    CImageButton* m_btnRestore = nullptr;
    CImageButton* m_btnMaximize = nullptr;
    CImageButton* m_btnClose = nullptr;
    CImageButton* m_btnMinimize = nullptr;
    CSizeGrip* m_grip = nullptr;
    QWidget* m_pTreeView = nullptr;
    CImageButton* m_btnSettings = nullptr;
    CImageButton* m_btnHelp = nullptr;
    CImageButton* m_btnUpdate = nullptr;
    CSplitterBar* m_barHorizontal = nullptr;
    CImageButton* m_btnExit = nullptr;
    CSplitterBar* m_barVertical = nullptr;
    CBrowserSlot* m_pBanner = nullptr;
    CBrowserSlot* m_pContent = nullptr;
    QAbstractButton* m_btnTest = nullptr;
    QLabel* m_lblOnline = nullptr;
    QLabel* m_lblOffline = nullptr;
    CRefreshProgress* m_progress = nullptr;

    CTrayIcon m_tray;
    CAlertNotifier* m_pNotifier;
    QTimer m_timer;
    QTimer m_startUpPatience;
    std::unique_ptr<TerminationSignal> m_pTermination;
    bool m_bInitialised = false;
    bool m_bShownEarly = false;  // shown while the start-up's first download ran
    bool m_bDestroyed = false;
    bool m_bEnded = false;
    bool m_bStopPending = false;     // a stop signal came during the start-up
    bool m_bShowRequested = false;   // a later start asked for the window during the start-up
    bool m_bStopping = false;        // ending on a stop signal: messages go to stderr
    bool m_bAttentionAsked = false;  // the desktop was asked to mark the minimised window
};
