// The desktop surface on Qt Widgets: tray icon, popup menu, message boxes,
// help viewer, and the choice of the display to show them on.
//
// Where the desktop's notification area speaks D-Bus (status notifier items)
// the area shows the icon's menu itself, from the entries the icon exports;
// a right press does not reach the program there. So on D-Bus each icon
// exports a menu: the area's opening of it counts as a right press on the
// icon, the program's menu then fills the exported entries in place of a
// popup, and the area's choice or closing answers it. On XEmbed the surface
// pops up its own menu.
#include "platform/desktop/qt_surface.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace {

// The sizes a tray icon offers to desktops that take ready pixmaps.
constexpr int TrayIconSizes[] = {16, 22, 24, 32, 48};

// WM_MBUTTONDOWN, for a middle press on the icon.
constexpr UINT MiddleButtonDown = 0x0207;

// The write end of the pipe on which a signal handler reports a signal; the
// read end is watched by the event loop.
int SignalPipe[2] = {-1, -1};
constexpr int CloseSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnCloseSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(SignalPipe[1], &byte, 1);
  errno = saved;
}

QString Text(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

QImage ImageOf(const Picture& picture) {
  QImage image(picture.Width, picture.Height, QImage::Format_ARGB32);
  for (int y = 0; y < picture.Height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < picture.Width; ++x) row[x] = picture.At(x, y);
  }
  return image;
}

// A tray icon drawn from its picture at whatever size the desktop asks, by
// nearest neighbour, so that it stays crisp at every size and not only at
// the listed ones (which are what a desktop asking for ready pixmaps gets).
class PictureIconEngine final : public QIconEngine {
 public:
  explicit PictureIconEngine(const Picture* picture) {
    if (picture != nullptr && picture->Width > 0 && picture->Height > 0) picture_ = *picture;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    const int side = std::min(rect.width(), rect.height());
    if (side <= 0) return;
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap drawn = Draw(static_cast<int>(side * ratio));
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(QRect(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side),
                        drawn);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    return Draw(std::min(size.width(), size.height()));
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    return QSize(side, side);
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const int size : TrayIconSizes) sizes.append(QSize(size, size));
    return sizes;
  }
  QIconEngine* clone() const override { return new PictureIconEngine(*this); }
  QString key() const override { return QStringLiteral("SelvaraPicture"); }

 private:
  // No picture: a clear square still holds the icon's place and its input.
  QPixmap Draw(int side) const {
    if (side <= 0) return QPixmap();
    if (picture_.Width == 0) {
      QPixmap clear(side, side);
      clear.fill(Qt::transparent);
      return clear;
    }
    return QPixmap::fromImage(ImageOf(ScalePicture(picture_, side, side)));
  }

  Picture picture_;
};

QIcon TrayIconOf(const Picture* picture) { return QIcon(new PictureIconEngine(picture)); }

QIcon EntryIconOf(const Picture* picture) {
  if (picture == nullptr || picture->Width <= 0 || picture->Height <= 0) return QIcon();
  return QIcon(QPixmap::fromImage(ImageOf(*picture)));
}

// Whether Qt shows tray icons as status notifier items on D-Bus rather than
// XEmbed. Qt decides once, as it makes its first tray icon: D-Bus when a
// status notifier watcher on the session bus says a host is registered,
// read through the watcher's introspection as here.
bool StatusNotifierHostRegistered() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
  QDBusInterface watcher(watcherName, QStringLiteral("/StatusNotifierWatcher"), watcherName, bus);
  return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

// The name of the property that keeps, on an exported entry, the picture its
// icon was made from: an icon given again is sent to the host again.
constexpr char EntryImageProperty[] = "selvaraImage";

// Fills an exported menu with the entries of a menu. When the entries are the
// same as those already there (the same ids and separators in the same
// places, as every build of the program's menu has) they are updated in
// place, so that the host keeps its ids for them and is told only of texts
// and pictures that changed.
void FillExportedMenu(QMenu& exported, const MenuView& menu) {
  QList<QAction*> actions = exported.actions();
  bool same = actions.size() == static_cast<qsizetype>(menu.Entries.size());
  for (std::size_t i = 0; same && i < menu.Entries.size(); ++i) {
    const MenuEntryView& entry = menu.Entries[i];
    const QAction* action = actions[static_cast<qsizetype>(i)];
    same = action->isSeparator() == entry.Separator && (entry.Separator || action->data().value<UINT>() == entry.Id);
  }
  if (!same) {
    exported.clear();
    for (const MenuEntryView& entry : menu.Entries) {
      if (entry.Separator) {
        exported.addSeparator();
      } else {
        exported.addAction(QString())->setData(QVariant::fromValue(entry.Id));
      }
    }
    actions = exported.actions();
  }
  QAction* defaultAction = nullptr;
  for (std::size_t i = 0; i < menu.Entries.size(); ++i) {
    const MenuEntryView& entry = menu.Entries[i];
    if (entry.Separator) continue;
    QAction* action = actions[static_cast<qsizetype>(i)];
    action->setText(Text(entry.Text));
    const bool hasPicture = entry.Bitmap != nullptr && entry.Bitmap->Width > 0 && entry.Bitmap->Height > 0;
    const QImage image = hasPicture ? ImageOf(*entry.Bitmap) : QImage();
    if (action->property(EntryImageProperty).value<QImage>() != image) {
      action->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
      action->setProperty(EntryImageProperty, image);
    }
    action->setIconVisibleInMenu(true);
    // A D-Bus menu has no default entry; the widget keeps it all the same.
    if (entry.Default) defaultAction = action;
  }
  exported.setDefaultAction(defaultAction);
}

// Whether a platform plugin of that file-name prefix ("libqxcb") is where
// Qt looks for plugins; without it Qt would stop the process.
bool PluginPresent(const QString& prefix) {
  for (const QString& folder : QCoreApplication::libraryPaths()) {
    const QDir platforms(folder + QStringLiteral("/platforms"));
    if (!platforms.entryList({prefix + QStringLiteral("*.so")}, QDir::Files).isEmpty()) return true;
  }
  return false;
}

bool HasValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Whether the X display of DISPLAY accepts this user's connection.
bool XDisplayOpens() {
  if (!HasValue("DISPLAY")) return false;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool ok = connection != nullptr && xcb_connection_has_error(connection) == 0;
  if (connection != nullptr) xcb_disconnect(connection);
  return ok;
}

// Whether the Wayland compositor of WAYLAND_DISPLAY listens on its socket.
bool WaylandReachable() {
  if (!HasValue("WAYLAND_DISPLAY")) return false;
  std::string path = std::getenv("WAYLAND_DISPLAY");
  if (path.front() != '/') {
    if (!HasValue("XDG_RUNTIME_DIR")) return false;
    path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + path;
  }
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

bool XcbUsable() { return XDisplayOpens() && PluginPresent(QStringLiteral("libqxcb")); }
bool WaylandUsable() { return WaylandReachable() && PluginPresent(QStringLiteral("libqwayland")); }

// Whether at least one entry of a platform list ("wayland;xcb", entries
// perhaps with ":options") can start. Platforms other than X11 and Wayland
// are the user's own choice and taken as they are.
bool AnyPlatformStarts(const std::string& list) {
  std::size_t from = 0;
  while (from <= list.size()) {
    const std::size_t end = std::min(list.find(';', from), list.size());
    const std::string entry = list.substr(from, end - from);
    const std::string name = entry.substr(0, entry.find(':'));
    if (name == "xcb" ? XcbUsable() : name.rfind("wayland", 0) == 0 ? WaylandUsable() : !name.empty()) return true;
    from = end + 1;
  }
  return false;
}

}  // namespace

struct QtSurface::State {
  // Qt's own command line: the program's name alone. Qt keeps references to
  // both for the application's life.
  std::string ProgramName;
  int ArgumentCount = 1;
  char* Arguments[2] = {nullptr, nullptr};

  std::unique_ptr<QApplication> App;
  QObject Context;  // the receiver of every connection made here

  std::deque<InputEvent> Pending;  // input not yet handed to WaitForInput
  QEventLoop* Waiting = nullptr;   // the loop WaitForInput runs, if any

  struct Icon {
    HWND Window;
    UINT Id;
    std::unique_ptr<QMenu> Exported;  // on D-Bus: the menu the host shows
    std::unique_ptr<QSystemTrayIcon> Tray;  // goes before its menu
  };
  std::vector<Icon> Icons;
  // Whether the icons are status notifier items on D-Bus, once the first
  // icon has been made.
  std::optional<bool> OnDBus;

  // The program's open menu, between OpenMenu and CloseMenu, and whether its
  // choice or cancellation has been reported (once only). It is shown by the
  // host (the exported entries) or popped up here (Popup). Qt reports the
  // hiding of a menu before the entry chosen, so a cancellation waits for
  // one turn of the event loop (CancelTimer) and is dropped when a choice
  // comes first.
  bool MenuShown = false;
  bool MenuAnswered = false;
  bool ShownByHost = false;
  bool CancelDue = false;
  QTimer CancelTimer;
  std::unique_ptr<QMenu> Popup;

  // What the menu the program builds next is for, on D-Bus: to be popped up
  // here (the host asked the icon to show its own menu), or to be answered at
  // once with an entry the host chose while no menu was open. Each holds
  // only while the right press that asks for that menu is still to come.
  bool PopupWanted = false;
  std::optional<UINT> ChoiceDue;

  // Boxes and help viewers, the latest last; only the latest is enabled.
  struct Overlay {
    bool IsBox;
    std::unique_ptr<QDialog> Dialog;
    bool Answered = false;
  };
  std::vector<Overlay> Overlays;

  std::unique_ptr<QSocketNotifier> Signals;

  void Post(const InputEvent& event) {
    Pending.push_back(event);
    if (Waiting != nullptr) Waiting->quit();
  }

  // Reports the open menu's choice or cancellation, the first one only.
  void Answer(const InputEvent& event) {
    if (!MenuShown || MenuAnswered) return;
    MenuAnswered = true;
    CancelDue = false;
    CancelTimer.stop();
    Post(event);
  }

  // The menu shown by the host (byHost) or the popup was hidden.
  void MenuHidden(bool byHost) {
    if (!MenuShown || MenuAnswered || ShownByHost != byHost) return;
    CancelDue = true;
    CancelTimer.start(0);
  }

  // Reports the open menu's cancellation now, if one is waiting, so that it
  // comes before input that followed it (a press on the icon that closed
  // the menu).
  void FlushCancel() {
    if (!CancelDue) return;
    CancelDue = false;
    Answer(InputEvent{InputKind::MenuCancelled});
  }

  // Cancels the open menu, if it has no answer yet: a new one is asked for.
  void CancelOpenMenu() { Answer(InputEvent{InputKind::MenuCancelled}); }

  bool PressPending(HWND window, UINT id) const {
    return std::any_of(Pending.begin(), Pending.end(), [window, id](const InputEvent& e) {
      return e.Kind == InputKind::IconMouse && e.Window == window && e.IconId == id && e.MouseMessage == WM_RBUTTONDOWN;
    });
  }

  // Reports a right press on the icon, so that the program builds its menu,
  // unless one is already waiting.
  void RequestMenu(HWND window, UINT id) {
    if (PressPending(window, id)) return;
    FlushCancel();
    Post(InputEvent{InputKind::IconMouse, window, id, WM_RBUTTONDOWN});
  }

  // The host opens the exported menu: a right press. A menu still open is
  // cancelled first, so that each opening shows entries built for it.
  void HostOpensMenu(HWND window, UINT id) {
    CancelOpenMenu();
    RequestMenu(window, id);
  }

  // The host chose an exported entry. With no menu of the program open (a
  // host that shows entries it read before without announcing the opening,
  // or one that closed the menu before telling the choice) the choice waits
  // for the menu that a right press builds.
  void HostChose(HWND window, UINT id, const QAction* action) {
    if (action->isSeparator()) return;
    const UINT choice = action->data().value<UINT>();
    if (MenuShown && !MenuAnswered) {
      Answer(InputEvent{InputKind::MenuChosen, HWND{}, 0, 0, choice});
      return;
    }
    ChoiceDue = choice;
    RequestMenu(window, id);
  }

  // Drops what the next menu was for once no right press is waiting: the
  // press came and built no menu.
  void ForgetStaleIntent() {
    if (!PopupWanted && !ChoiceDue) return;
    for (const Icon& icon : Icons)
      if (PressPending(icon.Window, icon.Id)) return;
    PopupWanted = false;
    ChoiceDue.reset();
  }

  void ForgetMenu() {
    CancelTimer.stop();
    CancelDue = false;
    MenuShown = false;
    if (Popup == nullptr) return;
    QObject::disconnect(Popup.get(), nullptr, &Context, nullptr);
    Popup->hide();
    Popup.reset();
  }

  void OpenOverlay(bool isBox, std::unique_ptr<QDialog> dialog) {
    if (!Overlays.empty()) Overlays.back().Dialog->setEnabled(false);
    QDialog* shown = dialog.get();
    QObject::connect(shown, &QDialog::finished, &Context, [this, shown](int) {
      if (Overlays.empty() || Overlays.back().Dialog.get() != shown) {
        // Closed from outside (the window manager) while another one is on
        // top: it stays until its turn comes.
        shown->show();
        return;
      }
      Overlay& top = Overlays.back();
      if (top.Answered) return;
      top.Answered = true;
      Post(InputEvent{top.IsBox ? InputKind::BoxClosed : InputKind::HelpClosed});
    });
    Overlays.push_back(Overlay{isBox, std::move(dialog)});
    shown->setWindowModality(Qt::NonModal);
    shown->show();
    shown->raise();
    shown->activateWindow();
  }

  void CloseOverlay(bool isBox) {
    for (auto it = Overlays.rbegin(); it != Overlays.rend(); ++it) {
      if (it->IsBox != isBox) continue;
      QObject::disconnect(it->Dialog.get(), nullptr, &Context, nullptr);
      it->Dialog->hide();
      Overlays.erase(std::next(it).base());
      break;
    }
    if (!Overlays.empty()) {
      QDialog* top = Overlays.back().Dialog.get();
      top->setEnabled(true);
      top->raise();
      top->activateWindow();
    }
  }

  Icon* FindIcon(HWND window, UINT id) {
    for (Icon& icon : Icons)
      if (icon.Window == window && icon.Id == id) return &icon;
    return nullptr;
  }

  void WatchSignals() {
    if (pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    Signals = std::make_unique<QSocketNotifier>(SignalPipe[0], QSocketNotifier::Read);
    QObject::connect(Signals.get(), &QSocketNotifier::activated, &Context, [this] {
      char bytes[64];
      while (read(SignalPipe[0], bytes, sizeof bytes) > 0) {
      }
      Post(InputEvent{InputKind::CloseRequested});
    });
    struct sigaction action{};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : CloseSignals) sigaction(sig, &action, nullptr);
  }

  void StopWatchingSignals() {
    if (Signals == nullptr) return;
    for (const int sig : CloseSignals) std::signal(sig, SIG_DFL);
    Signals.reset();
    close(SignalPipe[0]);
    close(SignalPipe[1]);
    SignalPipe[0] = SignalPipe[1] = -1;
  }
};

QtSurface::QtSurface(std::unique_ptr<State> state) : state_(std::move(state)) {}

QtSurface::~QtSurface() { Shutdown(); }

std::uint64_t QtSurface::TickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

bool QtSurface::WaitForInput(std::uint64_t timeoutMs, InputEvent* event) {
  State& s = *state_;
  if (s.App == nullptr) return false;
  s.ForgetStaleIntent();
  if (s.Pending.empty()) {
    if (timeoutMs == 0) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
      QEventLoop loop;
      QTimer timer;
      timer.setSingleShot(true);
      timer.setTimerType(Qt::PreciseTimer);
      QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
      if (timeoutMs != NoTimeout) timer.start(static_cast<int>(std::min<std::uint64_t>(timeoutMs, INT_MAX)));
      s.Waiting = &loop;
      loop.exec();
      s.Waiting = nullptr;
    }
  }
  if (s.Pending.empty()) return false;
  *event = s.Pending.front();
  s.Pending.pop_front();
  return true;
}

bool QtSurface::AddIcon(const IconState& icon) {
  State& s = *state_;
  if (s.App == nullptr || s.FindIcon(icon.Window, icon.Id) != nullptr) return false;
  // Asked just before Qt asks the same, as it makes the tray icon.
  if (!s.OnDBus.has_value()) s.OnDBus = StatusNotifierHostRegistered();
  auto tray = std::make_unique<QSystemTrayIcon>(TrayIconOf(icon.Image));
  tray->setToolTip(Text(icon.Tip));
  const HWND window = icon.Window;
  const UINT id = icon.Id;
  const bool onDBus = *s.OnDBus;
  QObject::connect(tray.get(), &QSystemTrayIcon::activated, &s.Context,
                   [&s, window, id, onDBus](QSystemTrayIcon::ActivationReason reason) {
                     UINT message = 0;
                     switch (reason) {
                       case QSystemTrayIcon::Context: message = WM_RBUTTONDOWN; break;
                       case QSystemTrayIcon::Trigger: message = WM_LBUTTONDOWN; break;
                       case QSystemTrayIcon::DoubleClick: message = WM_LBUTTONDBLCLK; break;
                       case QSystemTrayIcon::MiddleClick: message = MiddleButtonDown; break;
                       case QSystemTrayIcon::Unknown: return;
                     }
                     if (onDBus && message == WM_RBUTTONDOWN) {
                       // The host asks the icon to show its own menu (Qt
                       // reports that as this activation, menu exported or
                       // not): the next menu pops up here.
                       s.CancelOpenMenu();
                       s.PopupWanted = true;
                       s.RequestMenu(window, id);
                       return;
                     }
                     s.FlushCancel();
                     s.Post(InputEvent{InputKind::IconMouse, window, id, message});
                   });
  std::unique_ptr<QMenu> exported;
  if (onDBus) {
    exported = std::make_unique<QMenu>();
    QObject::connect(exported.get(), &QMenu::aboutToShow, &s.Context,
                     [&s, window, id] { s.HostOpensMenu(window, id); });
    QObject::connect(exported.get(), &QMenu::aboutToHide, &s.Context, [&s] { s.MenuHidden(true); });
    QObject::connect(exported.get(), &QMenu::triggered, &s.Context,
                     [&s, window, id](const QAction* action) { s.HostChose(window, id, action); });
    // Set before the icon shows, so that the host finds the menu as soon as
    // it finds the icon.
    tray->setContextMenu(exported.get());
  }
  // Without a notification area yet, Qt keeps the icon and shows it when one
  // appears.
  tray->show();
  s.Icons.push_back(State::Icon{window, id, std::move(exported), std::move(tray)});
  return true;
}

bool QtSurface::ModifyIcon(const IconState& icon) {
  State::Icon* shown = state_->FindIcon(icon.Window, icon.Id);
  if (shown == nullptr) return false;
  shown->Tray->setIcon(TrayIconOf(icon.Image));
  shown->Tray->setToolTip(Text(icon.Tip));
  return true;
}

bool QtSurface::DeleteIcon(HWND window, UINT id) {
  State& s = *state_;
  for (auto it = s.Icons.begin(); it != s.Icons.end(); ++it) {
    if (it->Window == window && it->Id == id) {
      QObject::disconnect(it->Tray.get(), nullptr, &s.Context, nullptr);
      if (it->Exported != nullptr) QObject::disconnect(it->Exported.get(), nullptr, &s.Context, nullptr);
      it->Tray->hide();
      s.Icons.erase(it);
      return true;
    }
  }
  return false;
}

void QtSurface::OpenMenu(const MenuView& menu) {
  State& s = *state_;
  if (s.App == nullptr) return;
  s.ForgetMenu();
  s.MenuShown = true;
  s.MenuAnswered = false;
  bool exported = false;
  for (State::Icon& icon : s.Icons) {
    if (icon.Exported == nullptr) continue;
    FillExportedMenu(*icon.Exported, menu);
    exported = true;
  }
  const bool popup = !exported || s.PopupWanted;
  const std::optional<UINT> choice = s.ChoiceDue;
  s.PopupWanted = false;
  s.ChoiceDue.reset();
  s.ShownByHost = !popup;
  if (choice.has_value()) {
    // The host chose before the menu was built: the choice stands if the
    // entry is still there.
    s.ShownByHost = true;
    const bool present = std::any_of(menu.Entries.begin(), menu.Entries.end(), [&choice](const MenuEntryView& e) {
      return !e.Separator && e.Id == *choice;
    });
    s.Answer(present ? InputEvent{InputKind::MenuChosen, HWND{}, 0, 0, *choice} : InputEvent{InputKind::MenuCancelled});
    return;
  }
  if (!popup) return;  // the host shows the exported entries

  s.Popup = std::make_unique<QMenu>();
  for (const MenuEntryView& entry : menu.Entries) {
    if (entry.Separator) {
      s.Popup->addSeparator();
      continue;
    }
    QAction* action = s.Popup->addAction(EntryIconOf(entry.Bitmap), Text(entry.Text));
    action->setData(QVariant::fromValue(entry.Id));
    action->setIconVisibleInMenu(true);
    if (entry.Default) s.Popup->setDefaultAction(action);
  }
  QObject::connect(s.Popup.get(), &QMenu::triggered, &s.Context, [&s](const QAction* action) {
    s.Answer(InputEvent{InputKind::MenuChosen, HWND{}, 0, 0, action->data().value<UINT>()});
  });
  QObject::connect(s.Popup.get(), &QMenu::aboutToHide, &s.Context, [&s] { s.MenuHidden(false); });
  s.Popup->popup(QPoint(menu.At.x, menu.At.y));
}

// The exported entries stay: a host that reads the menu again still finds
// the latest ones.
void QtSurface::CloseMenu() { state_->ForgetMenu(); }

void QtSurface::OpenBox(const BoxView& box) {
  State& s = *state_;
  if (s.App == nullptr) return;
  auto dialog = std::make_unique<QMessageBox>();
  dialog->setWindowTitle(Text(box.Caption));
  dialog->setTextFormat(Qt::PlainText);
  dialog->setText(Text(box.Text));
  dialog->setIcon(box.ErrorIcon ? QMessageBox::Critical : QMessageBox::NoIcon);
  dialog->setStandardButtons(QMessageBox::Ok);
  dialog->setDefaultButton(QMessageBox::Ok);
  dialog->setEscapeButton(QMessageBox::Ok);
  s.OpenOverlay(true, std::move(dialog));
}

void QtSurface::CloseBox() { state_->CloseOverlay(true); }

void QtSurface::OpenHelp(const HelpView& help) {
  State& s = *state_;
  if (s.App == nullptr) return;
  auto dialog = std::make_unique<QDialog>();
  dialog->setWindowTitle(Text(help.File));
  auto* layout = new QVBoxLayout(dialog.get());
  auto* text = new QTextBrowser(dialog.get());
  // The help file is laid out in columns of a fixed-width font, 80 wide.
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text->setLineWrapMode(QTextEdit::NoWrap);
  text->setPlainText(help.Found ? Text(help.Text) : Text("Cannot find the help file " + help.File + "."));
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog.get());
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
  layout->addWidget(buttons);
  const QFontMetrics metrics(text->font());
  const QSize screen = QGuiApplication::primaryScreen() != nullptr ? QGuiApplication::primaryScreen()->availableSize()
                                                                   : QSize(1024, 768);
  dialog->resize(std::min(metrics.horizontalAdvance(QLatin1Char('M')) * 84 + 60, screen.width() * 9 / 10),
                 std::min(metrics.lineSpacing() * 32 + 80, screen.height() * 8 / 10));
  s.OpenOverlay(false, std::move(dialog));
}

void QtSurface::CloseHelp() { state_->CloseOverlay(false); }

POINT QtSurface::CursorPos() {
  if (state_->App == nullptr) return POINT{0, 0};
  const QPoint at = QCursor::pos();
  return POINT{at.x(), at.y()};
}

void QtSurface::Shutdown() {
  State& s = *state_;
  if (s.App == nullptr) return;
  s.StopWatchingSignals();
  s.ForgetMenu();
  while (!s.Overlays.empty()) s.CloseOverlay(s.Overlays.back().IsBox);
  for (State::Icon& icon : s.Icons) {
    QObject::disconnect(icon.Tray.get(), nullptr, &s.Context, nullptr);
    if (icon.Exported != nullptr) QObject::disconnect(icon.Exported.get(), nullptr, &s.Context, nullptr);
    icon.Tray->hide();
  }
  s.Icons.clear();
  s.Pending.clear();
  // Let the display see the icons go before the connection closes.
  QCoreApplication::processEvents();
  s.App.reset();
}

std::unique_ptr<Surface> MakeDesktopSurface(int& argc, char** argv) {
  if (QCoreApplication::instance() != nullptr) return nullptr;
  if (!HasValue("DISPLAY") && !HasValue("WAYLAND_DISPLAY")) return nullptr;
  if (HasValue("QT_QPA_PLATFORM")) {
    if (!AnyPlatformStarts(std::getenv("QT_QPA_PLATFORM"))) return nullptr;
  } else {
    std::string platforms;
    if (WaylandUsable()) platforms = "wayland";
    if (XcbUsable()) platforms += platforms.empty() ? "xcb" : ";xcb";
    if (platforms.empty()) return nullptr;
    setenv("QT_QPA_PLATFORM", platforms.c_str(), 1);
  }

  auto state = std::make_unique<QtSurface::State>();
  state->ProgramName = argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : "selvara";
  state->Arguments[0] = state->ProgramName.data();
  state->App = std::make_unique<QApplication>(state->ArgumentCount, state->Arguments);
  QApplication::setApplicationName(QStringLiteral("Selvara"));
  QApplication::setQuitOnLastWindowClosed(false);
  QtSurface::State* s = state.get();
  s->CancelTimer.setSingleShot(true);
  QObject::connect(&s->CancelTimer, &QTimer::timeout, &s->Context, [s] { s->FlushCancel(); });
  s->WatchSignals();
  return std::unique_ptr<Surface>(new QtSurface(std::move(state)));
}

}  // namespace platform
