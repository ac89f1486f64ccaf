// The embedded pictures: XPM text compiled into the program, read on first use.
#include "platform/core/resources.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// {name, XPM text} of every picture in resources/, generated at build time
// (embed_pictures.cmake).
extern const char* const EmbeddedPictures[][2];
extern const std::size_t EmbeddedPictureCount;

namespace {

// Bounds that keep a damaged header from asking for absurd sizes; the
// pictures of the program are at most 32 x 32 with one character per pixel.
constexpr long MaxSide = 4096;
constexpr long MaxCharsPerPixel = 4;
// 65536 colours at most, so the string indices ParseXpm derives from the header stay small.
constexpr long MaxColours = 1L << 16;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The string literals of a C text, in order, with \" and \\ undone; comments
// and everything outside the quotes skipped. False on an unterminated string.
bool StringLiterals(std::string_view text, std::vector<std::string>* out) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return true;  // the rest is comment
      i = end + 2;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      const std::size_t end = text.find('\n', i + 2);
      if (end == std::string_view::npos) return true;
      i = end + 1;
    } else if (c == '"') {
      std::string literal;
      ++i;
      for (;;) {
        // A literal has to close on its own line; a raw newline or the end of the text inside one
        // fails the whole text.
        if (i >= n || text[i] == '\n') return false;
        if (text[i] == '"') break;
        if (text[i] == '\\') {
          if (i + 1 >= n) return false;
          if (text[i + 1] == '"' || text[i + 1] == '\\') {
            literal += text[i + 1];
          } else {
            // Any other escape stays as its two characters, backslash included, and so counts as
            // two in the length of a row.
            literal += text[i];
            literal += text[i + 1];
          }
          i += 2;
        } else {
          literal += text[i++];
        }
      }
      // Adjacent literals are not joined as a C compiler would join them: each is one entry, since
      // ParseXpm finds header, colours and rows by index.
      out->push_back(std::move(literal));
      ++i;
    } else {
      ++i;
    }
  }
  return true;
}

// The text split at blanks.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    // The words are views into the caller's text, which must outlive them.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// A whole word of decimal digits, within 0..limit.
bool ReadCount(std::string_view word, long limit, long* value) {
  // Nine digits at most keep v below 1000000000, which fits even a 32-bit long, so the sum cannot
  // overflow before the limit is tested.
  if (word.empty() || word.size() > 9) return false;
  long v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > limit) return false;
  *value = v;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Compares without regard to case for ASCII letters only, whatever the locale: "None" and "NONE"
// both match "none".
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    const char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

// "None" (transparent) or "#" with 1 to 4 hex digits per channel, as
// 0xAARRGGBB; each channel kept to its top 8 bits.
bool ReadColour(std::string_view value, std::uint32_t* colour) {
  if (SameLetters(value, "none")) {
    *colour = 0;
    return true;
  }
  // The length alone gives the digits per channel: "#RRGGBB" has 7 characters, (7 - 1) / 3 = 2.
  // Colour names other than None are refused here.
  if (value.size() < 4 || value[0] != '#' || (value.size() - 1) % 3 != 0) return false;
  const std::size_t digits = (value.size() - 1) / 3;
  if (digits > 4) return false;
  std::uint32_t result = 0xFF000000u;
  for (std::size_t channel = 0; channel < 3; ++channel) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < digits; ++k) {
      // With two digits, green (channel 1) starts at value[3], just after "#RR".
      const int d = HexDigit(value[1 + channel * digits + k]);
      if (d < 0) return false;
      v = v * 16 + static_cast<std::uint32_t>(d);
    }
    // One digit is doubled (A: 10 * 17 = 170 = 0xAA, and F reaches the full 255); of three or four
    // the low bits are dropped (0xABC >> 4 = 0xAB). Two digits are already right.
    switch (digits) {
      case 1: v *= 17; break;
      case 3: v >>= 4; break;
      case 4: v >>= 8; break;
      default: break;
    }
    // Red is shifted by 16, green by 8 and blue by 0, under the opaque alpha set at the start.
    result |= v << (8 * (2 - channel));
  }
  *colour = result;
  return true;
}

bool IsColourContext(std::string_view word) {
  return word == "c" || word == "m" || word == "g" || word == "g4" || word == "s";
}

// The colour of one colour line after its key: pairs of a context (c colour,
// g and g4 grey, m mono, s symbolic name) and a value. The colour visual is
// taken first, then the greys, then mono; a symbolic name alone is not
// enough.
bool ReadColourDefinition(std::string_view definition, std::uint32_t* colour) {
  const std::vector<std::string_view> words = Words(definition);
  if (words.empty() || !IsColourContext(words[0])) return false;
  std::map<std::string, std::string> values;
  std::size_t i = 0;
  while (i < words.size()) {
    const std::string context(words[i++]);
    std::string value;
    // A value runs to the next context word, so one of several words is joined again with single
    // blanks; a value word spelled like a context ends it.
    while (i < words.size() && !IsColourContext(words[i])) {
      if (!value.empty()) value += ' ';
      value += words[i++];
    }
    // A context without a value, or given twice, spoils the line.
    if (value.empty() || values.count(context) != 0) return false;
    values[context] = value;
  }
  for (const char* context : {"c", "g", "g4", "m"}) {
    auto it = values.find(context);
    // The first context present decides alone: when its value cannot be read the line fails, with
    // no falling back to the next one.
    if (it != values.end()) return ReadColour(it->second, colour);
  }
  return false;
}

// A picture that does not parse is left out, so FindPicture gives null for it; of two with the
// same name, emplace keeps the first.
std::map<std::string, Picture> ParseEmbedded() {
  std::map<std::string, Picture> pictures;
  for (std::size_t i = 0; i < EmbeddedPictureCount; ++i) {
    Picture picture;
    if (!ParseXpm(EmbeddedPictures[i][1], &picture)) continue;
    picture.Name = EmbeddedPictures[i][0];
    pictures.emplace(picture.Name, std::move(picture));
  }
  return pictures;
}

}  // namespace

// The sides are tested first, so no negative number reaches the casts to size_t.
bool Whole(const Picture& picture) {
  return picture.Width > 0 && picture.Height > 0 &&
         picture.Pixels.size() == static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height);
}

// The result is built apart and moved into *picture only at the end: on false the caller's picture
// is untouched, and on success it keeps the Name it came with.
bool ParseXpm(const std::string& text, Picture* picture) {
  if (picture == nullptr) return false;
  std::vector<std::string> strings;
  if (!StringLiterals(text, &strings) || strings.empty()) return false;

  // "width height colours chars-per-pixel [x-hot y-hot] [XPMEXT]"
  const std::vector<std::string_view> header = Words(strings[0]);
  long width = 0, height = 0, colours = 0, cpp = 0;
  if (header.size() < 4 || !ReadCount(header[0], MaxSide, &width) || !ReadCount(header[1], MaxSide, &height) ||
      !ReadCount(header[2], MaxColours, &colours) || !ReadCount(header[3], MaxCharsPerPixel, &cpp)) {
    return false;
  }
  if (width < 1 || height < 1 || colours < 1 || cpp < 1) return false;
  std::size_t extra = 4;
  long hot = 0;
  // A hot spot counts only as a pair and its values are dropped; a single extra number leaves a
  // word over, and the header is refused below.
  if (header.size() >= 6 && ReadCount(header[4], MaxSide, &hot) && ReadCount(header[5], MaxSide, &hot)) extra = 6;
  bool extensions = false;
  if (extra < header.size() && header[extra] == "XPMEXT") {
    extensions = true;
    ++extra;
  }
  if (extra != header.size()) return false;

  // Entry 0 is the header, then come the colours, then the rows: with 2 colours and height 32,
  // rows are entries 3 to 34 and end is 35.
  const std::size_t rowsAt = 1 + static_cast<std::size_t>(colours);
  const std::size_t end = rowsAt + static_cast<std::size_t>(height);
  // Without XPMEXT the count must match exactly; with it, whatever follows the rows is ignored.
  if (strings.size() < end || (!extensions && strings.size() != end)) return false;

  const std::size_t keyLength = static_cast<std::size_t>(cpp);
  std::map<std::string, std::uint32_t> palette;
  for (std::size_t i = 1; i < rowsAt; ++i) {
    const std::string& line = strings[i];
    // The key is cut by position and not by splitting at blanks, because a blank is a valid key
    // character.
    if (line.size() <= keyLength) return false;
    std::uint32_t colour = 0;
    if (!ReadColourDefinition(std::string_view(line).substr(keyLength), &colour)) return false;
    if (!palette.emplace(line.substr(0, keyLength), colour).second) return false;
  }

  Picture result;
  result.Name = picture->Name;
  result.Width = static_cast<int>(width);
  result.Height = static_cast<int>(height);
  const std::size_t rowLength = static_cast<std::size_t>(width) * keyLength;
  // Rows are measured before anything is reserved, so a header claiming 4096 x 4096 gets no memory
  // unless the text really has that many pixels.
  for (std::size_t r = rowsAt; r < end; ++r) {
    if (strings[r].size() != rowLength) return false;
  }
  result.Pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::string key(keyLength, ' ');
  for (std::size_t r = rowsAt; r < end; ++r) {
    for (std::size_t x = 0; x < rowLength; x += keyLength) {
      key.assign(strings[r], x, keyLength);
      auto it = palette.find(key);
      // A key that no colour line defined fails the whole picture.
      if (it == palette.end()) return false;
      result.Pixels.push_back(it->second);
    }
  }
  *picture = std::move(result);
  return true;
}

const Picture* FindPicture(const std::string& name) {
  // Parsed once, on the first call, and never changed afterwards, so the pointers handed out stay
  // valid while the program runs.
  static const std::map<std::string, Picture> pictures = ParseEmbedded();
  auto it = pictures.find(name);
  return it == pictures.end() ? nullptr : &it->second;
}

Picture ScalePicture(const Picture& picture, int width, int height) {
  Picture scaled;
  scaled.Name = picture.Name;
  // An impossible size or a picture that is not whole gives a 0 x 0 picture with only the name,
  // which Whole rejects.
  if (width < 1 || height < 1 || !Whole(picture)) return scaled;
  scaled.Width = width;
  scaled.Height = height;
  scaled.Pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // Each target pixel takes the source pixel under its centre.
  for (int y = 0; y < height; ++y) {
    // Doubling keeps the half of the centre in whole numbers: from height 2 to 4, y = 0..3 gives
    // 2/8, 6/8, 10/8, 14/8, so rows 0, 0, 1, 1. The result stays below picture.Height.
    const int sy = static_cast<int>((2LL * y + 1) * picture.Height / (2LL * height));
    for (int x = 0; x < width; ++x) {
      const int sx = static_cast<int>((2LL * x + 1) * picture.Width / (2LL * width));
      scaled.Pixels.push_back(picture.At(sx, sy));
    }
  }
  return scaled;
}

Picture MirrorPicture(const Picture& picture) {
  Picture mirrored = picture;
  if (!Whole(picture)) return mirrored;
  for (int y = 0; y < picture.Height; ++y) {
    for (int x = 0; x < picture.Width; ++x) {
      // Reads from the original and writes to the copy, so no pixel is overwritten before it is
      // read.
      mirrored.Pixels[static_cast<std::size_t>(y * picture.Width + x)] = picture.At(picture.Width - 1 - x, y);
    }
  }
  return mirrored;
}

// Names come straight from the table, in its order and without parsing, so a listed name does not
// prove that FindPicture has the picture.
std::vector<std::string> PictureNames() {
  std::vector<std::string> names;
  names.reserve(EmbeddedPictureCount);
  for (std::size_t i = 0; i < EmbeddedPictureCount; ++i) names.emplace_back(EmbeddedPictures[i][0]);
  return names;
}

}  // namespace platform
