// Saves the picture of one window of the X display in DISPLAY as a PNG file:
//   hxgrabwindow <window id> <file>
// The end-to-end test runs the program on an X server of its own, which the test's own
// connection does not reach; this program connects there and takes the picture.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const QString strWindow = QString::fromLocal8Bit(argv[1]);
    const QString strFile = QString::fromLocal8Bit(argv[2]);
    QGuiApplication oApp(argc, argv);
    bool bNumber = false;
    const WId nWindow = strWindow.toULongLong(&bNumber);
    QScreen* pScreen = QGuiApplication::primaryScreen();
    if (!bNumber || !pScreen)
        return 2;
    const QPixmap oPicture = pScreen->grabWindow(nWindow);
    return !oPicture.isNull() && oPicture.save(strFile, "PNG") ? 0 : 1;
}
