/*
 * Script.cpp - reading the dialog script: tokens, then one grammar rule per verb.
 */
#include <PrintDialogHost/Script.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace PrintDialogHost {
namespace {

// One word or string of a script line. quoted tells the two apart, so the word yes and the string
// "yes" are read differently. For a string, text holds the characters with the escapes already
// undone.
struct Token {
  std::string text;
  bool quoted = false;
};

/* A line's complaint; caught per line and turned into "line N: ...". */
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/* Splits a line into words and strings; a '#' outside a string ends it. */
std::vector<Token> Tokenize(const std::string &line, std::string &source) {
  std::vector<Token> tokens;
  // end starts at the line's length and moves back to a '#' when one is found, so the source built
  // below stops before the comment.
  size_t i = 0, end = line.size();
  while (i < end) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // The scan reaches this point only between tokens, so a '#' inside a string stays text.
    // Example: click print # go gives the two tokens click and print, and the source "click
    // print".
    if (c == '#') {
      end = i;
      break;
    }
    Token token;
    if (c == '"') {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\') {
          if (i >= line.size() || (line[i] != '"' && line[i] != '\\'))
            throw ScriptError("only \\\" and \\\\ may follow a backslash in a string");
          d = line[i++];
        }
        token.text += d;
      }
      if (!closed) throw ScriptError("the string is not closed with a double quote");
      // After the closing quote only a blank, a '#' or the line's end may come, so "a"b is refused
      // instead of being split into two tokens.
      if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#')
        throw ScriptError("a string must be followed by a space");
    } else {
      // A word stops before a double quote, so abc"d" gives the word abc and then the string d. A
      // word always holds at least the character c, because c is not a blank, '#' or quote here.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"' &&
             line[i] != '#')
        token.text += line[i++];
    }
    tokens.push_back(std::move(token));
  }
  // source is the line up to any comment, trimmed of blanks at both ends. Error messages and
  // failures quote it to show which line they mean.
  source = line.substr(0, end);
  while (!source.empty() && (source.back() == ' ' || source.back() == '\t' || source.back() == '\r'))
    source.pop_back();
  // A line of only blanks finds no such character, and source becomes empty.
  size_t first = source.find_first_not_of(" \t");
  source = first == std::string::npos ? std::string() : source.substr(first);
  return tokens;
}

/* Reads the tokens of one line in order, each read naming what it expects. */
class Reader {
 public:
  // The reader keeps a reference, so the token vector must outlive it. next_ only moves forward,
  // and nothing is ever put back.
  explicit Reader(const std::vector<Token> &tokens) : tokens_(tokens) {}

  bool AtEnd() const { return next_ >= tokens_.size(); }
  // Lets a rule look at the next token and choose a branch without using it up. It returns null at
  // the end of the line.
  const Token *Peek() const { return AtEnd() ? nullptr : &tokens_[next_]; }

  // Take throws when no token is left, so every read must name what it expected; that name goes
  // into the message.
  std::string Word(const char *what) {
    const Token &t = Take(what);
    if (t.quoted) throw ScriptError(std::string("expected ") + what + ", found the string \"" + t.text + "\"");
    return t.text;
  }
  // Accepts letters, digits, '.', '_' and '-' only: print.button passes, while a/b and any string
  // are refused.
  std::string Control() {
    std::string name = Word("a control name");
    for (char c : name)
      if (!(isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-'))
        throw ScriptError("\"" + name + "\" is not a control name");
    return name;
  }
  std::string String(const char *what) {
    const Token &t = Take(what);
    if (!t.quoted) throw ScriptError(std::string("expected ") + what + " in double quotes, found " + t.text);
    return t.text;
  }
  // A number is a bare word, so the string "3" is refused with the string's text in the message.
  long Number(const char *what) {
    std::string word = Word(what);
    long value = 0;
    if (!ParseNumber(word, value)) throw ScriptError(std::string("expected ") + what + ", found " + word);
    return value;
  }
  /* One of the words of choices, mapped to its value. */
  template <typename T>
  T Choice(const char *what, const std::map<std::string, T> &choices) {
    // Matching is exact and case-sensitive: Yes is not yes.
    std::string word = Word(what);
    auto found = choices.find(word);
    if (found == choices.end()) throw ScriptError(std::string("expected ") + what + ", found " + word);
    return found->second;
  }
  // Every rule ends with this call, so a token left over fails the line instead of being ignored.
  void End() {
    if (!AtEnd()) {
      const Token &t = tokens_[next_];
      throw ScriptError("unexpected " + (t.quoted ? "\"" + t.text + "\"" : t.text) + " at the end of the line");
    }
  }

  // Allows an optional sign and then at least one digit, with nothing else. +7 and -12 pass; an
  // empty word, a lone -, 7x and 0x1F fail. The digit loop keeps out the spaces and prefixes that
  // strtoll would accept. errno catches values beyond long long, and the bounds keep every result
  // within 32 bits even where long is wider, so 2147483648 fails.
  static bool ParseNumber(const std::string &word, long &value) {
    if (word.empty()) return false;
    size_t digits = (word[0] == '-' || word[0] == '+') ? 1 : 0;
    if (digits == word.size()) return false;
    for (size_t i = digits; i < word.size(); ++i)
      if (!isdigit(static_cast<unsigned char>(word[i]))) return false;
    errno = 0;
    long long parsed = strtoll(word.c_str(), nullptr, 10);
    if (errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    value = static_cast<long>(parsed);
    return true;
  }

 private:
  const Token &Take(const char *what) {
    if (AtEnd()) throw ScriptError(std::string("expected ") + what + " at the end of the line");
    return tokens_[next_++];
  }

  const std::vector<Token> &tokens_;
  size_t next_ = 0;
};

// expect accepts both spellings for a flag: yes or true, no or false.
const std::map<std::string, bool> kYesNo = {{"yes", true}, {"true", true}, {"no", false}, {"false", false}};

// Script key names mapped to toolkit keys; delete is the forward delete key, and backspace is the
// key that deletes backwards.
const std::map<std::string, OxaToolkit::Key> kKeys = {
    {"backspace", OxaToolkit::Key::Backspace}, {"delete", OxaToolkit::Key::ForwardDelete},
    {"left", OxaToolkit::Key::Left},           {"right", OxaToolkit::Key::Right},
    {"up", OxaToolkit::Key::Up},               {"down", OxaToolkit::Key::Down},
    {"return", OxaToolkit::Key::Return},       {"enter", OxaToolkit::Key::Enter},
    {"escape", OxaToolkit::Key::Escape},       {"tab", OxaToolkit::Key::Tab}};

// Modifier words mapped to flag bits; the key rule ORs them together.
const std::map<std::string, UInt32> kModifiers = {
    {"shift", shiftKey}, {"option", optionKey}, {"control", controlKey}, {"command", cmdKey}};

// Called after the verb expect has been read. It fills c.property and the operand that this
// property needs. ParseLine's End refuses anything left over.
void ParseExpect(Reader &r, Command &c) {
  c.action = Action::Expect;
  const Token *first = r.Peek();
  if (first == nullptr) throw ScriptError("expected a control name, alert, alerts or window after expect");
  /* The checks that name no control: expect alert "...", alerts N, window "...". */
  if (!first->quoted && first->text == "alerts") {
    r.Word("alerts");
    c.property = Property::AlertCount;
    c.number = r.Number("a number of alerts");
    return;
  }
  if (!first->quoted && (first->text == "alert" || first->text == "window")) {
    bool alert = first->text == "alert";
    // The token is known to be alert or window. This read only uses it up, so its label never
    // reaches a message.
    r.Word("alert");
    c.property = alert ? Property::LastAlert : Property::WindowTitle;
    c.text = r.String(alert ? "a part of the alert's message" : "a window title");
    return;
  }
  c.control = r.Control();
  static const std::map<std::string, Property> kProperties = {
      {"value", Property::Value},     {"min", Property::Minimum},       {"max", Property::Maximum},
      {"text", Property::Text},       {"enabled", Property::Enabled},   {"visible", Property::Visible},
      {"focused", Property::Focused}, {"items", Property::ItemTexts},   {"selected", Property::Selected},
      {"title", Property::TabTitle}};
  c.property = r.Choice("value, min, max, text, enabled, visible, focused, items, selected or title", kProperties);
  switch (c.property) {
    case Property::Value:
    case Property::Minimum:
    case Property::Maximum:
      c.number = r.Number("a number");
      break;
    case Property::Text:
      c.text = r.String("the text");
      break;
    case Property::Enabled:
    case Property::Visible:
    case Property::Focused:
      c.flag = r.Choice("yes or no", kYesNo);
      break;
    // items takes either a bare number, which turns the property into ItemCount, or one or more
    // strings for the exact list. For example: expect paper items 3, or expect paper items "A4"
    // "Letter".
    case Property::ItemTexts: {
      const Token *t = r.Peek();
      if (t != nullptr && !t->quoted) {
        c.property = Property::ItemCount;
        c.number = r.Number("a number of items or the item texts");
        break;
      }
      c.texts.push_back(r.String("a number of items or the item texts"));
      while (!r.AtEnd()) c.texts.push_back(r.String("an item text"));
      break;
    }
    // selected none leaves numbers empty, which stands for no selection. Otherwise it takes one or
    // more item IDs.
    case Property::Selected: {
      const Token *t = r.Peek();
      if (t != nullptr && !t->quoted && t->text == "none") {
        r.Word("none");
        break;
      }
      c.numbers.push_back(r.Number("item IDs or none"));
      while (!r.AtEnd()) c.numbers.push_back(r.Number("an item ID"));
      break;
    }
    case Property::TabTitle:
      c.number = r.Number("a tab number");
      c.text = r.String("the tab's title");
      break;
    default:
      break;
  }
}

// Parses one line that holds at least one token. The verb picks the rule, each rule reads its
// operands in a fixed order, and End refuses extras. print, preview, pdf and cancel fall to
// default and take no operands.
Command ParseLine(const std::vector<Token> &tokens) {
  Reader r(tokens);
  Command c;
  static const std::map<std::string, Action> kVerbs = {
      {"click", Action::Click},         {"select", Action::Select},       {"check", Action::Check},
      {"type", Action::Type},           {"paste", Action::Paste},         {"key", Action::Key},
      {"selectall", Action::SelectAll}, {"focus", Action::Focus},         {"tab", Action::Tab},
      {"listclick", Action::ListClick}, {"listdouble", Action::ListDouble}, {"answer", Action::Answer},
      {"print", Action::Print},         {"preview", Action::Preview},     {"pdf", Action::SaveAsPDF},
      {"cancel", Action::Cancel},       {"sync", Action::SyncPane},       {"expect", Action::Expect}};
  std::string verb = r.Word("an action");
  auto found = kVerbs.find(verb);
  if (found == kVerbs.end()) throw ScriptError("unknown action \"" + verb + "\"");
  c.action = found->second;
  switch (c.action) {
    case Action::Click:
    case Action::SelectAll:
    case Action::Focus:
      c.control = r.Control();
      break;
    case Action::Select: {
      c.control = r.Control();
      const Token *t = r.Peek();
      // A string selects the item by its text; any other token must be a number.
      if (t != nullptr && t->quoted) {
        c.byText = true;
        c.text = r.String("the item's text");
      } else {
        c.number = r.Number("an item number or the item's text");
      }
      break;
    }
    case Action::Check:
      c.control = r.Control();
      c.flag = r.Choice("on or off", std::map<std::string, bool>{{"on", true}, {"off", false}});
      break;
    case Action::Type:
    case Action::Paste:
      c.control = r.Control();
      c.text = r.String("the text");
      break;
    case Action::Key:
      c.control = r.Control();
      c.key = r.Choice("a key (backspace, delete, left, right, up, down, return, enter, escape, tab)", kKeys);
      while (!r.AtEnd()) c.modifiers |= r.Choice("shift, option, control or command", kModifiers);
      break;
    case Action::Tab:
      c.number = r.Number("a tab number");
      break;
    case Action::ListClick:
    case Action::ListDouble:
      c.control = r.Control();
      c.number = r.Number("a row number");
      break;
    case Action::Answer:
      c.number = r.Number("a button number (1, 2 or 3)");
      // The range is checked here, so a bad button number stops the script at parse time before
      // anything is played.
      if (c.number < 1 || c.number > 3) throw ScriptError("an alert has buttons 1, 2 and 3 only");
      break;
    case Action::SyncPane:
      c.flag = r.Choice("pane or ticket", std::map<std::string, bool>{{"pane", true}, {"ticket", false}});
      // sync pane and sync ticket share one rule. ticket becomes its own action, so the runner
      // tests the action and not flag.
      if (!c.flag) c.action = Action::SyncTicket;
      break;
    case Action::Expect:
      ParseExpect(r, c);
      break;
    default:
      break;
  }
  r.End();
  return c;
}

} // namespace

// The first error stops reading and returns false, with error set to "line N: ..."; commands keeps
// the lines parsed before it. N counts from 1 and includes blank and comment lines, which make no
// command. in.bad() separates a failed read from the normal end of input.
bool ParseScript(std::istream &in, std::vector<Command> &commands, std::string &error) {
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    try {
      std::string source;
      std::vector<Token> tokens = Tokenize(line, source);
      if (tokens.empty()) continue;
      Command command = ParseLine(tokens);
      command.line = number;
      command.source = source;
      commands.push_back(std::move(command));
    } catch (const ScriptError &e) {
      error = "line " + std::to_string(number) + ": " + e.what();
      return false;
    }
  }
  if (in.bad()) {
    error = "the script could not be read";
    return false;
  }
  return true;
}

} // namespace PrintDialogHost
