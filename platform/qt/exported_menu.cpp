/*
 * Gives the program's menu entries their D-Bus ids and works out what a new set changes. Set
 * compares ids and separators place by place with the stored entries; a difference replaces the
 * list and raises the revision, otherwise labels and pictures are compared singly.
 */
#include "platform/qt/exported_menu.h"

#include <set>
#include <utility>

namespace platform {

QString LabelOf(const QString& text) {
  QString label;
  label.reserve(text.size() + 2);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('_')) {
      label += QStringLiteral("__");
    } else if (c == QLatin1Char('&') && i + 1 < text.size()) {
      // Takes the next character together with the '&': "&Open" becomes "_Open" and "A && B"
      // becomes "A & B". A lone '&' at the end is dropped.
      ++i;
      label += text[i] == QLatin1Char('&') ? QStringLiteral("&") : QStringLiteral("_") + text[i];
    } else if (c != QLatin1Char('&')) {
      label += c;
    }
  }
  return label;
}

MenuChange ExportedMenu::Set(const std::vector<ExportedEntry>& entries) {
  // The D-Bus ids: the program's, where each names one entry.
  std::vector<Entry> next;
  next.reserve(entries.size());
  std::set<UINT> seen;
  std::set<UINT> twice;
  for (const ExportedEntry& e : entries)
    if (!e.Separator && !seen.insert(e.Id).second) twice.insert(e.Id);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ExportedEntry& e = entries[i];
    // Ids 5, 7, 5 become PlaceIds + 0, 7 and PlaceIds + 2. The upper bound keeps the program's ids
    // apart from those made from places.
    const bool own = !e.Separator && e.Id != 0 && e.Id < static_cast<UINT>(PlaceIds) && twice.count(e.Id) == 0;
    next.push_back(Entry{own ? static_cast<int>(e.Id) : PlaceIds + static_cast<int>(i), e});
  }
  MenuChange change;
  bool sameLayout = next.size() == entries_.size();
  for (std::size_t i = 0; sameLayout && i < next.size(); ++i)
    sameLayout = next[i].DBusId == entries_[i].DBusId && next[i].Given.Separator == entries_[i].Given.Separator;
  if (!sameLayout) {
    entries_ = std::move(next);
    ++revision_;
    change.NewLayout = true;
    return change;
  }
  for (std::size_t i = 0; i < next.size(); ++i) {
    Entry& old = entries_[i];
    ExportedEntry& now = next[i].Given;
    if (now.Separator) continue;
    MenuChange::Changed changed{old.DBusId, std::nullopt, std::nullopt};
    if (now.Label != old.Given.Label) changed.Label = LabelOf(now.Label);
    if (now.Png != old.Given.Png) {
      if (now.Png.isEmpty())
        change.PictureRemoved.push_back(old.DBusId);
      else
        changed.Png = now.Png;
    }
    if (changed.Label || changed.Png) change.Properties.push_back(std::move(changed));
    // Moved only after the comparisons, which need both the old and the new values.
    old.Given = std::move(now);
  }
  return change;
}

const ExportedMenu::Entry* ExportedMenu::Find(int id) const {
  for (const Entry& e : entries_)
    if (e.DBusId == id) return &e;
  return nullptr;
}

}  // namespace platform
