#include "ui/MonitorDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QUrl>
#include <cstdio>
#include <iterator>
#include <utility>

#include "app/InstallLayout.h"
#include "platform/ApplicationName.h"
#include "tree/TreeEditRules.h"
#include "ui/AboutDlg.h"
#include "ui/AlertNotifier.h"
#include "ui/AsideWorker.h"
#include "ui/BrowserSlot.h"
#include "ui/ControlGeometry.h"
#include "ui/ExitConfirmDlg.h"
#include "ui/ImageButton.h"
#include "ui/ItemTreeView.h"
#include "ui/RefreshProgress.h"
#include "ui/ResourceImage.h"
#include "ui/ScreenPosition.h"
#include "ui/SettingsDlg.h"
#include "ui/SizeGrip.h"
#include "ui/SplashWnd.h"
#include "ui/SplitterBar.h"
#include "ui/TerminationSignal.h"
#include "ui/WindowSystem.h"

namespace {

// Where the controls start before the first layout: a client area of 780 x 560.
const QSize kInitialClientSize(780, 560);
constexpr int kTopButtonRow = 6;      // Settings, Help
constexpr int kBottomButtonRow = 36;  // Update, Exit
constexpr int kWindowButtonTop = 8;   // Minimize, Maximize, Restore, Close
constexpr int kIndicatorTop = 40;
constexpr int kPaneTop = 74;
constexpr int kTreeLeft = 8;
constexpr int kTreeWidth = 230;
constexpr int kBannerHeight = 74;
constexpr int kSplitterGap = 1;
constexpr int kSplitterThickness = 3;
// The header buttons of our bitmaps need this much width beside the logo and the window
// buttons; the sizing grip's minimum point alone would let them overlap.
constexpr int kMinimumClientWidth = 640;

QLabel* MakeIndicator(const char* name, const char* image, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    const QPixmap bitmap = LoadResourcePixmap(QLatin1String(image), parent->devicePixelRatioF());
    label->setPixmap(bitmap);
    label->setGeometry(QRect(QPoint(0, kIndicatorTop), bitmap.deviceIndependentSize().toSize()));
    return label;
}

QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QString FromLocal(const std::string& text) {
    return QString::fromLocal8Bit(text.c_str());
}

}  // namespace

CMonitorDlg::CMonitorDlg(QWidget* parent)
    : CFramelessDialog(parent), m_pNotifier(new CAlertNotifier(this)) {
    setWindowTitle(QStringLiteral("Sentinex"));
    setWindowIcon(m_tray.NormalIcon());
    resize(kInitialClientSize);
    setMinimumWidth(kMinimumClientWidth);
    m_bGiveMemoryBack = true;
    CreateControls();
    m_timer.setInterval(kWindowTimerMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(m_nWindowTimerId); });
    connect(&m_tray, &CTrayIcon::Activated, this, &CMonitorDlg::OnTrayActivated);
    connect(&m_tray, &CTrayIcon::ShowWindowChosen, this, &CMonitorDlg::BringToFront);
    connect(&m_tray, &CTrayIcon::DisableAlarmsChosen, this, [this] { DisableAlarms(); });
    connect(&m_tray, &CTrayIcon::ExitChosen, this, &CMonitorDlg::OnOK);
    connect(m_pNotifier, &CAlertNotifier::ShowItemRequested, this, &CMonitorDlg::ShowAlertItem);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { SaveState(); });
    m_startUpPatience.setSingleShot(true);
    m_startUpPatience.setInterval(kStartUpPatienceMs);
    connect(&m_startUpPatience, &QTimer::timeout, this, &CMonitorDlg::ShowDuringStartUp);
}

CMonitorDlg::~CMonitorDlg() {
    // The tree view listens to the tree, which the controller core owns and destroys first.
    delete m_pTreeView;
}

void CMonitorDlg::CreateControls() {
    auto button = [this](const char* text, const char* name, const char* image, int y) {
        auto* b = new CImageButton(QLatin1String(text), this);
        b->setObjectName(QLatin1String(name));
        b->LoadBitmaps(QStringLiteral(":/images/button_%1_up.png").arg(QLatin1String(image)),
                       QStringLiteral(":/images/button_%1_down.png").arg(QLatin1String(image)));
        b->move(b->x(), y);
        return b;
    };
    m_btnRestore = button("&Restore", "Restore", "restore", kWindowButtonTop);
    m_btnRestore->hide();
    m_btnMaximize = button("&Maximize", "Maximize", "maximize", kWindowButtonTop);
    m_btnClose = button("Close", "Close", "close", kWindowButtonTop);
    m_btnMinimize = button("Minimize", "Minimize", "minimize", kWindowButtonTop);
    m_grip = new CSizeGrip(this);
    m_grip->setObjectName(QStringLiteral("SizeGrip"));
    auto* treeView = new ItemTreeView(m_tree, this);
    treeView->setObjectName(QStringLiteral("Tree"));
    treeView->setGeometry(kTreeLeft, kPaneTop, kTreeWidth, 300);
    connect(treeView, &ItemTreeView::editStarting, this, [this] { WaitForTreeWrite(); });
    connect(treeView, &ItemTreeView::itemCommand, this,
            [this](int commandId) { OnItemCommand(m_tree, commandId); });
    m_pTreeView = treeView;
    m_btnSettings = button("&Settings", "Settings", "settings", kTopButtonRow);
    m_btnHelp = button("&Help", "Help", "help", kTopButtonRow);
    m_btnUpdate = button("&Update", "Update", "update", kBottomButtonRow);
    const int cy = kInitialClientSize.height();
    m_barHorizontal =
        new CSplitterBar(QRect(0, cy - kBannerBand, kInitialClientSize.width(), 6), this);
    m_barHorizontal->setObjectName(QStringLiteral("HorizontalBar"));
    m_btnExit = button("OK", "Exit", "exit", kBottomButtonRow);
    const int barX = kTreeLeft + kTreeWidth + kSplitterGap;
    m_barVertical = new CSplitterBar(QRect(barX, kHeaderHeight, 6, 300), this);
    m_barVertical->setObjectName(QStringLiteral("VerticalBar"));
    m_pBanner = new CBrowserSlot(this);
    m_pBanner->setObjectName(QStringLiteral("BannerPane"));
    m_pBanner->setGeometry(kTreeLeft, cy - kBannerBand + 4, 600, kBannerHeight);
    m_pContent = new CBrowserSlot(this);
    m_pContent->setObjectName(QStringLiteral("ContentPane"));
    m_pContent->setGeometry(barX + 4, kPaneTop, 400, 300);
    QStringList ownPages;
    for (const std::string& page : OwnPages())
        ownPages << FromLocal(page);
    m_pBanner->SetOwnPages(ownPages);
    m_pContent->SetOwnPages(ownPages);
    for (CSplitterBar* bar : {m_barHorizontal, m_barVertical}) {
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Window, QColor(0, 0, 128));
        bar->setPalette(pal);
        bar->setAutoFillBackground(true);
    }

    auto* test = new QPushButton(QStringLiteral("Test"), this);
    test->setObjectName(QStringLiteral("Test"));
    test->hide();
    m_btnTest = test;
    // Both indicators show, one over the other, until the first download ends.
    m_lblOnline = MakeIndicator("Online", ":/images/online.png", this);
    m_lblOffline = MakeIndicator("Offline", ":/images/offline.png", this);
    m_progress = new CRefreshProgress(this);
    m_grip->raise();

    connect(m_btnRestore, &QAbstractButton::clicked, this, &CMonitorDlg::OnRestore);
    connect(m_btnMaximize, &QAbstractButton::clicked, this, &CMonitorDlg::OnMaximize);
    connect(m_btnClose, &QAbstractButton::clicked, this, &CMonitorDlg::OnOK);
    connect(m_btnMinimize, &QAbstractButton::clicked, this, &CMonitorDlg::HideToTray);
    connect(m_btnSettings, &QAbstractButton::clicked, this, &CMonitorDlg::OnSettings);
    connect(m_btnHelp, &QAbstractButton::clicked, this, &CMonitorDlg::OnHelp);
    connect(m_btnUpdate, &QAbstractButton::clicked, this, [this] { OnUpdate(); });
    connect(m_btnExit, &QAbstractButton::clicked, this, &CMonitorDlg::OnOK);
    connect(m_btnTest, &QAbstractButton::clicked, this, [this] { OnTest(); });
    connect(m_barVertical, &CSplitterBar::DragFinished, this,
            [this](int cx, int cy) { Layout(cx, cy); });
    connect(m_barHorizontal, &CSplitterBar::DragFinished, this,
            [this](int cx, int cy) { Layout(cx, cy); });
    connect(m_pContent, &CBrowserSlot::DownloadComplete, this, [this] { OnDownloadComplete(); });
    connect(m_progress, &CRefreshProgress::CancelRequested, this, [this] { CancelRefresh(); });
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &CMonitorDlg::OnHelp);
    DescribeControls();
}

// Names and hints for screen readers and tooltips.
void CMonitorDlg::DescribeControls() {
    const std::pair<QWidget*, const char*> hints[] = {
        {m_btnSettings, "Alert keywords, exclusions and the update schedule"},
        {m_btnHelp, "The help page"},
        {m_btnUpdate, "Check for new advisories now"},
        {m_btnExit, "End Sentinex"},
        {m_btnMinimize, "Hide the window in the notification area"},
        {m_btnMaximize, "Fill the screen"},
        {m_btnRestore, "Return the window to its size"},
        {m_btnClose, "End Sentinex"},
    };
    for (const auto& [button, hint] : hints)
        button->setToolTip(QLatin1String(hint));
    // The Exit button keeps the dialog's "OK" as its text, for the Enter key.
    m_btnExit->setAccessibleName(QStringLiteral("Exit"));
    m_pTreeView->setAccessibleName(QStringLiteral("Advisories"));
    m_pContent->setAccessibleName(QStringLiteral("Advisory page"));
    m_pBanner->setAccessibleName(QStringLiteral("Banner"));
    m_barVertical->setAccessibleName(QStringLiteral("Divider between the tree and the page"));
    m_barHorizontal->setAccessibleName(QStringLiteral("Divider above the banner"));
    m_lblOnline->setAccessibleName(QStringLiteral("Online"));
    m_lblOffline->setAccessibleName(QStringLiteral("Offline"));
}

// Tab and Shift+Tab read the window as it is laid out: the command buttons, the window buttons,
// the tree, the content pane and the banner. Qt's own focus chain cannot hold that order: the
// browser panes make the widgets that take their focus only as they load their first page. A
// pane hands the focus on here when Tab leaves its page.
bool CMonitorDlg::focusNextPrevChild(bool next) {
    QWidget* const order[] = {m_btnSettings, m_btnHelp,     m_btnUpdate,  m_btnExit,
                              m_btnMinimize, m_btnMaximize, m_btnRestore, m_btnClose,
                              m_pTreeView,   m_pContent,    m_pBanner};
    const int count = static_cast<int>(std::size(order));
    const QWidget* focused = focusWidget();
    int at = next ? -1 : count;  // from outside the list: its first or its last control
    for (int i = 0; i < count; ++i) {
        if (focused && (order[i] == focused || order[i]->isAncestorOf(focused)))
            at = i;
    }
    for (int step = 1; step <= count; ++step) {
        QWidget* candidate = order[((next ? at + step : at - step) % count + count) % count];
        if (candidate->isVisible() && candidate->isEnabled()) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return CFramelessDialog::focusNextPrevChild(next);
}

void CMonitorDlg::ConfigureControls() {
    m_barVertical->SetGap(kSplitterGap);
    m_barHorizontal->SetGap(kSplitterGap);
    // The content pane follows the bar's right side, the tree its left side.
    m_barVertical->SetNeighbours(m_pTreeView, m_pContent);
    m_barVertical->SetThickness(kSplitterThickness);
    m_barVertical->SetVerticalExtent(kHeaderHeight, 0);
    m_barHorizontal->SetThickness(kSplitterThickness);
    m_tree.EnableDrag(true);
    m_tree.SetLeafOnlyDrag(true);
    m_grip->SetMinPoint(kMinPointX, kMinPointY);
    // The window system's resize stops where the grip's own does with the grip held in its
    // middle: the window needs a minimum height for that, as its width has one already.
    setMinimumHeight(kMinPointY + m_grip->height() / 2 - geo::kGripFrame.cy);
}

int CMonitorDlg::DoModal() {
    // A stop signal during the start-up waits in its pipe until the event loop runs.
    m_pTermination = std::make_unique<TerminationSignal>();
    connect(m_pTermination.get(), &TerminationSignal::Received, this,
            &CMonitorDlg::OnTerminationSignal);
    OnInitDialog();
    if (m_bStopPending)
        OnTerminationSignal();
    else if (!m_bShownEarly)
        ShowInitialState();
    int result = this->result();
    if (!m_bEnded) {
        QEventLoop loop;
        connect(this, &QDialog::finished, &loop, &QEventLoop::exit);
        result = loop.exec();
    }
    DestroyWindow();
    m_pTermination.reset();
    return result;
}

void CMonitorDlg::OnInitDialog() {
    m_tree.SetMessageSink(this);
    m_tree.OnAttach();
    ConfigureControls();
    PersistSettings(false);
    // Placing the window may lay it out, which reads the bar's position back.
    const int nSplitterX = m_nSplitterX;
    PlaceSavedWindow();
    if (nSplitterX != 0)
        m_barVertical->MoveToX(nSplitterX);
    Layout(-1, -1);
    m_timer.start();
    m_tray.Add();
    CSplashWnd::EnableSplash(true);
    // Where programs may not place their windows, the splash could land anywhere: its picture
    // goes into the middle of the main window, which the compositor places, instead.
    if (!m_bMinimized && windowsystem::CanPlaceWindows())
        CSplashWnd::ShowSplash(nullptr);
    else if (!m_bMinimized)
        CSplashWnd::ShowSplashInside(this);
    m_startUpPatience.start();
    StartUpContents();
    m_startUpPatience.stop();
    if (!m_bMinimized)
        CSplashWnd::HideSplash();
    m_bInitialised = true;
    CreateBrowserPanesSoon();
}

void CMonitorDlg::CreateBrowserPanesSoon() {
    m_pContent->CreateSoon();
    m_pBanner->CreateSoon();
}

void CMonitorDlg::ShowDuringStartUp() {
    if (m_bInitialised || m_bEnded)
        return;
    if (!m_bMinimized)
        CSplashWnd::HideSplash();
    m_bShownEarly = true;
    ShowInitialState();
    CreateBrowserPanesSoon();
}

void CMonitorDlg::PlaceSavedWindow() {
    if (m_rcWindow.left != m_rcWindow.right) {
        QRect rc(m_rcWindow.left, m_rcWindow.top, m_rcWindow.right - m_rcWindow.left,
                 m_rcWindow.bottom - m_rcWindow.top);
        // A rectangle saved on a screen that is gone would put the window out of reach.
        if (QGuiApplication::screenAt(rc.center()) == nullptr) {
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                rc.moveTopLeft(screen->availableGeometry().topLeft());
        }
        setGeometry(rc);
    }
}

void CMonitorDlg::ShowInitialState() {
    // A later start asked for the window while this one started up, or the window has nowhere
    // to go on this desktop.
    if (m_bMinimized && (m_bShowRequested || !CanLeaveScreen())) {
        m_bMinimized = false;
        PersistSettings(true);
    }
    if (m_bMinimized)
        ShowInTray(true);
    else
        show();
    // The keys start in the tree (which selects nothing by taking the focus).
    m_pTreeView->setFocus(Qt::ActiveWindowFocusReason);
}

void CMonitorDlg::ShowInTray(bool bHidden) {
    if (!bHidden) {
        // Back in the state it left: a maximised window comes back maximised.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
    } else if (CTrayIcon::Available())
        hide();
    else
        showMinimized();  // without a tray, the taskbar is the way back
}

void CMonitorDlg::done(int result) {
    m_bEnded = true;
    QDialog::done(result);
}

void CMonitorDlg::DestroyWindow() {
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    m_timer.stop();
    PersistSettings(true);
    m_tray.Remove();
    WaitForTreeWrite();
    m_tree.OnDestroy();
}

void CMonitorDlg::SaveState() {
    if (m_bDestroyed)
        return;
    PersistSettings(true);
    WaitForTreeWrite();
    m_tree.OnDestroy();
}

void CMonitorDlg::OnTerminationSignal() {
    // Whatever the refresh still does would not be seen; what it leaves is saved below.
    CancelRefresh();
    // The start-up's download lets events through; the tree is not complete before it ends.
    if (!m_bInitialised) {
        m_bStopPending = true;
        return;
    }
    // Save first: whatever runs below may be cut short by the session ending. Nobody is there
    // to close a message box any more.
    m_bStopping = true;
    DestroyWindow();
    // Close the open menu and boxes, innermost first, so that their loops and DoModal's end.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    for (int guard = 0; guard < 16; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == this)
            break;
        if (auto* box = qobject_cast<QDialog*>(modal))
            box->reject();
        else
            modal->close();
    }
    done(QDialog::Rejected);
}

// --- Commands ---------------------------------------------------------------------------

int CMonitorDlg::ConfirmExit() {
    CExitConfirmDlg confirm;
    return confirm.exec();
}

void CMonitorDlg::OnOK() {
    const int choice = ConfirmExit();
    if (choice == QDialog::Accepted) {
        CancelRefresh();
        done(QDialog::Accepted);
    } else if (choice == CExitConfirmDlg::kMinimizeToTray)
        HideToTray();
}

void CMonitorDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (m_bEnded)
        return;
    const int choice = ConfirmExit();
    if (choice == QDialog::Rejected)
        return;
    if (choice == CExitConfirmDlg::kMinimizeToTray) {
        HideToTray();
        return;
    }
    CancelRefresh();
    done(QDialog::Rejected);
}

void CMonitorDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:  // never closes the window; cancels a running refresh
            event->accept();
            CancelRefresh();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            OnOK();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void CMonitorDlg::OnSettings() {
    // The button waits while a refresh runs; so does any other way here.
    if (!IsRefreshing())
        ShowSettingsDialog(*this, this);
}

bool CMonitorDlg::OpenInBrowser(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

void CMonitorDlg::OnHelp() {
    // The help page is named after the program: beside it in a build tree, among the
    // installed pages otherwise.
    const QString page = FromLocal(InstallLayout::Running().HelpPage(ApplicationName()).string());
    if (!QFileInfo::exists(page)) {
        ShowMessageBox("Unable to open the help page " + page.toStdString(), ApplicationName(),
                       MessageIcon::Warning);
        return;
    }
    // Without a browser to hand it to, the content pane shows it.
    if (!OpenInBrowser(QUrl::fromLocalFile(page)))
        NavigateContent(page.toLocal8Bit().toStdString());
}

void CMonitorDlg::OnHeaderContextMenu(const QPoint& globalPos) {
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("&About Sentinex...")), &QAction::triggered, this,
            &CMonitorDlg::OnAbout);
    menu.exec(globalPos);
}

void CMonitorDlg::OnAbout() {
    CAboutDlg about(this);
    CentreOnWindow(about, this);
    about.exec();
}

// --- Tray ---------------------------------------------------------------------------------

void CMonitorDlg::HideToTray() {
    // Without a tray, where nothing minimises windows either (weston's XWayland, X11 without a
    // window manager), the window stays: it could not come back.
    if (!CanLeaveScreen())
        return;
    m_bMinimized = true;
    PersistSettings(true);
    ShowInTray(true);
}

void CMonitorDlg::OnTrayActivated() {
    if (IsWindowShown())
        return;
    ReturnFromTray();
    ShowInTray(false);
}

void CMonitorDlg::BringToFront() {
    if (!m_bInitialised) {
        m_bShowRequested = true;
        return;
    }
    if (m_bEnded)
        return;
    OnTrayActivated();
    raise();
    activateWindow();
}

void CMonitorDlg::ReturnFromTray() {
    m_bMinimized = false;
    m_bAttentionAsked = false;
    PersistSettings(true);
    SetTrayIcon(false);
}

bool CMonitorDlg::ReportsMinimisation() const {
    return windowsystem::ReportsMinimisation();
}

// The alert notification's action: the window comes up with the alert item selected (when the
// item is still in the tree), which shows its page.
void CMonitorDlg::ShowAlertItem(const QByteArray& itemKey) {
    BringToFront();
    if (!m_bInitialised || m_bEnded)
        return;
    if (const HTREEITEM item = FindAlertItem(itemKey.toStdString()))
        m_tree.SelectItem(item);
}

bool CMonitorDlg::CanMinimize() const {
    return windowsystem::CanMinimize();
}

bool CMonitorDlg::CanLeaveScreen() const {
    return CTrayIcon::Available() || CanMinimize();
}

void CMonitorDlg::changeEvent(QEvent* event) {
    CFramelessDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        OnWindowStateChange();
    // Without a tray the taskbar or the dock brings the window back: that is the way out of the
    // tray. Where the platform reports minimisation its state says so; where it does not
    // (Wayland, which shows a minimised window as normal at once), only the window becoming
    // active again does, and until then it counts as minimised.
    if (!m_bMinimized || CTrayIcon::Available() || !isVisible())
        return;
    const bool back = ReportsMinimisation()
                          ? event->type() == QEvent::WindowStateChange && !isMinimized()
                          : event->type() == QEvent::ActivationChange && isActiveWindow();
    if (back)
        ReturnFromTray();
}

// --- Hooks of the controller core ---------------------------------------------------------

void CMonitorDlg::ShowMessageBox(const std::string& text, const std::string& caption,
                                 MessageIcon icon) {
    // Once the window has ended, a refresh that runs out tells the error stream.
    if (m_bStopping || m_bEnded) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return;
    }
    QMessageBox box(ToQt(icon), FromLocal(caption), FromLocal(text), QMessageBox::Ok, this);
    box.exec();
}

void CMonitorDlg::ShowSettingsProblem(const std::string& problem) {
    // The last save at the end has no event loop left to wait for.
    if (m_bDestroyed) {
        CMonitorCore::ShowSettingsProblem(problem);
        return;
    }
    QTimer::singleShot(0, this, [this, problem] { CMonitorCore::ShowSettingsProblem(problem); });
}

void CMonitorDlg::RunAside(const std::function<void()>& work) {
    RunWithEventsFlowing(work);
}

void CMonitorDlg::OnRefreshRunning(bool bRunning) {
    m_btnUpdate->setEnabled(!bRunning);
    m_btnSettings->setEnabled(!bRunning);
    if (bRunning) {
        m_pTreeView->setCursor(Qt::BusyCursor);
        m_progress->Follow(Transfers());
    } else {
        m_pTreeView->unsetCursor();
        m_progress->Stop();
    }
}

bool CMonitorDlg::CanStartScheduledRefresh() const {
    return QApplication::activeModalWidget() == nullptr &&
           QApplication::activePopupWidget() == nullptr;
}

void CMonitorDlg::ShowTreeMessage(const std::string& text, const std::string& caption,
                                  MessageIcon icon) {
    ShowMessageBox(text, caption, icon);
}

void CMonitorDlg::ShowConnection(bool bOnline) {
    m_lblOnline->setVisible(bOnline);
    m_lblOffline->setVisible(!bOnline);
    if (bOnline)
        m_lblOffline->setToolTip(QString());
}

void CMonitorDlg::ShowOfflineReason(const std::string& reason) {
    m_lblOffline->setToolTip(FromLocal(reason));
}

void CMonitorDlg::NavigateContent(const std::string& target) {
    m_pContent->Navigate(target);
}

void CMonitorDlg::NavigateBanner(const std::string& target) {
    m_pBanner->Navigate(target);
}

void CMonitorDlg::ShowContentPage(const std::string& page, const std::string& fileName) {
    m_pContent->ShowHtml(FromLocal(page), QUrl::fromLocalFile(FromLocal(fileName)));
}

void CMonitorDlg::NotifyAlert(const AlertNotice& notice) {
    m_pNotifier->Notify(FromLocal(notice.name), notice.nAlerts,
                        QByteArray::fromStdString(notice.key));
}

void CMonitorDlg::SetTrayIcon(bool bAlertIcon) {
    m_tray.SetAlertImage(bAlertIcon);
    if (CTrayIcon::Available())
        return;
    // Without a tray the window's icon in the taskbar carries the alert instead, and the desktop
    // is asked once to mark the window (the urgency hint of X11, the compositor's own mark).
    setWindowIcon(m_tray.CurrentIcon());
    if (bAlertIcon && !m_bAttentionAsked) {
        m_bAttentionAsked = true;
        QApplication::alert(this);
    }
}

bool CMonitorDlg::IsWindowShown() const {
    // Hidden in the tray, or minimised where there is none (which Wayland does not report).
    return isVisible() && !isMinimized() && !m_bMinimized;
}

bool CMonitorDlg::IsWindowIconic() const {
    return isMinimized();
}

Rect CMonitorDlg::GetWindowRectangle() const {
    const QRect rc = frameGeometry();
    return Rect{rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
}
