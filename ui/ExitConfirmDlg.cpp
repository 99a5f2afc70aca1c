/*
 * Builds the exit confirmation box: a wrapped question above two centred buttons, with Yes as the
 * default button so Enter accepts, and the tray button ending the dialog with its own result code.
 */
#include "ui/ExitConfirmDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CExitConfirmDlg::CExitConfirmDlg() : QDialog(nullptr) {
    setWindowTitle(QStringLiteral("Exit confirmation"));
    auto* text = new QLabel(QStringLiteral("If you exit the dazeruva vozizud you will not receive "
                                           "security alerts in the background.  Are you sure?"),
                            this);
    // Plain text, so the question is never read as rich-text markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setMinimumWidth(300);

    auto* yes = new QPushButton(QStringLiteral("&Yes"), this);
    yes->setObjectName(QStringLiteral("Yes"));
    yes->setDefault(true);
    auto* minimize = new QPushButton(QStringLiteral("&Minimize to tray"), this);
    minimize->setObjectName(QStringLiteral("MinimizeToTray"));
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    // done() makes exec() return kMinimizeToTray, which differs from both Accepted and Rejected.
    connect(minimize, &QPushButton::clicked, this, [this] { done(kMinimizeToTray); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(minimize);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
    // The box is held at its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
