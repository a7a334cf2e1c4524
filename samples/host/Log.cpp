#include "Log.h"

#include <windows.h>

#include <cwchar>
#include <filesystem>
#include <iterator>

#include "Values.h"

namespace {

constexpr wchar_t kMask[] = L"********";

std::wstring Now() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"%02u:%02u:%02u.%03u", now.wHour, now.wMinute, now.wSecond,
                  now.wMilliseconds);
    return text;
}

// scheme://user:secret@host becomes scheme://user:********@host.
std::wstring WithoutUrlPasswords(std::wstring text) {
    for (size_t at = text.find(L"://"); at != std::wstring::npos; at = text.find(L"://", at)) {
        at += 3;
        const auto end = text.find_first_of(L"/?# \"", at);
        const auto authority = std::wstring_view(text).substr(at, end == std::wstring::npos ? end : end - at);
        const auto host = authority.rfind(L'@');
        const auto secret = authority.find(L':');
        if (host == std::wstring_view::npos || secret == std::wstring_view::npos || secret > host) continue;
        text.replace(at + secret + 1, host - secret - 1, kMask);
    }
    return text;
}

}  // namespace

std::wstring Masked(const std::wstring& propertyName, const std::wstring& value) {
    return EqualsIgnoringCase(propertyName, L"password") ? kMask : value;
}

bool Log::Open(const std::wstring& path) {
    file_.open(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    return file_.is_open();
}

void Log::Write(const std::wstring& kind, const std::wstring& text) {
    const Entry entry{Now(), kind, WithoutUrlPasswords(text)};
    if (file_.is_open()) {
        // Each line is complete as soon as it is written: a reader may follow the file.
        file_ << ToUtf8(entry.time + L" " + entry.kind + L" " + entry.text) << std::endl;
    }
    if (viewer_) viewer_(entry);
}
