#include "ui/AboutDlg.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The window manager puts its title bar's icon and buttons beside the title; the box leaves
// room for them, and its text shows whole.
TEST(AboutDlgTest, FitsItsTitleAndItsText) {
    CAboutDlg about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    EXPECT_GE(about.width(), title.horizontalAdvance(about.windowTitle()) + 120);
    auto* text = about.findChild<QLabel*>(QStringLiteral("AboutText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Sentinex Version 1.0");
    EXPECT_GE(text->width(), text->sizeHint().width());
    // A box of fixed size offers no maximising.
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
}

}  // namespace
