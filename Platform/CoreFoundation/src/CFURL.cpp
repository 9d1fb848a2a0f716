// CFURL.cpp - file URLs.

#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>

#include <unistd.h>

#include <functional>
#include <vector>

#include "CFStringInternal.h"
#include "CFURLInternal.h"

struct OxaCFURL : OxaCFRuntimeBase {
  static constexpr CFTypeID kTypeID = kOxaCFTypeIDURL;
  OxaCFURL(std::string path, bool isDirectory) : OxaCFRuntimeBase(kTypeID), path(std::move(path)), isDirectory(isDirectory) {}
  ~OxaCFURL() override {
    if (string) CFRelease(string);
  }

  bool equal(const OxaCFRuntimeBase &other) const override {
    auto &that = static_cast<const OxaCFURL &>(other);
    return path == that.path && isDirectory == that.isDirectory;
  }
  CFHashCode hash() const override { return std::hash<std::string>()(path); }
  std::string describe() const override;

  const std::string path;
  const bool isDirectory;
  // Owned by this object and released in the destructor; CFURLGetString hands it out without a
  // retain.
  mutable CFStringRef string = nullptr;  // the URL string, made on first request
};

namespace {

OxaCFURL *URLOf(CFTypeRef cf, const char *function) { return OxaCFCast<OxaCFURL>(cf, function); }

// An absolute path with repeated slashes and "." components removed and no
// trailing slash; "" when the current directory is unknown.
std::string Normalize(const std::string &path) {
  // Example: with the current directory "/home/u", "a//./b/" becomes "/home/u/a//./b/", whose
  // pieces "", home, u, a, "", ".", b, "" give "/home/u/a/b".
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    // getcwd returns null when the name does not fit in 4096 bytes, and Normalize then returns "",
    // so creation fails.
    std::vector<char> cwd(4096);
    if (getcwd(cwd.data(), cwd.size()) == nullptr) return "";
    full = std::string(cwd.data()) + "/" + full;
  }
  std::string out;
  size_t i = 0;
  while (i < full.size()) {
    size_t end = full.find('/', i);
    if (end == std::string::npos) end = full.size();
    std::string part = full.substr(i, end - i);
    if (!part.empty() && part != ".") out += "/" + part;
    // After the last piece, end + 1 passes the end of the string and the loop stops.
    i = end + 1;
  }
  // An input of "/" or "///" leaves only empty pieces, so out stays empty and root is returned.
  return out.empty() ? "/" : out;
}

std::string PercentEncode(const std::string &path) {
  static const char *hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    // Letters, digits and these marks pass through. Every other byte becomes %XX in uppercase hex,
    // including '%', '?', '#' and each byte of a multibyte UTF-8 character; a space becomes "%20".
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::string_view("/-._~!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

std::string LastComponent(const std::string &path) {
  // Root is the only path whose last component is the slash itself. Otherwise this is the text
  // after the last slash, so "/a/b.txt" gives "b.txt".
  if (path == "/") return "/";
  return path.substr(path.rfind('/') + 1);
}

}  // namespace

std::string OxaCFURL::describe() const {
  return "file://" + PercentEncode(path) + (isDirectory && path != "/" ? "/" : "");
}

std::string OxaCFURLPath(CFURLRef url, const char *function) { return URLOf(url, function)->path; }

CFURLRef OxaCFURLCreateWithPath(const std::string &path, bool isDirectory) {
  // Rejected here because Normalize would turn an empty path into the current directory.
  if (path.empty()) return nullptr;
  std::string normal = Normalize(path);
  if (normal.empty()) return nullptr;
  // Root is always marked as a directory, whatever the caller passed.
  return new OxaCFURL(normal, isDirectory || normal == "/");
}

CFTypeID CFURLGetTypeID(void) { return OxaCFURL::kTypeID; }

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory) {
  // Only POSIX-style paths are accepted; any other style gives null.
  if (filePath == nullptr || pathStyle != kCFURLPOSIXPathStyle) return nullptr;
  return OxaCFURLCreateWithPath(OxaCFStringUTF8(filePath, "CFURLCreateWithFileSystemPath"), isDirectory);
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8 *buffer, CFIndex bufLen,
                                                 Boolean isDirectory) {
  if (buffer == nullptr || bufLen <= 0) return nullptr;
  std::string path(reinterpret_cast<const char *>(buffer), bufLen);
  // bufLen counts bytes and the buffer need not end in zero, but a zero byte inside it is refused.
  if (path.find('\0') != std::string::npos) return nullptr;
  return OxaCFURLCreateWithPath(path, isDirectory);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8 *buffer, CFIndex maxBufLen) {
  const std::string &path = URLOf(url, "CFURLGetFileSystemRepresentation")->path;
  // Needs room for the path plus its terminating zero, so "/a" needs maxBufLen of at least 3. The
  // unnamed Boolean is ignored because the path is already absolute.
  if (buffer == nullptr || static_cast<CFIndex>(path.size()) + 1 > maxBufLen) return false;
  std::copy(path.begin(), path.end(), buffer);
  buffer[path.size()] = 0;
  return true;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle) {
  OxaCFURL *url = URLOf(anURL, "CFURLCopyFileSystemPath");
  if (pathStyle != kCFURLPOSIXPathStyle) return nullptr;
  return OxaCFStringCreateUTF8(url->path);
}

CFStringRef CFURLGetString(CFURLRef anURL) {
  OxaCFURL *url = URLOf(anURL, "CFURLGetString");
  // The cached string is returned without a retain and stays valid as long as the URL does.
  if (url->string == nullptr) url->string = OxaCFStringCreateUTF8(url->describe());
  return url->string;
}

Boolean CFURLHasDirectoryPath(CFURLRef anURL) { return URLOf(anURL, "CFURLHasDirectoryPath")->isDirectory; }

CFStringRef CFURLCopyLastPathComponent(CFURLRef url) {
  return OxaCFStringCreateUTF8(LastComponent(URLOf(url, "CFURLCopyLastPathComponent")->path));
}

CFStringRef CFURLCopyPathExtension(CFURLRef url) {
  std::string last = LastComponent(URLOf(url, "CFURLCopyPathExtension")->path);
  size_t dot = last.rfind('.');
  // There is no extension with no dot, a leading dot (".profile") or a trailing dot ("a.").
  // "archive.tar.gz" gives "gz".
  if (dot == std::string::npos || dot == 0 || dot + 1 == last.size()) return nullptr;
  return OxaCFStringCreateUTF8(last.substr(dot + 1));
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef pathComponent,
                                               Boolean isDirectory) {
  const std::string &path = URLOf(url, "CFURLCreateCopyAppendingPathComponent")->path;
  std::string component = OxaCFStringUTF8(pathComponent, "CFURLCreateCopyAppendingPathComponent");
  // The result is normalized again, so "/a" plus "/y" gives "/a//y", which becomes "/a/y".
  return OxaCFURLCreateWithPath(path + "/" + component, isDirectory);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url) {
  const std::string &path = URLOf(url, "CFURLCreateCopyDeletingLastPathComponent")->path;
  size_t slash = path.rfind('/');
  // "/a/b" gives "/a". For both "/a" and "/" the last slash is at 0, so each gives "/"; the result
  // is always a directory.
  return OxaCFURLCreateWithPath(slash == 0 ? "/" : path.substr(0, slash), true);
}

CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef, CFURLRef url, CFStringRef extension) {
  OxaCFURL *source = URLOf(url, "CFURLCreateCopyAppendingPathExtension");
  // Root has no name to extend.
  if (source->path == "/") return nullptr;
  return OxaCFURLCreateWithPath(source->path + "." + OxaCFStringUTF8(extension, "CFURLCreateCopyAppendingPathExtension"),
                                source->isDirectory);
}

CFURLRef CFURLGetBaseURL(CFURLRef anURL) {
  // Called only for its type check; these URLs never have a base.
  URLOf(anURL, "CFURLGetBaseURL");
  return nullptr;
}
