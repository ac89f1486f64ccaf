// The exported menu as data: the D-Bus ids the entries get, their labels,
// and the one signal a new set of entries calls for.
#include "platform/qt/exported_menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace platform {
namespace {

// The picture goes in as a C string, so its bytes end at the first NUL; left out, it is an empty
// array, which stands for an entry without a picture.
ExportedEntry Text(UINT id, const char* label, const char* png = "") {
  return ExportedEntry{false, id, QString::fromUtf8(label), QByteArray(png)};
}
ExportedEntry Separator() { return ExportedEntry{true, 0, QString(), QByteArray()}; }

// Separators are listed too, so the position in the result is the place in the menu.
std::vector<int> Ids(const ExportedMenu& menu) {
  std::vector<int> ids;
  for (const ExportedMenu::Entry& e : menu.Entries()) ids.push_back(e.DBusId);
  return ids;
}

// A doubled ampersand is a literal one and is consumed as a pair from the left: in "&&&x" the
// first two give "&" and the third marks the x, hence "&_x". An ampersand with nothing after it is
// dropped, and an underscore already in the text is doubled so that it does not read as a
// mnemonic.
TEST(ExportedMenu, LabelsTurnTheProgramsMnemonicsIntoUnderscores) {
  struct Case {
    const char* Given;
    const char* Label;
  };
  const Case cases[] = {
      {"Help", "Help"},
      {"&Help", "_Help"},
      {"About...", "About..."},
      {"a&&b", "a&b"},
      {"snake_case", "snake__case"},
      {"x&", "x"},
      {"&&&x", "&_x"},
      {"", ""},
      {"Mond 12\u00a0%", "Mond 12\u00a0%"},
  };
  for (const Case& c : cases) EXPECT_EQ(LabelOf(QString::fromUtf8(c.Given)).toStdString(), c.Label) << c.Given;
}

TEST(ExportedMenu, IdsAreTheProgramsWhereEachNamesOneEntryElseByPlace) {
  ExportedMenu menu;
  EXPECT_EQ(menu.Revision(), 1u);
  // Only 1 and 253 can keep their ids. The separator and the 0 have none of their own, 7 occurs
  // twice, and PlaceIds itself lies in the range kept for places, where it could clash with the
  // entry at place 0.
  const MenuChange first = menu.Set({Text(1, "a"), Separator(), Text(7, "b"), Text(7, "c"), Text(0, "d"),
                                     Text(static_cast<UINT>(PlaceIds), "e"), Text(253, "Help")});
  EXPECT_TRUE(first.NewLayout);
  EXPECT_TRUE(first.Properties.empty());
  EXPECT_EQ(menu.Revision(), 2u);
  // A substitute id is PlaceIds plus the zero-based place in the whole list, separators counted:
  // the two 7s at places 2 and 3 become PlaceIds + 2 and PlaceIds + 3.
  EXPECT_EQ(Ids(menu),
            (std::vector<int>{1, PlaceIds + 1, PlaceIds + 2, PlaceIds + 3, PlaceIds + 4, PlaceIds + 5, 253}));
  ASSERT_NE(menu.Find(253), nullptr);
  EXPECT_EQ(menu.Find(253)->Given.Label, QStringLiteral("Help"));
  EXPECT_EQ(menu.Find(0), nullptr);  // the root
  EXPECT_EQ(menu.Find(7), nullptr);  // given twice
}

// From the menu {1 "a" with picture P, separator, 2 "b"} to each next set.
TEST(ExportedMenu, ANewSetIsANewLayoutOrTheChangedPropertiesOrNothing) {
  using Changed = MenuChange::Changed;
  // Properties carries the id, the converted label and the picture, with empty braces for a part
  // that did not change. A picture that went is listed by id in PictureRemoved instead, so one
  // entry can appear in both.
  struct Case {
    const char* Name;
    std::vector<ExportedEntry> Next;
    bool NewLayout;
    std::vector<Changed> Properties;
    std::vector<int> PictureRemoved;
  };
  // A repeated id forces a new layout because both entries lose it and get ids by place.
  const Case cases[] = {
      {"the same", {Text(1, "a", "P"), Separator(), Text(2, "b")}, false, {}, {}},
      {"a label", {Text(1, "a", "P"), Separator(), Text(2, "&c")}, false, {Changed{2, QStringLiteral("_c"), {}}}, {}},
      {"a picture",
       {Text(1, "a", "Q"), Separator(), Text(2, "b", "R")},
       false,
       {Changed{1, {}, QByteArray("Q")}, Changed{2, {}, QByteArray("R")}},
       {}},
      {"a picture gone and a label",
       {Text(1, "z"), Separator(), Text(2, "b")},
       false,
       {Changed{1, QStringLiteral("z"), {}}},
       {1}},
      {"an entry more", {Text(1, "a", "P"), Separator(), Text(2, "b"), Text(3, "c")}, true, {}, {}},
      {"an entry less", {Text(1, "a", "P"), Separator()}, true, {}, {}},
      {"two swapped", {Text(2, "b"), Separator(), Text(1, "a", "P")}, true, {}, {}},
      {"a separator for a text", {Text(1, "a", "P"), Separator(), Separator()}, true, {}, {}},
      {"an id given twice", {Text(1, "a", "P"), Separator(), Text(1, "b")}, true, {}, {}},
  };
  for (const Case& c : cases) {
    ExportedMenu menu;
    menu.Set({Text(1, "a", "P"), Separator(), Text(2, "b")});
    // Read after the first Set, which already raised it.
    const unsigned revision = menu.Revision();
    const MenuChange change = menu.Set(c.Next);
    EXPECT_EQ(change.NewLayout, c.NewLayout) << c.Name;
    EXPECT_EQ(change.Properties, c.Properties) << c.Name;
    EXPECT_EQ(change.PictureRemoved, c.PictureRemoved) << c.Name;
    EXPECT_EQ(change.None(), !c.NewLayout && c.Properties.empty() && c.PictureRemoved.empty()) << c.Name;
    EXPECT_EQ(menu.Revision(), revision + (c.NewLayout ? 1u : 0u)) << c.Name;
    // Whatever changed, the menu now holds the new entries.
    ASSERT_EQ(menu.Entries().size(), c.Next.size()) << c.Name;
    for (std::size_t i = 0; i < c.Next.size(); ++i) {
      // Given keeps the label as passed in, "&c" and not "_c".
      EXPECT_EQ(menu.Entries()[i].Given.Label, c.Next[i].Label) << c.Name;
      EXPECT_EQ(menu.Entries()[i].Given.Png, c.Next[i].Png) << c.Name;
    }
  }
}

}  // namespace
}  // namespace platform
