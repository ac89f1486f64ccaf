// The status notifier item and its exported menu, answered by hand on Qt's
// D-Bus module: one virtual object for the item, one for the menu, each
// replying to its interface, to org.freedesktop.DBus.Properties and to
// introspection.
#include "platform/qt/status_notifier_item.h"

#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <algorithm>
#include <set>
#include <utility>

namespace platform {
namespace sni {

// An icon as the area reads it: width, height, ARGB32 in network byte order.
struct Pixmap {
  int Width = 0;
  int Height = 0;
  QByteArray Data;
  bool operator==(const Pixmap&) const = default;
};
using PixmapList = QList<Pixmap>;

struct ToolTip {
  QString IconName;
  PixmapList Pixmaps;
  QString Title;
  QString Text;
};

// One node of a menu layout: id, properties, children (each a variant
// holding a node).
struct LayoutItem {
  int Id = 0;
  QVariantMap Properties;
  QList<LayoutItem> Children;
};

struct ItemProperties {
  int Id = 0;
  QVariantMap Properties;
};
using ItemPropertiesList = QList<ItemProperties>;

struct RemovedProperties {
  int Id = 0;
  QStringList Names;
};
using RemovedPropertiesList = QList<RemovedProperties>;

struct MenuEvent {
  int Id = 0;
  QString Event;
  QDBusVariant Data;
  uint Timestamp = 0;
};
using MenuEventList = QList<MenuEvent>;

}  // namespace sni
}  // namespace platform

Q_DECLARE_METATYPE(platform::sni::Pixmap)
Q_DECLARE_METATYPE(platform::sni::ToolTip)
Q_DECLARE_METATYPE(platform::sni::LayoutItem)
Q_DECLARE_METATYPE(platform::sni::ItemProperties)
Q_DECLARE_METATYPE(platform::sni::RemovedProperties)
Q_DECLARE_METATYPE(platform::sni::MenuEvent)

namespace platform {
namespace sni {

QDBusArgument& operator<<(QDBusArgument& arg, const Pixmap& p) {
  arg.beginStructure();
  arg << p.Width << p.Height << p.Data;
  arg.endStructure();
  return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, Pixmap& p) {
  arg.beginStructure();
  arg >> p.Width >> p.Height >> p.Data;
  arg.endStructure();
  return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const ToolTip& t) {
  arg.beginStructure();
  arg << t.IconName << t.Pixmaps << t.Title << t.Text;
  arg.endStructure();
  return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, ToolTip& t) {
  arg.beginStructure();
  arg >> t.IconName >> t.Pixmaps >> t.Title >> t.Text;
  arg.endStructure();
  return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const LayoutItem& item) {
  arg.beginStructure();
  arg << item.Id << item.Properties;
  arg.beginArray(qMetaTypeId<QDBusVariant>());
  for (const LayoutItem& child : item.Children) arg << QDBusVariant(QVariant::fromValue(child));
  arg.endArray();
  arg.endStructure();
  return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, LayoutItem& item) {
  arg.beginStructure();
  arg >> item.Id >> item.Properties;
  arg.beginArray();
  item.Children.clear();
  while (!arg.atEnd()) {
    QDBusVariant child;
    arg >> child;
    item.Children.append(qdbus_cast<LayoutItem>(child.variant()));
  }
  arg.endArray();
  arg.endStructure();
  return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const ItemProperties& p) {
  arg.beginStructure();
  arg << p.Id << p.Properties;
  arg.endStructure();
  return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, ItemProperties& p) {
  arg.beginStructure();
  arg >> p.Id >> p.Properties;
  arg.endStructure();
  return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const RemovedProperties& p) {
  arg.beginStructure();
  arg << p.Id << p.Names;
  arg.endStructure();
  return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, RemovedProperties& p) {
  arg.beginStructure();
  arg >> p.Id >> p.Names;
  arg.endStructure();
  return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuEvent& e) {
  arg.beginStructure();
  arg << e.Id << e.Event << e.Data << e.Timestamp;
  arg.endStructure();
  return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuEvent& e) {
  arg.beginStructure();
  arg >> e.Id >> e.Event >> e.Data >> e.Timestamp;
  arg.endStructure();
  return arg;
}

void RegisterTypes() {
  static const bool done = [] {
    qDBusRegisterMetaType<Pixmap>();
    qDBusRegisterMetaType<PixmapList>();
    qDBusRegisterMetaType<ToolTip>();
    qDBusRegisterMetaType<LayoutItem>();
    qDBusRegisterMetaType<ItemProperties>();
    qDBusRegisterMetaType<ItemPropertiesList>();
    qDBusRegisterMetaType<RemovedProperties>();
    qDBusRegisterMetaType<RemovedPropertiesList>();
    qDBusRegisterMetaType<MenuEvent>();
    qDBusRegisterMetaType<MenuEventList>();
    return true;
  }();
  (void)done;
}

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString MenuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString MenuPath = QStringLiteral("/StatusNotifierMenu");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString IntrospectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString PeerInterface = QStringLiteral("org.freedesktop.DBus.Peer");

// The sizes of the icon offered to the area, besides the picture's own.
constexpr int IconSizes[] = {16, 22, 24, 32, 48};

// D-Bus ids of entries the program's id cannot name (separators, an id
// given twice, 0 or one too large) are this plus the entry's place.
constexpr int PlaceIds = 0x40000000;

// How long the item waits for a menu with every text before it is offered
// to a watcher all the same.
constexpr int MenuWaitMs = 3000;

constexpr char CommonIntrospection[] = R"xml(  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg name="xml" type="s" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Peer">
    <method name="Ping"/>
    <method name="GetMachineId"><arg name="id" type="s" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg name="interface" type="s" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="GetAll">
      <arg name="interface" type="s" direction="in"/>
      <arg name="values" type="a{sv}" direction="out"/>
    </method>
    <method name="Set">
      <arg name="interface" type="s" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="in"/>
    </method>
    <signal name="PropertiesChanged">
      <arg name="interface" type="s"/>
      <arg name="changed" type="a{sv}"/>
      <arg name="invalidated" type="as"/>
    </signal>
  </interface>
)xml";

constexpr char ItemIntrospection[] = R"xml(  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
)xml";

constexpr char MenuIntrospection[] = R"xml(  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg name="updatedProps" type="a(ia{sv})"/>
      <arg name="removedProps" type="a(ias)"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg name="revision" type="u"/>
      <arg name="parent" type="i"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg name="id" type="i"/>
      <arg name="timestamp" type="u"/>
    </signal>
  </interface>
)xml";

QString Introspection(const char* own) {
  return QStringLiteral("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
                        " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n") +
         QString::fromLatin1(CommonIntrospection) + QString::fromLatin1(own) + QStringLiteral("</node>\n");
}

// The program's text as a dbusmenu label: '&' marks the mnemonic there
// ("&&" is an '&'), '_' here ("__" is an '_').
QString LabelOf(const QString& text) {
  QString label;
  label.reserve(text.size() + 2);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('_')) {
      label += QStringLiteral("__");
    } else if (c == QLatin1Char('&') && i + 1 < text.size()) {
      ++i;
      label += text[i] == QLatin1Char('&') ? QStringLiteral("&") : QStringLiteral("_") + text[i];
    } else if (c != QLatin1Char('&')) {
      label += c;
    }
  }
  return label;
}

PixmapList PixmapsOf(const Picture* picture) {
  PixmapList list;
  if (picture == nullptr || !Whole(*picture)) return list;
  std::set<int> sizes(std::begin(IconSizes), std::end(IconSizes));
  if (picture->Width == picture->Height) sizes.insert(picture->Width);
  for (const int side : sizes) {
    const Picture scaled = ScalePicture(*picture, side, side);
    Pixmap p{side, side, QByteArray()};
    p.Data.resize(static_cast<qsizetype>(scaled.Pixels.size()) * 4);
    char* out = p.Data.data();
    for (const std::uint32_t argb : scaled.Pixels) {
      *out++ = static_cast<char>(argb >> 24);
      *out++ = static_cast<char>(argb >> 16);
      *out++ = static_cast<char>(argb >> 8);
      *out++ = static_cast<char>(argb);
    }
    list.append(p);
  }
  return list;
}

QVariantMap Filtered(const QVariantMap& all, const QStringList& names) {
  if (names.isEmpty()) return all;
  QVariantMap kept;
  for (const QString& name : names)
    if (all.contains(name)) kept.insert(name, all.value(name));
  return kept;
}

// A virtual object that hands every message to a function.
class Object final : public QDBusVirtualObject {
 public:
  Object(QString xml, std::function<void(const QDBusMessage&)> handle)
      : xml_(std::move(xml)), handle_(std::move(handle)) {}
  QString introspect(const QString&) const override { return QString(); }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    handle_(message);
    return true;
  }
  const QString& Xml() const { return xml_; }

 private:
  QString xml_;
  std::function<void(const QDBusMessage&)> handle_;
};

}  // namespace sni

using namespace sni;

struct StatusNotifierItem::State {
  Callbacks Callbacks_;
  QString ConnectionName;
  QString Service;
  QDBusConnection Bus{QString()};
  bool Connected = false;
  bool Registered = false;
  bool WatcherPresent = false;
  // The item is offered to a watcher only once its menu has a text on every
  // entry (a host may keep the first layout it reads), or once MenuWait has
  // run out without one.
  bool MenuReady = false;
  QTimer MenuWait;
  QObject Context;
  std::unique_ptr<QDBusServiceWatcher> WatcherWatch;
  std::unique_ptr<Object> ItemObject;
  std::unique_ptr<Object> MenuObject;

  PixmapList Icon;
  QString Tip;

  struct Entry {
    int DBusId;
    ExportedEntry Given;
  };
  std::vector<Entry> Entries;
  uint Revision = 1;

  void Reply(const QDBusMessage& call, const QVariantList& values) { Bus.send(call.createReply(values)); }
  void Error(const QDBusMessage& call, const QString& name, const QString& text) {
    Bus.send(call.createErrorReply(name, text));
  }
  void Signal(const QString& path, const QString& interface, const QString& name, const QVariantList& values = {}) {
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
    signal.setArguments(values);
    Bus.send(signal);
  }

  // -- The item.

  QVariantMap ItemProperties() const {
    const ToolTip tip{QString(), PixmapList(), Tip, QString()};
    return {
        {QStringLiteral("Category"), QStringLiteral("ApplicationStatus")},
        {QStringLiteral("Id"), QStringLiteral("selvara")},
        {QStringLiteral("Title"), QStringLiteral("Selvara")},
        {QStringLiteral("Status"), QStringLiteral("Active")},
        {QStringLiteral("WindowId"), 0},
        {QStringLiteral("IconThemePath"), QString()},
        {QStringLiteral("IconName"), QString()},
        {QStringLiteral("IconPixmap"), QVariant::fromValue(Icon)},
        {QStringLiteral("OverlayIconName"), QString()},
        {QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(PixmapList())},
        {QStringLiteral("AttentionIconName"), QString()},
        {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(PixmapList())},
        {QStringLiteral("AttentionMovieName"), QString()},
        {QStringLiteral("ToolTip"), QVariant::fromValue(tip)},
        {QStringLiteral("ItemIsMenu"), false},
        {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(MenuPath))},
    };
  }

  // Get, GetAll and Set of org.freedesktop.DBus.Properties, Introspect and
  // Peer; false when the message is none of them.
  bool Common(const QDBusMessage& call, const QString& interface, const QVariantMap& properties, const QString& xml) {
    const QString member = call.member();
    const QVariantList args = call.arguments();
    if (call.interface() == IntrospectableInterface && member == QLatin1String("Introspect")) {
      Reply(call, {xml});
      return true;
    }
    if (call.interface() == PeerInterface && member == QLatin1String("Ping")) {
      Reply(call, {});
      return true;
    }
    if (call.interface() != PropertiesInterface) return false;
    if (member == QLatin1String("GetAll") && args.size() == 1) {
      Reply(call, {args[0].toString() == interface ? properties : QVariantMap()});
    } else if (member == QLatin1String("Get") && args.size() == 2 && args[0].toString() == interface &&
               properties.contains(args[1].toString())) {
      Reply(call, {QVariant::fromValue(QDBusVariant(properties.value(args[1].toString())))});
    } else if (member == QLatin1String("Get") && args.size() == 2) {
      Error(call, QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
            QStringLiteral("no property %1.%2").arg(args[0].toString(), args[1].toString()));
    } else if (member == QLatin1String("Set")) {
      Error(call, QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"), QStringLiteral("read-only"));
    } else {
      Error(call, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), QStringLiteral("no such method"));
    }
    return true;
  }

  void HandleItem(const QDBusMessage& call) {
    if (Common(call, ItemInterface, ItemProperties(), ItemObject->Xml())) return;
    const QString member = call.member();
    const QVariantList args = call.arguments();
    const bool point = args.size() == 2;
    const int x = point ? args[0].toInt() : 0;
    const int y = point ? args[1].toInt() : 0;
    if (call.interface() != ItemInterface && !call.interface().isEmpty()) {
      Error(call, QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"), call.interface());
      return;
    }
    UINT press = 0;
    if (member == QLatin1String("Activate") && point) {
      press = 0x0201;  // WM_LBUTTONDOWN
    } else if (member == QLatin1String("SecondaryActivate") && point) {
      press = 0x0207;  // WM_MBUTTONDOWN
    } else if (member == QLatin1String("ContextMenu") && point) {
      press = 0x0204;  // WM_RBUTTONDOWN
    } else if (member == QLatin1String("Scroll") && args.size() == 2) {
      Reply(call, {});
      return;
    } else {
      Error(call, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
      return;
    }
    Reply(call, {});
    if (Callbacks_.Press) Callbacks_.Press(press, x, y);
  }

  // -- The menu.

  QVariantMap EntryProperties(const Entry& entry) const {
    if (entry.Given.Separator) return {{QStringLiteral("type"), QStringLiteral("separator")}};
    QVariantMap p{{QStringLiteral("label"), LabelOf(entry.Given.Label)}};
    if (!entry.Given.Png.isEmpty()) p.insert(QStringLiteral("icon-data"), entry.Given.Png);
    return p;
  }
  static QVariantMap RootProperties() { return {{QStringLiteral("children-display"), QStringLiteral("submenu")}}; }

  const Entry* FindEntry(int id) const {
    for (const Entry& e : Entries)
      if (e.DBusId == id) return &e;
    return nullptr;
  }
  bool Known(int id) const { return id == 0 || FindEntry(id) != nullptr; }
  QVariantMap PropertiesOf(int id) const { return id == 0 ? RootProperties() : EntryProperties(*FindEntry(id)); }

  void Chosen(int id, const QString& event) {
    if (event == QLatin1String("clicked")) {
      const Entry* entry = FindEntry(id);
      if (entry != nullptr && !entry->Given.Separator && Callbacks_.Chosen) Callbacks_.Chosen(entry->Given.Id);
    } else if (event == QLatin1String("opened") && id == 0 && Callbacks_.MenuOpening) {
      Callbacks_.MenuOpening();
    }
  }

  void HandleMenu(const QDBusMessage& call) {
    const QVariantMap menuProperties{
        {QStringLiteral("Version"), 3u},
        {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
        {QStringLiteral("Status"), QStringLiteral("normal")},
        {QStringLiteral("IconThemePath"), QStringList()},
    };
    if (Common(call, MenuInterface, menuProperties, MenuObject->Xml())) return;
    const QString member = call.member();
    const QVariantList args = call.arguments();
    const QString badArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
    if (member == QLatin1String("GetLayout") && args.size() == 3) {
      const int parent = args[0].toInt();
      const int depth = args[1].toInt();
      const QStringList names = qdbus_cast<QStringList>(args[2]);
      if (!Known(parent)) {
        Error(call, badArgs, QStringLiteral("no entry %1").arg(parent));
        return;
      }
      LayoutItem layout{parent, Filtered(PropertiesOf(parent), names), {}};
      if (parent == 0 && depth != 0)
        for (const Entry& e : Entries) layout.Children.append(LayoutItem{e.DBusId, Filtered(EntryProperties(e), names), {}});
      Reply(call, {Revision, QVariant::fromValue(layout)});
    } else if (member == QLatin1String("GetGroupProperties") && args.size() == 2) {
      QList<int> ids = qdbus_cast<QList<int>>(args[0]);
      const QStringList names = qdbus_cast<QStringList>(args[1]);
      if (ids.isEmpty()) {
        ids.append(0);
        for (const Entry& e : Entries) ids.append(e.DBusId);
      }
      ItemPropertiesList list;
      for (const int id : ids)
        if (Known(id)) list.append(sni::ItemProperties{id, Filtered(PropertiesOf(id), names)});
      Reply(call, {QVariant::fromValue(list)});
    } else if (member == QLatin1String("GetProperty") && args.size() == 2) {
      const int id = args[0].toInt();
      const QVariantMap properties = Known(id) ? PropertiesOf(id) : QVariantMap();
      if (!properties.contains(args[1].toString())) {
        Error(call, badArgs, QStringLiteral("no property %1 of entry %2").arg(args[1].toString()).arg(id));
        return;
      }
      Reply(call, {QVariant::fromValue(QDBusVariant(properties.value(args[1].toString())))});
    } else if (member == QLatin1String("Event") && args.size() == 4) {
      const int id = args[0].toInt();
      if (!Known(id)) {
        Error(call, badArgs, QStringLiteral("no entry %1").arg(id));
        return;
      }
      Reply(call, {});
      Chosen(id, args[1].toString());
    } else if (member == QLatin1String("EventGroup") && args.size() == 1) {
      const MenuEventList events = qdbus_cast<MenuEventList>(args[0]);
      QList<int> errors;
      for (const MenuEvent& e : events)
        if (!Known(e.Id)) errors.append(e.Id);
      Reply(call, {QVariant::fromValue(errors)});
      for (const MenuEvent& e : events)
        if (Known(e.Id)) Chosen(e.Id, e.Event);
    } else if (member == QLatin1String("AboutToShow") && args.size() == 1) {
      // The entries are current: nothing to wait for.
      Reply(call, {false});
      if (args[0].toInt() == 0 && Callbacks_.MenuOpening) Callbacks_.MenuOpening();
    } else if (member == QLatin1String("AboutToShowGroup") && args.size() == 1) {
      const QList<int> ids = qdbus_cast<QList<int>>(args[0]);
      QList<int> errors;
      for (const int id : ids)
        if (!Known(id)) errors.append(id);
      Reply(call, {QVariant::fromValue(QList<int>()), QVariant::fromValue(errors)});
      if (ids.contains(0) && Callbacks_.MenuOpening) Callbacks_.MenuOpening();
    } else {
      Error(call, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
    }
  }

  // -- Registration with the watcher.

  void MenuIsReady() {
    if (MenuReady) return;
    MenuReady = true;
    MenuWait.stop();
    Register();
  }

  void SetWatcherPresent(bool present) {
    if (WatcherPresent == present) return;
    WatcherPresent = present;
    if (Callbacks_.WatcherChanged) Callbacks_.WatcherChanged(present);
  }

  void Register() {
    if (!MenuReady || !WatcherPresent) return;
    QDBusMessage call = QDBusMessage::createMethodCall(WatcherService, WatcherPath, WatcherService,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    // Registered by the connection's unique name, with the item at its usual
    // path: a host that is handed a well-known name also watches that name's
    // owner, and one such host (a shell extension) drops an item whose owner
    // it hears of while it is still reading the item's properties.
    call.setArguments({Bus.baseService()});
    auto* pending = new QDBusPendingCallWatcher(Bus.asyncCall(call), &Context);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, &Context, [this](QDBusPendingCallWatcher* w) {
      Registered = !w->isError();
      w->deleteLater();
    });
  }
};

StatusNotifierItem::StatusNotifierItem(int number, Callbacks callbacks) : state_(std::make_unique<State>()) {
  RegisterTypes();
  State& s = *state_;
  s.Callbacks_ = std::move(callbacks);
  s.ConnectionName = QStringLiteral("selvara-status-notifier-%1").arg(number);
  s.Bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, s.ConnectionName);
  if (!s.Bus.isConnected()) return;
  s.Service = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(getpid()).arg(number);
  s.ItemObject = std::make_unique<Object>(Introspection(ItemIntrospection),
                                          [&s](const QDBusMessage& m) { s.HandleItem(m); });
  s.MenuObject = std::make_unique<Object>(Introspection(MenuIntrospection),
                                          [&s](const QDBusMessage& m) { s.HandleMenu(m); });
  if (!s.Bus.registerVirtualObject(ItemPath, s.ItemObject.get()) ||
      !s.Bus.registerVirtualObject(MenuPath, s.MenuObject.get()) || !s.Bus.registerService(s.Service)) {
    s.Bus.unregisterObject(ItemPath);
    s.Bus.unregisterObject(MenuPath);
    return;
  }
  s.Connected = true;
  s.WatcherWatch = std::make_unique<QDBusServiceWatcher>(WatcherService, s.Bus,
                                                         QDBusServiceWatcher::WatchForOwnerChange);
  QObject::connect(s.WatcherWatch.get(), &QDBusServiceWatcher::serviceOwnerChanged, &s.Context,
                   [&s](const QString&, const QString&, const QString& newOwner) {
                     // A watcher that went away took the item with it; a new
                     // one knows nothing of it yet.
                     s.Registered = false;
                     s.SetWatcherPresent(!newOwner.isEmpty());
                     s.Register();
                   });
  s.MenuWait.setSingleShot(true);
  QObject::connect(&s.MenuWait, &QTimer::timeout, &s.Context, [&s] { s.MenuIsReady(); });
  s.MenuWait.start(MenuWaitMs);
  if (s.Bus.interface()->isServiceRegistered(WatcherService)) s.WatcherPresent = true;
}

StatusNotifierItem::~StatusNotifierItem() {
  State& s = *state_;
  s.WatcherWatch.reset();
  if (s.Connected) {
    s.Bus.unregisterService(s.Service);
    s.Bus.unregisterObject(ItemPath);
    s.Bus.unregisterObject(MenuPath);
  }
  s.Bus = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(s.ConnectionName);
}

bool StatusNotifierItem::Connected() const { return state_->Connected; }
bool StatusNotifierItem::WatcherPresent() const { return state_->WatcherPresent; }
bool StatusNotifierItem::IsRegistered() const { return state_->Registered; }
QString StatusNotifierItem::ServiceName() const { return state_->Service; }

void StatusNotifierItem::SetIcon(const Picture* picture) {
  State& s = *state_;
  PixmapList icon = PixmapsOf(picture);
  if (icon == s.Icon) return;
  s.Icon = std::move(icon);
  if (s.Connected) s.Signal(ItemPath, ItemInterface, QStringLiteral("NewIcon"));
}

void StatusNotifierItem::SetTip(const QString& tip) {
  State& s = *state_;
  if (tip == s.Tip) return;
  s.Tip = tip;
  if (s.Connected) s.Signal(ItemPath, ItemInterface, QStringLiteral("NewToolTip"));
}

void StatusNotifierItem::SetMenu(const std::vector<ExportedEntry>& entries) {
  State& s = *state_;
  // A menu with a text on every entry lets the item be offered to a watcher.
  const bool labelled = s.Connected && !entries.empty() &&
                        std::all_of(entries.begin(), entries.end(),
                                    [](const ExportedEntry& e) { return e.Separator || !e.Label.isEmpty(); });
  // The D-Bus ids: the program's, where each names one entry.
  std::vector<State::Entry> next;
  std::set<UINT> seen;
  std::set<UINT> twice;
  for (const ExportedEntry& e : entries)
    if (!e.Separator && !seen.insert(e.Id).second) twice.insert(e.Id);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ExportedEntry& e = entries[i];
    const bool own = !e.Separator && e.Id != 0 && e.Id < static_cast<UINT>(PlaceIds) && twice.count(e.Id) == 0;
    next.push_back(State::Entry{own ? static_cast<int>(e.Id) : PlaceIds + static_cast<int>(i), e});
  }
  bool sameLayout = next.size() == s.Entries.size();
  for (std::size_t i = 0; sameLayout && i < next.size(); ++i)
    sameLayout = next[i].DBusId == s.Entries[i].DBusId && next[i].Given.Separator == s.Entries[i].Given.Separator;
  if (!sameLayout) {
    s.Entries = std::move(next);
    ++s.Revision;
    if (s.Connected)
      s.Signal(MenuPath, MenuInterface, QStringLiteral("LayoutUpdated"), {s.Revision, 0});
    if (labelled) s.MenuIsReady();
    return;
  }
  ItemPropertiesList changed;
  RemovedPropertiesList removed;
  for (std::size_t i = 0; i < next.size(); ++i) {
    State::Entry& old = s.Entries[i];
    const ExportedEntry& now = next[i].Given;
    if (now.Separator) continue;
    QVariantMap props;
    if (now.Label != old.Given.Label) props.insert(QStringLiteral("label"), LabelOf(now.Label));
    if (now.Png != old.Given.Png) {
      if (now.Png.isEmpty())
        removed.append(RemovedProperties{old.DBusId, {QStringLiteral("icon-data")}});
      else
        props.insert(QStringLiteral("icon-data"), now.Png);
    }
    if (!props.isEmpty()) changed.append(sni::ItemProperties{old.DBusId, props});
    old.Given = now;
  }
  if (s.Connected && (!changed.isEmpty() || !removed.isEmpty()))
    s.Signal(MenuPath, MenuInterface, QStringLiteral("ItemsPropertiesUpdated"),
             {QVariant::fromValue(changed), QVariant::fromValue(removed)});
  if (labelled) s.MenuIsReady();
}

}  // namespace platform
