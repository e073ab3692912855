#include "platform/IniFile.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/Text.h"

namespace palvero::ini {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// One line of the file as it was read: its text and its own line end ("\r\n", "\n", or empty
// for a last line without one). Lines that a write does not change go back byte for byte.
struct Line {
  std::string text;
  std::string eol;
};

struct Document {
  std::vector<Line> lines;
  std::string eol;  // line end for lines the engine adds: the file's own, CR LF for a new file
};

Document Split(const std::string& content) {
  Document doc;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t nl = content.find('\n', pos);
    Line line;
    if (nl == std::string::npos) {
      line.text = content.substr(pos);
      pos = content.size();
    } else {
      size_t end = nl;
      if (end > pos && content[end - 1] == '\r') --end;
      line.text = content.substr(pos, end - pos);
      line.eol = content.substr(end, nl + 1 - end);
      pos = nl + 1;
    }
    doc.lines.push_back(std::move(line));
  }
  doc.eol = kCrLf;
  for (const Line& line : doc.lines) {
    if (!line.eol.empty()) {
      doc.eol = line.eol;
      break;
    }
  }
  return doc;
}

std::string Join(const Document& doc) {
  std::string out;
  for (const Line& line : doc.lines) out += line.text + line.eol;
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The text of a line as the parser sees it: without the byte-order mark that an editor may put
// at the start of a UTF-8 file.
std::string_view ParseText(const Document& doc, size_t index) {
  std::string_view text = doc.lines[index].text;
  if (index == 0 && text.substr(0, kUtf8Bom.size()) == kUtf8Bom)
    text.remove_prefix(kUtf8Bom.size());
  return text;
}

// "[name]" opens a section; what follows the closing bracket is ignored.
std::optional<std::string_view> SectionName(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty() || text.front() != '[') return std::nullopt;
  size_t close = text.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return text.substr(1, close - 1);
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

// "key=value", blanks around both ignored. Comment lines (";") and lines without "=" hold no key.
std::optional<KeyLine> ParseKey(std::string_view text) {
  std::string_view t = TrimBlanks(text);
  if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return KeyLine{TrimBlanks(t.substr(0, eq)), TrimBlanks(t.substr(eq + 1))};
}

// Where a section and a key stand in the file. The first section of the name counts, and in it
// the first line of the key, as with the profile functions.
struct Location {
  std::optional<size_t> header;   // the section's header line
  std::optional<size_t> key;      // the key's line
  std::optional<size_t> lastKey;  // the section's last key line
};

Location Find(const Document& doc, std::string_view section, std::string_view key) {
  Location loc;
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    std::string_view text = ParseText(doc, i);
    if (auto name = SectionName(text)) {
      if (loc.header) break;
      if (text::EqualsIgnoreCase(*name, section)) loc.header = i;
      continue;
    }
    if (!loc.header) continue;
    if (auto kv = ParseKey(text)) {
      loc.lastKey = i;
      if (!loc.key && text::EqualsIgnoreCase(kv->key, key)) loc.key = i;
    }
  }
  return loc;
}

// A value enclosed in a matching pair of double or single quotes loses them on read.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

std::optional<std::string> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return content.str();
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A name that the file could not hold as given: it would leave its line, or be read back as
// something else.
bool BadSectionName(std::string_view s) {
  return s.empty() || HasLineBreak(s) || s.find(']') != std::string_view::npos ||
         TrimBlanks(s) != s;
}
bool BadKeyName(std::string_view s) {
  return s.empty() || HasLineBreak(s) || s.find('=') != std::string_view::npos ||
         TrimBlanks(s) != s || s.front() == ';' || s.front() == '[';
}

fs::path TemporaryBeside(const fs::path& file) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::ostringstream name;
    name << file.filename().string() << '.' << std::hex << random() << ".tmp";
    fs::path candidate = file.parent_path() / name.str();
    std::error_code ec;
    if (!fs::exists(candidate, ec) && !ec) return candidate;
  }
  return {};
}

// Writes content to a fresh file beside target and renames it over target, so that a reader
// sees either the old file or the new one, never a part. The temporary goes when a step fails.
bool ReplaceFile(const fs::path& target, const std::string& content, std::optional<fs::perms> perms,
                 const SyncFile& sync) {
  fs::path temp = TemporaryBeside(target);
  if (temp.empty()) return false;
  std::error_code ec;
  auto discard = [&] {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return false;
  };
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return discard();
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (out.fail()) return discard();
  }
  if (sync && !sync(temp)) return discard();
  if (perms) {
    fs::permissions(temp, *perms, fs::perm_options::replace, ec);
    if (ec) return discard();
  }
  fs::rename(temp, target, ec);
  if (ec) return discard();
  return true;
}

}  // namespace

std::string GetString(const std::filesystem::path& file, const std::string& section,
                      const std::string& key, const std::string& def, int capacity) {
  if (capacity <= 1) return std::string();
  const size_t limit = static_cast<size_t>(capacity) - 1;
  std::optional<std::string> content = ReadAll(file);
  if (!content) return text::Left(def, limit);
  Document doc = Split(*content);
  Location loc = Find(doc, section, key);
  if (!loc.key) return text::Left(def, limit);
  auto kv = ParseKey(ParseText(doc, *loc.key));
  return text::Left(Unquote(kv->value), limit);
}

bool WriteString(const std::filesystem::path& file, const std::string& section,
                 const std::string& key, const std::string& value, const SyncFile& sync) {
  if (BadSectionName(section) || BadKeyName(key) || HasLineBreak(value)) return false;

  std::error_code ec;
  // Through a symbolic link the file it names is rewritten; the link stays.
  fs::path target = file;
  if (fs::is_symlink(file, ec)) {
    target = fs::canonical(file, ec);
    if (ec) return false;
  }

  Document doc;
  doc.eol = kCrLf;
  std::optional<fs::perms> perms;
  fs::file_status status = fs::status(target, ec);
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) return false;
    // The rename would succeed on a file the user may not write; refuse as the profile
    // functions do. Opening for appending and writing nothing leaves the file as it was.
    if (!std::ofstream(target, std::ios::binary | std::ios::app)) return false;
    std::optional<std::string> content = ReadAll(target);
    if (!content) return false;
    doc = Split(*content);
    perms = status.permissions();
  } else if (ec && ec != std::errc::no_such_file_or_directory) {
    return false;
  }

  Location loc = Find(doc, section, key);
  auto newLine = [&](std::string text) { return Line{std::move(text), doc.eol}; };
  auto insertAt = [&](size_t at, std::vector<Line> lines) {
    // The line before gets a line end of its own when it was the file's last line without one.
    if (at > 0 && doc.lines[at - 1].eol.empty()) doc.lines[at - 1].eol = doc.eol;
    doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at),
                     std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
  };

  if (loc.key) {
    // The key keeps its spelling and indentation; everything after "=" is the new value.
    Line& line = doc.lines[*loc.key];
    size_t eq = line.text.find('=');
    std::string head = line.text.substr(0, eq);
    while (!head.empty() && IsBlank(head.back())) head.pop_back();
    line.text = head + "=" + value;
  } else if (loc.header) {
    size_t at = (loc.lastKey ? *loc.lastKey : *loc.header) + 1;
    insertAt(at, {newLine(key + "=" + value)});
  } else {
    insertAt(doc.lines.size(), {newLine("[" + section + "]"), newLine(key + "=" + value)});
  }
  return ReplaceFile(target, Join(doc), perms, sync);
}

}  // namespace palvero::ini
