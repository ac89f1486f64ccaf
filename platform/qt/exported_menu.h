// The exported menu as data, apart from the bus: the entries the program
// gives, the D-Bus ids they get, their labels, and what a new set of
// entries changes (the one signal to send for it, if any).
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "platform/runtime/types.h"

namespace platform {

// One entry of the exported menu: a separator, or a text with the
// program's id and an optional picture as PNG bytes.
struct ExportedEntry {
  bool Separator = false;
  UINT Id = 0;
  QString Label;  // as the program gave it ('&' before a mnemonic letter)
  QByteArray Png;
};

// The program's text as a dbusmenu label: '&' marks the mnemonic there
// ("&&" is an '&'), '_' here ("__" is an '_').
QString LabelOf(const QString& text);

// D-Bus ids of entries the program's id cannot name (separators, an id
// given twice, 0 or one too large) are this plus the entry's place.
inline constexpr int PlaceIds = 0x40000000;

// What a new set of entries changes for a host that has read the last one.
struct MenuChange {
  // Another layout (entries added, removed, moved, or a separator where a
  // text was): LayoutUpdated with the new revision, nothing else.
  bool NewLayout = false;
  // Else the entries whose label or picture changed (ItemsPropertiesUpdated):
  // the new label and PNG where they changed, and the entries whose picture
  // went (its removed "icon-data").
  struct Changed {
    int Id = 0;
    std::optional<QString> Label;  // already as a dbusmenu label
    std::optional<QByteArray> Png;
    bool operator==(const Changed&) const = default;
  };
  std::vector<Changed> Properties;
  std::vector<int> PictureRemoved;
  bool None() const { return !NewLayout && Properties.empty() && PictureRemoved.empty(); }
};

class ExportedMenu {
 public:
  struct Entry {
    int DBusId;
    ExportedEntry Given;
  };

  // Takes the entries and says what changed since the last ones.
  MenuChange Set(const std::vector<ExportedEntry>& entries);

  const std::vector<Entry>& Entries() const { return entries_; }
  // Starts at 1 and grows with every new layout.
  unsigned Revision() const { return revision_; }
  // The entry with that D-Bus id, or null (0 is the root, no entry).
  const Entry* Find(int id) const;

 private:
  std::vector<Entry> entries_;
  unsigned revision_ = 1;
};

}  // namespace platform
