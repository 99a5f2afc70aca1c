// Draws every bitmap, icon and cursor of the program with QPainter and writes them as PNG files
// into the folder given on the command line (res/images). Bitmaps also get an "@2x" variant for
// high-density screens. Run it by hand after a change and commit its output.
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <functional>

namespace {

// RGB colours shared across images: kNavy appears in the shield, logo text, splash caption and
// frame, and the magnifier outline; kDarkRed in the alert shield and the exclamation mark.
const QColor kNavy(0, 0, 128);
const QColor kAccent(0, 0, 192);
const QColor kPaleBlue(96, 128, 208);
const QColor kAlertRed(200, 16, 16);
const QColor kDarkRed(120, 0, 0);
// Every Font() asks for this family. If it is not installed, Qt picks a substitute, which changes
// text widths and therefore LogoInkWidth and the splash centring.
const char* const kFamily = "DejaVu Sans";

using Painter = std::function<void(QPainter&)>;

// Set once in main before any Save. Every name passed to Save is resolved inside it, and g_written
// counts the files actually written for the final report.
QString g_outDir;
int g_written = 0;

void Save(const QImage& image, const QString& name) {
    const QString path = QDir(g_outDir).filePath(name);
    // On the first failure the program exits with status 1; images saved before that stay in the
    // folder.
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    ++g_written;
}

// Renders `paint` (working in logical pixels) at `scale` onto a transparent or white canvas.
QImage Render(QSize size, int scale, bool opaque, const Painter& paint) {
    // The canvas is allocated in device pixels: a command button of 84 x 28 at scale 2 becomes 168
    // x 56.
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque ? Qt::white : Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Scaling here lets every drawing function use logical coordinates unchanged at both 1x and
    // 2x.
    painter.scale(scale, scale);
    paint(painter);
    return image;
}

// Writes name.png and name@2x.png.
void SaveBitmap(const QString& name, QSize size, bool opaque, const Painter& paint) {
    // `paint` runs twice with a new painter each time, so drawing functions must not carry state
    // from one call to the next.
    Save(Render(size, 1, opaque, paint), name + ".png");
    Save(Render(size, 2, opaque, paint), name + "@2x.png");
}

QFont Font(qreal pixelSize, int weight = QFont::Normal) {
    QFont font(kFamily);
    // setPixelSize takes whole pixels, so for example 12.6 becomes 13.
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(QFont::Weight(weight));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// --- Shield mark ---------------------------------------------------------------------------

// A heraldic shield filling `box`.
QPainterPath ShieldPath(const QRectF& box) {
    // The outline runs from the top centre to the right shoulder at 12% of the height, down to the
    // bottom point, and mirrors back on the left; the control points are mirror images around cx.
    const qreal l = box.left(), r = box.right(), t = box.top(), b = box.bottom();
    const qreal cx = box.center().x(), w = box.width(), h = box.height();
    QPainterPath path;
    path.moveTo(cx, t);
    path.cubicTo(cx + w * 0.22, t + h * 0.08, r - w * 0.12, t + h * 0.10, r, t + h * 0.12);
    path.cubicTo(r, t + h * 0.55, r - w * 0.18, b - h * 0.14, cx, b);
    path.cubicTo(l + w * 0.18, b - h * 0.14, l, t + h * 0.55, l, t + h * 0.12);
    path.cubicTo(l + w * 0.12, t + h * 0.10, cx - w * 0.22, t + h * 0.08, cx, t);
    path.closeSubpath();
    return path;
}

// The shield with a check mark (normal) or an exclamation mark (alert). Small sizes drop the
// inner rim so the mark stays legible.
void DrawShield(QPainter& p, const QRectF& box, bool alert) {
    const QColor top = alert ? QColor(232, 48, 40) : QColor(40, 64, 176);
    const QColor bottom = alert ? kDarkRed : kNavy;
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    const QPainterPath shield = ShieldPath(box);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shield);

    const qreal w = box.width();
    // The rim is drawn only for wide boxes. The logo's 40-wide shield and a 32-pixel icon (box
    // width 26.16) get one; a 24-pixel icon (19.62) and a 16-pixel one do not.
    if (w >= 24) {
        // The rim is 1 px wide at w = 24 and about 1.67 at the logo's w = 40.
        QPen rim(QColor(255, 255, 255, 110), w / 24.0);
        p.setPen(rim);
        p.setBrush(Qt::NoBrush);
        // The inner shield is inset by 10% of the width on the left and right, and by 11% of the
        // width at the top and bottom.
        const qreal inset = w * 0.1;
        p.drawPath(ShieldPath(box.adjusted(inset, inset * 1.1, -inset, -inset * 1.1)));
    }

    const QColor markColor(252, 252, 252);
    if (alert) {
        p.setPen(Qt::NoPen);
        p.setBrush(markColor);
        // The bar is 16% of the width across and runs from 20% to 58% of the height. A corner
        // radius of half its width makes both ends round, and the dot starts at 66%.
        const qreal cx = box.center().x(), barW = w * 0.16;
        const QRectF bar(cx - barW / 2, box.top() + box.height() * 0.2, barW, box.height() * 0.38);
        p.drawRoundedRect(bar, barW / 2, barW / 2);
        const qreal dot = w * 0.18;
        p.drawEllipse(QRectF(cx - dot / 2, box.top() + box.height() * 0.66, dot, dot));
    } else {
        // The 1.6 floor only takes over for boxes narrower than about 12.3; a 16-pixel icon's box
        // (13.08) already gives 1.70.
        QPen check(markColor, qMax(1.6, w * 0.13), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(check);
        p.setBrush(Qt::NoBrush);
        QPainterPath mark;
        mark.moveTo(box.left() + w * 0.28, box.top() + box.height() * 0.48);
        mark.lineTo(box.left() + w * 0.45, box.top() + box.height() * 0.64);
        mark.lineTo(box.left() + w * 0.74, box.top() + box.height() * 0.30);
        p.drawPath(mark);
    }
}

// --- Logo and splash -----------------------------------------------------------------------

const QSize kLogoSize(346, 58);
const QString kProductName = QStringLiteral("Sentinex");
const QString kTagLine = QStringLiteral("SECURITY ADVISORY MONITOR");
// The name and tagline start just right of the shield, which spans x 8 to 48. LogoInkWidth uses
// the same offsets, so changing one means changing the other.
const qreal kNameX = 60;
const qreal kTagX = 62;

// The same font is used both to draw and to measure the tagline, so the measured width matches the
// drawn one.
QFont TagFont() {
    QFont tag = Font(10, QFont::DemiBold);
    tag.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    return tag;
}

// The logo is drawn left-aligned; this is how far its drawing reaches to the right.
qreal LogoInkWidth() {
    // The result is the larger of the product name's right end and the tagline's right end.
    return qMax(kNameX + QFontMetricsF(Font(36, QFont::Bold)).horizontalAdvance(kProductName),
                kTagX + QFontMetricsF(TagFont()).horizontalAdvance(kTagLine));
}

void DrawLogo(QPainter& p) {
    DrawShield(p, QRectF(8, 5, 40, 48), false);
    p.setPen(kNavy);
    p.setFont(Font(36, QFont::Bold));
    // The baselines at y 36 and 51 keep both lines inside the 58-pixel-high logo.
    p.drawText(QPointF(kNameX, 36), kProductName);
    p.setFont(TagFont());
    p.setPen(kPaleBlue);
    p.drawText(QPointF(kTagX, 51), kTagLine);
}

// The logo, centred, above the request to wait, in a thin frame.
void DrawSplash(QPainter& p) {
    // save and restore keep the centring offset away from the divider, caption and frame drawn
    // afterwards.
    p.save();
    // The 8-pixel blank left of the shield is subtracted so that the visible span is what gets
    // centred; the +1 accounts for the frame. With an ink width of 300 the offset is 20, so the
    // shield starts at 28 and the ink ends at 320, leaving 28 pixels on the right of the 348-wide
    // canvas.
    p.translate(qRound((kLogoSize.width() - LogoInkWidth() - 8) / 2) + 1, 1);
    DrawLogo(p);
    p.restore();
    p.setPen(QPen(QColor(200, 208, 236), 1));
    // A 1-px line at y 60.5 covers exactly pixel row 60 instead of blurring across two rows.
    p.drawLine(QPointF(12, 60.5), QPointF(336, 60.5));
    p.setPen(kNavy);
    p.setFont(Font(12));
    p.drawText(QRectF(1, 61, 346, 28), Qt::AlignCenter,
               QStringLiteral("Please wait while information is downloaded..."));
    p.setPen(QPen(kNavy, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel rectangle puts the frame on the outermost pixel rows and columns of the 348 x
    // 90 canvas.
    p.drawRect(QRectF(0.5, 0.5, 347, 89));
}

// --- Buttons -------------------------------------------------------------------------------

const QSize kCommandSize(84, 28);
const QSize kHeaderSize(22, 22);

// The raised (up) or sunken (down) body shared by every button. Returns the face rectangle,
// shifted one pixel down and right when pressed so that the label moves with it.
QRectF DrawButtonBody(QPainter& p, QSize size, QMarginsF margins, bool down) {
    // A command button's body is 80 x 26 at (2, 1); a header button's is 20 x 20 at (1, 1).
    const QRectF body = QRectF(QPointF(0, 0), QSizeF(size)).marginsRemoved(margins);
    // The radius is 22% of the shorter side: 5.72 for command buttons and 4.4 for header buttons.
    const qreal radius = qMin(body.height(), body.width()) * 0.22;
    // Only a raised button casts the translucent shadow one pixel below; a pressed one omits it so
    // it looks sunken.
    if (!down) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 64, 60));
        p.drawRoundedRect(body.translated(0, 1), radius, radius);
    }
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    // When pressed, the gradient turns over, dark at the top and lighter at the bottom.
    fill.setColorAt(0, down ? QColor(8, 24, 104) : QColor(76, 110, 214));
    fill.setColorAt(0.5, down ? QColor(14, 36, 130) : QColor(34, 62, 176));
    fill.setColorAt(1, down ? QColor(36, 64, 168) : QColor(8, 22, 120));
    p.setPen(QPen(QColor(0, 0, 80), 1));
    p.setBrush(fill);
    // The half-pixel inset lands the 1-px outline on whole pixels inside the body.
    const QRectF outline = body.adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(outline, radius, radius);
    // A highlight along the top edge when raised, a shadow when pressed.
    p.setPen(QPen(down ? QColor(0, 0, 0, 90) : QColor(255, 255, 255, 90), 1));
    // Each end is pulled in by 70% of the corner radius so the line stays inside the rounded
    // corners.
    const qreal inset = radius * 0.7;
    p.drawLine(QPointF(outline.left() + inset, outline.top() + 1),
               QPointF(outline.right() - inset, outline.top() + 1));
    return down ? body.translated(1, 1) : body;
}

void DrawCommandButton(QPainter& p, const QString& label, bool down) {
    const QRectF face = DrawButtonBody(p, kCommandSize, QMarginsF(2, 1, 2, 1), down);
    p.setFont(Font(12, QFont::Bold));
    // The label is drawn twice: first a translucent dark copy one pixel lower as a shadow, then
    // the light label on top.
    p.setPen(QColor(0, 0, 48, 140));
    p.drawText(face.translated(0, 1), Qt::AlignCenter, label);
    p.setPen(QColor(252, 252, 252));
    p.drawText(face, Qt::AlignCenter, label);
}

enum class Glyph { Minimize, Maximize, Restore, Close };

void DrawHeaderButton(QPainter& p, Glyph glyph, bool down) {
    const QRectF face = DrawButtonBody(p, kHeaderSize, QMarginsF(1, 1, 1, 1), down);
    const QPointF o = face.topLeft();  // the glyph is laid out on the 20 x 20 face
    const QColor ink(252, 252, 252);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
        case Glyph::Minimize:
            // The minimize glyph is a 10 x 2 bar near the bottom of the face.
            p.fillRect(QRectF(o + QPointF(5, 12), QSizeF(10, 2)), ink);
            break;
        case Glyph::Maximize:
            p.setPen(QPen(ink, 1));
            // A 9 x 9 outline on half pixels, with its top thickened to 2 px to suggest a title
            // bar.
            p.drawRect(QRectF(o + QPointF(5.5, 5.5), QSizeF(9, 9)));
            p.fillRect(QRectF(o + QPointF(5, 5), QSizeF(10, 2)), ink);
            break;
        case Glyph::Restore:
            p.setPen(QPen(ink, 1));
            // Only the visible part of the back window is drawn, its left and bottom edges being
            // hidden behind the front one at (4.5, 8.5); each window gets a 2-px top bar.
            p.drawPolyline(
                QPolygonF({o + QPointF(7.5, 7), o + QPointF(7.5, 4.5), o + QPointF(15.5, 4.5),
                           o + QPointF(15.5, 11.5), o + QPointF(13, 11.5)}));
            p.fillRect(QRectF(o + QPointF(7, 4), QSizeF(9, 2)), ink);
            p.drawRect(QRectF(o + QPointF(4.5, 8.5), QSizeF(8, 7)));
            p.fillRect(QRectF(o + QPointF(4, 8), QSizeF(9, 2)), ink);
            break;
        case Glyph::Close:
            p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(o + QPointF(6, 6), o + QPointF(14, 14));
            p.drawLine(o + QPointF(14, 6), o + QPointF(6, 14));
            break;
    }
}

// Every command and header button is written up and down as button_<name>_<up|down>, each at 1x
// and 2x, giving 32 files.
void DrawButtons() {
    const struct {
        const char* name;
        const char* label;
    } commands[] = {
        {"exit", "Exit"}, {"help", "Help"}, {"settings", "Settings"}, {"update", "Update"}};
    for (const auto& command : commands) {
        for (const bool down : {false, true}) {
            SaveBitmap(QStringLiteral("button_%1_%2").arg(command.name, down ? "down" : "up"),
                       kCommandSize, false, [&](QPainter& p) {
                           DrawCommandButton(p, QString::fromLatin1(command.label), down);
                       });
        }
    }
    const struct {
        const char* name;
        Glyph glyph;
    } headers[] = {{"minimize", Glyph::Minimize},
                   {"maximize", Glyph::Maximize},
                   {"restore", Glyph::Restore},
                   {"close", Glyph::Close}};
    for (const auto& header : headers) {
        for (const bool down : {false, true}) {
            SaveBitmap(QStringLiteral("button_%1_%2").arg(header.name, down ? "down" : "up"),
                       kHeaderSize, false,
                       [&](QPainter& p) { DrawHeaderButton(p, header.glyph, down); });
        }
    }
}

// --- Tree status images ----------------------------------------------------------------------

// Four 15 x 15 cells: read (blank), unread (magnifying glass), alert (red exclamation mark),
// unused (blank). Unpainted pixels are transparent; nothing is pure white, so a white mask
// colour would take nothing away either.
void DrawTreeImages(QPainter& p) {
    // Magnifying glass in cell 1.
    p.save();
    // Cells sit 15 pixels apart, so this targets cell 1 (x 15 to 30). Cells 0 and 3 are never
    // painted and stay transparent.
    p.translate(15, 0);
    // The handle comes first so the lens drawn over it hides its inner end.
    p.setPen(QPen(QColor(96, 64, 32), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.2, 9.2), QPointF(13, 13));
    // The gradient centre (5, 5) lies up and left of the lens centre (6, 6), which puts the bright
    // spot near the top left.
    QRadialGradient glass(QPointF(5, 5), 5);
    glass.setColorAt(0, QColor(224, 236, 255));
    glass.setColorAt(1, QColor(150, 184, 240));
    p.setBrush(glass);
    p.setPen(QPen(kNavy, 1.5));
    p.drawEllipse(QRectF(1.75, 1.75, 8.5, 8.5));
    p.restore();

    // Exclamation mark in cell 2.
    p.save();
    // Cell 2 covers x 30 to 45.
    p.translate(30, 0);
    QPainterPath bar;
    // The bar is 4.2 wide at the top and narrows to 1.8 at the bottom; the dot below shares its
    // pen and brush.
    bar.moveTo(5.4, 1.2);
    bar.lineTo(9.6, 1.2);
    bar.lineTo(8.4, 9.6);
    bar.lineTo(6.6, 9.6);
    bar.closeSubpath();
    p.setPen(QPen(kDarkRed, 0.8));
    p.setBrush(kAlertRed);
    p.drawPath(bar);
    p.drawEllipse(QRectF(5.7, 10.8, 3.6, 3.6));
    p.restore();
}

// --- Connection lamps ------------------------------------------------------------------------

const QSize kLampSize(76, 20);

void DrawLamp(QPainter& p, bool online) {
    const QColor light = online ? QColor(190, 255, 170) : QColor(255, 190, 176);
    const QColor mid = online ? QColor(40, 176, 40) : QColor(220, 36, 24);
    const QColor dark = online ? QColor(8, 96, 16) : QColor(128, 8, 8);
    const QRectF lamp(3, 3, 14, 14);
    // The glow is centred 2.5 px up and left of the lamp's centre (10, 10), so the light tone sits
    // toward the top left.
    QRadialGradient glow(lamp.center() - QPointF(2.5, 2.5), 9);
    glow.setColorAt(0, light);
    glow.setColorAt(0.45, mid);
    glow.setColorAt(1, dark);
    p.setPen(QPen(dark, 1));
    p.setBrush(glow);
    p.drawEllipse(lamp);
    p.setPen(dark);
    p.setFont(Font(12, QFont::Bold));
    // The text starts at x 22, clear of the lamp, which ends at 17.
    p.drawText(QRectF(22, 0, kLampSize.width() - 22, kLampSize.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               online ? QStringLiteral("Online") : QStringLiteral("Offline"));
}

// --- Icons and cursor ------------------------------------------------------------------------

void DrawIcon(int size, bool alert) {
    // Icons are rendered only at scale 1 and use their own file naming, so they get no @2x
    // variant.
    const QImage image = Render(QSize(size, size), 1, false, [&](QPainter& p) {
        // The margin is size / 32: 0.5 at 16 pixels and 8 at 256.
        const qreal margin = size / 16.0 * 0.5;
        // Trimming 6% of the size from each side makes the shield taller than it is wide; at 32
        // pixels the box is (2.92, 1, 26.16, 30).
        const QRectF box(margin + size * 0.06, margin, size - 2 * margin - size * 0.12,
                         size - 2 * margin);
        DrawShield(p, box, alert);
    });
    // This produces names such as icon_alert_16.png; the two arg calls fill %1 and then %2.
    Save(image, QStringLiteral("icon_%1_%2.png").arg(alert ? "alert" : "normal").arg(size));
}

// The tray and the window show both icons at 16 to 64 pixels; the normal one is also the
// program's icon in the desktop's icon theme, at the sizes menus and launchers ask for.
void DrawIcons() {
    // Four alert sizes and eight normal sizes make 12 icon files.
    for (const int size : {16, 32, 48, 64})
        DrawIcon(size, true);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        DrawIcon(size, false);
}

// The four-way arrow shown while the window is dragged by its surface; hot spot at (16, 16).
void DrawDragCursor(QPainter& p) {
    // One upward arm is rotated about c by 0, 90, 180 and 270 degrees to make the other three.
    QPainterPath arrow;
    const QPointF c(16, 16);
    // These are half-widths and distances from the centre. Tips 14 from (16, 16) land at 2 and 30,
    // leaving a border inside the 32 x 32 cursor.
    const qreal shaft = 1.5, head = 5, tip = 14, neck = 8.5;
    for (int quarter = 0; quarter < 4; ++quarter) {
        QTransform turn;
        turn.translate(c.x(), c.y());
        turn.rotate(90 * quarter);
        // Each arm starts on the centre line, so the four arms overlap in the middle.
        const QPolygonF one({{-shaft, 0},
                             {-shaft, -neck},
                             {-head, -neck},
                             {0, -tip},
                             {head, -neck},
                             {shaft, -neck},
                             {shaft, 0}});
        arrow.addPolygon(turn.map(one));
        arrow.closeSubpath();
    }
    // Winding fill plus simplified() merges the overlapping arms into one outline, so the stroke
    // does not draw their inner edges.
    arrow.setFillRule(Qt::WindingFill);
    const QPainterPath outline = arrow.simplified();
    // The 2-px white stroke is drawn first. The black fill then covers its inner half, leaving a
    // 1-px white border outside the arrow.
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(outline);
}

}  // namespace

int main(int argc, char** argv) {
    // A QGuiApplication has to exist before fonts are used or text is measured or painted.
    QGuiApplication app(argc, argv);
    // A wrong argument count ends with status 2, which is distinct from the status 1 of a failed
    // write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_resources <output folder>\n");
        return 2;
    }
    g_outDir = QString::fromLocal8Bit(argv[1]);
    // The folder and any missing parents are created. If this cannot be done, the first Save fails
    // and the program exits with status 1.
    QDir().mkpath(g_outDir);

    SaveBitmap("logo", kLogoSize, true, DrawLogo);
    // The splash is 348 x 90: the logo's width plus two pixels for the frame.
    SaveBitmap("splash", QSize(348, 90), true, DrawSplash);
    DrawButtons();
    // 60 x 15 holds the four 15 x 15 status cells side by side.
    SaveBitmap("tree_status", QSize(60, 15), false, DrawTreeImages);
    SaveBitmap("online", kLampSize, true, [](QPainter& p) { DrawLamp(p, true); });
    SaveBitmap("offline", kLampSize, true, [](QPainter& p) { DrawLamp(p, false); });
    DrawIcons();
    SaveBitmap("cursor_drag", QSize(32, 32), false, DrawDragCursor);

    // The count includes the @2x variants and the icons.
    std::printf("%d images written to %s\n", g_written, qPrintable(g_outDir));
    return 0;
}
