// A notification icon as a status notifier item on the session bus: the
// org.kde.StatusNotifierItem object and its menu as com.canonical.dbusmenu,
// on a connection of its own, registered with the bus's
// org.kde.StatusNotifierWatcher whenever one is there (again after the
// watcher restarts). Notification areas that speak D-Bus read the icon, the
// tip and the menu's entries from it and draw them themselves.
//
// The menu is exported whole at all times: an area may read it with
// GetLayout before or without ever announcing an opening (AboutToShow).
// The item is offered to a watcher once the menu has a text on every entry
// (a host may keep the first layout it reads), or after three seconds
// without one. What the area does comes back through the callbacks, on
// Qt's event loop.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/resources.h"
#include "platform/qt/exported_menu.h"
#include "platform/runtime/types.h"

namespace platform {

class StatusNotifierItem {
 public:
  struct Callbacks {
    // A press as the area reports it: WM_LBUTTONDOWN (Activate), the middle
    // button (SecondaryActivate) or WM_RBUTTONDOWN (ContextMenu: the area
    // asks the item to show its own menu), at x, y on the screen.
    std::function<void(UINT message, int x, int y)> Press;
    // An entry was clicked in the exported menu.
    std::function<void(UINT id)> Chosen;
    // The area is about to show the menu: the entries may be brought up to
    // date (they are current already; this only narrows the gap).
    std::function<void()> MenuOpening;
    // A watcher appeared on the bus (true) or went away (false).
    std::function<void(bool present)> WatcherChanged;
  };

  // Connects to the session bus as item `number` of this process. Connected
  // says whether that worked; without a bus the item does nothing.
  StatusNotifierItem(int number, Callbacks callbacks);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  bool Connected() const;
  // Whether a watcher is on the bus (the item is then registered with it,
  // or about to be), and whether it has taken the item.
  bool WatcherPresent() const;
  bool IsRegistered() const;

  // The icon (null: none; a picture that lives as long as the program) and
  // the tip. NewIcon and NewToolTip are sent only when what the area would
  // read changes, and only while a watcher is there: an area that comes
  // later reads them afresh.
  void SetIcon(const Picture* picture);
  void SetTip(const QString& tip);
  // The menu's entries. Entries in the same places as before keep their
  // ids and only changed texts and pictures are announced
  // (ItemsPropertiesUpdated); another set of entries is a new layout
  // (LayoutUpdated); see ExportedMenu.
  void SetMenu(const std::vector<ExportedEntry>& entries);

  // Looks again, at most once every two seconds, at what may have come to
  // nothing: connects again when the bus closed the connection, registers
  // again when the last registration was refused or not answered, and asks
  // again whether the watcher has a host. The surface calls it each time its
  // loop wakes, so that it adds no wake-up of its own to the idle program.
  void Poll();

  // The bus name the item is registered under.
  const QString& ServiceName() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform
