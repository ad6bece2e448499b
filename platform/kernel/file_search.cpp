// Searches of folders (FindFirstFileW and the rest) and the paths of the
// system's own folders and of files named relative to the current folder.
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/file_internal.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/security.h"
#include "platform/kernel/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelp::platform {
namespace {

using namespace file_detail;

class FindObject : public KernelObject {
  public:
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next = 0;
    std::mutex lock;
};

bool ToUtf16Name(const char* name, std::u16string& out) {
    return Utf8ToUtf16(name, out) && !out.empty() && out.size() < MAX_PATH;
}

// '*' and '?' matched without regard to case; "*.*" and a trailing ".*" also
// match names without a dot, as the system's searches always have.
bool MatchPlain(std::u16string_view p, std::u16string_view n) {
    size_t pi = 0, ni = 0, star = std::u16string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == u'?' || FoldChar(p[pi]) == FoldChar(n[ni]))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == u'*') {
            star = pi++;
            mark = ni;
        } else if (star != std::u16string_view::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'*') {
        ++pi;
    }
    return pi == p.size();
}

bool MatchPattern(std::u16string_view p, std::u16string_view n) {
    if (MatchPlain(p, n)) {
        return true;
    }
    if (p.size() >= 2 && p.substr(p.size() - 2) == u".*" &&
        n.find(u'.') == std::u16string_view::npos) {
        return MatchPlain(p.substr(0, p.size() - 2), n);
    }
    return false;
}

UINT SystemFolder(std::u16string_view path, LPWSTR buffer, UINT size) {
    UINT result = 0;
    CopyName(path, buffer, size, result);
    return result;
}

} // namespace
} // namespace zelp::platform

using namespace zelp::platform;
using namespace zelp::platform::file_detail;

extern "C" {

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string_view p(pattern);
    if (p.empty() || p.back() == u'\\' || p.back() == u'/') {
        SetLastError(p.empty() ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string host;
    if (!MapPath(p, host, true)) {
        return INVALID_HANDLE_VALUE;
    }
    if (IsDriveRoot(host)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string dir = ParentOf(host);
    std::u16string leaf;
    if (!Utf8ToUtf16(host.substr(dir.size() + 1), leaf)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    if (IsDirectory(dir) && !FileAccessAllowed(dir, FILE_LIST_DIRECTORY)) {
        return INVALID_HANDLE_VALUE;
    }
    int dfd = OpenBeneath(dir, O_RDONLY | O_DIRECTORY);
    DIR* d = dfd >= 0 ? fdopendir(dfd) : nullptr;
    if (!d) {
        if (dfd >= 0) {
            close(dfd);
        }
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    bool driveRoot = IsDriveRoot(dir);
    std::vector<std::pair<std::u16string, std::string>> names;
    while (dirent* e = readdir(d)) {
        std::u16string name;
        bool dots = !std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..");
        if ((dots && driveRoot) || !ToUtf16Name(e->d_name, name) || !MatchPattern(leaf, name)) {
            continue;
        }
        names.emplace_back(std::move(name), e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        const std::u16string& x = a.first;
        const std::u16string& y = b.first;
        for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
            char16_t cx = FoldChar(x[i]), cy = FoldChar(y[i]);
            if (cx != cy) {
                return cx < cy;
            }
        }
        return x.size() < y.size();
    });
    auto search = std::make_shared<FindObject>();
    for (const auto& [name, host8] : names) {
        std::string full = dir + "/" + host8;
        struct stat st {};
        if (lstat(full.c_str(), &st) != 0) {
            continue;
        }
        // A link shows what it leads to only when that is inside the machine.
        std::string target;
        if (S_ISLNK(st.st_mode) && ResolveInside(full, target)) {
            stat(target.c_str(), &st);
        }
        search->entries.emplace_back();
        FillFindData(full, name, st, search->entries.back());
    }
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = search->entries[0];
    search->next = 1;
    SetLastError(ERROR_SUCCESS);
    return HandleInsert(std::move(search));
}

BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW data) {
    auto s = HandleGet<FindObject>(search);
    if (!s) {
        return FALSE;
    }
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(s->lock);
    if (s->next >= s->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = s->entries[s->next++];
    return TRUE;
}

BOOL FindClose(HANDLE search) {
    if (!HandleGet<FindObject>(search)) {
        return FALSE;
    }
    return HandleRemove(search) ? TRUE : FALSE;
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
    return SystemFolder(u"C:\\Windows\\System32", buffer, size);
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
    return SystemFolder(u"C:\\Windows", buffer, size);
}

UINT GetSystemWindowsDirectoryW(LPWSTR buffer, UINT size) {
    return SystemFolder(u"C:\\Windows", buffer, size);
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
    return SystemFolder(u"C:\\Windows\\Temp\\", buffer, size);
}

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD size, LPWSTR buffer, LPWSTR* filePart) {
    if (filePart) {
        *filePart = nullptr;
    }
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::u16string p(fileName);
    std::replace(p.begin(), p.end(), u'/', u'\\');
    std::u16string prefix;
    size_t pos = 0;
    if (p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\') {
        // UNC and device paths are left as they are, with the separators mended.
        prefix = u"\\\\";
        pos = 2;
    } else if (p.size() >= 2 && p[1] == u':') {
        prefix = std::u16string(1, static_cast<char16_t>(FoldChar(p[0]))) + u":";
        pos = 2;
    } else {
        prefix = u"C:";
    }
    std::vector<std::u16string> parts;
    while (pos <= p.size()) {
        size_t next = p.find(u'\\', pos);
        if (next == std::u16string::npos) {
            next = p.size();
        }
        std::u16string part = p.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty() || part == u".") {
            continue;
        }
        if (part == u"..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::u16string out = prefix;
    for (const auto& part : parts) {
        out += u"\\";
        out += part;
    }
    if (parts.empty() || p.back() == u'\\') {
        out += u"\\";
    }
    if (!buffer || size <= out.size()) {
        return static_cast<DWORD>(out.size() + 1);
    }
    std::copy(out.begin(), out.end(), buffer);
    buffer[out.size()] = 0;
    if (filePart && out.back() != u'\\') {
        *filePart = buffer + out.rfind(u'\\') + 1;
    }
    return static_cast<DWORD>(out.size());
}
}
