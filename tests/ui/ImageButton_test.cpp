/*
 * Exercises CImageButton on a shown host widget. The tests check that it takes its up bitmap's
 * size, how it swaps bitmaps during mouse presses, its keyboard and accessibility naming, and how
 * a failed bitmap load is reported through a modal message box.
 */
#include "ui/ImageButton.h"

#include <QAccessible>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>

#include "UiTest.h"
#include "platform/ApplicationName.h"

namespace {

const QString kUp = QStringLiteral(":/images/button_exit_up.png");
const QString kDown = QStringLiteral(":/images/button_exit_down.png");

class ImageButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_button = new CImageButton(QStringLiteral("Exit"), m_host.get());
        m_button->move(20, 20);
        ShowHost(QRect(100, 80, 300, 200));
    }

    // Renders the button as it currently paints, for pixel comparison with the bitmaps.
    QImage Shown() const { return m_button->grab().toImage(); }

    CImageButton* m_button = nullptr;
};

TEST_F(ImageButtonTest, TakesTheUpBitmapsSizeAndShowsTheDownBitmapOnlyWhilePressed) {
    ASSERT_TRUE(m_button->LoadBitmaps(kUp, kDown));
    const QImage up(kUp);
    const QImage down(kDown);
    // Without two distinct bitmaps, the pressed and released checks below could not tell the
    // states apart.
    ASSERT_NE(up, down);
    EXPECT_EQ(m_button->size(), up.size());
    EXPECT_EQ(m_button->pos(), QPoint(20, 20));
    EXPECT_TRUE(OpaquePixelsMatch(Shown(), up));

    QSignalSpy clicked(m_button, &QAbstractButton::clicked);
    const QPoint inside = m_button->rect().center();
    QTest::mousePress(m_button, Qt::LeftButton, {}, inside);
    EXPECT_TRUE(OpaquePixelsMatch(Shown(), down));

    // Sliding off shows the up bitmap again, and letting go out there is no click.
    const QPoint outside(200, 150);
    QTest::mouseMove(m_button, outside);
    EXPECT_TRUE(OpaquePixelsMatch(Shown(), up));
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, outside);
    EXPECT_EQ(clicked.count(), 0);

    // A press and release both inside give exactly one click and end on the up bitmap.
    QTest::mouseClick(m_button, Qt::LeftButton, {}, inside);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(OpaquePixelsMatch(Shown(), up));
}

TEST_F(ImageButtonTest, TextNamesTheButtonForKeyboardAndAccessibility) {
    ASSERT_TRUE(m_button->LoadBitmaps(kUp, kDown));
    EXPECT_EQ(m_button->focusPolicy(), Qt::StrongFocus);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(m_button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Exit"));

    QSignalSpy clicked(m_button, &QAbstractButton::clicked);
    m_button->setFocus();
    // With StrongFocus, the focused button takes Space as a click.
    QTest::keyClick(m_button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ImageButtonTest, MissingBitmapIsReportedAndLeavesTheSizeAlone) {
    // A known size beforehand shows whether a failed load changes it.
    m_button->resize(40, 30);
    QStringList messages;
    QString caption;
    QTimer closer;
    // LoadBitmaps blocks in the message box's own loop. The 10 ms timer runs inside that loop,
    // records the box, and closes it with Ok.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            messages << box->text();
            caption = box->windowTitle();
            EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
            box->done(QMessageBox::Ok);
        }
    });
    closer.start(10);

    EXPECT_FALSE(m_button->LoadBitmaps(QStringLiteral(":/images/none.png"), kDown));
    EXPECT_EQ(m_button->size(), QSize(40, 30));
    // The up bitmap loads and sets the size before the down bitmap fails, so the size changes even
    // though the call returns false.
    EXPECT_FALSE(m_button->LoadBitmaps(kUp, QStringLiteral(":/images/none.png")));
    EXPECT_EQ(m_button->size(), QImage(kUp).size());

    // Both texts begin with a space.
    EXPECT_EQ(messages, QStringList({QStringLiteral(" Error loading Up bitmap"),
                                     QStringLiteral(" Error loading Down bitmap")}));
    EXPECT_EQ(caption, QString::fromStdString(ApplicationName()));
}

}  // namespace
