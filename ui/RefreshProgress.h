#pragma once

#include <QBasicTimer>
#include <QString>
#include <QWidget>

#include "platform/TransferWatch.h"

class QToolButton;

// The progress of a refresh in the main window's header band, in the window's own colours: a
// line of text ("Downloading 3.2 of 15.0 MB") above a thin bar, and a small cancel button at
// its right end. It follows a refresh's TransferWatch for as long as it is shown; the bar
// fills while the size of the download is known and runs back and forth otherwise.
class CRefreshProgress : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 18;

    explicit CRefreshProgress(QWidget* parent = nullptr);

    // Shows the progress of the watch's downloads until Stop; the watch must outlive that.
    void Follow(const TransferWatch& watch);
    void Stop();

    // The text for how far the downloads are.
    static QString Describe(const TransferWatch::Progress& progress);
    QString Text() const { return m_text; }

signals:
    // The cancel button was pressed.
    void CancelRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void Poll();

    const TransferWatch* m_pWatch = nullptr;
    QToolButton* m_btnCancel;
    QBasicTimer m_poll;
    QString m_text;
    double m_fraction = -1;  // the part downloaded; below 0 while it is not known
    int m_phase = 0;         // where the running bar is
};
