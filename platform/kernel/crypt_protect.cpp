// Data protection over OpenSSL's AES-256-GCM: machine scope with the
// machine secret, user scope with a secret in the user's profile.
#include "platform/kernel/crypt_protect.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/security.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelp::platform {
namespace {

constexpr BYTE kMagic[4] = {'Z', 'D', 'P', '1'};
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
constexpr std::size_t kHeaderBytes = sizeof(kMagic) + 4 + kNonceBytes + kTagBytes;
// Blobs beyond this are refused (protected values are small secrets).
constexpr std::size_t kMaxBlobBytes = 1u << 24;
// The header's flag word: the blob is sealed with its user's secret.
// Blobs without it (machine scope, and every blob of older versions) are
// sealed with the machine secret.
constexpr DWORD kSealedForUser = 0x80000000u;

using SealKey = std::array<BYTE, kKeyBytes>;

std::mutex gKeyLock;

void Wipe(void* p, std::size_t n) {
    if (p != nullptr && n != 0) {
        OPENSSL_cleanse(p, n);
    }
}

bool ReadAll(int fd, BYTE* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, out + got, n - got);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(r);
    }
    BYTE extra = 0;
    return ::read(fd, &extra, 1) == 0; // exactly the key, nothing more
}

// Opens the secret without following a link and checks that it is a plain
// file of the key's size that only its owner (this machine's processes) may
// read or write.
bool ReadKey(const std::string& path, SealKey& key) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                    (st.st_mode & 077) == 0 && st.st_size == static_cast<off_t>(kKeyBytes) &&
                    ReadAll(fd, key.data(), kKeyBytes);
    ::close(fd);
    return ok;
}

// The machine secret of the current root, made on first use.
bool MachineKey(SealKey& key) {
    const std::string& root = MachineRoot();
    if (root.empty()) {
        return false;
    }
    const std::string path = root + "/" + kMachineSecretFile;
    std::lock_guard<std::mutex> lock(gKeyLock);
    if (ReadKey(path, key)) {
        return true;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        return false; // there, but not a secret we trust
    }
    SealKey fresh{};
    if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1) {
        return false;
    }
    // Written under a temporary name and linked into place, so that two
    // processes making it at once agree on one secret.
    const std::string temp = path + ".new." + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const bool written =
        ::write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size()) &&
        ::fsync(fd) == 0;
    ::close(fd);
    const bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
    ::unlink(temp.c_str());
    (void)linked; // another process may have won: read what is there
    return ReadKey(path, key);
}

// The user's secret: a file of the user's profile that only the user (and
// the system) may read, made on first use.  It is read and written through
// the platform's file functions under the calling user's rights, so no
// other user's process reaches it.
std::u16string UserKeyFolder() {
    return u"C:\\Users\\" + Facts().userName + u"\\AppData\\Roaming\\Microsoft\\Protect";
}

bool ReadUserKey(const std::u16string& path, SealKey& key) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD got = 0;
    BYTE extra = 0;
    DWORD more = 0;
    const bool ok = GetFileSize(file, nullptr) == kKeyBytes &&
                    ReadFile(file, key.data(), kKeyBytes, &got, nullptr) && got == kKeyBytes &&
                    ReadFile(file, &extra, 1, &more, nullptr) && more == 0;
    CloseHandle(file);
    return ok;
}

bool UserKey(SealKey& key) {
    if (MachineRoot().empty()) {
        return false;
    }
    const std::u16string folder = UserKeyFolder();
    const std::u16string path = folder + u"\\" + kUserSecretFile;
    std::lock_guard<std::mutex> lock(gKeyLock);
    if (ReadUserKey(path, key)) {
        return true;
    }
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return false; // there, but not ours to read or not a secret
    }
    // The folders on the way, inside the user's profile.
    for (std::size_t at = folder.find(u'\\', 9); at != std::u16string::npos;
         at = folder.find(u'\\', at + 1)) {
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    }
    CreateDirectoryW(folder.c_str(), nullptr);
    SealKey fresh{};
    if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1) {
        return false;
    }
    // Written under a temporary name, given to the user alone and moved
    // into place, so that two processes making it at once agree on one.
    const std::u16string temp = path + u".new";
    std::u16string tempName = temp;
    for (char c : std::to_string(::getpid())) {
        tempName.push_back(static_cast<char16_t>(c));
    }
    HANDLE file = CreateFileW(tempName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Wipe(fresh.data(), fresh.size());
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(file, fresh.data(), kKeyBytes, &written, nullptr) && written == kKeyBytes &&
              FlushFileBuffers(file);
    CloseHandle(file);
    Wipe(fresh.data(), fresh.size());
    std::string host;
    ok = ok && MapPath(tempName, host) && GiveToCurrentUser(host, false);
    ok = ok && MoveFileExW(tempName.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        DeleteFileW(tempName.c_str()); // another process may have won: read what is there
    }
    return ReadUserKey(path, key);
}

bool ScopeKey(DWORD storedFlags, SealKey& key) {
    return (storedFlags & kSealedForUser) != 0 ? UserKey(key) : MachineKey(key);
}

void PutU32(BYTE* p, DWORD v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<BYTE>(v >> (8 * i));
    }
}

DWORD GetU32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 |
           static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[3]) << 24;
}

bool ValidBlob(const DATA_BLOB* blob) {
    return blob != nullptr && (blob->cbData == 0 || blob->pbData != nullptr);
}

struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

// The header's first 8 bytes and the entropy are authenticated with the text.
bool AddAad(EVP_CIPHER_CTX* c, const BYTE* header, const DATA_BLOB* entropy) {
    int n = 0;
    if (EVP_CipherUpdate(c, nullptr, &n, header, 8) != 1) {
        return false;
    }
    if (entropy != nullptr && entropy->cbData != 0 &&
        EVP_CipherUpdate(c, nullptr, &n, entropy->pbData, static_cast<int>(entropy->cbData)) != 1) {
        return false;
    }
    return true;
}

} // namespace
} // namespace zelp::platform

using namespace zelp::platform;

extern "C" BOOL CryptProtectData(const DATA_BLOB* dataIn, const WCHAR* description,
                                 const DATA_BLOB* entropy, void*, void*, DWORD flags,
                                 DATA_BLOB* dataOut) {
    if (!ValidBlob(dataIn) || dataOut == nullptr || (entropy != nullptr && !ValidBlob(entropy))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::size_t descChars = 0;
    while (description != nullptr && description[descChars] != 0) {
        ++descChars;
    }
    const std::size_t textBytes = 4 + descChars * 2 + dataIn->cbData;
    if (textBytes + kHeaderBytes > kMaxBlobBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Without CRYPTPROTECT_LOCAL_MACHINE the blob is its user's.
    const DWORD stored =
        (flags & CRYPTPROTECT_LOCAL_MACHINE) != 0 ? CRYPTPROTECT_LOCAL_MACHINE : kSealedForUser;
    SealKey key{};
    if (!ScopeKey(stored, key)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::vector<BYTE> text(textBytes);
    PutU32(text.data(), static_cast<DWORD>(descChars * 2));
    if (descChars != 0) {
        std::memcpy(text.data() + 4, description, descChars * 2);
    }
    if (dataIn->cbData != 0) {
        std::memcpy(text.data() + 4 + descChars * 2, dataIn->pbData, dataIn->cbData);
    }
    auto* out = static_cast<BYTE*>(LocalAlloc(LPTR, kHeaderBytes + textBytes));
    if (out == nullptr) {
        Wipe(text.data(), text.size());
        Wipe(key.data(), key.size());
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    std::memcpy(out, kMagic, 4);
    PutU32(out + 4, stored);
    BYTE* nonce = out + 8;
    BYTE* tag = nonce + kNonceBytes;
    CipherContext c;
    int n = 0;
    const bool ok =
        c.ctx != nullptr && RAND_bytes(nonce, static_cast<int>(kNonceBytes)) == 1 &&
        EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
        AddAad(c.ctx, out, entropy) &&
        EVP_EncryptUpdate(c.ctx, out + kHeaderBytes, &n, text.data(),
                          static_cast<int>(textBytes)) == 1 &&
        EVP_EncryptFinal_ex(c.ctx, out + kHeaderBytes + n, &n) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), tag) == 1;
    Wipe(text.data(), text.size());
    Wipe(key.data(), key.size());
    if (!ok) {
        LocalFree(out);
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    dataOut->cbData = static_cast<DWORD>(kHeaderBytes + textBytes);
    dataOut->pbData = out;
    return TRUE;
}

extern "C" BOOL CryptUnprotectData(const DATA_BLOB* dataIn, WCHAR** description,
                                   const DATA_BLOB* entropy, void*, void*, DWORD flags,
                                   DATA_BLOB* dataOut) {
    if (description != nullptr) {
        *description = nullptr;
    }
    if (!ValidBlob(dataIn) || dataOut == nullptr || (entropy != nullptr && !ValidBlob(entropy))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const BYTE* in = dataIn->pbData;
    const std::size_t size = dataIn->cbData;
    if (size < kHeaderBytes + 4 || size > kMaxBlobBytes || std::memcmp(in, kMagic, 4) != 0) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    const DWORD stored = GetU32(in + 4);
    SealKey key{};
    if (!ScopeKey(stored, key)) {
        SetLastError(ERROR_INVALID_DATA); // another user's, or its secret is gone
        return FALSE;
    }
    const std::size_t textBytes = size - kHeaderBytes;
    std::vector<BYTE> text(textBytes);
    BYTE tag[kTagBytes];
    std::memcpy(tag, in + 8 + kNonceBytes, kTagBytes);
    CipherContext c;
    int n = 0;
    const bool ok =
        c.ctx != nullptr &&
        EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.data(), in + 8) == 1 &&
        AddAad(c.ctx, in, entropy) &&
        EVP_DecryptUpdate(c.ctx, text.data(), &n, in + kHeaderBytes, static_cast<int>(textBytes)) ==
            1 &&
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag) == 1 &&
        EVP_DecryptFinal_ex(c.ctx, text.data() + n, &n) == 1;
    Wipe(key.data(), key.size());
    const DWORD descBytes = ok ? GetU32(text.data()) : 0;
    if (!ok || descBytes % 2 != 0 || descBytes > textBytes - 4) {
        Wipe(text.data(), text.size());
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    const std::size_t dataBytes = textBytes - 4 - descBytes;
    auto* data = static_cast<BYTE*>(LocalAlloc(LPTR, dataBytes == 0 ? 1 : dataBytes));
    WCHAR* desc = nullptr;
    if (description != nullptr) {
        desc = static_cast<WCHAR*>(LocalAlloc(LPTR, descBytes + sizeof(WCHAR)));
    }
    if (data == nullptr || (description != nullptr && desc == nullptr)) {
        LocalFree(data);
        LocalFree(desc);
        Wipe(text.data(), text.size());
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    std::memcpy(data, text.data() + 4 + descBytes, dataBytes);
    if (desc != nullptr) {
        std::memcpy(desc, text.data() + 4, descBytes);
        *description = desc;
    }
    Wipe(text.data(), text.size());
    dataOut->cbData = static_cast<DWORD>(dataBytes);
    dataOut->pbData = data;
    // A user-scope blob that an older version sealed with the machine
    // secret opens, and the caller who asks is told to seal it again.
    const bool older = (stored & (kSealedForUser | CRYPTPROTECT_LOCAL_MACHINE)) == 0;
    SetLastError((flags & CRYPTPROTECT_VERIFY_PROTECTION) != 0 && older
                     ? CRYPT_I_NEW_PROTECTION_REQUIRED
                     : ERROR_SUCCESS);
    return TRUE;
}
