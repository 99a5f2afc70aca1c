/*
 * Tests the settings dialog on its own and through the command that opens it from the monitor.
 * SettingsDlgTest opens a CSettingsDlg over two keyword vectors owned by the fixture, drives it
 * with simulated clicks and keys, then checks the dialog's fields, the vectors it fills with
 * checked entries, and the profile sections it writes as ItemCount plus Item0, Item1 and so on.
 * Helpers turn both the list box and a stored section into lines with [x] or [-] suffixes, so the
 * two compare as plain vectors. SettingsCommandUiTest runs ShowSettingsDialog against a monitor
 * with a served contents page and edits the modal dialog from a timer.
 */
#include "ui/SettingsDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Profile.h"
#include "platform/StartupShortcut.h"
#include "support/MonitorFixture.h"
#include "ui/AlertsPage.h"
#include "ui/ExclusionsPage.h"
#include "ui/UpDownEdit.h"

namespace {

using Lines = std::vector<std::string>;

// The entries an empty or absent list section is filled with on opening, in the sorted order the
// list shows them.
const Lines kPlatforms = {"BSD",     "Linux",        "Solaris",   "Web Scripts",
                          "Windows", "Windows 2000", "Windows NT"};

// Closes every message box that opens while it lives and records its text, caption and icon.
class MessageCloser {
public:
    // QMessageBox blocks the test until it is answered, so a 10 ms timer firing inside the box's
    // own event loop does the answering.
    MessageCloser() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.push_back(box->text().toStdString());
                captions.push_back(box->windowTitle().toStdString());
                icons.push_back(box->icon());
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start(10);
    }
    Lines texts;
    Lines captions;
    std::vector<QMessageBox::Icon> icons;

private:
    QTimer m_timer;
};

// GetCheck 1 adds " [x]", 2 adds " [-]", and any other state adds nothing, so an unchecked "BSD"
// reads "BSD".
Lines Entries(const CPersistentCheckListBox& list) {
    Lines entries;
    for (int i = 0; i < list.GetCount(); ++i)
        entries.push_back(list.GetText(i) + (list.GetCheck(i) == 1   ? " [x]"
                                             : list.GetCheck(i) == 2 ? " [-]"
                                                                     : ""));
    return entries;
}

// The stored section as "ItemCount" and its values, the check prefix shown as [x] or [-].
Lines Stored(const std::string& section) {
    // A section that was never written gives ItemCount -1, so the result is {"-1"} and the loop
    // does not run.
    const int count = GetProfileInt(section, "ItemCount", -1);
    Lines values{std::to_string(count)};
    for (int i = 0; i < count; ++i) {
        std::string value = GetProfileString(section, "Item" + std::to_string(i), "");
        // The first byte carries the check state. Example: "\x01Linux" becomes "Linux [x]", and
        // "\x02Maybe" becomes "Maybe [-]"; an empty value stays empty.
        if (!value.empty() && (value[0] == '\x01' || value[0] == '\x02'))
            value = value.substr(1) + (value[0] == '\x01' ? " [x]" : " [-]");
        values.push_back(value);
    }
    return values;
}

// Values are written exactly as given, prefix bytes included; an empty vector stores only
// ItemCount 0.
void StoreSection(const std::string& section, const Lines& values) {
    WriteProfileInt(section, "ItemCount", static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        WriteProfileString(section, "Item" + std::to_string(i), values[i]);
}

class SettingsDlgTest : public ProfileHomeTest {
protected:
    // m_dialog is declared before the two vectors, so the destructor would free them first while
    // the dialog still points at them; resetting here destroys the dialog while they are alive.
    void TearDown() override {
        m_dialog.reset();
        ProfileHomeTest::TearDown();
    }

    // A dialog over the keyword arrays, shown as the Settings command shows it.
    CSettingsDlg& Open(int minutes = 60) {
        m_dialog = std::make_unique<CSettingsDlg>();
        m_dialog->m_nRefreshMinutes = minutes;
        m_dialog->m_bRefreshOnStartUp = 1;
        m_dialog->m_bAlertSound = 1;
        m_dialog->m_bAlertFlash = 0;
        // The dialog holds plain pointers to the fixture's vectors and fills them with checked
        // entries when it closes, so both must outlive it.
        m_dialog->m_pAlertKeywords = &m_alerts;
        m_dialog->m_pExcludeKeywords = &m_exclusions;
        m_dialog->show();
        // Clicks and key presses are simulated against a mapped window, so the test waits until it
        // is exposed.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
        return *m_dialog;
    }

    // Closes the dialog, which stores its lists.
    void Close() {
        // Rejecting still runs the Done handler, as the closing test shows, so this fills the
        // vectors and stores the lists.
        m_dialog->reject();
        m_dialog.reset();
    }

    CPersistentCheckListBox& Exclusions() const { return *m_dialog->ExclusionsPage()->List(); }
    CPersistentCheckListBox& Alerts() const { return *m_dialog->AlertsPage()->List(); }

    std::unique_ptr<CSettingsDlg> m_dialog;
    Lines m_alerts;
    Lines m_exclusions;
};

TEST_F(SettingsDlgTest, OpensWithTheValuesOnTheExclusionsTabAndEmptyListsFilled) {
    StoreSection("AlertList", {});
    CSettingsDlg& dialog = Open(5000);  // out of range from the store: shown as it is
    EXPECT_EQ(dialog.windowTitle(), "Sentinex Settings");
    EXPECT_EQ(dialog.MinutesEdit()->text(), "5000");
    EXPECT_EQ(dialog.MinutesEdit()->Lower(), 0);
    EXPECT_EQ(dialog.MinutesEdit()->Upper(), 1000);
    EXPECT_TRUE(dialog.RefreshOnStartUpBox()->isChecked());
    EXPECT_EQ(dialog.RefreshOnStartUpBox()->text(), "&Check for updates on program startup");
    EXPECT_FALSE(dialog.StartOnLogonBox()->isChecked());
    EXPECT_EQ(dialog.StartOnLogonBox()->text(), "Start Dazeruva Vozizud on startup");
    EXPECT_EQ(dialog.DoneButton()->text(), "&Done");
    EXPECT_TRUE(dialog.DoneButton()->isDefault());
    ASSERT_EQ(dialog.Tabs()->count(), 2);
    EXPECT_EQ(dialog.Tabs()->tabText(0), "Exclusions");
    EXPECT_EQ(dialog.Tabs()->tabText(1), "Alerts");
    EXPECT_EQ(dialog.Tabs()->currentWidget(), dialog.ExclusionsPage());
    EXPECT_TRUE(dialog.ExclusionsPage()->isVisible());
    EXPECT_FALSE(dialog.AlertsPage()->isVisible());
    EXPECT_TRUE(dialog.AlertsPage()->SoundBox()->isChecked());
    EXPECT_FALSE(dialog.AlertsPage()->FlashBox()->isChecked());
    // AlertList was stored with ItemCount 0 and ExcludeList not at all; both cases fill the list
    // with kPlatforms.
    EXPECT_EQ(Entries(Exclusions()), kPlatforms);
    EXPECT_EQ(Entries(Alerts()), kPlatforms);
    dialog.Tabs()->setCurrentIndex(1);
    EXPECT_TRUE(dialog.AlertsPage()->isVisible());
    EXPECT_FALSE(dialog.ExclusionsPage()->isVisible());
}

// Esc and the close box run the same handler as Done: there is no way to discard.
TEST_F(SettingsDlgTest, EveryWayOfClosingAppliesTheChangesAndStoresTheLists) {
    // Each pass uses its enum value: minutes become 10, 11 and 12, and rows 0, 1 and 2 are checked
    // in turn on a list reopened from the store each time.
    enum Way { DoneButton, Escape, CloseBox };
    for (Way way : {DoneButton, Escape, CloseBox}) {
        CSettingsDlg& dialog = Open();
        dialog.MinutesEdit()->SetText(QString::number(10 + way));
        dialog.RefreshOnStartUpBox()->setChecked(false);
        dialog.StartOnLogonBox()->setChecked(true);
        dialog.AlertsPage()->FlashBox()->setChecked(true);
        Exclusions().SetCheck(way, 1);
        switch (way) {
            case DoneButton:
                QTest::mouseClick(dialog.DoneButton(), Qt::LeftButton);
                break;
            case Escape:
                QTest::keyClick(&dialog, Qt::Key_Escape);
                break;
            case CloseBox:
                dialog.close();
                break;
        }
        EXPECT_FALSE(dialog.isVisible()) << way;
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << way;
        EXPECT_EQ(dialog.m_nRefreshMinutes, 10 + way);
        EXPECT_EQ(dialog.m_bRefreshOnStartUp, 0);
        EXPECT_EQ(dialog.m_bStartOnLogon, 1);
        EXPECT_EQ(dialog.m_bAlertSound, 1);
        EXPECT_EQ(dialog.m_bAlertFlash, 1);
        EXPECT_EQ(dialog.GetChangeState(), 2);
        // Only checked entries reach the vector, and each pass reopens with the earlier passes'
        // checks stored, so the third pass yields BSD, Linux and Solaris.
        EXPECT_EQ(m_exclusions.size(), static_cast<size_t>(way + 1));
        m_dialog.reset();
    }
    EXPECT_EQ(m_exclusions, (Lines{"BSD", "Linux", "Solaris"}));
    EXPECT_EQ(Stored("ExcludeList"),
              (Lines{"7", "BSD [x]", "Linux [x]", "Solaris [x]", "Web Scripts", "Windows",
                     "Windows 2000", "Windows NT"}));
    // The alert list was never edited, yet it is stored in full as 7 entries without prefixes.
    EXPECT_EQ(Stored("AlertList"), (Lines{"7", "BSD", "Linux", "Solaris", "Web Scripts", "Windows",
                                          "Windows 2000", "Windows NT"}));
}

TEST_F(SettingsDlgTest, ABadIntervalKeepsTheDialogOpenAfterTheListsWereTaken) {
    CSettingsDlg& dialog = Open();
    Alerts().SetCheck(1, 1);
    dialog.StartOnLogonBox()->setChecked(true);
    MessageCloser closer;
    // Two texts are not integers and two lie outside 0 to 1000, and the messages below follow that
    // split; the empty text counts as not an integer.
    for (const char* typed : {"abc", "1001", "-1", ""}) {
        dialog.MinutesEdit()->SetText(QString::fromLatin1(typed));
        QTest::mouseClick(dialog.DoneButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << typed;
        EXPECT_EQ(dialog.focusWidget(), dialog.MinutesEdit()) << typed;
    }
    EXPECT_EQ(closer.texts,
              (Lines{"Please enter an integer.", "Please enter an integer between 0 and 1000.",
                     "Please enter an integer between 0 and 1000.", "Please enter an integer."}));
    EXPECT_EQ(closer.captions[0], "Sentinex");
    EXPECT_EQ(closer.icons[0], QMessageBox::Warning);
    EXPECT_EQ(m_alerts, Lines{"Linux"});  // validation comes last
    // Minutes and the logon box are applied only once the interval passes, so four failed attempts
    // leave 60 and 0 as Open set them.
    EXPECT_EQ(dialog.m_nRefreshMinutes, 60);
    EXPECT_EQ(dialog.m_bStartOnLogon, 0);

    dialog.MinutesEdit()->SetText(QStringLiteral("0"));
    // Escape runs the same handler, and 0, the lower bound, passes without a further message.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_nRefreshMinutes, 0);
    EXPECT_EQ(dialog.m_bStartOnLogon, 1);
    EXPECT_EQ(closer.texts.size(), 4u);
}

TEST_F(SettingsDlgTest, TheUpDownStepsWithinTheRange) {
    CSettingsDlg& dialog = Open(999);
    UpDownEdit* edit = dialog.MinutesEdit();
    edit->setFocus();
    // From 999 the first Up reaches 1000 and the next two are held at the upper bound.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "1000");
    edit->SetText(QStringLiteral("1"));
    // Stepping by -5 from 1 clamps to the lower bound 0 instead of going negative.
    edit->stepBy(-5);
    EXPECT_EQ(edit->text(), "0");
    edit->selectAll();
    QTest::keyClicks(edit, "x2");  // the text is free until Done checks it
    EXPECT_EQ(edit->text(), "x2");
    // A step replaces the free text with a number: from "x2" one step up gives "0".
    edit->stepBy(1);
    EXPECT_EQ(edit->text(), "0");
}

TEST_F(SettingsDlgTest, AddTakesTheTextAsTypedAndRemoveFollowsTheSelection) {
    CSettingsDlg& dialog = Open();
    dialog.Tabs()->setCurrentIndex(1);
    CKeywordPage& page = *dialog.AlertsPage();
    // With an empty edit there is nothing to add, and with no row selected nothing to remove.
    EXPECT_FALSE(page.AddButton()->isEnabled());
    EXPECT_FALSE(page.RemoveButton()->isEnabled());

    // The leading space is kept, and an added entry comes in checked, as the list below shows.
    QTest::keyClicks(page.Edit(), " Kernel");
    EXPECT_TRUE(page.AddButton()->isEnabled());
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    EXPECT_EQ(page.Edit()->text(), "");
    EXPECT_EQ(dialog.focusWidget(), page.Edit());
    EXPECT_FALSE(page.AddButton()->isEnabled());
    QTest::keyClicks(page.Edit(), "linux");
    QTest::keyClick(page.Edit(), Qt::Key_Return);  // Enter adds, and leaves the dialog open
    EXPECT_TRUE(dialog.isVisible());
    // Sorting ignores letter case and puts the space first, so " Kernel" leads and the added
    // "linux" sorts next to "Linux".
    EXPECT_EQ(Entries(Alerts()), (Lines{" Kernel [x]", "BSD", "Linux", "linux [x]", "Solaris",
                                        "Web Scripts", "Windows", "Windows 2000", "Windows NT"}));

    // Row 2 is "Linux" from kPlatforms; removing it leaves the added "linux" at row 2 and 8
    // entries in all.
    Alerts().setCurrentRow(2);
    EXPECT_TRUE(page.RemoveButton()->isEnabled());
    QTest::mouseClick(page.RemoveButton(), Qt::LeftButton);
    EXPECT_EQ(Alerts().GetCount(), 8);
    EXPECT_EQ(Alerts().GetText(2), "linux");
    Alerts().clearSelection();
    EXPECT_FALSE(page.RemoveButton()->isEnabled());
    page.OnRemove();  // nothing selected: nothing removed
    EXPECT_EQ(Alerts().GetCount(), 8);

    Close();
    // Only the two added entries are checked, so they alone reach the vector, in list order.
    EXPECT_EQ(m_alerts, (Lines{" Kernel", "linux"}));
    EXPECT_EQ(Stored("AlertList")[1], " Kernel [x]");
}

TEST_F(SettingsDlgTest, AnEmptiedListIsStoredEmptyAndFilledAgainNextTime) {
    Open();
    // OnRemove acts on the current row, so row 0 is selected before each call until the list is
    // empty.
    while (Exclusions().GetCount() > 0) {
        Exclusions().setCurrentRow(0);
        m_dialog->ExclusionsPage()->OnRemove();
    }
    Close();
    EXPECT_EQ(Stored("ExcludeList"), Lines{"0"});
    Open();
    EXPECT_EQ(Entries(Exclusions()), kPlatforms);
}

TEST_F(SettingsDlgTest, EntriesToggleBetweenTwoStatesAndAStoredIndeterminateShowsAsSuch) {
    StoreSection("AlertList", {"\x02Maybe", "\x01Yes", "No"});
    Open();
    m_dialog->Tabs()->setCurrentIndex(1);
    CPersistentCheckListBox& list = Alerts();
    EXPECT_EQ(Entries(list), (Lines{"Maybe [-]", "No", "Yes [x]"}));
    EXPECT_EQ(list.item(0)->checkState(), Qt::PartiallyChecked);
    Lines checked;
    // GetCheckedItems counts only fully checked rows, so Yes counts and the indeterminate Maybe
    // does not.
    EXPECT_EQ(list.GetCheckedItems(checked), 1);

    // A click on the box of "No", then Space on it, then a click on "Maybe"'s box.
    const auto boxOf = [&list](int row) {
        // Builds the option a list view would draw row `row` with, so subElementRect gives the
        // spot where the current style draws its check indicator.
        QStyleOptionViewItem option;
        option.initFrom(&list);
        option.rect = list.visualItemRect(list.item(row));
        option.features =
            QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        return list.style()
            ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list)
            .center();
    };
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, boxOf(1));
    EXPECT_EQ(list.GetCheck(1), 1);
    list.setFocus();
    list.setCurrentRow(1);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(list.GetCheck(1), 0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, boxOf(0));
    // From indeterminate, one click gives checked.
    EXPECT_EQ(list.GetCheck(0), 1);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, boxOf(0));
    EXPECT_EQ(list.GetCheck(0), 0);  // never back to indeterminate
    Close();
    // Maybe ends unchecked, so it is stored without a prefix and only Yes keeps [x].
    EXPECT_EQ(Stored("AlertList"), (Lines{"3", "Maybe", "No", "Yes [x]"}));
}

TEST_F(SettingsDlgTest, ListsAreSortedWithoutRegardToLetterCase) {
    // The literal is split because a hex escape takes every following hex digit: joined, "\x01A"
    // would run on into one larger escape.
    StoreSection("ExcludeList", {"beta", "Alpha",
                                 "\x01"
                                 "ALPHA",
                                 "gamma", "Beta"});
    Open();
    // Entries equal apart from case come out in their stored order: Alpha before ALPHA, and beta
    // before Beta.
    EXPECT_EQ(Entries(Exclusions()), (Lines{"Alpha", "ALPHA [x]", "beta", "Beta", "gamma"}));
}

// --- The Settings command -------------------------------------------------------------------

class SettingsCommandUiTest : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        // One folder at /server, served an empty list, so a rebuild has exactly one address to
        // fetch.
        ServeContents(ContentsPage(AddressFolder("Server", Url("/server"))));
        Serve("/server", "<?xml?><L></L>");
    }

    // Runs the command; `edit` works on the dialog while it is open, then Done is pressed.
    void RunCommand(const std::function<void(CSettingsDlg&)>& edit) {
        // ShowSettingsDialog runs the dialog modally and blocks, so the edits are made from a
        // single-shot timer that fires inside its loop; seen shows that the timer found the
        // dialog.
        bool seen = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<CSettingsDlg*>(QApplication::activeModalWidget());
            // ASSERT_NE inside a lambda returns only from the lambda, leaving seen false so the
            // EXPECT after the command reports it.
            ASSERT_NE(dialog, nullptr);
            seen = true;
            edit(*dialog);
            QTest::mouseClick(dialog->DoneButton(), Qt::LeftButton);
        });
        timer.start(50);
        ShowSettingsDialog(*m_monitor, nullptr);
        EXPECT_TRUE(seen);
    }
};

TEST_F(SettingsCommandUiTest, RebuildsOnlyWhenTheExclusionsChanged) {
    RunCommand([](CSettingsDlg& dialog) {
        dialog.AlertsPage()->List()->SetCheck(1, 1);
        dialog.StartOnLogonBox()->setChecked(true);
        dialog.MinutesEdit()->SetText(QStringLiteral("15"));
    });
    // Alert row 1 is "Linux", which the monitor's keyword vector holds lower-cased.
    EXPECT_EQ(m_monitor->m_alertKeywords, Lines{"linux"});
    EXPECT_EQ(m_monitor->m_nRefreshMinutes, 15);
    EXPECT_TRUE(HasStartupShortcut());
    EXPECT_TRUE(m_server.Requests().empty());
    EXPECT_EQ(Stored("AlertList")[2], "Linux [x]");  // stored before the command went on

    RunCommand([](CSettingsDlg& dialog) {
        // The logon setting chosen in the first run is read back when the dialog opens again.
        EXPECT_TRUE(dialog.StartOnLogonBox()->isChecked());
        dialog.ExclusionsPage()->List()->SetCheck(6, 1);
    });
    // Exclusion row 6 is "Windows NT", likewise held lower-cased.
    EXPECT_EQ(m_monitor->m_excludeKeywords, Lines{"windows nt"});
    EXPECT_FALSE(m_server.Requests().empty());
    EXPECT_EQ(TreeLines(), (Lines{"Server=1", "Saved=0"}));
    EXPECT_TRUE(m_monitor->m_messages.empty());
}

}  // namespace
