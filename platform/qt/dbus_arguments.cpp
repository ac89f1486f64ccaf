/*
 * Turns the raw arguments of a D-Bus call into a typed call or an error reply. Each reader walks a
 * static table of methods, matches the member, compares the signature and only then converts the
 * values by position, so the converters do no type checks of their own. The arguments passed in
 * must therefore be the ones the signature describes. ReadCommon also matches the interface, and
 * can decline a call so that another reader may take it.
 */
#include "platform/qt/dbus_arguments.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QSet>

namespace platform {
namespace dbus_arguments {

namespace {

const QString InvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString UnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");

// Get called with the signature "s" is answered with the text "Get takes (ss), not (s)".
CallError WrongSignature(const QString& member, const QString& want, const QString& got) {
  return CallError{InvalidArgs, QStringLiteral("%1 takes (%2), not (%3)").arg(member, want, got)};
}

CallError NoSuchMethod(const QString& member) { return CallError{UnknownMethod, member}; }

// The signature's arguments have been checked: the values are of these
// types. Qt hands an "as" over as a string list and other arrays as a
// QDBusArgument to read.
int Int(const QVariant& v) { return v.toInt(); }
QString String(const QVariant& v) { return v.toString(); }
QStringList Strings(const QVariant& v) { return qdbus_cast<QStringList>(v); }

// An "ai", each id once, in the order first given.
QList<int> Ids(const QVariant& v) {
  // The list keeps the order and the set only answers whether an id was seen: 5, 3, 5 gives 5, 3.
  QList<int> ids;
  QSet<int> seen;
  for (const int id : qdbus_cast<QList<int>>(v)) {
    if (seen.contains(id)) continue;
    seen.insert(id);
    ids.append(id);
  }
  return ids;
}

// An "a(isvu)": entry and event of each, the data and time left unread
// beyond the variant itself (the menu has no use for them).
std::vector<std::pair<int, QString>> Events(const QVariant& v) {
  std::vector<std::pair<int, QString>> events;
  // Being const, the argument selects the reading overloads of beginStructure and endStructure; on
  // a non-const one the same calls would select those for writing.
  const QDBusArgument arg = v.value<QDBusArgument>();
  arg.beginArray();
  while (!arg.atEnd()) {
    int id = 0;
    QString event;
    QDBusVariant data;
    uint timestamp = 0;
    arg.beginStructure();
    // The reads must follow the order of the signature, i, s, v, u, as each one moves the argument
    // on to the next value.
    arg >> id >> event >> data >> timestamp;
    arg.endStructure();
    events.emplace_back(id, event);
  }
  arg.endArray();
  return events;
}

}  // namespace

std::variant<std::monostate, CommonCall, CallError> ReadCommon(const QString& interface, const QString& member,
                                                               const QString& signature, const QVariantList& args) {
  struct Method {
    const char* Interface;
    const char* Member;
    const char* Signature;
    CommonCall::Method Kind;
  };
  static constexpr Method Methods[] = {
      {"org.freedesktop.DBus.Introspectable", "Introspect", "", CommonCall::Method::Introspect},
      {"org.freedesktop.DBus.Peer", "Ping", "", CommonCall::Method::Ping},
      {"org.freedesktop.DBus.Properties", "Get", "ss", CommonCall::Method::Get},
      {"org.freedesktop.DBus.Properties", "GetAll", "s", CommonCall::Method::GetAll},
      {"org.freedesktop.DBus.Properties", "Set", "ssv", CommonCall::Method::Set},
  };
  // Separates two kinds of miss: an unknown member of a listed interface is an error, while an
  // interface not in the table is no error and yields std::monostate.
  bool knownInterface = false;
  for (const Method& m : Methods) {
    if (interface != QLatin1String(m.Interface)) continue;
    knownInterface = true;
    if (member != QLatin1String(m.Member)) continue;
    if (signature != QLatin1String(m.Signature)) return WrongSignature(member, QLatin1String(m.Signature), signature);
    CommonCall call{m.Kind, QString(), QString()};
    // The number of arguments decides what is filled: nothing for Introspect and Ping, the
    // interface for GetAll, interface and property for Get and Set. The value given to Set is not
    // carried in the call.
    if (!args.isEmpty()) call.Interface = String(args[0]);
    if (args.size() > 1) call.Name = String(args[1]);
    return call;
  }
  if (knownInterface) return NoSuchMethod(member);
  return std::monostate{};
}

std::variant<ItemCall, CallError> ReadItemCall(const QString& member, const QString& signature,
                                               const QVariantList& args) {
  struct Method {
    const char* Member;
    const char* Signature;
    ItemCall::Method Kind;
  };
  static constexpr Method Methods[] = {
      {"Activate", "ii", ItemCall::Method::Activate},
      {"SecondaryActivate", "ii", ItemCall::Method::SecondaryActivate},
      {"ContextMenu", "ii", ItemCall::Method::ContextMenu},
      {"Scroll", "is", ItemCall::Method::Scroll},
  };
  for (const Method& m : Methods) {
    if (member != QLatin1String(m.Member)) continue;
    if (signature != QLatin1String(m.Signature)) return WrongSignature(member, QLatin1String(m.Signature), signature);
    // Scroll's second argument is a string, not a number, so it is not converted and Y stays 0:
    // 120 with "vertical" gives X 120, Y 0.
    return ItemCall{m.Kind, Int(args[0]), m.Kind == ItemCall::Method::Scroll ? 0 : Int(args[1])};
  }
  return NoSuchMethod(member);
}

std::variant<MenuCall, CallError> ReadMenuCall(const QString& member, const QString& signature,
                                               const QVariantList& args) {
  struct Method {
    const char* Member;
    const char* Signature;
    MenuCall::Method Kind;
  };
  static constexpr Method Methods[] = {
      {"GetLayout", "iias", MenuCall::Method::GetLayout},
      {"GetGroupProperties", "aias", MenuCall::Method::GetGroupProperties},
      {"GetProperty", "is", MenuCall::Method::GetProperty},
      {"Event", "isvu", MenuCall::Method::Event},
      {"EventGroup", "a(isvu)", MenuCall::Method::EventGroup},
      {"AboutToShow", "i", MenuCall::Method::AboutToShow},
      {"AboutToShowGroup", "ai", MenuCall::Method::AboutToShowGroup},
  };
  for (const Method& m : Methods) {
    if (member != QLatin1String(m.Member)) continue;
    if (signature != QLatin1String(m.Signature)) return WrongSignature(member, QLatin1String(m.Signature), signature);
    MenuCall call;
    call.Kind = m.Kind;
    // Each case fills just the fields its method uses, and the others keep their defaults. Event
    // shares the case of GetProperty because both begin with an id and a string; its data and
    // timestamp are not taken over.
    switch (m.Kind) {
      case MenuCall::Method::GetLayout:
        call.Id = Int(args[0]);
        call.Depth = Int(args[1]);
        call.Names = Strings(args[2]);
        break;
      case MenuCall::Method::GetGroupProperties:
        call.Ids = Ids(args[0]);
        call.Names = Strings(args[1]);
        break;
      case MenuCall::Method::GetProperty:
      case MenuCall::Method::Event:
        call.Id = Int(args[0]);
        call.Name = String(args[1]);
        break;
      case MenuCall::Method::EventGroup: call.Events = Events(args[0]); break;
      case MenuCall::Method::AboutToShow: call.Id = Int(args[0]); break;
      case MenuCall::Method::AboutToShowGroup: call.Ids = Ids(args[0]); break;
    }
    return call;
  }
  return NoSuchMethod(member);
}

}  // namespace dbus_arguments
}  // namespace platform
