// The least a Qt program needs to show a notification-area icon: one
// QSystemTrayIcon drawn from a 22 x 22 square, nothing else. It sets the
// floor against which the desktop surface's memory use is measured. Ends on
// SIGINT or SIGTERM, or after the seconds given as the first argument. With
// BARE_TRAY_BOX=1 it first shows one message box titled "Location", as
// Selvara does at every start, and shows the icon once the box is closed:
// the floor of a tray program that has drawn text once.
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <csignal>
#include <cstdlib>

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 0;
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QPixmap square(22, 22);
  square.fill(Qt::darkYellow);
  if (const char* box = std::getenv("BARE_TRAY_BOX"); box != nullptr && box[0] == '1') {
    QMessageBox location(QMessageBox::NoIcon, QStringLiteral("Location"), QStringLiteral("Harlsend 55.03N 1.25W"),
                         QMessageBox::Ok);
    location.exec();
  }
  QSystemTrayIcon icon{QIcon(square)};
  icon.setToolTip(QStringLiteral("bare tray"));
  icon.show();
  if (seconds > 0) QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
  std::signal(SIGINT, [](int) { std::_Exit(0); });
  std::signal(SIGTERM, [](int) { std::_Exit(0); });
  return QApplication::exec();
}
