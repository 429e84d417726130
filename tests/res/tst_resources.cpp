// The images reach a program that only links vantrel_res, and they match
// what the window expects of them.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include "VantrelResources.h"

namespace {

int opaqueCount(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) != 0;
    return n;
}

}  // namespace

class TestResources : public QObject {
    Q_OBJECT
private slots:
    void imagesLoad_data();
    void imagesLoad();
    void mediumImagesAreMasked_data();
    void mediumImagesAreMasked();
    void mediumDisc();
    void mediumFlash();
    void discIconSizes();
};

void TestResources::imagesLoad_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::newRow("disc 16") << ":/vantrel/disc-16.png" << 16;
    QTest::newRow("disc 32") << ":/vantrel/disc-32.png" << 32;
    QTest::newRow("disc 48") << ":/vantrel/disc-48.png" << 48;
    QTest::newRow("medium disc") << ":/vantrel/medium-disc.png" << 16;
    QTest::newRow("medium flash") << ":/vantrel/medium-flash.png" << 16;
}

// QPixmap, as the window uses them; the disc icon has a transparent hole and
// corners, so every image must carry alpha.
void TestResources::imagesLoad()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    const QPixmap pixmap(name);
    QVERIFY2(!pixmap.isNull(), qPrintable(name));
    QCOMPARE(pixmap.size(), QSize(size, size));
    QVERIFY(pixmap.hasAlphaChannel());
    const QImage image = pixmap.toImage();
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(size - 1, size - 1)), 0);
}

void TestResources::mediumImagesAreMasked_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("disc") << ":/vantrel/medium-disc.png";
    QTest::newRow("flash") << ":/vantrel/medium-flash.png";
}

// The medium images stand for images with a transparency mask: each pixel is
// either drawn or shows the background, nothing in between.
void TestResources::mediumImagesAreMasked()
{
    QFETCH(QString, name);
    const QImage image(name);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(image.pixel(x, y));
            QVERIFY2(a == 0 || a == 255,
                     qPrintable(QStringLiteral("%1 at %2,%3: alpha %4").arg(name).arg(x).arg(y).arg(a)));
        }
}

void TestResources::mediumDisc()
{
    const QImage image(QStringLiteral(":/vantrel/medium-disc.png"));
    // Nearly fills the square: drawn along the middle row and column edge to edge.
    QVERIFY(qAlpha(image.pixel(0, 8)) == 255 && qAlpha(image.pixel(15, 8)) == 255);
    QVERIFY(qAlpha(image.pixel(8, 0)) == 255 && qAlpha(image.pixel(8, 15)) == 255);
    // Dark-grey hub in the middle.
    const QColor hub = image.pixelColor(8, 8);
    QCOMPARE(hub.alpha(), 255);
    QVERIFY2(hub.lightness() < 110 && hub.hslSaturation() < 40, qPrintable(hub.name()));
    // The two masked highlight patches inside the surface, upper left and
    // lower right, symmetric about the centre.
    int upperLeft = 0, lowerRight = 0;
    for (int y = 3; y < 8; ++y)
        for (int x = 3; x < 8; ++x) {
            upperLeft += qAlpha(image.pixel(x, y)) == 0;
            lowerRight += qAlpha(image.pixel(15 - x, 15 - y)) == 0;
        }
    QVERIFY(upperLeft >= 3);
    QCOMPARE(lowerRight, upperLeft);
    QVERIFY(opaqueCount(image) > 150);
}

void TestResources::mediumFlash()
{
    const QImage image(QStringLiteral(":/vantrel/medium-flash.png"));
    QRect drawn;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                drawn |= QRect(x, y, 1, 1);
    // An upright body of about 10 x 15 plus a one-pixel shadow, left of centre.
    QVERIFY2(drawn.width() >= 10 && drawn.width() <= 12, qPrintable(QString::number(drawn.width())));
    QVERIFY2(drawn.height() >= 15 && drawn.height() <= 16, qPrintable(QString::number(drawn.height())));
    QVERIFY(drawn.center().x() < 8);

    const QColor top = image.pixelColor(drawn.center().x(), drawn.top());
    const QColor bottom = image.pixelColor(drawn.center().x(), drawn.bottom() - 1);
    QVERIFY2(top.hue() >= 220 && top.hue() <= 250 && top.lightness() < 90, qPrintable(top.name()));
    QVERIFY2(bottom.hue() >= 260 && bottom.hue() <= 300, qPrintable(bottom.name()));
    // The shadow on the right and at the bottom is grey.
    const QColor right = image.pixelColor(drawn.right(), drawn.center().y());
    const QColor under = image.pixelColor(drawn.center().x(), drawn.bottom());
    QVERIFY(right.hslSaturation() < 20 && under.hslSaturation() < 20);
    // A bright-yellow bar in the lower half.
    bool yellow = false;
    for (int y = 8; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QColor c = image.pixelColor(x, y);
            yellow |= c.alpha() == 255 && c.red() > 220 && c.green() > 200 && c.blue() < 80;
        }
    QVERIFY(yellow);
}

void TestResources::discIconSizes()
{
    const QIcon icon = VantrelDiscIcon();
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}}));
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
