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
#include <variant>

#include "platform/qt/dbus_arguments.h"

#include "platform/core/monotonic_clock.h"
#include "platform/core/user32.h"

namespace platform {
namespace sni {

// An icon as the area reads it: width, height, ARGB32 in network byte order.
struct Pixmap {
  int Width = 0;
  int Height = 0;
  QByteArray Data;
  // SetIcon compares whole pixmap lists with this, so setting the same picture again sends no
  // signal to the area.
  bool operator==(const Pixmap&) const = default;
};
using PixmapList = QList<Pixmap>;

// The fields go over the bus in this order, as the (sa(iiay)ss) that ItemIntrospection declares
// for ToolTip. The streaming operators below must keep the same order.
struct ToolTip {
  QString IconName;
  PixmapList Pixmaps;
  QString Title;
  QString Text;
};

// One node of a menu layout: id, properties, children (each a variant
// holding a node).
struct LayoutItem {
  // An Id of 0 is the root of the menu. Given HandleMenu's flat menu, only the root gets Children,
  // though the type itself can nest to any depth.
  int Id = 0;
  QVariantMap Properties;
  QList<LayoutItem> Children;
};

struct ItemProperties {
  int Id = 0;
  QVariantMap Properties;
};
using ItemPropertiesList = QList<ItemProperties>;

// Names the properties an entry no longer has. SetMenu sends it when an entry loses its picture,
// since a map of new values cannot express an absence.
struct RemovedProperties {
  int Id = 0;
  QStringList Names;
};
using RemovedPropertiesList = QList<RemovedProperties>;

// One element of EventGroup's a(isvu) argument. HandleMenu acts on Id and Event alone; Data and
// Timestamp are there so that the structure can be read off the bus in full.
struct MenuEvent {
  int Id = 0;
  QString Event;
  QDBusVariant Data;
  uint Timestamp = 0;
};
using MenuEventList = QList<MenuEvent>;

}  // namespace sni
}  // namespace platform

// QVariant::fromValue and qDBusRegisterMetaType need these declarations before they are first used
// on the types, and the macro has to stand outside any namespace. The lists of these types need no
// declaration of their own.
Q_DECLARE_METATYPE(platform::sni::Pixmap)
Q_DECLARE_METATYPE(platform::sni::ToolTip)
Q_DECLARE_METATYPE(platform::sni::LayoutItem)
Q_DECLARE_METATYPE(platform::sni::ItemProperties)
Q_DECLARE_METATYPE(platform::sni::RemovedProperties)
Q_DECLARE_METATYPE(platform::sni::MenuEvent)

namespace platform {
namespace sni {

// Each pair of operators defines the wire format of one type, here (iiay). They live in the
// namespace of their types so that Qt's templates can find them by argument-dependent lookup. A
// field added to one operator must be added at the same place in its partner and in the
// introspection text.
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
  // The element type is named explicitly so that an entry without children still goes out as an
  // empty "av" array. With no element to stream, the type could not be told otherwise.
  arg.beginArray(qMetaTypeId<QDBusVariant>());
  // Each child is boxed in a variant because a D-Bus signature cannot be recursive: the node is
  // (ia{sv}av), and the children's own structure is hidden inside the "v".
  for (const LayoutItem& child : item.Children) arg << QDBusVariant(QVariant::fromValue(child));
  arg.endArray();
  arg.endStructure();
  return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, LayoutItem& item) {
  arg.beginStructure();
  arg >> item.Id >> item.Properties;
  arg.beginArray();
  // Without this, reading into an item that already has children would add to them.
  item.Children.clear();
  while (!arg.atEnd()) {
    QDBusVariant child;
    arg >> child;
    // A structure that arrives inside a variant is still an unread QDBusArgument, so qdbus_cast is
    // what runs this same operator again for the child.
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
  // A function-local static runs the lambda on the first call and skips it afterwards, so every
  // StatusNotifierItem can call this from its constructor. It has to run before any of the types
  // is sent or read.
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

// Used both as the bus name to watch and call and as the interface of the call in Register.
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString MenuInterface = QStringLiteral("com.canonical.dbusmenu");
// Reaches the area through the item's Menu property and is where the constructor registers
// MenuObject, so the two stay in step by sharing this constant.
const QString MenuPath = QStringLiteral("/StatusNotifierMenu");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString IntrospectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString PeerInterface = QStringLiteral("org.freedesktop.DBus.Peer");

// The sizes of the icon offered to the area, besides the picture's own (16),
// each scaled here as crisp as the 16-pixel drawings allow. Areas choose
// differently: xfce4-panel's Status Tray and waybar take the largest one
// alone and scale it to their size; the GNOME extension the smallest at
// least its size (16 or 32 at a scale of 1 or 2); lxqt-panel and Plasma put
// them all in one icon and draw the size nearest their panel's (16, 22, 24,
// 32, 48). Each size is thus the one some area draws; the set is made once
// per picture and sent only when an area asks for it.
constexpr int IconSizes[] = {16, 22, 24, 32, 48};

// The largest answer to GetGroupProperties, counted as the bytes of its
// texts and pictures, far below the bus's limit on a message (a message
// beyond that limit closes the connection): a larger one is refused.
constexpr qsizetype MaxAnswerBytes = 1 << 20;

// The most unknown ids an EventGroup or AboutToShowGroup answer lists.
constexpr qsizetype MaxIdErrors = 1024;

// How long a watcher has to answer a registration, and how often the item
// looks again at a registration that came to nothing and at its connection.
constexpr int RegisterTimeoutMs = 3000;
constexpr int PollMs = 2000;

// How long the item waits for a menu with every text before it is offered
// to a watcher all the same.
constexpr int MenuWaitMs = 3000;

// Shared by both objects and placed before their own interface by Introspection. It is only a
// description: the calls themselves are answered in State::Common, so a change here needs a
// matching one there.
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

// The types given here must agree with the variants built in State::ItemProperties and with the
// streaming operators, as a host may rely on either.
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

// The argument counts here are the ones HandleMenu tests for; a call with another count gets
// UnknownMethod. The signals are sent by SetMenu through State::Signal.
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
  return QStringLiteral(
             "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
             " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n") +
         QString::fromLatin1(CommonIntrospection) + QString::fromLatin1(own) + QStringLiteral("</node>\n");
}

PixmapList PixmapsOf(const Picture* picture) {
  PixmapList list;
  // No picture, or one that Whole turns down, gives an empty list, which is how SetIcon(nullptr)
  // clears the icon.
  if (picture == nullptr || !Whole(*picture)) return list;
  // A set drops duplicates and keeps the sizes in rising order. A 32 by 32 picture gives the five
  // standard sizes; a 64 by 64 one gives 16, 22, 24, 32, 48 and 64. The fixed order also lets
  // SetIcon compare two lists element by element.
  std::set<int> sizes(std::begin(IconSizes), std::end(IconSizes));
  // All the pixmaps offered are square, so a picture of unequal sides is offered at the standard
  // sizes only.
  if (picture->Width == picture->Height) sizes.insert(picture->Width);
  for (const int side : sizes) {
    const Picture scaled = ScalePicture(*picture, side, side);
    Pixmap p{side, side, QByteArray()};
    // Four bytes for each pixel; the loop below writes through a raw pointer and relies on this
    // size being exact.
    p.Data.resize(static_cast<qsizetype>(scaled.Pixels.size()) * 4);
    // The bytes are shifted out from the highest down, so the result does not depend on the host's
    // byte order: 0xFF102030 is written as FF 10 20 30.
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
  // An empty list of names asks for everything, as dbusmenu has it. Otherwise names the map lacks
  // are left out without an error: asking for "label" and "enabled" of an ordinary entry returns
  // "label" alone.
  if (names.isEmpty()) return all;
  QVariantMap kept;
  for (const QString& name : names)
    if (all.contains(name)) kept.insert(name, all.value(name));
  return kept;
}

// About the bytes a map of texts and pictures takes in a message.
qsizetype SizeOf(const QVariantMap& properties) {
  qsizetype bytes = 16;
  for (auto it = properties.begin(); it != properties.end(); ++it) {
    bytes += 16 + it.key().size();
    if (it.value().typeId() == QMetaType::QByteArray)
      bytes += it.value().toByteArray().size();
    else
      bytes += 2 * it.value().toString().size();
  }
  return bytes;
}

// A virtual object that hands every message to a function.
class Object final : public QDBusVirtualObject {
 public:
  Object(QString xml, std::function<void(const QDBusMessage&)> handle)
      : xml_(std::move(xml)), handle_(std::move(handle)) {}
  // Introspect calls go through handleMessage like the rest and are answered in State::Common with
  // the text from Xml(), so there is nothing to add here.
  QString introspect(const QString&) const override { return QString(); }
  // Returning true tells Qt the message is dealt with, so Qt sends no reply of its own. The
  // handler therefore has to send a reply or an error on each of its paths, or the caller waits
  // until its timeout. Messages that are not method calls are left to Qt.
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
  int Number = 0;
  int Connections = 0;  // connections made so far, for their names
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
  // What became of the last registration: a watcher that refused it, left
  // it unanswered or has no host to show the item leaves it to the XEmbed
  // icon; Poll tries again, and connects again after the bus closed the
  // connection.
  bool Pending = false;
  bool Refused = false;
  bool HostPresent = true;
  bool Offered = false;  // what WatcherChanged last said
  int Attempt = 0;       // answers to earlier registrations are stale
  bool Reconnecting = false;
  std::uint64_t LastCheck = 0;  // when Check last ran (MonotonicMs)
  QObject Context;
  std::unique_ptr<QDBusServiceWatcher> WatcherWatch;
  std::unique_ptr<Object> ItemObject;
  std::unique_ptr<Object> MenuObject;

  const Picture* IconSource = nullptr;  // the picture Icon was made of
  PixmapList Icon;
  QString Tip;

  ExportedMenu Menu;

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
    // The program's tip fills the title of the tooltip, and the body text is left out.
    const ToolTip tip{QString(), PixmapList(), Tip, QString()};
    // The map is built anew for each call, so it shows the current Icon and Tip. That is why
    // SetIcon and SetTip need only store the value and signal: the host then comes back to read
    // it.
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
    const auto read = dbus_arguments::ReadCommon(call.interface(), call.member(), call.signature(), call.arguments());
    if (std::holds_alternative<std::monostate>(read)) return false;
    if (const auto* error = std::get_if<dbus_arguments::CallError>(&read)) {
      Error(call, error->Name, error->Text);
      return true;
    }
    const dbus_arguments::CommonCall& c = std::get<dbus_arguments::CommonCall>(read);
    switch (c.Kind) {
      case dbus_arguments::CommonCall::Method::Introspect: Reply(call, {xml}); break;
      case dbus_arguments::CommonCall::Method::Ping: Reply(call, {}); break;
      case dbus_arguments::CommonCall::Method::GetAll:
        Reply(call, {c.Interface == interface ? properties : QVariantMap()});
        break;
      case dbus_arguments::CommonCall::Method::Get:
        if (c.Interface == interface && properties.contains(c.Name)) {
          Reply(call, {QVariant::fromValue(QDBusVariant(properties.value(c.Name)))});
        } else {
          Error(call, QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                QStringLiteral("no property %1.%2").arg(c.Interface, c.Name));
        }
        break;
      case dbus_arguments::CommonCall::Method::Set:
        Error(call, QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"), QStringLiteral("read-only"));
        break;
    }
    return true;
  }

  void HandleItem(const QDBusMessage& call) {
    if (Common(call, ItemInterface, ItemProperties(), ItemObject->Xml())) return;
    if (call.interface() != ItemInterface && !call.interface().isEmpty()) {
      Error(call, QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"), call.interface());
      return;
    }
    const auto read = dbus_arguments::ReadItemCall(call.member(), call.signature(), call.arguments());
    if (const auto* error = std::get_if<dbus_arguments::CallError>(&read)) {
      Error(call, error->Name, error->Text);
      return;
    }
    const dbus_arguments::ItemCall& c = std::get<dbus_arguments::ItemCall>(read);
    UINT press = 0;
    switch (c.Kind) {
      case dbus_arguments::ItemCall::Method::Activate: press = WM_LBUTTONDOWN; break;
      case dbus_arguments::ItemCall::Method::SecondaryActivate: press = WM_MBUTTONDOWN; break;
      case dbus_arguments::ItemCall::Method::ContextMenu: press = WM_RBUTTONDOWN; break;
      case dbus_arguments::ItemCall::Method::Scroll: Reply(call, {}); return;
    }
    Reply(call, {});
    if (Callbacks_.Press) Callbacks_.Press(press, c.X, c.Y);
  }

  // -- The menu.

  using Entry = ExportedMenu::Entry;
  // Sent only while a watcher is there to pass the item to an area.
  bool Heard() const { return Connected && WatcherPresent; }

  QVariantMap EntryProperties(const Entry& entry) const {
    // A separator carries its type and nothing else; any label or picture given with it is not
    // exported.
    if (entry.Given.Separator) return {{QStringLiteral("type"), QStringLiteral("separator")}};
    QVariantMap p{{QStringLiteral("label"), LabelOf(entry.Given.Label)}};
    // Left out when there is no picture, rather than sent empty. SetMenu follows the same rule by
    // reporting a lost picture as a removed property.
    if (!entry.Given.Png.isEmpty()) p.insert(QStringLiteral("icon-data"), entry.Given.Png);
    return p;
  }
  static QVariantMap RootProperties() { return {{QStringLiteral("children-display"), QStringLiteral("submenu")}}; }

  const Entry* FindEntry(int id) const { return Menu.Find(id); }
  bool Known(int id) const { return id == 0 || FindEntry(id) != nullptr; }
  QVariantMap PropertiesOf(int id) const { return id == 0 ? RootProperties() : EntryProperties(*FindEntry(id)); }

  void Chosen(int id, const QString& event) {
    if (event == QLatin1String("clicked")) {
      const Entry* entry = FindEntry(id);
      // Reports the program's own id, not the one on the bus. If two entries were both given 7, a
      // click on either reports 7, though their D-Bus ids differ.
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
    if (call.interface() != MenuInterface && !call.interface().isEmpty()) {
      Error(call, QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"), call.interface());
      return;
    }
    const auto read = dbus_arguments::ReadMenuCall(call.member(), call.signature(), call.arguments());
    if (const auto* error = std::get_if<dbus_arguments::CallError>(&read)) {
      Error(call, error->Name, error->Text);
      return;
    }
    const dbus_arguments::MenuCall& c = std::get<dbus_arguments::MenuCall>(read);
    const QString badArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
    using Method = dbus_arguments::MenuCall::Method;
    if (c.Kind == Method::GetLayout) {
      const int parent = c.Id;
      const int depth = c.Depth;
      const QStringList& names = c.Names;
      if (!Known(parent)) {
        Error(call, badArgs, QStringLiteral("no entry %1").arg(parent));
        return;
      }
      LayoutItem layout{parent, Filtered(PropertiesOf(parent), names), {}};
      if (parent == 0 && depth != 0)
        for (const Entry& e : Menu.Entries())
          layout.Children.append(LayoutItem{e.DBusId, Filtered(EntryProperties(e), names), {}});
      Reply(call, {Menu.Revision(), QVariant::fromValue(layout)});
    } else if (c.Kind == Method::GetGroupProperties) {
      // Each id once (the reader drops repeats), unknown ones left out: the
      // answer is never more than the whole menu.
      QList<int> ids = c.Ids;
      const QStringList& names = c.Names;
      if (ids.isEmpty()) {
        ids.append(0);
        for (const Entry& e : Menu.Entries()) ids.append(e.DBusId);
      }
      ItemPropertiesList list;
      qsizetype bytes = 0;
      for (const int id : ids) {
        if (!Known(id)) continue;
        list.append(sni::ItemProperties{id, Filtered(PropertiesOf(id), names)});
        bytes += SizeOf(list.back().Properties);
      }
      if (bytes > MaxAnswerBytes) {
        Error(call, QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded"),
              QStringLiteral("the answer would pass %1 bytes").arg(MaxAnswerBytes));
        return;
      }
      Reply(call, {QVariant::fromValue(list)});
    } else if (c.Kind == Method::GetProperty) {
      const int id = c.Id;
      const QVariantMap properties = Known(id) ? PropertiesOf(id) : QVariantMap();
      if (!properties.contains(c.Name)) {
        Error(call, badArgs, QStringLiteral("no property %1 of entry %2").arg(c.Name).arg(id));
        return;
      }
      Reply(call, {QVariant::fromValue(QDBusVariant(properties.value(c.Name)))});
    } else if (c.Kind == Method::Event) {
      const int id = c.Id;
      if (!Known(id)) {
        Error(call, badArgs, QStringLiteral("no entry %1").arg(id));
        return;
      }
      Reply(call, {});
      Chosen(id, c.Name);
    } else if (c.Kind == Method::EventGroup) {
      QList<int> errors;
      for (const auto& [id, event] : c.Events)
        if (!Known(id) && !errors.contains(id) && errors.size() < MaxIdErrors) errors.append(id);
      Reply(call, {QVariant::fromValue(errors)});
      for (const auto& [id, event] : c.Events)
        if (Known(id)) Chosen(id, event);
    } else if (c.Kind == Method::AboutToShow) {
      // The entries are current: nothing to wait for.
      Reply(call, {false});
      if (c.Id == 0 && Callbacks_.MenuOpening) Callbacks_.MenuOpening();
    } else if (c.Kind == Method::AboutToShowGroup) {
      QList<int> errors;
      for (const int id : c.Ids)
        if (!Known(id) && errors.size() < MaxIdErrors) errors.append(id);
      Reply(call, {QVariant::fromValue(QList<int>()), QVariant::fromValue(errors)});
      if (c.Ids.contains(0) && Callbacks_.MenuOpening) Callbacks_.MenuOpening();
    }
  }

  // -- Registration with the watcher.

  // A watcher is offered the item once the menu exported last has a text
  // on every entry; while no watcher is there the menu is not exported, so
  // a new watcher may first have to wait for it (at most MenuWaitMs).
  void WaitForMenu() {
    const std::vector<Entry>& entries = Menu.Entries();
    const bool labelled = !entries.empty() && std::all_of(entries.begin(), entries.end(), [](const Entry& e) {
      return e.Given.Separator || !e.Given.Label.isEmpty();
    });
    if (labelled) return;
    MenuReady = false;
    MenuWait.start(MenuWaitMs);
  }

  void MenuIsReady() {
    if (MenuReady) return;
    MenuReady = true;
    MenuWait.stop();
    Register();
  }

  void SetWatcherPresent(bool present) {
    WatcherPresent = present;
    Announce();
  }

  // Whether the item is, or is about to be, shown by a watcher's host.
  bool Offer() const { return Connected && WatcherPresent && !Refused && HostPresent; }
  void Announce() {
    if (Reconnecting) return;
    const bool now = Offer();
    if (now == Offered) return;
    Offered = now;
    if (Callbacks_.WatcherChanged) Callbacks_.WatcherChanged(now);
  }

  void Register() {
    if (!MenuReady || !WatcherPresent || !Connected || Pending) return;
    QDBusMessage call = QDBusMessage::createMethodCall(WatcherService, WatcherPath, WatcherService,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    // Registered by the connection's unique name, with the item at its usual
    // path: a host that is handed a well-known name also watches that name's
    // owner, and one such host (a shell extension) drops an item whose owner
    // it hears of while it is still reading the item's properties.
    call.setArguments({Bus.baseService()});
    Pending = true;
    auto* pending = new QDBusPendingCallWatcher(Bus.asyncCall(call, RegisterTimeoutMs), &Context);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, &Context,
                     [this, attempt = Attempt](QDBusPendingCallWatcher* w) {
                       if (attempt != Attempt) {
                         w->deleteLater();
                         return;
                       }
                       Pending = false;
                       Registered = !w->isError();
                       Refused = w->isError();
                       w->deleteLater();
                       if (Registered) AskForHost();
                       Announce();
                     });
  }

  // A watcher with no host draws nothing: IsStatusNotifierHostRegistered.
  // A watcher that does not say is taken to have one.
  void AskForHost() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(WatcherService, WatcherPath, PropertiesInterface, QStringLiteral("Get"));
    call.setArguments({WatcherService, QStringLiteral("IsStatusNotifierHostRegistered")});
    auto* pending = new QDBusPendingCallWatcher(Bus.asyncCall(call, RegisterTimeoutMs), &Context);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, &Context,
                     [this, attempt = Attempt](QDBusPendingCallWatcher* w) {
                       const QDBusMessage reply = w->reply();
                       w->deleteLater();
                       if (attempt != Attempt) return;
                       HostPresent = true;
                       if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("v")) {
                         const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant();
                         if (value.typeId() == QMetaType::Bool) HostPresent = value.toBool();
                       }
                       Announce();
                     });
  }

  // From Poll: connects again when the bus closed the connection, registers
  // again when the last registration came to nothing, and asks again
  // whether the watcher has a host.
  void Check() {
    if (!Connected || !Bus.isConnected()) {
      // Reported once, when the new connection is made or not: the XEmbed
      // icon does not flash in between.
      Reconnecting = true;
      Disconnect();
      Connect();
      Reconnecting = false;
      Announce();
      return;
    }
    if (Pending || !WatcherPresent) return;
    if (!Registered) {
      Register();
    } else if (!HostPresent) {
      AskForHost();
    }
  }

  bool Connect() {
    ConnectionName = QStringLiteral("selvara-status-notifier-%1-%2").arg(Number).arg(++Connections);
    Bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, ConnectionName);
    if (!Bus.isConnected() || !Bus.registerVirtualObject(ItemPath, ItemObject.get()) ||
        !Bus.registerVirtualObject(MenuPath, MenuObject.get()) || !Bus.registerService(Service)) {
      Disconnect();
      return false;
    }
    Connected = true;
    WatcherWatch = std::make_unique<QDBusServiceWatcher>(WatcherService, Bus, QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(WatcherWatch.get(), &QDBusServiceWatcher::serviceOwnerChanged, &Context,
                     [this](const QString&, const QString&, const QString& newOwner) {
                       // A watcher that went away took the item with it; a
                       // new one knows nothing of it yet.
                       ++Attempt;
                       Registered = false;
                       Pending = false;
                       Refused = false;
                       HostPresent = true;
                       if (!newOwner.isEmpty()) WaitForMenu();
                       SetWatcherPresent(!newOwner.isEmpty());
                       Register();
                     });
    const bool watcher = Bus.interface()->isServiceRegistered(WatcherService);
    if (watcher) WaitForMenu();
    SetWatcherPresent(watcher);
    Register();
    return true;
  }

  void Disconnect() {
    WatcherWatch.reset();
    if (Connected) {
      Bus.unregisterService(Service);
      Bus.unregisterObject(ItemPath);
      Bus.unregisterObject(MenuPath);
    }
    ++Attempt;
    Connected = false;
    Registered = false;
    Pending = false;
    Refused = false;
    HostPresent = true;
    Bus = QDBusConnection(QString());
    if (!ConnectionName.isEmpty()) QDBusConnection::disconnectFromBus(ConnectionName);
    SetWatcherPresent(false);
  }
};

StatusNotifierItem::StatusNotifierItem(int number, Callbacks callbacks) : state_(std::make_unique<State>()) {
  RegisterTypes();
  State& s = *state_;
  s.Number = number;
  s.Service = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(getpid()).arg(number);
  s.ItemObject =
      std::make_unique<Object>(Introspection(ItemIntrospection), [&s](const QDBusMessage& m) { s.HandleItem(m); });
  s.MenuObject =
      std::make_unique<Object>(Introspection(MenuIntrospection), [&s](const QDBusMessage& m) { s.HandleMenu(m); });
  s.MenuWait.setSingleShot(true);
  QObject::connect(&s.MenuWait, &QTimer::timeout, &s.Context, [&s] { s.MenuIsReady(); });
  s.MenuWait.start(MenuWaitMs);
  s.LastCheck = MonotonicMs();
  // What the first connection finds is read with WatcherPresent, not
  // reported: the caller is still making the icon.
  s.Connect();
  s.Offered = s.Offer();
  s.Callbacks_ = std::move(callbacks);
}

StatusNotifierItem::~StatusNotifierItem() {
  State& s = *state_;
  s.Callbacks_ = Callbacks();  // nothing is reported while the item goes
  s.Disconnect();
}

void StatusNotifierItem::Poll() {
  State& s = *state_;
  const std::uint64_t now = MonotonicMs();
  if (now - s.LastCheck < static_cast<std::uint64_t>(PollMs)) return;
  s.LastCheck = now;
  s.Check();
}

bool StatusNotifierItem::Connected() const { return state_->Connected; }
bool StatusNotifierItem::WatcherPresent() const { return state_->Offer(); }
bool StatusNotifierItem::IsRegistered() const { return state_->Registered; }
const QString& StatusNotifierItem::ServiceName() const { return state_->Service; }

void StatusNotifierItem::SetIcon(const Picture* picture) {
  State& s = *state_;
  // The pictures never change: the one given last needs no new pixmaps.
  if (picture == s.IconSource && (picture != nullptr || s.Icon.isEmpty())) return;
  s.IconSource = picture;
  PixmapList icon = PixmapsOf(picture);
  if (icon == s.Icon) return;
  s.Icon = std::move(icon);
  if (s.Heard()) s.Signal(ItemPath, ItemInterface, QStringLiteral("NewIcon"));
}

void StatusNotifierItem::SetTip(const QString& tip) {
  State& s = *state_;
  if (tip == s.Tip) return;
  s.Tip = tip;
  if (s.Heard()) s.Signal(ItemPath, ItemInterface, QStringLiteral("NewToolTip"));
}

void StatusNotifierItem::SetMenu(const std::vector<ExportedEntry>& entries) {
  State& s = *state_;
  // A menu with a text on every entry lets the item be offered to a watcher.
  const bool labelled = !entries.empty() && std::all_of(entries.begin(), entries.end(), [](const ExportedEntry& e) {
    return e.Separator || !e.Label.isEmpty();
  });
  const MenuChange change = s.Menu.Set(entries);
  if (!s.Heard() || change.None()) {
    if (labelled) s.MenuIsReady();
    return;
  }
  if (change.NewLayout) {
    s.Signal(MenuPath, MenuInterface, QStringLiteral("LayoutUpdated"), {s.Menu.Revision(), 0});
    if (labelled) s.MenuIsReady();
    return;
  }
  ItemPropertiesList changed;
  for (const MenuChange::Changed& c : change.Properties) {
    QVariantMap props;
    if (c.Label) props.insert(QStringLiteral("label"), *c.Label);
    if (c.Png) props.insert(QStringLiteral("icon-data"), *c.Png);
    changed.append(sni::ItemProperties{c.Id, props});
  }
  RemovedPropertiesList removed;
  for (const int id : change.PictureRemoved) removed.append(RemovedProperties{id, {QStringLiteral("icon-data")}});
  s.Signal(MenuPath, MenuInterface, QStringLiteral("ItemsPropertiesUpdated"),
           {QVariant::fromValue(changed), QVariant::fromValue(removed)});
  if (labelled) s.MenuIsReady();
}

}  // namespace platform
