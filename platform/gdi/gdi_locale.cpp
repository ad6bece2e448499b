// Code-page conversion and local time as the engine gives them to drivers.
#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/text.h"

#include <ctime>
#include <optional>

namespace {

// Converts strings between the ANSI code page and UTF-16, reports the current code pages and
// supplies the local time. Each conversion first translates the whole input into a temporary
// vector and then copies out the part that fits, so a small caller's buffer shortens the result
// instead of failing it. The clock is either a fixed value stored by GdiSetLocalTime or the
// system's. That stored value is shared between threads, so the setter and EngQueryLocalTime both
// take this mutex before they touch it.
std::mutex& ClockMutex() {
    static std::mutex m;
    return m;
}
// Empty means that the system clock is used. Callers must hold ClockMutex for as long as they use
// the returned reference.
std::optional<ENG_TIME_FIELDS>& FixedClock() {
    static std::optional<ENG_TIME_FIELDS> fixed;
    return fixed;
}

} // namespace

namespace zelp::platform {

// The fields are copied, so the caller's structure may go away after the call. A fixed time stands
// still until it is replaced, and null returns to the system clock.
void GdiSetLocalTime(const ENG_TIME_FIELDS* fixed) {
    std::lock_guard<std::mutex> lock(ClockMutex());
    if (fixed != nullptr)
        FixedClock() = *fixed;
    else
        FixedClock().reset();
}

} // namespace zelp::platform

extern "C" {

void EngUnicodeToMultiByteN(LPSTR MultiByteString, ULONG MaxBytesInMultiByteString,
                            ULONG* BytesInMultiByteString, LPWSTR UnicodeString,
                            ULONG BytesInUnicodeString) {
    ULONG written = 0;
    // The length comes in bytes and an odd last byte is dropped: 7 bytes give 3 characters.
    int chars = static_cast<int>(BytesInUnicodeString / sizeof(WCHAR));
    if (MultiByteString != nullptr && UnicodeString != nullptr && chars > 0) {
        UINT cp = GetACP();
        // With no output buffer this call only measures. A result of 0 means failure and leaves
        // the reported count at 0.
        int need = WideCharToMultiByte(cp, 0, UnicodeString, chars, nullptr, 0, nullptr, nullptr);
        if (need > 0) {
            std::vector<char> all(static_cast<size_t>(need));
            need = WideCharToMultiByte(cp, 0, UnicodeString, chars, all.data(), need, nullptr,
                                       nullptr);
            // Whole characters only: a lead byte that would lose its trail stays out.
            ULONG i = 0;
            while (i < static_cast<ULONG>(need) && i < MaxBytesInMultiByteString) {
                // Example for a double-byte code page: one single-byte character and one pair make
                // 3 bytes. With room for 2, i reaches 1, the pair would need 3, and the loop ends
                // with 1 byte written.
                ULONG step = IsDBCSLeadByteEx(cp, static_cast<BYTE>(all[i])) ? 2 : 1;
                if (i + step > MaxBytesInMultiByteString || i + step > static_cast<ULONG>(need))
                    break;
                i += step;
            }
            std::memcpy(MultiByteString, all.data(), i);
            written = i;
        }
    }
    // Reached on failure too, so a caller that passes a counter gets 0 rather than an old value.
    if (BytesInMultiByteString != nullptr)
        *BytesInMultiByteString = written;
}

void EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                            ULONG* BytesInUnicodeString, LPSTR MultiByteString,
                            ULONG BytesInMultiByteString) {
    ULONG written = 0;
    // The upper bound keeps the cast to int positive; a length of -1 would make the API look for a
    // terminator instead.
    if (UnicodeString != nullptr && MultiByteString != nullptr && BytesInMultiByteString > 0 &&
        BytesInMultiByteString < 0x7FFFFFFFu) {
        UINT cp = GetACP();
        int len = static_cast<int>(BytesInMultiByteString);
        int need = MultiByteToWideChar(cp, 0, MultiByteString, len, nullptr, 0);
        if (need > 0) {
            std::vector<WCHAR> all(static_cast<size_t>(need));
            need = MultiByteToWideChar(cp, 0, MultiByteString, len, all.data(), need);
            // The limit is in bytes, the copy in 16-bit units: room for 7 bytes takes 3 units,
            // reported as 6 bytes.
            ULONG n = std::min<ULONG>(static_cast<ULONG>(need), MaxBytesInUnicodeString / 2);
            std::memcpy(UnicodeString, all.data(), n * sizeof(WCHAR));
            written = n * sizeof(WCHAR);
        }
    }
    if (BytesInUnicodeString != nullptr)
        *BytesInUnicodeString = written;
}

void EngGetCurrentCodePage(USHORT* OemCodePage, USHORT* AnsiCodePage) {
    if (OemCodePage != nullptr)
        *OemCodePage = static_cast<USHORT>(GetOEMCP());
    if (AnsiCodePage != nullptr)
        *AnsiCodePage = static_cast<USHORT>(GetACP());
}

void EngQueryLocalTime(ENG_TIME_FIELDS* ptf) {
    if (ptf == nullptr)
        return;
    {
        // The lock covers only the fixed value and is released before the system clock is read.
        std::lock_guard<std::mutex> lock(ClockMutex());
        if (FixedClock()) {
            *ptf = *FixedClock();
            return;
        }
    }
    // Seconds and milliseconds come from this one reading, so they belong to the same instant.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    // The C library counts years from 1900 and months from 0, so 124 becomes 2024 and month 0
    // becomes 1.
    ptf->usYear = static_cast<USHORT>(local.tm_year + 1900);
    ptf->usMonth = static_cast<USHORT>(local.tm_mon + 1);
    ptf->usDay = static_cast<USHORT>(local.tm_mday);
    ptf->usHour = static_cast<USHORT>(local.tm_hour);
    ptf->usMinute = static_cast<USHORT>(local.tm_min);
    ptf->usSecond = static_cast<USHORT>(local.tm_sec);
    ptf->usMilliseconds = static_cast<USHORT>(now.tv_nsec / 1000000);
    ptf->usWeekday = static_cast<USHORT>(local.tm_wday);
}

} // extern "C"
