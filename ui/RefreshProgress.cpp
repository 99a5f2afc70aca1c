/*
 * Draws a refresh's progress as a line of text over a thin bar, read from a TransferWatch every
 * 100 ms. Follow stores the watch, polls at once and starts the timer. Each timer tick runs Poll,
 * which turns the watch's Progress into m_text, m_fraction and the next m_phase and asks for a
 * repaint. paintEvent draws from those three fields alone. Stop ends the timer and drops the
 * watch, so nothing reads the watch after Stop.
 */
#include "ui/RefreshProgress.h"

#include <QPainter>
#include <QTimerEvent>
#include <QToolButton>
#include <algorithm>

namespace {

const QColor kTextColour(0, 0, 128);
const QColor kBarColour(0, 0, 192);
const QColor kTroughColour(214, 220, 240);
constexpr int kPollMs = 100;
constexpr int kBarHeight = 3;
constexpr int kButtonSize = 14;
constexpr int kRunningSteps = 20;  // a run of the bar back or forth, in polls

// Decimal megabytes with one decimal place: 3,200,000 bytes gives "3.2".
QString Megabytes(std::uint64_t bytes) {
    return QString::number(static_cast<double>(bytes) / 1e6, 'f', 1);
}

}  // namespace

CRefreshProgress::CRefreshProgress(QWidget* parent)
    : QWidget(parent), m_btnCancel(new QToolButton(this)) {
    setObjectName(QStringLiteral("RefreshProgress"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_btnCancel->setObjectName(QStringLiteral("CancelRefresh"));
    m_btnCancel->setText(QString(QChar(0x00D7)));  // a multiplication sign as the cross
    m_btnCancel->setToolTip(tr("Cancel the update (Esc)"));
    m_btnCancel->setAutoRaise(true);
    m_btnCancel->setFocusPolicy(Qt::NoFocus);
    m_btnCancel->setCursor(Qt::ArrowCursor);
    QPalette pal = m_btnCancel->palette();
    pal.setColor(QPalette::ButtonText, kTextColour);
    m_btnCancel->setPalette(pal);
    connect(m_btnCancel, &QToolButton::clicked, this, &CRefreshProgress::CancelRequested);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    setFont(small);
    QFont bold = small;
    bold.setBold(true);
    m_btnCancel->setFont(bold);
    // Hidden until Follow shows it.
    hide();
}

void CRefreshProgress::Follow(const TransferWatch& watch) {
    m_pWatch = &watch;
    // The phase restarts so the running block begins at the left. Polling here gives the text
    // before the first timer tick.
    m_phase = 0;
    Poll();
    m_poll.start(kPollMs, this);
    show();
    raise();
}

void CRefreshProgress::Stop() {
    m_poll.stop();
    m_pWatch = nullptr;
    hide();
}

QString CRefreshProgress::Describe(const TransferWatch::Progress& progress) {
    if (!progress.bDownloading)
        return tr("Building the tree");
    if (progress.expected == 0)
        return tr("Downloading %1 MB").arg(Megabytes(progress.received));
    return tr("Downloading %1 of %2 MB")
        .arg(Megabytes(progress.received), Megabytes(progress.expected));
}

void CRefreshProgress::Poll() {
    if (!m_pWatch)
        return;
    const TransferWatch::Progress progress = m_pWatch->Current();
    m_text = Describe(progress);
    // A fraction is set only while downloading with a known size, and it is clamped to 1 when more
    // arrives than expected. 3.2 MB of 15 MB gives about 0.213. In every other case it is -1,
    // which selects the running bar.
    m_fraction = progress.bDownloading && progress.expected > 0
                     ? std::min(1.0, static_cast<double>(progress.received) /
                                         static_cast<double>(progress.expected))
                     : -1;
    // The phase counts 0 to 39 and wraps: the block moves right for 20 polls and back for 20.
    m_phase = (m_phase + 1) % (2 * kRunningSteps);
    update();
}

void CRefreshProgress::timerEvent(QTimerEvent* event) {
    // Timers other than the poll timer go on to QWidget.
    if (event->timerId() == m_poll.timerId())
        Poll();
    else
        QWidget::timerEvent(event);
}

void CRefreshProgress::resizeEvent(QResizeEvent*) {
    // Beside the line of text, above the bar.
    m_btnCancel->setGeometry(width() - kButtonSize, 0, kButtonSize, kButtonSize);
}

void CRefreshProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // This fill is needed because the widget paints opaquely, so Qt does not clear it first.
    painter.fillRect(rect(), Qt::white);
    const int barWidth = width() - kButtonSize - 4;
    painter.setPen(kTextColour);
    // The text takes the height above the bar less a two-pixel gap: at the 18-pixel height that
    // leaves 13.
    painter.drawText(QRect(0, 0, barWidth, height() - kBarHeight - 2),
                     Qt::AlignLeft | Qt::AlignVCenter, m_text);
    const QRect trough(0, height() - kBarHeight, barWidth, kBarHeight);
    painter.fillRect(trough, kTroughColour);
    if (m_fraction >= 0) {
        // With a width of 218 the bar is 200 wide, so a fraction of 0.213 fills 42 pixels.
        painter.fillRect(
            QRect(trough.topLeft(), QSize(static_cast<int>(barWidth * m_fraction), kBarHeight)),
            kBarColour);
        return;
    }
    // Not known how far: a fifth of the bar runs back and forth.
    const int run = barWidth - barWidth / 5;
    // With barWidth 200 the block is 40 wide and starts between 0 and 160. Phase 5 gives step 5
    // and left 40. Phase 30 gives step 10 and left 80.
    const int step = m_phase < kRunningSteps ? m_phase : 2 * kRunningSteps - m_phase;
    painter.fillRect(QRect(run * step / kRunningSteps, trough.top(), barWidth / 5, kBarHeight),
                     kBarColour);
}
