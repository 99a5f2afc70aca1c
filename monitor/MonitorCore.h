#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MonitorSettings.h"
#include "content/ExpansionBudget.h"
#include "content/TagDocument.h"
#include "monitor/ReadItemIndex.h"
#include "platform/TransferWatch.h"
#include "tree/ItemTree.h"

// The main window's controller without any toolkit: its content state, the refresh cycle
// (redirector, contents page, tree rebuild, alert steps, version notice), the refresh schedule
// of the window timer, the item display decisions and what the settings dialog leaves behind.
// CMonitorDlg derives from it and implements the few hooks through which it reaches the
// screen; tests implement them with recorders. Downloads go through InternetSession::Shared()
// and the clock is injectable, so every path runs without the network and without waiting.
//
// A refresh is one sequence of steps on the caller's thread, but it hands the long ones aside
// (RunAside): each download with its parse, the build of the new tree, the keyword steps and
// read marks on it, the freeing of the old one. The new tree is built apart from the one shown
// (which nothing edits meanwhile: the user's edits are locked) and swapped in at the end in one
// step, the user's open folders, selection and late read marks carried over. The window runs
// the work aside on a worker and keeps answering; other callers simply wait.
//
// Re-entrancy: while work is aside, and while a message box is open, the window's events run,
// so timer ticks and commands arrive inside a running refresh. A refresh (UpdateContents and
// RefreshTree, from whichever entry point) therefore never starts while another one runs: the
// entry points check IsRefreshing() and do nothing while it is set.
class CMonitorCore : public CMonitorSettings {
public:
    // The user's own folder, which every rebuild keeps and which takes drops and copies.
    static constexpr char kSavedFolder[] = "Saved";
    // The id the window asks for when it starts its 500 ms timer.
    static constexpr int kWindowTimerId = 100;
    static constexpr int kWindowTimerMilliseconds = 500;

    using Clock = std::function<std::time_t()>;

    CMonitorCore();
    ~CMonitorCore() override;
    CMonitorCore(const CMonitorCore&) = delete;
    CMonitorCore& operator=(const CMonitorCore&) = delete;

    // --- Hooks: how the core reaches the screen --------------------------------------------
    // A modal message box with an OK button only; returns when the user has closed it.
    virtual void ShowMessageBox(const std::string& text, const std::string& caption,
                                MessageIcon icon) = 0;
    // Shows the Online indicator for true, the Offline indicator for false.
    virtual void ShowConnection(bool bOnline) = 0;
    // Why the retrieval could not download a page (the download's own error text); called
    // before ShowConnection(false), which follows without a message box. By default nothing.
    virtual void ShowOfflineReason(const std::string& /*reason*/) {}
    // Navigates the content pane or the banner pane to an address or a local file path.
    virtual void NavigateContent(const std::string& target) = 0;
    virtual void NavigateBanner(const std::string& target) = 0;
    // Shows a page held in memory in the content pane, as if it had been read from fileName
    // (relative addresses in it resolve against that file's folder).
    virtual void ShowContentPage(const std::string& page, const std::string& fileName) = 0;
    // Shows the normal (false) or the alert (true) image as the tray icon.
    virtual void SetTrayIcon(bool bAlertIcon) = 0;
    // Whether the main window is visible (false while it is hidden in the tray).
    virtual bool IsWindowShown() const = 0;
    // Plays the alert wave and returns once it has ended. By default through the platform's
    // sound layer.
    virtual void PlaySound();
    // A problem of the settings store (a file that had to be repaired, settings that could
    // not be saved), told from within whichever settings call met it. By default a warning box
    // with the application's name as caption.
    virtual void ShowSettingsProblem(const std::string& problem);
    // A refresh began an alert episode and the user wants to hear of alerts: tells the desktop.
    // By default nothing.
    struct AlertNotice {
        std::string name;  // the first alert item's name
        std::string key;   // and its key (path TAB data), to find it again with FindAlertItem
        int nAlerts = 0;   // how many items are alerts
    };
    virtual void NotifyAlert(const AlertNotice& notice);

    // How a refresh waits for the work it hands aside: a download with its parse, the build of
    // the new tree. The work touches nothing that the caller's thread touches meanwhile; what
    // it throws comes out here. By default it runs on the calling thread; the window runs it
    // on a worker and keeps its event loop running until it ends.
    virtual void RunAside(const std::function<void()>& work);
    // A refresh begins (true) or has ended (false), from whichever entry point.
    virtual void OnRefreshRunning(bool /*bRunning*/) {}
    // Whether the refresh schedule may start a refresh now. The window says no while a dialog
    // or a menu of its own is open: a refresh started inside its event loop would keep that
    // loop from ending until the refresh had ended. By default always.
    virtual bool CanStartScheduledRefresh() const { return true; }

    // The clock of the refresh schedule; by default the C library's time().
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // --- Entry points: each one runs a refresh only when none is running -------------------
    // A download error that leaves the refresh is shown here, as the toolkit's top-level
    // handler would: its own text (or "Internal application error." when it has none), the
    // application's name as caption, the stop icon; then the entry point carries on.
    // The first refresh of the start-up, after the settings are loaded and the timer and the
    // tray icon exist (the window shows its splash around it). False when the first download
    // failed: the content pane then shows the welcome page in the current directory, and the
    // keyword lists, the drop folder and the context menu are left for a later successful
    // start. Otherwise the keyword lists are loaded, the banner pane is navigated, the tree is
    // rebuilt or the saved one kept, the context menu installed and the start page shown.
    bool StartUpContents();
    // The Update button: download and rebuild with sound; the schedule is not touched.
    void OnUpdate();
    // The window timer: the refresh schedule, the tree file when a save is due, then the tray
    // flashing while hidden.
    void OnTimer(int nIdEvent);

    // What the settings dialog hands back as it closes; the keyword arrays were replaced in
    // place through pointers to m_alertKeywords and m_excludeKeywords.
    struct SettingsChoice {
        bool bRefreshOnStartUp = false;
        int nRefreshMinutes = 0;
        int bAlertSound = 0;
        int bAlertFlash = 0;
        bool bExclusionsChanged = false;
    };
    // Applies the dialog's values, lower-cases the keywords, renews the alert marks and, when
    // the exclusions changed, rebuilds the tree (downloading first if nothing was ever
    // downloaded).
    void ApplySettings(const SettingsChoice& choice);

    // The hidden Test button: alternates Offline, Online, Offline, ...
    void OnTest();
    // The tray menu's "Disable Alarms": no sound and no flashing until the settings dialog
    // turns them on again.
    void DisableAlarms();

    bool IsRefreshing() const { return m_bRefreshing; }
    // Stops the running refresh at the end of the step in flight (a download within about a
    // second): it ends as a failed download does, without a message, and the tree stays as
    // it was unless the new one was already in place. Nothing happens when none runs.
    void CancelRefresh();
    // How far the running refresh's downloads are.
    const TransferWatch& Transfers() const { return m_transfers; }

    // --- The refresh cycle ------------------------------------------------------------------
    // Downloads the contents page (unless the first-run skip applies) and takes over its
    // "Default", "Banner" and "SavedDefault" texts. True when the content model is usable.
    bool UpdateContents();
    // Downloads the redirector page and the contents page it names into m_docContents and
    // shows the outcome on the indicators. True when the page holds at least two elements.
    bool FetchContents();
    // Rebuilds the tree from m_docContents; with bSound the alert sound may play at the end.
    // False when there was nothing to build from or a format error stopped the rebuild.
    // A DownloadError of an item list or template propagates. On every way out the user's
    // folder and what followed it at the top level are back as they were, excluded items are
    // gone and read items are read; read marks a stopped rebuild could not place wait for the
    // next one. The open folders and the selected item are open and selected again where they
    // still exist; the content pane is not navigated. A cancelled rebuild leaves the tree as
    // it was and raises DownloadCancelled.
    bool RefreshTree(bool bSound);

    // --- Alert steps ------------------------------------------------------------------------
    void RemoveExcludedItems();
    void MarkAlertItems();
    // True when some item is an alert; a new alert episode makes the sound due.
    bool CheckAlerts();
    // Plays the alert sound once per episode, when the sound is on.
    void PlayAlertSound();
    // The notice of the alerts in the tree, for NotifyAlert; nAlerts 0 when there is none.
    AlertNotice DescribeAlerts() const;
    // The item a notice names, or null when it has gone since.
    HTREEITEM FindAlertItem(const std::string& key) const;
    // Turns every alert item except the version notice back to unread, ancestors untouched.
    void ClearAlertMarks();

    // --- Saving the tree between exits (TreeSaving.cpp) ---------------------------------------
    // A change of the tree (a refresh, a read mark, a copy, a drop, a deletion) is written
    // once the tree has been quiet for kSaveQuietSeconds, so that a burst of changes costs one
    // write, but never later than kSaveLatestSeconds after the first unsaved change. A write
    // that fails is shown once and tried again after kSaveRetrySeconds or the next change.
    static constexpr int kSaveQuietSeconds = 2;
    static constexpr int kSaveLatestSeconds = 30;
    static constexpr int kSaveRetrySeconds = 60;
    // Called at every tick of the window timer: writes the tree file when a save is due. The
    // writing runs aside (RunAside) while the tree stays exactly as it was when it began: the
    // user's edits are locked, and whatever would change the tree meanwhile (a refresh, a read
    // mark, the settings, an edit the window is about to make, the exit) first waits for the
    // write to end through WaitForTreeWrite. A crash meanwhile leaves the file saved before.
    void SaveTreeWhenDue();
    // Returns once no write of the tree file runs aside any more; the tree may change again.
    void WaitForTreeWrite();

    // The program's own local pages, by absolute path: the message page, and the welcome page
    // and the help page in the current directory and where the program is installed. The
    // panes show no other local file.
    std::vector<std::string> OwnPages() const;

    // --- Item display -----------------------------------------------------------------------
    // The tree's selection changed: show the selected item's page.
    void OnSelChangedTree();
    // An item is being deleted: forget every handle that refers to it. Its data goes with it.
    void OnDeleteItemTree(HTREEITEM hItem);
    // The content pane finished a download: the shown item is read.
    void OnDownloadComplete();

    // --- State ------------------------------------------------------------------------------
    CItemTree m_tree;
    CTagDocument m_docContents;    // the contents page, kept between refreshes
    std::string m_strContentsUrl;  // the redirector page's address
    std::string m_strRedirect;     // the redirector text; after a good cut, the page address
    std::string m_strMessageFile;  // "Message.html" in the start directory
    HTREEITEM m_hVersionItem = nullptr;
    HTREEITEM m_hShownItem = nullptr;
    std::vector<std::string> m_alertKeywords;    // checked entries, lower-cased
    std::vector<std::string> m_excludeKeywords;  // checked entries, lower-cased
    bool m_bAlertPending = false;                // some item is an alert; the tray icon may flash
    bool m_bSoundDue = false;                    // an alert episode began and has not sounded yet
    bool m_bMessageFileReported = false;         // the user was told "Message.html" fails
    int m_nWindowTimerId = kWindowTimerId;
    // One per process in the window's life: the first-run skip has been decided, the time of
    // the last scheduled refresh (0: the schedule has not started).
    bool m_bFirstFetchDone = false;
    std::time_t m_tLastRefresh = 0;
    bool m_bTestToggle = false;
    bool m_bTrayAlertIcon = false;  // the tray shows the alert image
    // The program stays resident after a refresh, so what the refresh freed goes back to the
    // system; a process that ends after its refresh would only pay for that.
    bool m_bGiveMemoryBack = false;
    // What the item templates of one rebuild may build; beyond it the rebuild stops with an
    // error, as a failed download does.
    ExpansionLimits m_expansionLimits;

private:
    class TreeEvents;
    class RefreshScope;
    struct TreeWrite;

    // Runs one refresh from an entry point unless one is running; a download error that
    // leaves it is shown with its own text, as the toolkit's top-level handler would, a
    // cancelled one ends it silently.
    template <typename Refresh>
    void RunRefresh(Refresh refresh);
    // RunAside for a step of the refresh, which ends with DownloadCancelled when the refresh
    // was cancelled meanwhile.
    void RunStepAside(const std::function<void()>& work);
    void ShowDownloadError(const char* what);
    // Takes "Default", "Banner" and "SavedDefault" from the page element (each empty when the
    // page lacks it). False when the content model has no element at all.
    bool ReadPageTexts();
    // Takes the text of the page's child element name into member (empty when the page lacks
    // it), unless it is longer than the settings keep.
    static void TakePageText(const CTagNode& page, const char* name, std::string& member);

    // Rebuild steps (TreeRebuild.cpp).
    // Copies the user's folder of the tree shown and the top-level items after it to the end
    // of the new tree's top level and makes the copy its drop folder; without one, a new
    // "Saved" folder. Returns the copy.
    HTREEITEM PutUserFolderBack(HTREEITEM oldFolder);
    // The user's own folder: the drop folder, or in a tree that has none yet (as read from its
    // file) the last top-level item named "Saved", which follows any server folder so named.
    HTREEITEM FindUserFolder() const;
    // Puts the new tree in the place of the one shown, in one bulk change, with the user's
    // place carried over; the old items are in m_nextTree afterwards.
    void SwapInNewTree(HTREEITEM userFolder, HTREEITEM versionItem);
    // The first top-level item named like the alert folder, ignoring case. The alert folder is
    // one of the server's: the user's own folder never is, whatever it is called.
    HTREEITEM FindAlertFolder() const;
    void FlashTrayIcon();
    // Writes the tree file aside; false with the reason in `error` when that failed.
    bool WriteTreeFileAside(std::string& error);
    // Ends the write that ran aside, if one did: notes the revision it saved, unlocks edits.
    void EndTreeWrite();

    Clock m_clock;
    bool m_bRefreshing = false;
    bool m_bRestoringPlace = false;  // the swap selects again: nothing to show anew
    // The downloads of the running refresh; what cancels it.
    TransferWatch m_transfers;
    // The pending save of the tree file: the revision last seen, when it is due, its latest.
    bool m_bSavePending = false;
    std::uint64_t m_nSeenRevision = 0;
    std::time_t m_tSaveDue = 0;
    std::time_t m_tSaveLatest = 0;
    bool m_bSaveFailureShown = false;  // until a save succeeds again
    // The write of the tree file aside that has not been ended yet, and whether a save runs
    // (its write may have been ended early, by whatever had to change the tree).
    std::shared_ptr<TreeWrite> m_pTreeWrite;
    bool m_bSaving = false;
    // The tree a rebuild builds apart, which then takes the old items until they are freed.
    // The two trees take turns with their storage, so a rebuild fills memory it has used
    // before.
    CItemTree m_nextTree;
    // While a rebuild runs after gathering the read marks: the items read since, for the
    // new tree.
    bool m_bNotingReadMarks = false;
    std::vector<ItemKey> m_readMarksDuringRebuild;
    // Read marks of the last complete rebuild's tree that later stopped rebuilds did not
    // bring back; the next rebuild applies them along with the old tree's own.
    std::vector<ItemKey> m_pendingReadMarks;
    std::unique_ptr<TreeEvents> m_pTreeEvents;
};
