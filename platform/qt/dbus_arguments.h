// The arguments of the calls a peer makes on the status notifier item and
// its exported menu, read only after the call's signature has been checked
// against the method's: a peer may send any types (Qt's demarshalling does
// not check the contents of containers), and a wrong one is answered with
// org.freedesktop.DBus.Error.InvalidArgs before any argument is read. Pure
// functions of the call's member, signature and arguments.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <utility>
#include <variant>
#include <vector>

namespace platform {
namespace dbus_arguments {

// The error to answer a call with: its D-Bus name and a text.
struct CallError {
  QString Name;
  QString Text;
};

// The methods of org.freedesktop.DBus.Properties, Introspectable and Peer
// that both objects answer.
struct CommonCall {
  enum class Method { Introspect, Ping, Get, GetAll, Set };
  Method Kind = Method::Ping;
  QString Interface;  // Get, GetAll, Set: the interface asked about
  QString Name;       // Get, Set: the property
};

// The item's methods: a press at a point (Activate, SecondaryActivate,
// ContextMenu) or a turn of the wheel (Scroll, which x carries).
struct ItemCall {
  enum class Method { Activate, SecondaryActivate, ContextMenu, Scroll };
  Method Kind = Method::Activate;
  int X = 0;
  int Y = 0;
};

// The menu's methods. Ids are given once each, in their first order.
struct MenuCall {
  enum class Method { GetLayout, GetGroupProperties, GetProperty, Event, EventGroup, AboutToShow, AboutToShowGroup };
  Method Kind = Method::GetLayout;
  int Id = 0;                                   // GetLayout's parent; GetProperty's, Event's and AboutToShow's entry
  int Depth = 0;                                // GetLayout
  QString Name;                                 // GetProperty's property; Event's event
  QStringList Names;                            // GetLayout's and GetGroupProperties' property names
  QList<int> Ids;                               // GetGroupProperties, AboutToShowGroup
  std::vector<std::pair<int, QString>> Events;  // EventGroup: entry and event, in order
};

// Each returns the call, or the error to answer: UnknownMethod for a member
// the interface does not have, InvalidArgs for any other signature than the
// method's. ReadCommon returns std::monostate for a call of none of the
// common interfaces (the object's own interface then reads it).
std::variant<std::monostate, CommonCall, CallError> ReadCommon(const QString& interface, const QString& member,
                                                               const QString& signature, const QVariantList& args);
std::variant<ItemCall, CallError> ReadItemCall(const QString& member, const QString& signature,
                                               const QVariantList& args);
std::variant<MenuCall, CallError> ReadMenuCall(const QString& member, const QString& signature,
                                               const QVariantList& args);

}  // namespace dbus_arguments
}  // namespace platform
