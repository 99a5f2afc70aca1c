/*
 * Builds the About dialog: the icon beside the selectable version text, with an OK button beneath,
 * in a layout of fixed size. Its minimum width is the title's width in the system title font plus
 * room for the title-bar controls, so the title is not cut short.
 */
#include "ui/AboutDlg.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/ResourceImage.h"

namespace {

// Beside its title a window manager puts the window's icon and its buttons; this much room is
// left for them, so that the title is not cut short.
constexpr int kTitleBarControls = 160;
constexpr int kIconSpacing = 16;

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("About Sentinex"));
    auto* icon = new QLabel(this);
    icon->setPixmap(
        LoadResourcePixmap(QStringLiteral(":/images/icon_normal_48.png"), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);
    auto* text = new QLabel(QStringLiteral("Sentinex Version 1.0"), this);
    text->setObjectName(QStringLiteral("AboutText"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addSpacing(kIconSpacing);
    // Stretch 1 gives the text all the width beyond the icon and spacing.
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addSpacing(kIconSpacing);
    layout->addWidget(buttons);
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    layout->addStrut(title.horizontalAdvance(windowTitle()) + kTitleBarControls);
    // SetFixedSize holds the dialog at the layout's size hint, which the strut above widens.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
