/*
 * Nib.cpp - nibs in our own format (see NIBFORMAT.md beside src/): a NAME.nib
 * folder holding objects.xml. The whole file is read and checked when the
 * reference is made, so a nib with a mistake fails there, with the reason
 * written to standard error, rather than giving half a window later.
 */
#include "CFURLInternal.h"
#include "Toolkit.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace OxaToolkitInternal;
using OxaToolkit::ControlKind;

namespace {

// One control as the nib describes it, kept apart from any real control. An empty optional means
// the nib gave no such attribute, so Build leaves the control's own setting. The children field
// holds the controls nested inside it, read recursively.
struct ControlSpec {
  ControlKind kind = ControlKind::UserPane;
  std::string name;
  std::optional<ControlID> id;
  Rect bounds{};
  std::optional<SInt32> value, minimum, maximum;
  std::string title, text; /* Mac Roman */
  bool visible = true, enabled = true, isDefault = false;
  std::vector<std::string> items, tabs;
  std::vector<ControlSpec> children;
};

// One <window> element. content is its frame as a Rect, and controls are its top-level controls in
// file order.
struct WindowSpec {
  std::string name;
  std::string title;
  Rect content{};
  std::vector<ControlSpec> controls;
};

// Marks mistakes in the nib itself. CreateNibReferenceFromFolder prints these and returns
// kIBCarbonRuntimeCantFindNibFile, while any other exception becomes memFullErr.
struct NibError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Maps the kind attribute to a ControlKind by exact, case-sensitive match. There is no entry for
// the root, so a nib cannot make one.
const std::pair<const char *, ControlKind> kKinds[] = {
  {"userpane", ControlKind::UserPane},     {"tabs", ControlKind::Tabs},
  {"popup", ControlKind::PopupButton},     {"checkbox", ControlKind::CheckBox},
  {"pushbutton", ControlKind::PushButton}, {"statictext", ControlKind::StaticText},
  {"edittext", ControlKind::EditText},     {"groupbox", ControlKind::GroupBox},
  {"databrowser", ControlKind::DataBrowser}};

// Builds a slash-separated path from the outermost element down, adding [name] where the element
// has a name attribute, so a control named ok in a window named main gives
// nib/window[main]/control[ok]. The walk stops at the document node because that node is not an
// element.
std::string Where(const pugi::xml_node &node) {
  std::string path;
  for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) {
    std::string part = n.name();
    if (n.attribute("name")) part += std::string("[") + n.attribute("name").value() + "]";
    path = path.empty() ? part : part + "/" + path;
  }
  return path;
}

// A missing attribute reads as pugixml's empty value. Any character outside Mac Roman fails the
// whole nib instead of being dropped.
std::string Text(const pugi::xml_node &node, const char *attribute) {
  std::string macRoman;
  if (!OxaToolkit::UTF8ToMacRoman(node.attribute(attribute).value(), macRoman))
    throw NibError(Where(node) + ": " + attribute + " has characters that Mac Roman lacks");
  return macRoman;
}

// The whole text must be consumed and must fit 32 bits even where long is wider. For "12px", used
// is 2 against a size of 4, so it fails. An absent attribute gives "", which makes stol throw, so
// used stays 0 and it fails too.
SInt32 Number(const pugi::xml_node &node, const char *attribute) {
  std::string text = node.attribute(attribute).value();
  size_t used = 0;
  long value = 0;
  try {
    value = std::stol(text, &used);
  } catch (...) {
    used = 0;
  }
  if (used == 0 || used != text.size() || value < INT32_MIN || value > INT32_MAX)
    throw NibError(Where(node) + ": " + attribute + " is not a number: \"" + text + "\"");
  return static_cast<SInt32>(value);
}

// Only the exact words yes and no are accepted; "Yes" or an empty value is an error. An absent
// attribute gives the fallback.
bool YesNo(const pugi::xml_node &node, const char *attribute, bool fallback) {
  pugi::xml_attribute a = node.attribute(attribute);
  if (!a) return fallback;
  std::string v = a.value();
  if (v == "yes") return true;
  if (v == "no") return false;
  throw NibError(Where(node) + ": " + attribute + " must be yes or no");
}

// The frame holds four integers: left, top, width and height. "10 20 80 20" gives left 10, top 20,
// right 90 and bottom 40. A zero width or height is allowed.
Rect Frame(const pugi::xml_node &node) {
  std::istringstream in(node.attribute("frame").value());
  long long x, y, w, h;
  std::string rest;
  /* Each edge must fit QuickDraw's 16-bit coordinates; the numbers are read
     wide so that the sums cannot overflow. */
  auto fits = [](long long v) { return v >= -32768 && v <= 32767; };
  // A successful read into rest means there was text after the four numbers, which is rejected.
  if (!(in >> x >> y >> w >> h) || (in >> rest) || !fits(x) || !fits(y) || !fits(w) || !fits(h) || w < 0 ||
      h < 0 || !fits(x + w) || !fits(y + h))
    throw NibError(Where(node) + ": frame must be \"left top width height\" within -32768..32767");
  Rect r;
  SetRect(&r, static_cast<short>(x), static_cast<short>(y), static_cast<short>(x + w), static_cast<short>(y + h));
  return r;
}

// Any attribute not listed fails the nib, so a misspelt attribute is reported instead of being
// ignored silently. Only the node's own attributes are checked, not its children's.
void CheckAttributes(const pugi::xml_node &node, const std::set<std::string> &allowed) {
  for (pugi::xml_attribute a : node.attributes())
    if (!allowed.count(a.name())) throw NibError(Where(node) + ": unknown attribute " + a.name());
}

/* Controls nest far less deep than this in any real pane; the bound keeps a
   hostile nib from exhausting the stack, since reading, building and freeing
   the controls each recurse once per level. */
constexpr int kMaxControlDepth = 64;

/* Reads one control and those it holds; depth is 1 for a window's own controls. */
ControlSpec ReadControl(const pugi::xml_node &node, int depth) {
  // The depth is checked before anything else is read, so an over-deep branch is rejected before
  // it recurses further.
  if (depth > kMaxControlDepth)
    throw NibError(Where(node) + ": controls nest deeper than " + std::to_string(kMaxControlDepth) +
                   " levels");
  CheckAttributes(node, {"kind", "name", "signature", "id", "frame", "value", "min", "max", "title", "text",
                         "visible", "enabled", "default"});
  ControlSpec description;
  // A missing kind reads as "" and fails the lookup below as an unknown kind.
  std::string kind = node.attribute("kind").value();
  bool known = false;
  for (const auto &[kindName, kindValue] : kKinds)
    if (kind == kindName) description.kind = kindValue, known = true;
  if (!known) throw NibError(Where(node) + ": unknown kind \"" + kind + "\"");
  if (!node.attribute("frame")) throw NibError(Where(node) + ": frame is missing");
  description.bounds = Frame(node);
  description.name = node.attribute("name").value();
  // A signature and an id must come together. The signature is packed with its first byte highest,
  // so "ABCD" gives 0x41424344. Its length is counted in bytes of the file's UTF-8 text.
  if (node.attribute("signature") || node.attribute("id")) {
    std::string signature = node.attribute("signature").value();
    if (signature.size() != 4 || !node.attribute("id"))
      throw NibError(Where(node) + ": a control ID needs a four-character signature and an id");
    OSType code = 0;
    for (unsigned char c : signature) code = (code << 8) | c;
    description.id = ControlID{code, Number(node, "id")};
  }
  // These stay unset when absent, so Build can tell a missing value from an explicit zero.
  if (node.attribute("value")) description.value = Number(node, "value");
  if (node.attribute("min")) description.minimum = Number(node, "min");
  if (node.attribute("max")) description.maximum = Number(node, "max");
  // Title and text are always read; when absent they are empty.
  description.title = Text(node, "title");
  description.text = Text(node, "text");
  description.visible = YesNo(node, "visible", true);
  description.enabled = YesNo(node, "enabled", true);
  description.isDefault = YesNo(node, "default", false);
  if (description.isDefault && description.kind != ControlKind::PushButton)
    throw NibError(Where(node) + ": only a push button can be the default button");
  // Text and comment nodes are skipped. A control may hold controls only if it is a user pane,
  // tabs or a group box. An item may appear only in a popup and a tab only in tabs; anything else,
  // such as an item under a checkbox, is an error.
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    std::string element = child.name();
    if (element == "control") {
      if (description.kind != ControlKind::UserPane && description.kind != ControlKind::Tabs && description.kind != ControlKind::GroupBox)
        throw NibError(Where(child) + ": a " + kind + " cannot hold controls");
      description.children.push_back(ReadControl(child, depth + 1));
    } else if (element == "item" && description.kind == ControlKind::PopupButton) {
      CheckAttributes(child, {"title"});
      description.items.push_back(Text(child, "title"));
    } else if (element == "tab" && description.kind == ControlKind::Tabs) {
      CheckAttributes(child, {"title"});
      description.tabs.push_back(Text(child, "title"));
    } else {
      throw NibError(Where(child) + ": unexpected element in a " + kind);
    }
  }
  return description;
}

// Returns the windows in file order or throws NibError. Messages from before any element lack a
// Where path; the caller adds the file path. Window names must be non-empty and unique.
std::vector<WindowSpec> ReadNib(const std::string &path) {
  // Read as the platform reads every resource file: a pipe at the path must
  // not hold the dialog up.
  std::vector<UInt8> bytes;
  int error = 0;
  // The error code filled in by OxaReadRegularFile is turned into text with strerror.
  if (!OxaReadRegularFile(path, bytes, error)) throw NibError(std::string("cannot be read: ") + std::strerror(error));
  pugi::xml_document document;
  pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size());
  if (!parsed) throw NibError(std::string("cannot be read: ") + parsed.description());
  pugi::xml_node nib = document.child("nib");
  if (!nib) throw NibError("the root element must be <nib>");
  std::vector<WindowSpec> windows;
  std::set<std::string> names;
  for (pugi::xml_node node : nib.children()) {
    if (node.type() != pugi::node_element) continue;
    if (std::string(node.name()) != "window") throw NibError(Where(node) + ": only windows belong in a nib");
    CheckAttributes(node, {"name", "title", "frame"});
    WindowSpec window;
    window.name = node.attribute("name").value();
    // insert reports false for a name already seen, so a duplicate name fails with the same
    // message as an empty one.
    if (window.name.empty() || !names.insert(window.name).second)
      throw NibError(Where(node) + ": each window needs its own name");
    if (!node.attribute("frame")) throw NibError(Where(node) + ": frame is missing");
    window.content = Frame(node);
    window.title = Text(node, "title");
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      if (std::string(child.name()) != "control") throw NibError(Where(child) + ": a window holds only controls");
      // Top-level controls start at depth 1, so kMaxControlDepth counts them as the first level.
      window.controls.push_back(ReadControl(child, 1));
    }
    windows.push_back(std::move(window));
  }
  return windows;
}

// Creates the control, embeds it in container and copies the spec's fields, then builds the
// children inside it. Steps that need the control to be in the tree come after EmbedControl. The
// spec's strings and lists are assigned into the control, so the window stays usable after the nib
// reference is disposed.
void Build(WindowRef window, ControlRef container, const ControlSpec &description) {
  ControlRef control = NewControl(window, description.kind, &description.bounds);
  EmbedControl(control, container);
  control->name = description.name;
  if (description.id) control->id = *description.id;
  control->title = description.title;
  control->text = description.text;
  // The caret goes after the last character, capped to fit SInt16; 5 bytes of text give selStart =
  // selEnd = 5.
  control->selStart = control->selEnd = static_cast<SInt16>(std::min<size_t>(description.text.size(), 32767));
  control->visible = description.visible;
  control->enabled = description.enabled;
  if (description.kind == ControlKind::PopupButton) {
    MenuRef menu = nullptr;
    // This is turned into bad_alloc, which CreateWindowFromNib catches to dispose of the
    // half-built window.
    if (CreateNewMenu(0, 0, &menu) != noErr) throw std::bad_alloc();
    for (const std::string &item : description.items) menu->items.push_back(OxaMenuItem{item, true, 0});
    SetControlPopupMenuHandle(control, menu);
  } else if (description.kind == ControlKind::Tabs) {
    control->tabTitles = description.tabs;
    // The maximum is set to the tab count first, so three tabs give 3, and an explicit max
    // attribute below overrides it.
    control->maximum = static_cast<SInt32>(description.tabs.size());
  }
  if (description.minimum) control->minimum = *description.minimum;
  if (description.maximum) control->maximum = *description.maximum;
  if (description.value) control->value = *description.value;
  // Runs only after minimum, maximum and value are all set, so it sees the final range.
  ClampValue(control);
  // When several controls are marked default, the last one built in tree order wins.
  if (description.isDefault) window->defaultButton = control;
  for (const ControlSpec &child : description.children) Build(window, control, child);
}

} // namespace

// Holds only the parsed specs. Each CreateWindowFromNib call builds a fresh window from them, so
// one reference can make the same window many times.
struct OpaqueIBNibRef {
  std::vector<WindowSpec> windows;
};

namespace OxaToolkit {

// outNibRef is set to nullptr first, so every failure leaves it null. The unique_ptr frees the
// reference if ReadNib throws and hands it over only on success.
OSStatus CreateNibReferenceFromFolder(const std::string &nibFolder, IBNibRef *outNibRef) {
  if (outNibRef == nullptr) return paramErr;
  *outNibRef = nullptr;
  std::string path = nibFolder + "/objects.xml";
  try {
    auto nib = std::make_unique<OpaqueIBNibRef>();
    nib->windows = ReadNib(path);
    *outNibRef = nib.release();
    return noErr;
  } catch (const NibError &error) {
    std::fprintf(stderr, "HIToolbox: nib %s: %s\n", path.c_str(), error.what());
    return kIBCarbonRuntimeCantFindNibFile;
  } catch (...) {
    // Any other exception, such as bad_alloc while parsing, is reported as out of memory.
    return memFullErr;
  }
}

} // namespace OxaToolkit

extern "C" {

// Looks up NAME.nib among the bundle's resources and passes its folder path on. A URL that cannot
// be turned into a path within the 4096-byte buffer is treated as a missing nib.
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef inBundle, CFStringRef inNibName, IBNibRef *outNibRef) {
  if (outNibRef == nullptr) return paramErr;
  *outNibRef = nullptr;
  if (inBundle == nullptr || inNibName == nullptr) return paramErr;
  // The URL returned is a copy, so it is released once the path has been taken from it.
  CFURLRef url = CFBundleCopyResourceURL(inBundle, inNibName, CFSTR("nib"), nullptr);
  if (url == nullptr) return kIBCarbonRuntimeCantFindNibFile;
  char path[4096];
  Boolean ok = CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8 *>(path), sizeof path);
  CFRelease(url);
  if (!ok) return kIBCarbonRuntimeCantFindNibFile;
  return OxaToolkit::CreateNibReferenceFromFolder(path, outNibRef);
}

// Builds a new document window for the first spec with the given name; names are unique, so at
// most one matches. The name is converted from Mac Roman to UTF-8 to compare with the names kept
// from the XML. An exception while building disposes of the window and returns memFullErr.
OSStatus CreateWindowFromNib(IBNibRef inNibRef, CFStringRef inName, WindowRef *outWindow) {
  if (outWindow == nullptr) return paramErr;
  *outWindow = nullptr;
  if (inNibRef == nullptr || inName == nullptr) return paramErr;
  std::string name = OxaToolkit::MacRomanToUTF8(FromCFString(inName));
  for (const WindowSpec &description : inNibRef->windows) {
    if (description.name != name) continue;
    WindowRef window = nullptr;
    OSStatus status = CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &description.content, &window);
    if (status != noErr) return status;
    try {
      window->title = description.title;
      for (const ControlSpec &control : description.controls) Build(window, window->root, control);
    } catch (...) {
      DisposeWindow(window);
      return memFullErr;
    }
    *outWindow = window;
    return noErr;
  }
  return kIBCarbonRuntimeCantFindObject;
}

// Windows already built hold their own copies of the nib's data, so they outlive the reference.
void DisposeNibReference(IBNibRef inNibRef) {
  delete inNibRef;
}

} // extern "C"
