// The floor for the demo's timing: the least a Qt Widgets program does to
// show the demo's timeline on the screen. One plain widget the demo window's
// size paints the window's colour and the stage's picture of the moment; Qt's
// own precise timers, each aimed at the step's time counted from the first
// paint, change them and ask for a repaint; the window closes when the demo
// ends. No sleeps, no waiting for the display server, no strokes or labels.
// The steps are the screen sampler's own timeline of the demo, against which
// it holds this window as it holds the game's demo, so that the two can be
// set side by side on the same machine under the same load.
#include "Timelines.h"
#include "demo/Demoform.h"
#include "toolkit/Controls.h"
#include "toolkit/Resources.h"
#include "toolkit/Runtime.h"

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

using namespace fuwapomu;

namespace {

class Stage : public QWidget {
public:
    Stage()
    {
        const Demoform& demo = Demoform::instance();
        for (const Image* store : demo.Image2.members()) {
            m_frames.resize(std::max(m_frames.size(), size_t(store->Index() + 1)));
            m_frames[size_t(store->Index())]
                = LoadPicture(QString::fromUtf8(store->design().text), devicePixelRatioF()).pixmap;
        }
        m_stage = designedRect(demo.control(QStringLiteral("Image1")).design());
        setFixedSize(pixels(demo.Width()), pixels(demo.Height()));
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { advance(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgb(m_colour));
        const QPixmap& frame = m_frames.at(size_t(m_frame));
        const QSizeF size = frame.deviceIndependentSize();
        p.drawPixmap(QPointF(m_stage.left(), m_stage.bottom() + 1 - size.height()), frame);
        if (!m_since.isValid()) {
            // The timeline counts from the first picture.
            m_since.start();
            advance();
        }
    }

private:
    void advance()
    {
        const qint64 now = m_since.elapsed();
        bool changed = false;
        for (; m_next < m_steps.size() && m_steps[m_next].ms <= now; ++m_next) {
            const screens::Step& s = m_steps[m_next];
            if (s.aspect == "window") {
                close();
                return;
            }
            if (s.aspect == "frame")
                m_frame = std::stoi(s.value);
            else if (s.aspect == "colour")
                m_colour = QColor(QString::fromStdString(s.value)).rgb();
            changed = true;
        }
        if (changed)
            update();
        if (m_next < m_steps.size())
            m_timer.start(int(std::max<qint64>(0, m_steps[m_next].ms - m_since.elapsed())));
    }

    std::vector<QPixmap> m_frames;
    QRect m_stage;
    // The steps as the screen sampler expects them, in the order they come.
    const std::vector<screens::Step>& m_steps = screens::demoTimeline().steps;
    size_t m_next = 0;
    int m_frame = 0;
    QRgb m_colour = qRgb(0, 0, 0);
    QElapsedTimer m_since;
    QTimer m_timer;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Stage stage;
    stage.show();
    return app.exec();
}
