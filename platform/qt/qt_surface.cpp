// The desktop surface on Qt Widgets: tray icon, popup menu, message boxes,
// help viewer, and the choice of the display to show them on.
//
// Each icon is a status notifier item on the session bus and, while no
// watcher takes such items, an XEmbed tray icon. A notification area on
// D-Bus draws the icon's menu itself from the entries the item exports,
// which the core keeps current (MenuExported, ExportMenu); on XEmbed the
// surface pops up its own menu.
#include "platform/qt/qt_surface.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/help_file.h"
#include "platform/core/monotonic_clock.h"
#include "platform/core/signal_pipe.h"
#include "platform/qt/display_probe.h"
#include "platform/qt/entry_pictures.h"
#include "platform/qt/help_viewer.h"
#include "platform/qt/picture_icon.h"
#include "platform/qt/status_notifier_item.h"

namespace platform {

namespace {

// Whether a QApplication made here is alive and not yet let go by Shutdown,
// and its X connection (null on Wayland); read by Qt's messages, which may
// come from a thread of Qt's own.
std::atomic<bool> QtLive{false};
std::atomic<xcb_connection_t*> XConnection{nullptr};

// Qt ends the process itself when its display goes away: it warns, then
// calls exit(1) (or Xlib's exit, which is the same), whatever the program
// is doing. The process must then end at once: exit would run the static
// destructors, and the surface's would tear down Qt's windows and icons
// after parts of Qt are already gone, a crash. So the process ends here
// with one line of its own and status 1; the warning is Qt's announcement
// of that exit, and is where it ends when it can.
//
// On Wayland Qt warns from the thread that reads the compositor's socket and
// from the main thread alike, so two threads may come here at once: the
// first writes the line and ends the process, any other waits for that end.
[[noreturn]] void EndAsDisplayGone(bool displayGone) {
  static std::atomic_flag ending = ATOMIC_FLAG_INIT;
  if (ending.test_and_set()) {
    for (;;) pause();
  }
  std::fflush(nullptr);
  const char* line =
      displayGone ? "selvara: the display went away\n" : "selvara: the desktop toolkit ended the program\n";
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, line, std::strlen(line));
  _exit(1);
}

QtMessageHandler QtOwnMessages = nullptr;

bool XConnectionBroken() {
  xcb_connection_t* connection = XConnection;
  return connection != nullptr && xcb_connection_has_error(connection) != 0;
}

// Qt's announcement that the connection to the display or the compositor
// is lost, after which it ends the process: "The X11 connection broke (error
// 1). Did the X11 server die?", "The X11 connection broke: I/O error (code
// 1)" from Xlib's side, "The Wayland connection broke. Did the Wayland
// compositor die?" and "The Wayland connection experienced a fatal error:
// ...".
bool AnnouncesDisplayGone(const QString& message) {
  return message.startsWith(QLatin1String("The X11 connection broke")) ||
         message.startsWith(QLatin1String("The Wayland connection"));
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // That announcement, or any other complaint once the X connection is
  // broken (a failed shared memory segment, as the server went while Qt was
  // drawing): Qt is on its way to its exit.
  const bool announcement = (type == QtWarningMsg || type == QtFatalMsg) && AnnouncesDisplayGone(message);
  if (QtLive && (XConnectionBroken() || announcement)) EndAsDisplayGone(true);
  if (QtOwnMessages != nullptr) QtOwnMessages(type, context, message);
}

// Run by exit: with Qt still live the exit did not come from the program's
// own ExitProcess (which shuts the surface down first) but from Qt.
void OnExit() {
  if (QtLive) EndAsDisplayGone(XConnectionBroken());
}

QString Text(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// The most choices from exported menus waiting to be handled at a time.
constexpr std::size_t MaxChosen = 16;

// A point an area gave, moved onto the nearest screen: Qt keeps a menu on
// the screen for points near it, but points far outside (such as 2^31 - 1)
// overflow its arithmetic and X11's 16-bit coordinates.
QPoint OnScreens(int x, int y) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return QPoint(x, y);
  const QRect area = screen->virtualGeometry();
  if (area.isEmpty()) return QPoint(x, y);
  return QPoint(std::clamp(x, area.left(), area.right()), std::clamp(y, area.top(), area.bottom()));
}

// Above this many characters a box's text is shown in a scrolling view
// instead of a message box's label: the label lays its wrapped text out
// anew for every size the layout tries, which for a place name of a
// megabyte takes seconds; the view lays it out once.
constexpr qsizetype LongBoxText = 4000;

// A box for a long text: the caption, the error icon if asked, a read-only
// scrolling view that wraps the text at its width, and an OK button that
// has the focus and closes the box with Enter (Escape and the window's close
// button close it too). The view is left empty: the text is given to it
// once the box is shown at its size (see OpenBox).
std::unique_ptr<QDialog> LongTextBox(const QString& caption, bool errorIcon, QPlainTextEdit** textView) {
  auto dialog = std::make_unique<QDialog>();
  dialog->setWindowTitle(caption);
  auto* layout = new QVBoxLayout(dialog.get());
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  if (errorIcon) {
    QStyle* style = dialog->style();
    const int side = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, dialog.get());
    auto* icon = new QLabel(dialog.get());
    icon->setPixmap(style->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, dialog.get()).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon);
  }
  auto* view = new QPlainTextEdit(dialog.get());
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // A scroll bar that comes and goes would change the width and make the
  // view lay the whole text out again.
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  row->addWidget(view);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog.get());
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
  layout->addWidget(buttons);
  const QFontMetrics metrics(view->font());
  const QSize screen = QGuiApplication::primaryScreen() != nullptr ? QGuiApplication::primaryScreen()->availableSize()
                                                                   : QSize(1024, 768);
  dialog->resize(std::min(metrics.averageCharWidth() * 72 + 80, screen.width() * 9 / 10),
                 std::min(metrics.lineSpacing() * 20 + 100, screen.height() * 8 / 10));
  ok->setFocus();
  *textView = view;
  return dialog;
}

// Lets a popup menu's entries be chosen with the left button only: a
// release of another button on an entry does nothing.
class LeftButtonOnly final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) {
        auto* menu = qobject_cast<QMenu*>(watched);
        // A release outside the menu still closes it, as any click there.
        if (menu == nullptr || menu->rect().contains(mouse->position().toPoint())) return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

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

  // An icon is a status notifier item on the session bus (when there is
  // one) and, while no watcher takes such items, a tray icon docked by
  // XEmbed. The XEmbed icon is made only while no watcher is there: Qt
  // decides as it makes its first tray icon, once for the process, whether
  // its tray icons go to D-Bus themselves, and it must never decide so, or
  // the icon would show twice.
  struct Icon {
    HWND Window;
    UINT Id;
    Picture Image;
    std::string Tip;
    std::unique_ptr<StatusNotifierItem> Item;
    std::unique_ptr<QSystemTrayIcon> Tray;
  };
  std::vector<std::unique_ptr<Icon>> Icons;
  int NextItemNumber = 1;
  EntryPictures Pictures;
  LeftButtonOnly LeftButton;
  // Where the area asked the item to show its menu: the next menu opens
  // there rather than at the pointer.
  std::optional<QPoint> MenuPoint;

  // The program's popup menu, between OpenMenu and CloseMenu, and whether
  // its choice or cancellation has been reported (once only). Qt reports
  // the hiding of a menu before the entry chosen, so a cancellation waits
  // for one turn of the event loop (CancelTimer) and is dropped when a
  // choice comes first.
  bool MenuShown = false;
  bool MenuAnswered = false;
  bool CancelDue = false;
  QTimer CancelTimer;
  std::unique_ptr<QMenu> Popup;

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

  void MenuHidden() {
    if (!MenuShown || MenuAnswered) return;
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

  void Press(HWND window, UINT id, UINT message) {
    FlushCancel();
    Post(InputEvent{InputKind::IconMouse, window, id, message});
  }

  // An entry chosen in an exported menu. A peer may send thousands at once:
  // an entry already waiting is not queued again, and past MaxChosen
  // waiting choices the rest are dropped.
  void Choose(HWND window, UINT id, UINT entry) {
    std::size_t waiting = 0;
    for (const InputEvent& e : Pending) {
      if (e.Kind != InputKind::ExportedChosen) continue;
      if (e.Window == window && e.IconId == id && e.MenuId == entry) return;
      ++waiting;
    }
    if (waiting < MaxChosen) Post(InputEvent{InputKind::ExportedChosen, window, id, 0, entry});
  }

  void WantExport(HWND window, UINT id) {
    const bool waiting = std::any_of(Pending.begin(), Pending.end(), [window, id](const InputEvent& e) {
      return e.Kind == InputKind::ExportWanted && e.Window == window && e.IconId == id;
    });
    if (!waiting) Post(InputEvent{InputKind::ExportWanted, window, id});
  }

  // The XEmbed icon shows while no watcher takes the D-Bus item, and only on
  // X11: XEmbed docks X windows, and on Wayland Qt's tray icon would look for
  // an X tray's window the platform does not have. There the D-Bus item
  // waits for a watcher alone.
  void ShowTray(Icon& icon) {
    const bool wanted =
        (icon.Item == nullptr || !icon.Item->Connected() || !icon.Item->WatcherPresent()) && XConnection != nullptr;
    if (!wanted) {
      if (icon.Tray != nullptr) icon.Tray->hide();
      return;
    }
    if (icon.Tray == nullptr) {
      icon.Tray = std::make_unique<QSystemTrayIcon>(TrayIconOf(&icon.Image));
      icon.Tray->setToolTip(Text(icon.Tip));
      const HWND window = icon.Window;
      const UINT id = icon.Id;
      QObject::connect(icon.Tray.get(), &QSystemTrayIcon::activated, &Context,
                       [this, window, id](QSystemTrayIcon::ActivationReason reason) {
                         switch (reason) {
                           case QSystemTrayIcon::Context: Press(window, id, WM_RBUTTONDOWN); break;
                           case QSystemTrayIcon::Trigger: Press(window, id, WM_LBUTTONDOWN); break;
                           case QSystemTrayIcon::DoubleClick: Press(window, id, WM_LBUTTONDBLCLK); break;
                           case QSystemTrayIcon::MiddleClick: Press(window, id, WM_MBUTTONDOWN); break;
                           case QSystemTrayIcon::Unknown: break;
                         }
                       });
    }
    // Without a notification area yet, Qt keeps the icon and shows it when
    // one appears.
    icon.Tray->show();
  }

  void ForgetIcon(Icon& icon) {
    if (icon.Tray != nullptr) {
      QObject::disconnect(icon.Tray.get(), nullptr, &Context, nullptr);
      icon.Tray->hide();
    }
    icon.Item.reset();  // leaves the bus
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
      // cppcheck-suppress mismatchingContainers ; two pointers compared, not iterators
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
    for (const std::unique_ptr<Icon>& icon : Icons)
      if (icon->Window == window && icon->Id == id) return icon.get();
    return nullptr;
  }

  // The close signals come through the signal pipe, watched by the event loop.
  void WatchSignals() {
    if (!OpenSignalPipe(IgnoredCloseSignals::Caught, {}, nullptr)) return;
    Signals = std::make_unique<QSocketNotifier>(SignalPipeReadEnd(), QSocketNotifier::Read);
    QObject::connect(Signals.get(), &QSocketNotifier::activated, &Context, [this] {
      if (DrainSignalPipe().Close) Post(InputEvent{InputKind::CloseRequested});
    });
  }

  void StopWatchingSignals() {
    if (Signals == nullptr) return;
    Signals.reset();
    CloseSignalPipe();
  }
};

QtSurface::QtSurface(std::unique_ptr<State> state) : state_(std::move(state)) {}

QtSurface::~QtSurface() { Shutdown(); }

std::uint64_t QtSurface::TickCount() { return MonotonicMs(); }

bool QtSurface::WaitForInput(std::uint64_t timeoutMs, InputEvent* event) {
  State& s = *state_;
  if (s.App == nullptr) return false;
  // The items' second looks at a registration or a connection that came to
  // nothing, on the wake-ups the program has anyway (its timer's).
  for (const std::unique_ptr<State::Icon>& icon : s.Icons)
    if (icon->Item != nullptr) icon->Item->Poll();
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
  auto shown = std::make_unique<State::Icon>();
  State::Icon* added = shown.get();
  added->Window = icon.Window;
  added->Id = icon.Id;
  if (icon.Image != nullptr) added->Image = *icon.Image;
  added->Tip = icon.Tip;
  const HWND window = icon.Window;
  const UINT id = icon.Id;
  StatusNotifierItem::Callbacks callbacks;
  callbacks.Press = [&s, window, id](UINT message, int x, int y) {
    // The area asks the item to show its own menu: it opens where asked,
    // within the screens.
    if (message == WM_RBUTTONDOWN) s.MenuPoint = OnScreens(x, y);
    s.Press(window, id, message);
  };
  callbacks.Chosen = [&s, window, id](UINT entry) { s.Choose(window, id, entry); };
  callbacks.MenuOpening = [&s, window, id] { s.WantExport(window, id); };
  callbacks.WatcherChanged = [&s, added, window, id](bool present) {
    if (present) s.WantExport(window, id);
    s.ShowTray(*added);
  };
  added->Item = std::make_unique<StatusNotifierItem>(s.NextItemNumber++, std::move(callbacks));
  added->Item->SetIcon(icon.Image);
  added->Item->SetTip(Text(icon.Tip));
  s.Icons.push_back(std::move(shown));
  s.ShowTray(*added);
  return true;
}

bool QtSurface::ModifyIcon(const IconState& icon) {
  State::Icon* shown = state_->FindIcon(icon.Window, icon.Id);
  if (shown == nullptr) return false;
  shown->Image = icon.Image != nullptr ? *icon.Image : Picture();
  shown->Tip = icon.Tip;
  if (shown->Item != nullptr) {
    shown->Item->SetIcon(icon.Image);
    shown->Item->SetTip(Text(icon.Tip));
  }
  if (shown->Tray != nullptr) {
    shown->Tray->setIcon(TrayIconOf(icon.Image));
    shown->Tray->setToolTip(Text(icon.Tip));
  }
  return true;
}

bool QtSurface::DeleteIcon(HWND window, UINT id) {
  State& s = *state_;
  for (auto it = s.Icons.begin(); it != s.Icons.end(); ++it) {
    if ((*it)->Window == window && (*it)->Id == id) {
      s.ForgetIcon(**it);
      s.Icons.erase(it);
      return true;
    }
  }
  return false;
}

bool QtSurface::MenuExported(HWND window, UINT id) {
  const State::Icon* icon = state_->FindIcon(window, id);
  // Built only while a watcher is there to show it (and at once when one
  // appears): XEmbed areas never read it.
  return icon != nullptr && icon->Item != nullptr && icon->Item->Connected() && icon->Item->WatcherPresent();
}

void QtSurface::ExportMenu(HWND window, UINT id, const MenuView& menu) {
  State& s = *state_;
  State::Icon* icon = s.FindIcon(window, id);
  if (icon == nullptr || icon->Item == nullptr) return;
  std::vector<ExportedEntry> entries;
  entries.reserve(menu.Entries.size());
  for (const MenuEntryView& entry : menu.Entries) {
    const EntryPictures::Made* picture = entry.Separator ? nullptr : s.Pictures.Find(entry.Bitmap);
    entries.push_back(ExportedEntry{entry.Separator, entry.Id, entry.Separator ? QString() : Text(entry.Text),
                                    picture != nullptr ? picture->Png : QByteArray()});
  }
  // A D-Bus menu has no default entry; the entries are all the rest.
  icon->Item->SetMenu(entries);
}

void QtSurface::OpenMenu(const MenuView& menu) {
  State& s = *state_;
  if (s.App == nullptr) return;
  s.ForgetMenu();
  s.MenuShown = true;
  s.MenuAnswered = false;
  s.Popup = std::make_unique<QMenu>();
  s.Popup->installEventFilter(&s.LeftButton);
  for (const MenuEntryView& entry : menu.Entries) {
    if (entry.Separator) {
      s.Popup->addSeparator();
      continue;
    }
    const EntryPictures::Made* picture = s.Pictures.Find(entry.Bitmap);
    QAction* action = s.Popup->addAction(picture != nullptr ? picture->Icon : QIcon(), Text(entry.Text));
    action->setData(QVariant::fromValue(entry.Id));
    action->setIconVisibleInMenu(true);
    if (entry.Default) s.Popup->setDefaultAction(action);
  }
  QObject::connect(s.Popup.get(), &QMenu::triggered, &s.Context, [&s](const QAction* action) {
    s.Answer(InputEvent{InputKind::MenuChosen, HWND{}, 0, 0, action->data().value<UINT>()});
  });
  QObject::connect(s.Popup.get(), &QMenu::aboutToHide, &s.Context, [&s] { s.MenuHidden(); });
  s.Popup->popup(QPoint(menu.At.x, menu.At.y));
}

void QtSurface::CloseMenu() { state_->ForgetMenu(); }

void QtSurface::OpenBox(const BoxView& box) {
  State& s = *state_;
  if (s.App == nullptr) return;
  const QString text = Text(box.Text);
  if (text.size() > LongBoxText) {
    // Shown first, so that the view has its width when it lays the text out.
    QPlainTextEdit* view = nullptr;
    s.OpenOverlay(true, LongTextBox(Text(box.Caption), box.ErrorIcon, &view));
    view->setPlainText(text);
    return;
  }
  auto dialog = std::make_unique<QMessageBox>();
  dialog->setWindowTitle(Text(box.Caption));
  dialog->setTextFormat(Qt::PlainText);
  dialog->setText(text);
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
  s.OpenOverlay(false, MakeHelpViewer(Text(HelpShownText(help))));
}

void QtSurface::CloseHelp() { state_->CloseOverlay(false); }

void QtSurface::RaiseOverlay(bool box) {
  State& s = *state_;
  // The latest overlay takes the input; it comes forward whatever its kind.
  static_cast<void>(box);
  if (s.Overlays.empty()) return;
  QDialog* top = s.Overlays.back().Dialog.get();
  top->show();
  top->raise();
  top->activateWindow();
}

POINT QtSurface::CursorPos() {
  State& s = *state_;
  if (s.App == nullptr) return POINT{0, 0};
  const QPoint at = s.MenuPoint.value_or(QCursor::pos());
  s.MenuPoint.reset();
  return POINT{at.x(), at.y()};
}

void QtSurface::Shutdown() {
  State& s = *state_;
  if (s.App == nullptr) return;
  s.StopWatchingSignals();
  s.ForgetMenu();
  while (!s.Overlays.empty()) s.CloseOverlay(s.Overlays.back().IsBox);
  for (const std::unique_ptr<State::Icon>& icon : s.Icons) s.ForgetIcon(*icon);
  s.Icons.clear();
  s.Pending.clear();
  // Let the display see the icons go before the connection closes.
  QCoreApplication::processEvents();
  XConnection = nullptr;  // closed with the application
  s.App.reset();
  QtLive = false;
}

std::unique_ptr<Surface> MakeDesktopSurface(int& argc, char** argv) {
  if (QCoreApplication::instance() != nullptr) return nullptr;
  // Whatever the outcome, after Qt's connection (if any) is made.
  struct ProbeCloser {
    ~ProbeCloser() { CloseProbeConnection(); }
  } probeCloser;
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

  // A write to a display or bus connection that the other end has closed
  // must come back as an error, which Qt reports and EndAsDisplayGone turns
  // into the program's own line and status 1, not end the process by
  // SIGPIPE: the X library writes its socket without MSG_NOSIGNAL.
  std::signal(SIGPIPE, SIG_IGN);

  auto state = std::make_unique<QtSurface::State>();
  state->ProgramName = argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : "selvara";
  state->Arguments[0] = state->ProgramName.data();
  state->App = std::make_unique<QApplication>(state->ArgumentCount, state->Arguments);
  // The windows' class ("Selvara"), the desktop entry they belong to, and
  // the program's icon on every box and the help viewer.
  QApplication::setApplicationName(QStringLiteral("Selvara"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.selvara.Selvara"));
  QApplication::setWindowIcon(TrayIconOf(FindPicture("MAINICON")));
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt's own exit when the display goes away, see EndAsDisplayGone. The
  // hook must run before the static destructors of the desktop state (the
  // surface lives there), so that state is made first: exit runs its hooks
  // and destructors in the reverse order of their making.
  if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) XConnection = x11->connection();
  QtLive = true;
  static const bool hooked = [] {
    static_cast<void>(CurrentSurface());
    QtOwnMessages = qInstallMessageHandler(OnQtMessage);
    return std::atexit(OnExit) == 0;
  }();
  static_cast<void>(hooked);
  QtSurface::State* s = state.get();
  s->CancelTimer.setSingleShot(true);
  QObject::connect(&s->CancelTimer, &QTimer::timeout, &s->Context, [s] { s->FlushCancel(); });
  s->WatchSignals();
  return std::unique_ptr<Surface>(new QtSurface(std::move(state)));
}

}  // namespace platform
