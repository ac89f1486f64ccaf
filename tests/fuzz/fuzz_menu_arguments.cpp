// libFuzzer harness for the arguments of the calls a peer makes on the
// status notifier item and its exported menu: Qt's D-Bus demarshalling of
// a received message, then dbus_arguments' checks and reading.
//
// The input is a call: its first byte picks the method (member, interface
// and object of the item, the menu or the common interfaces, or one the
// objects do not have), the second gives the length of the signature that
// follows, the rest is the body. It is sent as a method call in the wire
// format, by a client written here, to a peer-to-peer connection of Qt's
// (QDBusServer) in this process, whose objects hand every call to the
// readers and answer with what they return; the bus library there refuses
// a message that is not well formed (it closes the connection, and the
// client connects again). A call that is read has the method's signature
// and its ids once each; one that is not gets InvalidArgs or UnknownMethod.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QSet>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>

#include "platform/qt/dbus_arguments.h"

namespace {

using namespace platform::dbus_arguments;

struct Method {
  const char* Path;
  const char* Interface;
  const char* Member;
};
constexpr Method Methods[] = {
    {"/StatusNotifierMenu", "com.canonical.dbusmenu", "GetLayout"},
    {"/StatusNotifierMenu", "com.canonical.dbusmenu", "GetGroupProperties"},
    {"/StatusNotifierMenu", "com.canonical.dbusmenu", "GetProperty"},
    {"/StatusNotifierMenu", "com.canonical.dbusmenu", "Event"},
    {"/StatusNotifierMenu", "com.canonical.dbusmenu", "EventGroup"},
    {"/StatusNotifierMenu", "com.canonical.dbusmenu", "AboutToShow"},
    {"/StatusNotifierMenu", "com.canonical.dbusmenu", "AboutToShowGroup"},
    {"/StatusNotifierMenu", "com.canonical.dbusmenu", "Unknown"},
    {"/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate"},
    {"/StatusNotifierItem", "org.kde.StatusNotifierItem", "SecondaryActivate"},
    {"/StatusNotifierItem", "org.kde.StatusNotifierItem", "ContextMenu"},
    {"/StatusNotifierItem", "org.kde.StatusNotifierItem", "Scroll"},
    {"/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get"},
    {"/StatusNotifierItem", "org.freedesktop.DBus.Properties", "GetAll"},
    {"/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Set"},
    {"/StatusNotifierItem", "org.freedesktop.DBus.Introspectable", "Introspect"},
};

const char* SignatureOf(const QString& member) {
  static const struct {
    const char* Member;
    const char* Signature;
  } Known[] = {{"GetLayout", "iias"},     {"GetGroupProperties", "aias"}, {"GetProperty", "is"},     {"Event", "isvu"},
               {"EventGroup", "a(isvu)"}, {"AboutToShow", "i"},           {"AboutToShowGroup", "ai"}};
  for (const auto& k : Known)
    if (member == QLatin1String(k.Member)) return k.Signature;
  return nullptr;
}

bool IsError(const CallError& e) {
  return e.Name == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs") ||
         e.Name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod");
}

// Reads the call as the item's objects do, checks what came out, answers.
class Reader final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return QString(); }
  bool handleMessage(const QDBusMessage& call, const QDBusConnection& connection) override {
    if (call.type() != QDBusMessage::MethodCallMessage) return false;
    const QVariantList args = call.arguments();
    QDBusMessage reply = call.createReply();
    auto answer = [&](const CallError& e) {
      if (!IsError(e)) __builtin_trap();
      reply = call.createErrorReply(e.Name, e.Text);
    };
    const auto common = ReadCommon(call.interface(), call.member(), call.signature(), args);
    if (const auto* commonError = std::get_if<CallError>(&common)) {
      answer(*commonError);
    } else if (std::holds_alternative<CommonCall>(common)) {
    } else if (call.interface() == QLatin1String("org.kde.StatusNotifierItem")) {
      const auto read = ReadItemCall(call.member(), call.signature(), args);
      if (const auto* e = std::get_if<CallError>(&read)) answer(*e);
    } else {
      const auto read = ReadMenuCall(call.member(), call.signature(), args);
      if (const auto* e = std::get_if<CallError>(&read)) {
        answer(*e);
      } else {
        const MenuCall& c = std::get<MenuCall>(read);
        const char* want = SignatureOf(call.member());
        if (want == nullptr || call.signature() != QLatin1String(want)) __builtin_trap();
        QSet<int> seen;
        for (const int id : c.Ids)
          if (seen.contains(id))
            __builtin_trap();
          else
            seen.insert(id);
      }
    }
    connection.send(reply);
    return true;
  }
};

// The D-Bus wire format, little-endian.
struct Writer {
  std::string Bytes;
  void Align(std::size_t n) {
    while (Bytes.size() % n != 0) Bytes.push_back('\0');
  }
  void U8(std::uint8_t v) { Bytes.push_back(static_cast<char>(v)); }
  void U32(std::uint32_t v) {
    Align(4);
    for (int i = 0; i < 4; ++i) Bytes.push_back(static_cast<char>(v >> (8 * i)));
  }
  void Text(const std::string& s) {  // s, o
    U32(static_cast<std::uint32_t>(s.size()));
    Bytes += s;
    Bytes.push_back('\0');
  }
  void Signature(const std::string& s) {  // g
    U8(static_cast<std::uint8_t>(s.size()));
    Bytes += s;
    Bytes.push_back('\0');
  }
  void Field(std::uint8_t code, char type, const std::string& value) {
    Align(8);
    U8(code);
    Signature(std::string(1, type));
    if (type == 'g')
      Signature(value);
    else
      Text(value);
  }
};

std::string MethodCall(const Method& m, const std::string& signature, const std::string& body, std::uint32_t serial) {
  Writer fields;
  fields.Bytes.assign(16, '\0');  // header fields start at 16, so alignments match the message's
  fields.Field(1, 'o', m.Path);
  fields.Field(2, 's', m.Interface);
  fields.Field(3, 's', m.Member);
  if (!signature.empty()) fields.Field(8, 'g', signature);
  const std::string array = fields.Bytes.substr(16);
  Writer w;
  w.U8('l');
  w.U8(1);  // a method call
  w.U8(0);
  w.U8(1);
  w.U32(static_cast<std::uint32_t>(body.size()));
  w.U32(serial);
  w.U32(static_cast<std::uint32_t>(array.size()));
  w.Bytes += array;
  w.Align(8);
  return w.Bytes + body;
}

// Made once and never destroyed: the process ends with libFuzzer's exit,
// after Qt's own statics are gone.
QCoreApplication* App = nullptr;
QDBusServer* Server = nullptr;
Reader* MenuReader = nullptr;
Reader* ItemReader = nullptr;
QDBusConnection* Latest = nullptr;  // the client's connection, kept, or Qt closes it
int Client = -1;
std::uint32_t Serial = 0;

bool SendAll(int fd, const std::string& s) {
  for (std::size_t done = 0; done < s.size();) {
    const ssize_t n = send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Runs Qt's event loop until fd has something to read (or ms pass).
bool Readable(int fd, int ms) {
  for (int i = 0; i < ms; ++i) {
    QCoreApplication::processEvents();
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 1) > 0) return true;
  }
  return false;
}

// Connects to the server and authenticates as this user.
bool Connect() {
  if (Client >= 0) close(Client);
  Client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = Server->address().section(QLatin1Char('='), 1).section(QLatin1Char(','), 0, 0).toLocal8Bit();
  std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
  if (connect(Client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
  std::string uid = std::to_string(getuid()), hex;
  for (const char c : uid) {
    static constexpr char Hex[] = "0123456789abcdef";
    hex += Hex[static_cast<unsigned char>(c) >> 4];
    hex += Hex[c & 15];
  }
  if (!SendAll(Client, std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n")) return false;
  if (!Readable(Client, 2000)) return false;
  char buffer[512];
  const ssize_t n = read(Client, buffer, sizeof buffer);
  if (n < 2 || std::strncmp(buffer, "OK", 2) != 0) return false;
  if (!SendAll(Client, "BEGIN\r\n")) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static int argc = 1;
  static char name[] = "fuzz_menu_arguments";
  static char* argv[] = {name, nullptr};
  App = new QCoreApplication(argc, argv);
  Server = new QDBusServer(QStringLiteral("unix:tmpdir=/tmp"));
  if (!Server->isConnected()) std::abort();
  MenuReader = new Reader;
  ItemReader = new Reader;
  QObject::connect(Server, &QDBusServer::newConnection, [](const QDBusConnection& connection) {
    if (Latest != nullptr) {
      const QString name = Latest->name();
      delete Latest;
      QDBusConnection::disconnectFromPeer(name);
    }
    Latest = new QDBusConnection(connection);
    Latest->registerVirtualObject(QStringLiteral("/StatusNotifierMenu"), MenuReader);
    Latest->registerVirtualObject(QStringLiteral("/StatusNotifierItem"), ItemReader);
  });
  if (!Connect()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const Method& method = Methods[data[0] % std::size(Methods)];
  const std::size_t length = std::min<std::size_t>(data[1], size - 2);
  const std::string signature(reinterpret_cast<const char*>(data + 2), length);
  const std::string body(reinterpret_cast<const char*>(data + 2 + length), size - 2 - length);
  if (!SendAll(Client, MethodCall(method, signature, body, ++Serial))) {
    Connect();
    return 0;
  }
  // The answer, or the connection closed over a message not well formed.
  if (Readable(Client, 2000)) {
    char buffer[65536];
    const ssize_t n = read(Client, buffer, sizeof buffer);
    if (n <= 0) Connect();
    while (n > 0 && Readable(Client, 1) && read(Client, buffer, sizeof buffer) > 0) {
    }
  }
  return 0;
}
